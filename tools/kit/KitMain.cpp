// korvath-kit FOLDER [--pictures DIR]: writes the client's program folder (pictures, lists,
// cursors, sounds); with --pictures also every picture as a PNG in DIR, to look at.
#include <chrono>
#include <cstdio>
#include <exception>
#include <string>

#include "platform/TextCodec.h"

#include "tools/kit/KitWriter.h"

int main(int argc, char** argv) {
  const bool pictures = argc == 4 && std::string(argv[2]) == "--pictures";
  if (argc != 2 && !pictures) {
    std::fprintf(stderr, "usage: %s FOLDER [--pictures DIR]\n", argv[0]);
    return 2;
  }
  try {
    const auto start = std::chrono::steady_clock::now();
    const auto written = WriteKit(argv[1]);
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
    std::printf("kit: %zu files in %s (%lld ms)\n", written.size(), argv[1], static_cast<long long>(ms.count()));
    if (pictures) {
      const auto names = KitPictureFileNames(KitManifest());
      for (size_t i = 0; i < names.size(); ++i) {
        const TKitPicture picture = DrawKitPicture(KitManifest().Pictures[i]);
        WriteFileReplacing(std::filesystem::path(argv[3]) / GbkToUtf8(names[i]), KitPng(picture));
      }
    }
    return 0;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "kit: %s\n", e.what());
    return 1;
  }
}
