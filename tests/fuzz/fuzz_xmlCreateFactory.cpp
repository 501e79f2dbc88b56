// fuzz-deps: sprites fuzzpictures
// fuzz-max-len: 1048576
// Resource lists ship beside the client and in its package, where anyone can change them:
// the reader must take any bytes, and the clips it lists must answer for their cells
// without a crash, whatever grid or picture name the list gave.
#include <cstdint>
#include <exception>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/Paths.h"
#include "sprites/Sprites.h"
#include "sprites/SurfaceList.h"
#include "sprites/xmlCreateFactory.h"
#include "sprites/y_Impl.h"
#include "tests/fuzz/FuzzScratchFolder.h"
#include "tests/fuzz/FuzzSeeds.h"
#include "tools/writers/FheEncoder.h"

// A list as long as a screen's: many pictures, clips and a sprite tree some levels deep.
std::string longList() {
  std::string list = "<Hall><surfacelist>";
  for (int i = 0; i < 3000; ++i)
    list += "<surface name=\"s" + std::to_string(i) + "\" filename=\"a.png\" transparent=\"1\"/>";
  list += "</surfacelist><bitmapcliplist>";
  for (int i = 0; i < 3000; ++i)
    list += "<clip name=\"c" + std::to_string(i) + "\" rows=\"2\" cols=\"2\" surface=\"s" + std::to_string(i) + "\"/>";
  list += "</bitmapcliplist><spriteengine>";
  for (int i = 0; i < 200; ++i) list += "<sprite type=\"TFuzzSprite\" name=\"n" + std::to_string(i) + "\">";
  for (int i = 0; i < 200; ++i) list += "</sprite>";
  return list + "</spriteengine></Hall>";
}

std::vector<std::string> FuzzSeeds() {
  return {
      longList(),
      R"(<?xml version="1.0" encoding="gb2312"?><Hall><surfacelist>
<surface name="btn" filename="a.png" transparent="True"/>
<SURFACE name="flat" filename="pic\a.png" transparent="0" autoscale="0" aliasname="x"/>
</surfacelist><bitmapcliplist><clip name="btn4" rows="1" cols="4" surface="btn"/>
<item name="big" rows="3" cols="9" surface="flat"/></bitmapcliplist></Hall>)",
      R"(<r><a><b><surfacelist><surface name="s" filename="a.png" transparent="1"/></surfacelist></b></a>
<spriteengine><sprite type="TFuzzSprite" name="t" pic="(surface)s"><sprite type="TFuzzSprite" name="c"/>
</sprite></spriteengine></r>)",
      "\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"utf-8\"?><r><surfacelist><surface name=\"\xE6\x8C\x89\" "
      "filename=\"..\\a.png\" transparent=\"1\"/></surfacelist></r>",
  };
}

namespace {

class FuzzSprite : public AbstractSprite {};

// An own program folder with one small picture, so names in the input read nothing else.
void prepare() {
  static const bool ready = [] {
    const std::filesystem::path& dir = FuzzScratchFolder("fuzz-xml-");
    std::filesystem::create_directories(dir / "pic");
    const std::string picture = EncodeFhe(8, 4, std::vector<uint32_t>(32, 0x80FF8000u));
    for (const char* name : {"a.fhe", "pic/a.fhe"}) {
      std::ofstream(dir / name, std::ios::binary).write(picture.data(), static_cast<std::streamsize>(picture.size()));
    }
    SetProgramFolder(dir);
    RegisterSpriteClass("TFuzzSprite", [] { return std::make_unique<FuzzSprite>(); });
    return true;
  }();
  (void)ready;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  prepare();
  VSurfaceList surfaces(GraphicFactory(), true);
  VBitmapClipList clips(GraphicFactory());
  VSpriteEngine engine(0);
  try {
    VXmlFactory(surfaces, clips, &engine)
        .LoadFromText("pic\\fuzz.xml", std::string_view(reinterpret_cast<const char*>(data), size));
  } catch (const std::exception&) {
    // Errors are the documented outcome; what was listed before stays and is used below.
  }
  VYSurface target;
  target.SetWidth(16);
  target.SetHeight(16);
  for (int i = 0; i < clips.Count(); ++i) {
    VBitmapClip* clip = clips.GetItem(i);
    try {
      const int32_t cells = clip->CellCount();
      clip->DrawCell(target, 0, 1, 1, 200);
      clip->DrawCellInto(target, cells - 1, {0, 0, 16, 16}, 255);
      if (cells > 0) clip->GetCellSurface(cells - 1)->GetWidth();
    } catch (const std::exception&) {
    }
  }
  return 0;
}
