/*
 * Ties an engine, a picture list and a clip list into one set, which the XML loader fills and a
 * screen can run on.
 */
#include "sprites/GameBase.h"

#include "sprites/xmlCreateFactory.h"

// Engine is initialised from OwnedEngine, so OwnedEngine has to stay declared before it.
VGamePicRes::VGamePicRes(AbstractGraphicFactory& factory, TCursor defaultCursor, VSpriteEngine* engine)
    : OwnedEngine(engine ? nullptr : std::make_unique<VSpriteEngine>(defaultCursor)),
      Engine(engine ? engine : OwnedEngine.get()),
      Surfaces(std::make_unique<VSurfaceList>(factory, true)),
      Clips(std::make_unique<VBitmapClipList>(factory)),
      Factory(factory) {}

VGamePicRes::~VGamePicRes() {
  // Sprites draw the clips' cells and clips refer to the pictures: free in that order.
  if (OwnedEngine) OwnedEngine->GetSprites().Clear();
  Clips.reset();
  Surfaces.reset();
  OwnedEngine.reset();
}

void VGamePicRes::LoadXml(const std::string& fileName) {
  VXmlFactory loader(*Surfaces, *Clips, Engine);
  loader.LoadFromFile(fileName);
}

VGameBase::VGameBase(AbstractGraphicFactory& factory, AbstractScreen* screen, TCursor defaultCursor)
    : VGamePicRes(factory, defaultCursor, nullptr), Screen(screen) {
  if (Screen) Screen->SetEngine(&GetEngine());
}

VGameBase::~VGameBase() {
  // The base destructor frees the engine only after this body, so the screen lets go of it while
  // it still exists.
  if (Screen) Screen->SetEngine(nullptr);
  Screen = nullptr;
}
