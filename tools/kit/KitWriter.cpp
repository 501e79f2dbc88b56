/*
 * Turns the manifest into a complete program folder: resource lists, cursors, settings, avatar
 * layers, pet sounds, a readable index and the package that holds the pictures and sounds.
 * WriteKit drives it all and sends nearly every file through WriteFileReplacing.
 * KitPictureFileNames settles the picture file names, one per manifest picture at the same index,
 * and the lists, the index and the package all rely on that pairing. Client names stay in GBK with
 * "\" between folders until KitPath turns them into disk paths.
 */
#include "tools/kit/KitWriter.h"

#include "foundation/ProfileIniFile.h"
#include "tools/kit/KitSampleLog.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <map>
#include <numbers>
#include <set>
#include <stdexcept>

#include "platform/TextCodec.h"
#include "tools/writers/CursorFileWriter.h"
#include "tools/writers/FheEncoder.h"
#include "tools/writers/WavWriter.h"

namespace {

constexpr uint32_t kSampleRate = 22050;

// The folder part of a client name, "\" kept at its end ("pic\SystemTool\"), "" at the top.
std::string folderOf(const std::string& clientName) {
  // Steps by whole characters, because the second byte of a GBK character can have the same value
  // as "\" and must not be taken for a folder break.
  size_t cut = std::string::npos;
  for (size_t i = 0; i < clientName.size(); i += GbkCharLength(clientName, i))
    if (clientName[i] == '\\') cut = i;
  return cut == std::string::npos ? std::string() : clientName.substr(0, cut + 1);
}

// A picture name as a file name: characters a file system or a list path would read as
// structure become "_"; the second byte of a double-byte character is kept as it is.
std::string safeFileBase(const std::string& name) {
  std::string out;
  for (size_t i = 0; i < name.size();) {
    const size_t n = GbkCharLength(name, i);
    // The dot is replaced too, so a name brings no extension of its own: "a.b" becomes "a_b". Two
    // names can end up alike this way, which KitPictureFileNames sorts out.
    if (n == 1 && std::string_view("\\/:*?\"<>|.").find(name[i]) != std::string_view::npos) out += '_';
    else out += name.substr(i, n);
    i += n;
  }
  return out.empty() ? std::string("_") : out;
}

// Going byte by byte is fine for GBK text: the four escaped characters all lie below 0x40, where
// the second byte of a double-byte character starts.
std::string xmlEscaped(const std::string& text) {
  std::string out;
  for (char c : text) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      default: out += c;
    }
  }
  return out;
}

// A short tone with a soft start and end; its pitch follows the name, so sounds differ.
std::string toneWav(const std::string& name, uint32_t millis) {
  // An FNV-1a hash of the name's bytes, so the same name gives the same tone on every run.
  uint32_t hash = 2166136261u;
  for (unsigned char c : name) hash = (hash ^ c) * 16777619u;
  // One of 24 semitone steps upward from 330 Hz: remainder 0 gives 330 Hz, 12 gives 660 Hz.
  // Different names can still share a pitch.
  const double frequency = 330.0 * std::pow(2.0, (hash % 24) / 12.0);
  // The product is worked out in size_t and rounded down: 150 ms gives 3307 frames, with a ramp of
  // 413 at either end.
  const size_t frames = static_cast<size_t>(kSampleRate) * millis / 1000;
  // At least 1, since a sound under 8 frames would otherwise make the envelope divide by zero.
  const size_t ramp = std::max<size_t>(1, frames / 8);
  std::vector<int16_t> samples(frames);
  for (size_t i = 0; i < frames; ++i) {
    const double envelope = std::min({1.0, double(i) / ramp, double(frames - i) / ramp});
    samples[i] = static_cast<int16_t>(
        std::lrint(9000.0 * envelope * std::sin(2 * std::numbers::pi * frequency * double(i) / kSampleRate)));
  }
  return BuildWavFile(kSampleRate, samples);
}

// The one place that builds a sound's package name, so the package and the index agree on it. The
// voice folder is part of it, as in "Sound\Man\" before the file name.
std::string soundStoredName(const TKitSoundEntry& sound) {
  return std::string(kKitSoundFolder) + sound.Folder + Gbk(sound.FileName) + ".wav";
}


