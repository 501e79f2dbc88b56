/*
 * Loads an XML resource list into a screen's pictures, clips and sprites. LoadFromFile fetches the
 * bytes, LoadFromText decides their encoding and parses them, and a TListReader walks the tree and
 * fills the lists it was given. Names are looked up as entries are met, so pictures must come
 * before the clips that use them, and both before the sprites that mention them. Sprites are made
 * by type name; VXmlSpriteFactory finds the constructor in a program-wide table that
 * RegisterSpriteClass must have filled beforehand.
 */
#include "sprites/xmlCreateFactory.h"

#include <pugixml.hpp>

#include <algorithm>
#include <charconv>
#include <filesystem>
#include <map>
#include <utility>

#include "foundation/Errors.h"
#include "foundation/NumberText.h"
#include "foundation/VirtualFileSystem.h"
#include "platform/DebugOutput.h"
#include "platform/Paths.h"
#include "platform/TextCodec.h"
#include "sprites/FileUtil.h"
#include "sprites/Sprites.h"

namespace {

// Larger files are no resource lists; they are refused before being read.
constexpr std::uintmax_t maxListFileBytes = std::uintmax_t{64} << 20;
// No screen nests sprites nearly this deep; deeper trees are refused before one is made.
constexpr size_t maxSpriteDepth = 256;

std::map<std::string, TSpriteConstructor>& spriteClasses() {
  // Created on first use, so classes can be registered from static initialisers in any unit,
  // whatever order those run in.
  static std::map<std::string, TSpriteConstructor> classes;
  return classes;
}

bool existsOnDisk(std::string_view name) {
  std::error_code ec;
  // The error_code overload makes a failed check answer false instead of throwing.
  return std::filesystem::is_regular_file(DiskPath(name), ec);
}

// The folder part with its delimiter, as the list's name gives it; GBK second bytes are
// never taken for a "\".
std::string folderOf(std::string_view name) {
  size_t end = 0;
  for (size_t i = 0; i < name.size();) {
    const size_t n = GbkCharLength(name, i);
    // Remembers the end of the last delimiter: "data/ui/list.xml" gives "data/ui/", and "list.xml"
    // gives an empty folder.
    if (n == 1 && (name[i] == '\\' || name[i] == '/' || name[i] == ':')) end = i + 1;
    i += n;
  }
  return std::string(name.substr(0, end));
}

bool hasUtf16Bom(std::string_view text) {
  return text.size() >= 2 && ((uint8_t(text[0]) == 0xFF && uint8_t(text[1]) == 0xFE) ||
                              (uint8_t(text[0]) == 0xFE && uint8_t(text[1]) == 0xFF));
}

bool isValidUtf8(std::string_view s) {
  for (size_t i = 0; i < s.size();) {
    const auto b = static_cast<uint8_t>(s[i]);
    // Stray continuation bytes get length 0 and are refused, as are the leads 0xC0 and 0xC1, which
    // could only start overlong forms. The GBK pair D6 D0 fails below: D6 announces two bytes, but
    // D0 is no continuation byte.
    const size_t n = b < 0x80 ? 1 : (b & 0xE0) == 0xC0 ? 2 : (b & 0xF0) == 0xE0 ? 3 : (b & 0xF8) == 0xF0 ? 4 : 0;
    if (n == 0 || (n > 1 && b < 0xC2) || i + n > s.size()) return false;
    for (size_t k = 1; k < n; ++k) {
      if ((static_cast<uint8_t>(s[i + k]) & 0xC0) != 0x80) return false;
    }
    i += n;
  }
  return true;
}

// Whether the list's texts are UTF-8 (to be turned into GBK) rather than GBK already:
// a byte-order mark or a declared UTF encoding says UTF, another declared encoding
// (gb2312, gbk) says GBK, and without a declaration the bytes decide.
bool textIsUtf(std::string_view text) {
  if (hasUtf16Bom(text)) return true;
  if (text.size() >= 3 && uint8_t(text[0]) == 0xEF && uint8_t(text[1]) == 0xBB && uint8_t(text[2]) == 0xBF) {
    return true;
  }
  if (text.substr(0, 5) == "<?xml") {
    const std::string_view head = text.substr(0, text.find("?>"));
    const size_t at = head.find("encoding");
    if (at != std::string_view::npos) {
      const size_t open = head.find_first_of("\"'", at);
      // The closing quote must be the same character as the opening one. A declaration without a
      // complete quoted value falls through to the byte test.
      const size_t close = open == std::string_view::npos ? open : head.find(head[open], open + 1);
      if (close != std::string_view::npos) {
        // A reverse search from position 0 can only match at the start, so "UTF-8" passes and
        // "gb2312" does not.
        return GbkLowerAscii(head.substr(open + 1, close - open - 1)).rfind("utf", 0) == 0;
      }
    }
  }
  return isValidUtf8(text);
}

// The boolean texts of the class library: "True" or "False" in any case, or an integer
// (0 false, anything else true).
bool toBool(const std::string& list, const std::string& text) {
  if (std::optional<bool> v = ParseBool(text)) return *v;
  throw EResourceListError(list + ": " + NotABooleanText(text));
}

int32_t toInt(const std::string& list, const std::string& text) {
  if (std::optional<int32_t> v = ParseInt32(text)) return *v;
  throw EResourceListError(list + ": " + NotAnIntegerText(text));
}

std::string addressText(const void* p) {
  // A 64-bit address has at most 20 decimal digits, so the buffer suffices. to_chars writes no
  // terminator; its end pointer bounds the string.
  char digits[24];
  return std::string(digits, std::to_chars(digits, digits + sizeof digits, reinterpret_cast<uintptr_t>(p)).ptr);
}

// Only s is lowered, so prefix must be given in lower case.
bool startsWithNoCase(std::string_view s, std::string_view prefix) {
  return s.size() >= prefix.size() && GbkLowerAscii(s.substr(0, prefix.size())) == prefix;
}

// One pass over a parsed document.
class TListReader {
 public:
  TListReader(const std::string& list, bool utf, VSurfaceList& surfaces, VBitmapClipList& clips,
              AbstractSpriteFactory& factory, VSpriteEngine* engine, VSpriteList* spriteList)
      : list_(list), utf_(utf), surfaces_(surfaces), clips_(clips), factory_(factory), engine_(engine),
        spriteList_(spriteList) {}

