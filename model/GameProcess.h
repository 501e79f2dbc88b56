#pragma once
// The base of every scene controller: a document that owns its scene's sprite engine and
// pictures (a VGameBase) on the host screen, and runs that screen at the client's frame rate.

#include <memory>
#include <string>

#include "net/ProcessCtrl.h"
#include "sprites/GameBase.h"

class AbstractScreen;

class TGameProcess : public TProcessCtrl {
 public:
  // The scene controllers' default cursor: the hand.
  static constexpr TCursor kDefaultCursor = 1;

  // host may be null (a controller without a screen, as tests make them).
  TGameProcess(VObject* owner, AbstractScreen* host);
  // Frees the sprites and pictures; a failure on the way is logged, never thrown.
  ~TGameProcess() override;

  VGameBase& GameBase() { return *gameBase_; }
  VSpriteEngine& Engine() { return gameBase_->GetEngine(); }
  AbstractScreen* Host() const { return host_; }

  template <typename T>
  T* AddSprite(std::unique_ptr<T> sprite) {
    return gameBase_->GetEngine().AddSprite(std::move(sprite));
  }
  // std::out_of_range when the lists hold no such name.
  VBitmapClip* FindClip(const std::string& name);
  AbstractSurface* GetSurface(const std::string& name);
  // Frees every top-level sprite and every picture and clip, then reads the list.
  void LoadPicRes(const std::string& listName);
  // Adds a further list to the pictures already loaded.
  void AddPicRes(const std::string& listName) { gameBase_->LoadXml(listName); }
  void ClearSprites();

 private:
  AbstractScreen* host_;
  std::unique_ptr<VGameBase> gameBase_;
};