std::string soundSettings(const TKitManifest& manifest) {
  std::string text = "[general]\r\n";
  text += std::string("Sound=") + kKitSoundFolder + "\r\n";
  text += std::string("Man=") + kKitManFolder + "\r\n";
  text += std::string("Woman=") + kKitWomanFolder + "\r\n";
  std::set<std::string> keys;
  for (const auto& sound : manifest.Sounds) {
    // A key gets one line, from its first entry in the manifest. Later entries with that key, such
    // as the same sound in another voice folder, add nothing because the line names no folder;
    // sounds without a key are left out.
    if (sound.Key.empty() || !keys.insert(sound.Key).second) continue;
    text += sound.Key + "=" + sound.FileName + "\r\n";
  }
  return text;
}

// One tab-separated line per name, its kind first. fileNames must come from KitPictureFileNames
// for this same manifest, as it is read by picture index. Pictures appear under their ".png"
// names, as in the lists, not under the package's ".fhe" names.
std::string manifestText(const TKitManifest& manifest, const std::vector<std::string>& fileNames) {
  std::string text = "# Every name the client loads from this folder, with the code that asks for it.\n";
  for (const auto& list : manifest.Lists) text += "list\t" + list.File + "\t" + list.Loader + "\n";
  for (size_t i = 0; i < manifest.Pictures.size(); ++i) {
    const auto& p = manifest.Pictures[i];
    text += std::string(p.Clip ? "clip" : "picture") + "\t" + p.Name + "\t" + p.List + "\t" +
            folderOf(p.List) + fileNames[i] + "\t" + p.Loader + "\n";
  }
  for (const auto& s : manifest.Sounds)
    text += "sound\t" + (s.Key.empty() ? std::string("-") : s.Key) + "\t" + soundStoredName(s) + "\t" + s.Loader + "\n";
  for (const auto& f : manifest.Files) text += "file\t" + f.Name + "\t" + f.Loader + "\n";
  return text;
}

// The picture with all but its border of that width made transparent.
TKitPicture clearedInside(TKitPicture picture, int32_t border) {
  // Clears rows and columns from border up to size minus border: a 100 x 60 picture with border 5
  // loses columns 5 to 94 and rows 5 to 54. A border of half the shorter side or more leaves the
  // picture whole.
  for (int32_t y = border; y < picture.Height - border; ++y)
    for (int32_t x = border; x < picture.Width - border; ++x)
      picture.Pixels[static_cast<size_t>(y) * static_cast<size_t>(picture.Width) + static_cast<size_t>(x)] = 0;
  return picture;
}

}  // namespace

std::string KitPng(const TKitPicture& picture) { return CurPng(picture.Width, picture.Height, picture.Pixels); }

// Panel, Bar and Shade are drawn as one picture over the full Cols x Rows area, while Button,
// Digits, Strip, Cards and Icon are drawn cell by cell. Backdrop, CardBack, Frame and Rim use the
// size of a single cell and ignore Cols and Rows.
TKitPicture DrawKitPicture(const TKitPictureEntry& e) {
  const int32_t w = e.CellWidth, h = e.CellHeight;
  switch (e.Art) {
    case TKitArt::Backdrop: return DrawBackdrop(w, h, e.Colour, e.Caption.empty() ? e.Name : e.Caption);
    case TKitArt::Panel: return DrawPanelPicture(w * e.Cols, h * e.Rows, e.Colour, e.Caption);
    case TKitArt::Button: return DrawButtonCells(w, h, e.Cols, e.Rows, e.Colour, e.Caption, e.FrameStep);
    case TKitArt::Digits: return DrawDigitCells(w, h, e.Cols, e.Rows, e.Colour, e.Caption);
    case TKitArt::Strip: return DrawStripCells(w, h, e.Cols, e.Rows, e.Colour, e.Caption);
    case TKitArt::Cards: return DrawCardCells(w, h, e.Cols, e.Rows);
    case TKitArt::CardBack: return DrawCardBack(w, h);
    case TKitArt::Bar: return DrawBar(w * e.Cols, h * e.Rows, e.Colour);
    case TKitArt::Shade: return DrawShade(w * e.Cols, h * e.Rows);
    // A twelfth of the shorter side but at least 3 pixels, so small frames keep a visible border:
    // 240 x 120 gives 10, 24 x 24 gives 3.
    case TKitArt::Frame: return clearedInside(DrawPanelPicture(w, h, e.Colour, ""), std::max(3, std::min(w, h) / 12));
    case TKitArt::Rim: return clearedInside(DrawBackdrop(w, h, e.Colour, e.Caption), std::min(w, h) / 11);
    case TKitArt::Icon: {
      // A clip of icons: one per cell.
      TKitPicture picture(w * e.Cols, h * e.Rows);
      for (int32_t i = 0; i < e.Cols * e.Rows; ++i) {
        // The shade moves by 20 per cell so that neighbours can be told apart. With 4 columns,
        // cell 5 lands in column 1 of row 1 with a shade step of 100.
        TKitPicture icon = DrawIcon(w, h, ShadeColour(e.Colour, 20 * i), e.Caption);
        PastePicture(picture, (i % e.Cols) * w, (i / e.Cols) * h, icon);
      }
      return picture;
    }
  }
  // Reached only by a value outside the enum, as each case above returns; the result is a picture
  // nothing was drawn on.
  return TKitPicture(w, h);
}

