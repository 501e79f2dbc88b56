#pragma once
// One screen's resource set: its sprite engine, its pictures and its cell grids, filled
// from one or more XML resource lists whose names share the two lists.

#include <memory>
#include <string>

#include "sprites/ScreenInter.h"
#include "sprites/Sprites.h"
#include "sprites/SurfaceList.h"

class VGamePicRes {
 public:
  // With engine given the set uses it without owning it; else it makes its own with
  // defaultCursor. Pictures are loaded on first use.
  VGamePicRes(AbstractGraphicFactory& factory, TCursor defaultCursor, VSpriteEngine* engine);
  // An own engine's sprites go first, then the clips, then the pictures they cut.
  virtual ~VGamePicRes();
  VGamePicRes(const VGamePicRes&) = delete;
  VGamePicRes& operator=(const VGamePicRes&) = delete;

  // Reads one resource list into the set; what was read before an error stays.
  void LoadXml(const std::string& fileName);

  VSpriteEngine& GetEngine() { return *Engine; }
  VSurfaceList& GetSurfaces() { return *Surfaces; }
  VBitmapClipList& GetClips() { return *Clips; }
  AbstractGraphicFactory& GetFactory() { return Factory; }
  bool GetOwnsEngine() const { return OwnedEngine != nullptr; }

 private:
  std::unique_ptr<VSpriteEngine> OwnedEngine;
  VSpriteEngine* Engine;
  std::unique_ptr<VSurfaceList> Surfaces;
  std::unique_ptr<VBitmapClipList> Clips;
  AbstractGraphicFactory& Factory;
};

// A resource set bound to a screen: its own engine drives the screen while the set lives.
class VGameBase : public VGamePicRes {
 public:
  // Scene controllers pass defaultCursor 1, message boxes 0. screen is borrowed.
  VGameBase(AbstractGraphicFactory& factory, AbstractScreen* screen, TCursor defaultCursor);
  // Detaches the engine from the screen before the set goes.
  ~VGameBase() override;

  void GetShortCutEngine(IShortCutEngine*& engine) { engine = GetEngine().GetShortCutEngine(); }
  AbstractScreen* GetScreen() const { return Screen; }

 private:
  AbstractScreen* Screen;
};
