#pragma once
// The one list of everything the client loads by name from its program folder: every
// resource list with the pictures and clips in it, the cursors, the sound configuration and
// every sound it names, each with the code that asks for it. The kit writes exactly these,
// and the kit's tests look every name up through the client's own loaders, so a name the
// client asks for and the kit lacks fails a test rather than a screen.
//
// A screen that loads a new name adds it here, in the list its loader reads.

#include <cstdint>
#include <string>
#include <vector>

#include "graphics/Y_Types.h"

// Frame: a panel border around a transparent middle (what a picture is framed with).
// Rim: an opaque backdrop with a transparent middle inset by a twelfth of its shorter side
// and a little more, so what a screen puts under it (the table's desk) fills the hole.
enum class TKitArt { Backdrop, Panel, Button, Digits, Strip, Cards, CardBack, Bar, Shade, Icon, Frame, Rim };

// A picture of a resource list, and with Clip a clip of the same name cut into Cols x Rows
// cells of CellWidth x CellHeight (a picture alone is one cell).
struct TKitPictureEntry {
  std::string List;    // the list's client name ("Server.xml", "pic\\SystemTool\\SystemTool.xml")
  std::string Name;    // GBK, byte for byte as the loader asks for it
  bool Clip = false;
  TKitArt Art = TKitArt::Panel;
  int32_t CellWidth = 0, CellHeight = 0;
  int32_t Cols = 1, Rows = 1;
  TARGBColor32 Colour = 0xFF3060A0;
  std::string Caption;  // GBK; a clip of several buttons: one caption per button, "|" between
  std::string Loader;   // the code that asks for it
  // Buttons: cells from one state picture to the next (0: the four states of each button
  // side by side; 8: eight buttons' normal pictures, then their hover pictures, and so on).
  int32_t FrameStep = 0;
};

// A resource list: its client name, the root element it is written with, who loads it.
struct TKitListEntry {
  std::string File;
  std::string Root;
  std::string Loader;
};

// A sound file: Key is its key in "SoundCfg.vol" (empty for files looked up by their own
// name, as the bid and level voices are); Folder is the voice folder under the sound folder
// ("", "Man\\" or "Woman\\"); FileName without extension.
struct TKitSoundEntry {
  std::string Key;
  std::string Folder;
  std::string FileName;
  std::string Loader;
  uint32_t Millis = 150;  // length of the synthesised tone
};

// Another file of the program folder, written by the kit itself (cursors, sound settings).
struct TKitFileEntry {
  std::string Name;  // client name
  std::string Loader;
};

struct TKitManifest {
  std::vector<TKitListEntry> Lists;
  std::vector<TKitPictureEntry> Pictures;
  std::vector<TKitSoundEntry> Sounds;
  std::vector<TKitFileEntry> Files;
};

// Built once, in the order the kit writes it.
const TKitManifest& KitManifest();

// The avatar layer pictures' client names, back hair, body, head, front hair, decoration,
// each numbered 1 to kKitAvatarLayerCount.
std::vector<std::string> KitAvatarLayerFiles();

// The sound settings the kit writes: folders ending in "\" as the files do.
inline constexpr const char* kKitSoundFolder = "Sound\\";
inline constexpr const char* kKitManFolder = "Man\\";
inline constexpr const char* kKitWomanFolder = "Woman\\";

// The avatar folder the kit writes its layer pictures into and names as "VisualizePath" in
// "Y_LocalCfg.vol"; its layers are numbered 1 to kKitAvatarLayerCount of each kind.
inline constexpr const char* kKitVisualizePath = "pic\\Visualize\\";
inline constexpr int32_t kKitAvatarLayerCount = 2;
inline constexpr const char* kKitLocalSettings = "Y_LocalCfg.vol";

// The practice pet kind: "pic\\Pet\\K\\K.xml" holds its motions, "KSound.vol" beside it names
// these sounds (key in "general", file in the kind's folder).
inline constexpr const char* kKitPetKind = "K";
struct TKitPetSound {
  std::string Key;
  std::string File;
};
std::vector<TKitPetSound> KitPetSounds();