std::vector<std::string> KitPictureFileNames(const TKitManifest& manifest) {
  std::vector<std::string> names;
  std::set<std::string> taken;  // folder + lower-cased base
  for (const auto& entry : manifest.Pictures) {
    const std::string folder = GbkLowerAscii(folderOf(entry.List));
    const std::string base = safeFileBase(entry.Name);
    std::string chosen = base;
    // The insert is the test, so a name is claimed the moment it is found free. Case is ignored in
    // folder and name: "Button" in "pic\" and "button" in "Pic\" become "Button.png" and
    // "button~2.png", and a third would get "~3".
    for (int n = 2; !taken.insert(folder + GbkLowerAscii(chosen)).second; ++n) chosen = base + "~" + std::to_string(n);
    names.push_back(chosen + ".png");
  }
  return names;
}

// One pass over the pictures fills two strings, because the surfaces form one block and the clips
// another. Names go in as GBK bytes, which is why the header declares that encoding.
std::string KitListText(const TKitManifest& manifest, const TKitListEntry& list,
                        const std::vector<std::string>& fileNames) {
  std::string surfaces, clips;
  for (size_t i = 0; i < manifest.Pictures.size(); ++i) {
    const auto& p = manifest.Pictures[i];
    // The list name must match byte for byte, case included; a picture whose List matches no entry
    // still goes into the package but is named by no list.
    if (p.List != list.File) continue;
    // Only a plain backdrop is marked opaque; a Rim has a cleared middle and so needs the flag.
    const bool transparent = p.Art != TKitArt::Backdrop;
    surfaces += "    <surface name=\"" + xmlEscaped(p.Name) + "\" filename=\"" + xmlEscaped(fileNames[i]) +
                "\" transparent=\"" + (transparent ? "1" : "0") + "\"/>\r\n";
    // A clip refers to its surface by name, and both carry the picture's own name, so the surface
    // is written for clips as well.
    if (p.Clip)
      clips += "    <clip name=\"" + xmlEscaped(p.Name) + "\" rows=\"" + std::to_string(p.Rows) + "\" cols=\"" +
               std::to_string(p.Cols) + "\" surface=\"" + xmlEscaped(p.Name) + "\"/>\r\n";
  }
  return "<?xml version=\"1.0\" encoding=\"GBK\"?>\r\n<" + list.Root + ">\r\n  <surfacelist>\r\n" + surfaces +
         "  </surfacelist>\r\n  <bitmapcliplist>\r\n" + clips + "  </bitmapcliplist>\r\n</" + list.Root + ">\r\n";
}

std::vector<TPackageEntry> KitPackageEntries(const TKitManifest& manifest) {
  std::vector<TPackageEntry> entries;
  const std::vector<std::string> fileNames = KitPictureFileNames(manifest);
  for (size_t i = 0; i < manifest.Pictures.size(); ++i) {
    const auto& p = manifest.Pictures[i];
    TKitPicture picture = DrawKitPicture(p);
    // The package stores a ".png" the lists name as its ".fhe" form (the reader's name rule).
    std::string stored = folderOf(p.List) + fileNames[i];
    // Cutting four characters relies on KitPictureFileNames ending each name in ".png".
    stored.replace(stored.size() - 4, 4, ".fhe");
    entries.push_back({stored, EncodeFhe(picture.Width, picture.Height, picture.Pixels)});
  }
  // The tone is seeded with the full stored name, so the same file name under "Man\" and "Woman\"
  // is hashed as two different sounds.
  for (const auto& sound : manifest.Sounds) entries.push_back({soundStoredName(sound), toneWav(soundStoredName(sound), sound.Millis)});
  return entries;
}

