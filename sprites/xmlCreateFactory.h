#pragma once
// Reads one XML resource list into a screen's picture and clip lists: `surfacelist`
// sections list pictures (read on first use), `bitmapcliplist` sections cut them into
// cell grids, `spriteengine` sections make sprites by class name. Element names ignore
// case, attribute names are exact. A list names its files relative to its own folder, and
// those names come from outside: they never leave the program's folders.

#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "sprites/FactoryInter.h"
#include "sprites/SurfaceList.h"

class AbstractSprite;
class VSpriteEngine;
class VSpriteList;

// A list that cannot be read: missing, not XML, or an entry whose value is no number or
// boolean or whose grid has no cells.
class EResourceListError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// A sprite entry of a type no class is registered under.
class EClassNotFound : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The table of sprite classes by name that sprite entries are made from, filled where a
// class is defined. The client fills none: its screens build their sprites in code.
using TSpriteConstructor = std::function<std::unique_ptr<AbstractSprite>()>;
void RegisterSpriteClass(const std::string& className, TSpriteConstructor constructor);
void UnregisterSpriteClass(const std::string& className);

class VXmlSpriteFactory : public AbstractSpriteFactory {
 public:
  // The class registered under typeName, made new; EClassNotFound "Class <type> not found"
  // without one. name and attributes are not used.
  std::unique_ptr<AbstractSprite> CreateSprite(const std::string& name, const std::string& typeName,
                                               const std::vector<std::string>& attributes) override;
};

class VXmlFactory {
 public:
  // Top-level sprites go to the engine's root (engine may be null: none are kept).
  VXmlFactory(VSurfaceList& surfaces, VBitmapClipList& clips, VSpriteEngine* engine);
  // Top-level sprites go to the end of spriteList.
  static std::unique_ptr<VXmlFactory> CreateForList(VSurfaceList& surfaces, VBitmapClipList& clips,
                                                    VSpriteList& spriteList);
  // Pictures and clips only.
  static std::unique_ptr<VXmlFactory> CreateLists(VSurfaceList& surfaces, VBitmapClipList& clips);

  // From the picture package when it holds fileName, else from the disk (a client name
  // under the program folder, or an absolute path). Errors raise; entries read before an
  // error stay listed.
  void LoadFromFile(const std::string& fileName);
  // The same on a list already read; fileName is where it came from.
  void LoadFromText(const std::string& fileName, std::string_view text);

  const std::string& GetXmlFileName() const { return XmlFileName; }
  // Sprite entries are made by factory (borrowed, it must outlive the loads) instead of
  // by the registered classes.
  void SetSpriteFactory(AbstractSpriteFactory& factory) { SpriteFactory = &factory; }

  // The file a list's "filename" resolves to: relative to the list's folder, or to the
  // program folder when only that one has it on disk. Empty for an empty f; nothing when
  // f would leave the program's folders (absolute, a drive or a share, "..").
  static std::optional<std::string> ResolveFileName(const std::string& xmlFileName, const std::string& f);

 private:
  std::string XmlFileName;
  VSurfaceList& Surfaces;
  VBitmapClipList& Clips;
  VSpriteEngine* Engine = nullptr;
  VSpriteList* SpriteList = nullptr;
  VXmlSpriteFactory ClassFactory;
  AbstractSpriteFactory* SpriteFactory = &ClassFactory;
};
