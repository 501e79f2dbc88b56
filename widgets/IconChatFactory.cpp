/*
 * Loads the pictures and clips of an XML list and hands pictures out by name, with one
 * process-wide instance made on demand. A failed load is logged and goes no further, so the object
 * can exist with few or no entries; GetPicture then throws for a missing name, while
 * GetPictureWidth turns that into 0.
 */
#include "widgets/IconChatFactory.h"

#include <filesystem>
#include <system_error>

#include "platform/DebugOutput.h"
#include "platform/Paths.h"
#include "sprites/graphicFactoryInter.h"
#include "sprites/xmlCreateFactory.h"

namespace {

const char kIconListName[] = "..\\Common\\IconChat\\IconChat.xml";

// A function-local static, made at first use. Returning the slot itself lets Shared fill it and
// ReleaseShared empty it.
std::unique_ptr<VIconChatFactory>& sharedSlot() {
  static std::unique_ptr<VIconChatFactory> shared;
  return shared;
}

}  // namespace

VIconChatFactory::VIconChatFactory(const std::string& listFileName)
    : Surfaces(std::make_unique<VSurfaceList>(GraphicFactory(), true)),
      Clips(std::make_unique<VBitmapClipList>(GraphicFactory())) {
  try {
    VXmlFactory::CreateLists(*Surfaces, *Clips)->LoadFromFile(listFileName);
  } catch (const std::exception& e) {
    DebugOutput("IconChat: " + listFileName + ": " + e.what());
  }
}

// The clips go before the pictures they cut.
VIconChatFactory::~VIconChatFactory() {
  Clips.reset();
  Surfaces.reset();
}

VIconChatFactory* VIconChatFactory::Shared() {
  std::unique_ptr<VIconChatFactory>& shared = sharedSlot();
  if (shared) return shared.get();
  // With the error code a failed disk query does not throw; it counts as no list.
  std::error_code ec;
  if (!std::filesystem::is_regular_file(ClientPath(kIconListName), ec)) return nullptr;
  shared = std::make_unique<VIconChatFactory>(kIconListName);
  return shared.get();
}

void VIconChatFactory::ReleaseShared() { sharedSlot().reset(); }

AbstractSurface* VIconChatFactory::GetPicture(const std::string& name) {
  return Surfaces->GetSurface(name, 1, 1, true);
}

int32_t VIconChatFactory::GetPictureWidth(const std::string& name) {
  try {
    return GetPicture(name)->GetWidth();
  } catch (const std::exception&) {
    return 0;
  }
}
