/*
 * Builds a scene's graphics on a host screen, hands out its clips and surfaces by name, and swaps
 * its picture set. These calls go through one VGameBase, made in the constructor and freed in the
 * destructor; loading a new list empties it but does not replace it.
 */
#include "model/GameProcess.h"

#include "foundation/GamePublic.h"
#include "platform/DebugOutput.h"
#include "sprites/ScreenInter.h"
#include "sprites/graphicFactoryInter.h"

TGameProcess::TGameProcess(VObject* owner, AbstractScreen* host)
    : TProcessCtrl(owner),
      host_(host),
      gameBase_(std::make_unique<VGameBase>(GraphicFactory(), host, kDefaultCursor)) {
  if (host_) {
    host_->SetFullRepaint(false);
    host_->SetFrameRate(GameFrameRate);
  }
}

TGameProcess::~TGameProcess() {
  try {
    gameBase_.reset();
  } catch (const std::exception& e) {
    DebugOutput(std::string("TGameProcess: ") + e.what());
  } catch (...) {
    DebugOutput("TGameProcess: unknown error while freeing the scene");
  }
}

VBitmapClip* TGameProcess::FindClip(const std::string& name) { return gameBase_->GetClips().GetClip(name); }

AbstractSurface* TGameProcess::GetSurface(const std::string& name) {
  return gameBase_->GetSurfaces().GetSurface(name, 1, 1, true);
}

void TGameProcess::ClearSprites() { gameBase_->GetEngine().GetSprites().Clear(); }

// Sprite, clip and surface pointers obtained before this call must not be used after it.
void TGameProcess::LoadPicRes(const std::string& listName) {
  // Sprites draw the clips' cells and the clips cut the pictures: free in that order.
  ClearSprites();
  gameBase_->GetClips().Clear();
  gameBase_->GetSurfaces().Clear();
  gameBase_->LoadXml(listName);
}