  // Document order, without recursion: a list nested a million deep is no reason to
  // run out of stack.
  void Walk(pugi::xml_node root) {
    std::vector<pugi::xml_node> pending{root};
    while (!pending.empty()) {
      const pugi::xml_node node = pending.back();
      pending.pop_back();
      // Text, comments and childless elements hold nothing to read, and a missing root ends the
      // walk here too.
      if (node.type() != pugi::node_element || !node.first_child()) continue;
      const std::string name = lowerName(node);
      // The three known sections are read whole and not searched further; any other element is
      // only a wrapper whose children are searched in turn, so sections are found at any depth.
      if (name == "surfacelist") {
        for (pugi::xml_node child : node.children()) readPicture(child);
      } else if (name == "bitmapcliplist") {
        for (pugi::xml_node child : node.children()) readClip(child);
      } else if (name == "spriteengine") {
        for (pugi::xml_node child : node.children()) readSprites(child);
      } else {
        const size_t at = pending.size();
        for (pugi::xml_node child : node.children()) pending.push_back(child);
        // The last entry is taken first, so the new children are reversed: b, c is stored as c, b
        // and b is visited first. Only the part from at onwards is turned, which leaves earlier
        // siblings waiting in place.
        std::reverse(pending.begin() + static_cast<std::ptrdiff_t>(at), pending.end());
      }
    }
  }

 private:
  // The parser hands out UTF-8 for UTF-16 input as well, so one flag covers both. GBK lists pass
  // unchanged.
  std::string text(const char* s) const { return utf_ ? Utf8ToGbk(s) : std::string(s); }
  std::string lowerName(pugi::xml_node node) const { return GbkLowerAscii(text(node.name())); }
  // A missing attribute reads as empty text, so callers that must tell the two apart test the
  // attribute itself. Attribute names are matched by exact case, unlike the element names.
  std::string attr(pugi::xml_node node, const char* name) const { return text(node.attribute(name).value()); }

  void readPicture(pugi::xml_node node) {
    if (node.type() != pugi::node_element || lowerName(node) != "surface") return;
    bool autoScale = true;
    // Optional, and true when absent; transparent has no such default and is converted in every
    // case.
    if (node.attribute("autoscale")) autoScale = toBool(list_, attr(node, "autoscale"));
    const bool transparent = toBool(list_, attr(node, "transparent"));
    const std::string name = attr(node, "name");
    const std::string given = attr(node, "filename");
    const std::optional<std::string> file = VXmlFactory::ResolveFileName(list_, given);
    // One refused file name does not stop the load. The picture is simply not listed, so a later
    // clip or sprite that asks for it raises the list's index error unless another picture has
    // that name.
    if (!file) {
      DebugOutput(list_ + ": picture " + name + " skipped, its file name leaves the program's folders: " + given);
      return;
    }
    if (node.attribute("aliasname")) {
      surfaces_.AddSurfaceWithAlias(name, *file, attr(node, "aliasname"), transparent, autoScale);
    } else {
      surfaces_.AddSurface(name, *file, transparent, autoScale);
    }
  }

