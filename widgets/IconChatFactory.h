#pragma once
// The chat icons: the pictures and clips of "..\Common\IconChat\IconChat.xml" (beside the
// program folder), loaded once for the process on the first request.

#include <memory>
#include <string>

#include "sprites/SurfaceList.h"

class VIconChatFactory {
 public:
  // Loads the list; a list that cannot be read leaves the two lists as far as they got
  // (logged).
  explicit VIconChatFactory(const std::string& listFileName);
  ~VIconChatFactory();
  VIconChatFactory(const VIconChatFactory&) = delete;
  VIconChatFactory& operator=(const VIconChatFactory&) = delete;

  // The shared instance, made on the first request when the list exists on disk; null
  // without the list (asked again on the next request).
  static VIconChatFactory* Shared();
  // Frees the shared instance, so the next request reads the list again. Only while no
  // memo shows its icons: tests use it between program folders.
  static void ReleaseShared();

  // The picture of name; std::out_of_range for a name the list does not hold.
  AbstractSurface* GetPicture(const std::string& name);
  // Its width, 0 for an unknown name.
  int32_t GetPictureWidth(const std::string& name);

  VSurfaceList& GetSurfaces() { return *Surfaces; }
  VBitmapClipList& GetClips() { return *Clips; }

 private:
  std::unique_ptr<VSurfaceList> Surfaces;
  std::unique_ptr<VBitmapClipList> Clips;
};