// Splits on single-byte "\" while the name is still GBK and converts each part to UTF-8
// afterwards. Empty parts are dropped, so a leading or doubled "\" adds no folder level:
// "pic\hand.cur" becomes pic/hand.cur under the folder.
std::filesystem::path KitPath(const std::filesystem::path& folder, const std::string& clientName) {
  std::filesystem::path path = folder;
  std::string part;
  for (size_t i = 0; i < clientName.size();) {
    const size_t n = GbkCharLength(clientName, i);
    if (n == 1 && clientName[i] == '\\') {
      if (!part.empty()) path /= GbkToUtf8(part);
      part.clear();
    } else {
      part += clientName.substr(i, n);
    }
    i += n;
  }
  if (!part.empty()) path /= GbkToUtf8(part);
  return path;
}

void WriteFileReplacing(const std::filesystem::path& path, const std::string& bytes) {
  std::error_code ec;
  // The error code is not looked at here: if the folder could not be made, opening the temporary
  // fails just below and throws.
  std::filesystem::create_directories(path.parent_path(), ec);
  // Process id and a count keep every writer's temporary apart; the rename is atomic.
  static std::atomic<uint64_t> serial{0};
  // The temporary sits beside its target, so the rename stays within one file system and a reader
  // finds either the old file or the whole new one.
  const std::filesystem::path temp =
      path.string() + ".tmp" + std::to_string(getpid()) + "-" + std::to_string(serial.fetch_add(1));
  const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) throw std::runtime_error("cannot write " + temp.string());
  size_t done = 0;
  // write may accept only part of the bytes, so the loop carries on from where it stopped. Zero
  // counts as a failure, which keeps the loop from spinning for ever.
  while (done < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n <= 0) {
      ::close(fd);
      ::unlink(temp.c_str());
      throw std::runtime_error("cannot write " + temp.string());
    }
    done += static_cast<size_t>(n);
  }
  // close is checked before the rename because some file systems report a failed write only then;
  // the old file is then left as it was.
  if (::close(fd) != 0 || std::rename(temp.c_str(), path.c_str()) != 0) {
    ::unlink(temp.c_str());
    throw std::runtime_error("cannot write " + path.string());
  }
}

// All kinds share one 120 x 155 canvas and one set of coordinates, so the layers fit when laid
// over each other. An even number picks the second colouring, an odd one the first.
TKitPicture DrawKitAvatarLayer(int32_t kind, int32_t number) {
  TKitPicture picture(120, 155);
  const bool second = number % 2 == 0;
  switch (kind) {
    case 0:  // back hair: a long mane behind the head and shoulders
      DrawPolygon(picture, {{22, 40}, {98, 40}, {104, 118}, {16, 118}}, second ? 0xFF2A1A10u : 0xFF6A3A1Au);
      DrawDisc(picture, 60, 48, 38, second ? 0xFF2A1A10u : 0xFF6A3A1Au);
      break;
    case 1:  // body: shoulders and chest
      DrawPolygon(picture, {{30, 98}, {90, 98}, {116, 155}, {4, 155}}, second ? 0xFFB03040u : 0xFF2E5AA8u);
      // The neck starts at row 84 while the head's disc reaches down to row 91, so no gap shows
      // between the two layers.
      DrawPolygon(picture, {{52, 84}, {68, 84}, {70, 104}, {50, 104}}, 0xFFF0C8A0u);  // the neck
      break;
    case 2:  // head
      DrawDisc(picture, 60, 62, 29, second ? 0xFFE8B890u : 0xFFF0C8A0u);
      DrawDisc(picture, 50, 62, 3, 0xFF202020u);
      DrawDisc(picture, 70, 62, 3, 0xFF202020u);
      DrawPolygon(picture, {{52, 76}, {68, 76}, {60, 80}}, 0xFFB04040u);
      break;
    case 3:  // front hair: a fringe over the forehead
      DrawPolygon(picture, {{30, 52}, {36, 30}, {60, 24}, {84, 30}, {90, 52}, {74, 42}, {60, 48}, {46, 42}},
                  second ? 0xFF3A2A18u : 0xFF8A4A22u);
      break;
    // Takes kind 4 and any other value not handled above.
    default:  // decoration: a badge on the chest and a band in the hair
      DrawDisc(picture, 84, 126, 9, second ? 0xFF40E0C0u : 0xFFFFD040u);
      DrawPolygon(picture, {{34, 34}, {86, 34}, {84, 38}, {36, 38}}, second ? 0xFF40E0C0u : 0xFFFFD040u);
      break;
  }
  return picture;
}