  void readClip(pugi::xml_node node) {
    if (node.type() != pugi::node_element) return;
    const std::string name = attr(node, "name");
    const int32_t rows = toInt(list_, attr(node, "rows"));
    const int32_t cols = toInt(list_, attr(node, "cols"));
    if (rows <= 0 || cols <= 0) {
      throw EResourceListError(list_ + ": clip " + name + " has no cells: " + std::to_string(rows) + " x " +
                               std::to_string(cols));
    }
    // Without the load flag the picture is only looked up and its file is not read, so rows and
    // cols have no effect in this call.
    AbstractSurface* picture = surfaces_.GetSurface(attr(node, "surface"), rows, cols, false);
    clips_.AddClip(name, rows, cols, picture);
  }

  // Turns an entry's attributes into "name=value" lines. References to clips and pictures become
  // the object's address in decimal, so "Image=(Surface)Hero" yields "image=" and a number. The
  // address keeps nothing alive: the lists must hold the object for as long as a sprite uses it.
  std::vector<std::string> spriteAttributes(pugi::xml_node node) {
    std::vector<std::string> lines;
    for (pugi::xml_attribute a : node.attributes()) {
      const std::string value = text(a.value());
      std::string shown;
      if (startsWithNoCase(value, "(bitmapclip)")) {
        // 12 is the length of "(bitmapclip)", as 9 below is that of "(surface)". The rest keeps
        // its case because the lists' names are case-sensitive.
        shown = addressText(clips_.GetClip(value.substr(12)));
      } else if (startsWithNoCase(value, "(surface)")) {
        // Unlike a clip's picture, this one is loaded now if still empty, as a single cell.
        shown = addressText(surfaces_.GetSurface(value.substr(9), 1, 1, true));
      } else {
        shown = GbkLowerAscii(value);
      }
      lines.push_back(GbkLowerAscii(text(a.name())) + "=" + shown);
    }
    return lines;
  }

  bool isSprite(pugi::xml_node node) const { return node.type() == pugi::node_element && lowerName(node) == "sprite"; }

  // Raises the list's error when sprite entries nest deeper than maxSpriteDepth.
  void checkSpriteDepth(pugi::xml_node top) const {
    std::vector<std::pair<pugi::xml_node, size_t>> pending{{top, 1}};
    while (!pending.empty()) {
      const auto [node, depth] = pending.back();
      pending.pop_back();
      if (!isSprite(node)) continue;
      // The top entry is level 1, so 256 nested sprites pass and a 257th raises the error.
      if (depth > maxSpriteDepth) {
        throw EResourceListError(list_ + ": sprites nested deeper than " + std::to_string(maxSpriteDepth) + " levels");
      }
      for (pugi::xml_node child : node.children()) pending.emplace_back(child, depth + 1);
    }
  }

  // One sprite entry and the entries under it, each the last child of the one above.
  void readSprites(pugi::xml_node top) {
    // Checked for the whole tree first, so an entry that is too deep adds no sprites at all.
    checkSpriteDepth(top);
    std::vector<std::pair<pugi::xml_node, AbstractSprite*>> pending{{top, nullptr}};
    while (!pending.empty()) {
      const auto [node, parent] = pending.back();
      pending.pop_back();
      if (!isSprite(node)) continue;
      const std::vector<std::string> attributes = spriteAttributes(node);
      // Name and type are passed in their original case here, while the attribute lines carry them
      // lowered; a type lookup that minds case needs the original.
      std::unique_ptr<AbstractSprite> made = factory_.CreateSprite(attr(node, "name"), attr(node, "type"), attributes);
      // Taken before the move, since made is empty afterwards and the children need their parent's
      // address.
      AbstractSprite* sprite = made.get();
      // A sprite the factory declines takes its whole subtree with it, because its children are
      // never queued.
      if (!sprite) continue;
      if (parent) {
        // Ownership passes to the parent, the list or the engine before any child is made. Only a
        // top entry has no parent, and a sprite list is preferred to an engine.
        parent->AddChild(std::move(made));
      } else if (spriteList_) {
        spriteList_->Add(std::move(made));
      } else if (engine_) {
        engine_->AddSprite(std::move(made));
      } else {
        // The sprite just made is freed here and its children are not visited; its attributes and
        // type were still processed, so their errors are raised even by such a loader.
        continue;  // a loader for pictures and clips keeps no sprites
      }
      const size_t at = pending.size();
      for (pugi::xml_node child : node.children()) pending.emplace_back(child, sprite);
      // Reversed as in Walk, so siblings are added in document order and each subtree is finished
      // before the next sibling starts.
      std::reverse(pending.begin() + static_cast<std::ptrdiff_t>(at), pending.end());
    }
  }

  // A reference to the caller's string, which must outlive the reader.
  const std::string& list_;
  bool utf_;
  VSurfaceList& surfaces_;
  VBitmapClipList& clips_;
  AbstractSpriteFactory& factory_;
  VSpriteEngine* engine_;
  VSpriteList* spriteList_;
};

}  // namespace

void RegisterSpriteClass(const std::string& className, TSpriteConstructor constructor) {
  // Registering a name again replaces its constructor.
  spriteClasses()[className] = std::move(constructor);
}

void UnregisterSpriteClass(const std::string& className) { spriteClasses().erase(className); }

std::unique_ptr<AbstractSprite> VXmlSpriteFactory::CreateSprite(const std::string&, const std::string& typeName,
                                                                const std::vector<std::string>&) {
  // Only the type decides, matched by exact case; the entry's name and attribute lines are not
  // used here.
  const auto it = spriteClasses().find(typeName);
  if (it == spriteClasses().end()) throw EClassNotFound("Class " + typeName + " not found");
  return it->second();
}

VXmlFactory::VXmlFactory(VSurfaceList& surfaces, VBitmapClipList& clips, VSpriteEngine* engine)
    : Surfaces(surfaces), Clips(clips), Engine(engine) {}

std::unique_ptr<VXmlFactory> VXmlFactory::CreateForList(VSurfaceList& surfaces, VBitmapClipList& clips,
                                                        VSpriteList& spriteList) {
  auto factory = std::make_unique<VXmlFactory>(surfaces, clips, nullptr);
  factory->SpriteList = &spriteList;
  return factory;
}

std::unique_ptr<VXmlFactory> VXmlFactory::CreateLists(VSurfaceList& surfaces, VBitmapClipList& clips) {
  // With neither an engine nor a sprite list, pictures and clips are kept and sprites are dropped.
  return std::make_unique<VXmlFactory>(surfaces, clips, nullptr);
}

void VXmlFactory::LoadFromFile(const std::string& fileName) {
  const TClientFile file = ReadClientFile(fileName, maxListFileBytes);
  switch (file.Status) {
    case TClientFileStatus::Read: break;
    case TClientFileStatus::Missing: throw EResourceListError("cannot open resource list " + fileName);
    case TClientFileStatus::TooLarge: throw EResourceListError("resource list too large: " + fileName);
    case TClientFileStatus::Unreadable:
      if (file.InPackage) throw EPkgError("packge open file fail!");
      throw EResourceListError("cannot read resource list " + fileName);
  }
  // The text is a view of file's bytes, not a copy; file lives until the call returns.
  LoadFromText(fileName, std::string_view(reinterpret_cast<const char*>(file.Bytes.data()), file.Bytes.size()));
}

void VXmlFactory::LoadFromText(const std::string& fileName, std::string_view text) {
  // Stored before the reader is made, because the reader refers to this member for error texts and
  // for the folder of picture files.
  XmlFileName = fileName;
  const bool utf = textIsUtf(text);
  pugi::xml_document document;
  const bool utf16 = hasUtf16Bom(text);
  // UTF-8 and GBK bytes pass through the parser unchanged; only UTF-16 is converted.
  const pugi::xml_parse_result parsed =
      document.load_buffer(text.data(), text.size(), pugi::parse_default, utf16 ? pugi::encoding_auto : pugi::encoding_utf8);
  if (!parsed) {
    throw EResourceListError(fileName + ": " + parsed.description() + " at offset " + std::to_string(parsed.offset));
  }
  TListReader reader(XmlFileName, utf, Surfaces, Clips, *SpriteFactory, Engine, SpriteList);
  // Entries take effect as they are met, so when one raises an error, those before it stay in the
  // lists.
  reader.Walk(document.document_element());
}

std::optional<std::string> VXmlFactory::ResolveFileName(const std::string& xmlFileName, const std::string& f) {
  // An empty name stays empty instead of becoming the list's folder.
  if (f.empty()) return std::string();
  // The name comes from the list: no absolute path, drive, share or "..".
  if (!OutsideClientPath(f)) return std::nullopt;
  const std::string candidate = IncludePathDelimiter(folderOf(xmlFileName)) + f;
  // The program folder is also the folder names are expanded against.
  if (!existsOnDisk(candidate) && existsOnDisk(f)) return NormalClientName(f);
  return NormalClientName(candidate);
}