// Returns the client names in the order written, spelt as the manifest has them even where the
// folder on disk is spelt otherwise. A failed write throws and leaves the files already written in
// place.
std::vector<std::string> WriteKit(const std::filesystem::path& folder) {
  const TKitManifest& manifest = KitManifest();
  const std::vector<std::string> fileNames = KitPictureFileNames(manifest);
  std::vector<std::string> written;
  // Lists name one folder as "pic\" and as "Pic\": on disk it is one folder, spelt as it
  // was first met, which the client's case-insensitive lookup finds under either name.
  std::map<std::string, std::string> folders;
  auto onDisk = [&](const std::string& clientName) {
    std::string out;
    size_t from = 0;
    for (size_t i = 0; i < clientName.size(); i += GbkCharLength(clientName, i)) {
      if (clientName[i] != '\\') continue;
      const std::string prefix = out + clientName.substr(from, i + 1 - from);
      // Keeps the first spelling of each folder level and builds the next level on it: after
      // "pic\hand.cur", a name starting "Pic\Pet\" goes to "pic\Pet\". The file name itself keeps
      // its own spelling.
      out = folders.try_emplace(GbkLowerAscii(prefix), prefix).first->second;
      from = i + 1;
    }
    return out + clientName.substr(from);
  };
  auto write = [&](const std::string& clientName, const std::string& bytes) {
    WriteFileReplacing(KitPath(folder, onDisk(clientName)), bytes);
    written.push_back(clientName);
  };
  for (const auto& list : manifest.Lists) write(list.File, KitListText(manifest, list, fileNames));

  write("pic\\hand.cur", CurFile({{32, 32, 6, 1, KitPng(DrawHandCursor())}}));
  write("Cursor.PNG", KitPng(DrawArrowCursor()));
  write("SoundCfg.vol", soundSettings(manifest));
  // Every region plays from the sound folder itself.
  write("RegionCfg.vol", "*=\r\n");
  const std::vector<std::string> layers = KitAvatarLayerFiles();
  for (size_t i = 0; i < layers.size(); ++i) {
    // Relies on KitAvatarLayerFiles listing all numbers of one kind before the next: with two per
    // kind, index 3 is kind 1, number 2, the second body.
    const auto kind = static_cast<int32_t>(i) / kKitAvatarLayerCount;
    write(layers[i], KitPng(DrawKitAvatarLayer(kind, static_cast<int32_t>(i) % kKitAvatarLayerCount + 1)));
  }
  // Only the avatar folder's key: the practice server writes its own keys into the same file.
  TProfileIniFile(KitPath(folder, kKitLocalSettings)).WriteString("general", "VisualizePath", kKitVisualizePath);
  // Added by hand because this file does not go through the write helper, which would replace it
  // whole.
  written.push_back(kKitLocalSettings);
  // The log is finished and the current folder put back before write starts, so a relative target
  // folder still means the same place.
  write(kKitSampleLogName, KitSampleLog());
  // The practice pet's sound list and sounds, read from the disk.
  const std::string petFolder = std::string("pic\\Pet\\") + kKitPetKind + "\\";
  std::string petSounds = "[general]\r\n";
  for (const TKitPetSound& sound : KitPetSounds()) {
    petSounds += sound.Key + "=" + sound.File + "\r\n";
    // Pitched by the key rather than the file name, and written as a loose file instead of a
    // package entry.
    write(petFolder + sound.File, toneWav(sound.Key, 200));
  }
  write(petFolder + kKitPetKind + "Sound.vol", petSounds);
  write("KitManifest.txt", manifestText(manifest, fileNames));
  // The package repeats the naming from the same manifest, so its entries match the file names
  // already written into the lists.
  write(kKitPackageName, BuildPackage(KitPackageEntries(manifest)).Bytes);
  return written;
}
