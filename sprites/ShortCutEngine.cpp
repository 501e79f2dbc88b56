/*
 * Converts key combinations between text and a packed number, and calls the handlers registered
 * for them. A shortcut holds the key code in its low byte and the modifier flags above it. The
 * engine stores entries by shortcut and keeps a count per owner beside them, which registering and
 * unregistering must change together. Application key events reach the one attached engine, which
 * packs the key and dispatches it.
 */
#include "sprites/ShortCutEngine.h"

#include <vector>

#include "platform/TextCodec.h"

namespace {

// The engine that holds the application's shortcut event; only one may hold it.
VShortCutEngine* applicationEngine = nullptr;

// Indexed by key code minus 0x20, so the order must follow codes 0x20 to 0x28.
const char* const cursorKeyNames[] = {"Space", "PgUp", "PgDn", "End", "Home",
                                      "Left",  "Up",   "Right", "Down"};

std::string keyName(uint8_t key) {
  if (key == 0x08) return "BkSp";
  if (key == 0x09) return "Tab";
  if (key == 0x0D) return "Enter";
  if (key == 0x1B) return "Esc";
  if (key >= 0x20 && key <= 0x28) return cursorKeyNames[key - 0x20];
  if (key == 0x2D) return "Ins";
  if (key == 0x2E) return "Del";
  if (key >= 0x30 && key <= 0x39) return std::string(1, static_cast<char>('0' + key - 0x30));
  if (key >= 0x41 && key <= 0x5A) return std::string(1, static_cast<char>('A' + key - 0x41));
  if (key >= 0x60 && key <= 0x69) return std::string(1, static_cast<char>('0' + key - 0x60));
  if (key >= 0x70 && key <= 0x87) {
    std::string name(1, 'F');
    // 0x70 gives F1 and 0x87 gives F24.
    name += std::to_string(key - 0x6F);
    return name;
  }
  return {};
}

// Strips front from text when text starts with it, ignoring ASCII case.
bool takeFront(std::string& text, const std::string& front) {
  if (text.size() < front.size() || !GbkEqualsNoCase(text.substr(0, front.size()), front)) {
    return false;
  }
  text.erase(0, front.size());
  return true;
}

}  // namespace

std::string ShortCutToText(TShortCut shortCut) {
  const std::string name = keyName(static_cast<uint8_t>(shortCut & 0xFF));
  // A key without a name yields empty text, even when modifiers are set.
  if (name.empty()) return {};
  std::string text;
  if (shortCut & scShift) text += "Shift+";
  if (shortCut & scCtrl) text += "Ctrl+";
  if (shortCut & scAlt) text += "Alt+";
  return text + name;
}

TShortCut TextToShortCut(const std::string& source) {
  std::string text = source;
  TShortCut shift = 0;
  // Prefixes are stripped until none matches, so they may come in any order or repeat:
  // "Alt+Ctrl+A" and "ctrl+alt+a" give the same shortcut.
  for (;;) {
    if (takeFront(text, "Shift+")) {
      shift |= scShift;
    } else if (takeFront(text, "^") || takeFront(text, "Ctrl+")) {
      shift |= scCtrl;
    } else if (takeFront(text, "Alt+")) {
      shift |= scAlt;
    } else {
      break;
    }
  }
  if (text.empty()) return 0;
  // The search goes upwards and takes the first match, so "5" gives 0x35 and never the 0x65 that
  // shares its name.
  for (int key = 0x08; key <= 0xFF; ++key) {
    const std::string name = keyName(static_cast<uint8_t>(key));
    if (!name.empty() && GbkEqualsNoCase(text, name)) return static_cast<TShortCut>(key | shift);
  }
  return 0;
}

TShortCut MakeShortCut(uint16_t key, TShiftState shift) {
  // A larger code would run into the modifier bits.
  if (key > 0xFF) return 0;
  TShortCut shortCut = key;
  if (shift & ssShift) shortCut |= scShift;
  if (shift & ssCtrl) shortCut |= scCtrl;
  if (shift & ssAlt) shortCut |= scAlt;
  return shortCut;
}

VShortCutEngine::VShortCutEngine(bool attachToApplication) : attached_(attachToApplication) {
  // A later attached engine replaces the earlier one.
  if (attached_) applicationEngine = this;
}

VShortCutEngine::~VShortCutEngine() {
  // Only the current holder clears the pointer, so destroying a replaced engine does not detach
  // its successor.
  if (attached_ && applicationEngine == this) applicationEngine = nullptr;
}

void VShortCutEngine::Register(VObject* owner, TShortCut shortCut, TShortCutHandler handler) {
  // The id identifies this one registration, which Dispatch relies on to find it again.
  entries_.emplace(shortCut, Entry{nextId_++, owner, std::move(handler)});
  ++owners_[owner];
}

void VShortCutEngine::Unregister(VObject* owner, TShortCut shortCut) {
  auto [first, last] = entries_.equal_range(shortCut);
  int removed = 0;
  for (auto it = first; it != last;) {
    if (it->second.Owner == owner) {
      // Every entry of this owner under the shortcut goes, including repeated registrations; erase
      // returns the next iterator to continue from.
      it = entries_.erase(it);
      ++removed;
    } else {
      ++it;
    }
  }
  if (removed == 0) return;
  auto owner_it = owners_.find(owner);
  if (owner_it == owners_.end()) return;
  owner_it->second -= removed;
  // An owner with no entries left is dropped from the map, so OwnerCount finds nothing and returns
  // 0.
  if (owner_it->second <= 0) owners_.erase(owner_it);
}

void VShortCutEngine::UnregisterOwner(VObject* owner) {
  auto owner_it = owners_.find(owner);
  if (owner_it == owners_.end()) return;
  std::erase_if(entries_, [owner](const auto& item) { return item.second.Owner == owner; });
  owners_.erase(owner_it);
}

int VShortCutEngine::OwnerCount(VObject* owner) const {
  auto it = owners_.find(owner);
  return it == owners_.end() ? 0 : it->second;
}

void VShortCutEngine::Dispatch(TShortCut shortCut) {
  // The ids are collected before any handler runs, so entries added by a handler wait for the next
  // dispatch and entries removed meanwhile are skipped.
  std::vector<uint64_t> ids;
  auto [first, last] = entries_.equal_range(shortCut);
  for (auto it = first; it != last; ++it) ids.push_back(it->second.Id);
  for (uint64_t id : ids) {
    // Looked up afresh for each id, because a handler may have erased the entry an older iterator
    // pointed to.
    auto [from, to] = entries_.equal_range(shortCut);
    for (auto it = from; it != to; ++it) {
      if (it->second.Id != id) continue;
      // A copy: the handler may unregister its own entry while it runs.
      TShortCutHandler handler = it->second.Handler;
      VObject* owner = it->second.Owner;
      if (handler) handler(owner, shortCut);
      break;
    }
  }
}

void VShortCutEngine::ApplicationShortCut(uint16_t key, TShiftState shift, bool& handled) {
  const TShortCut shortCut = ::MakeShortCut(key, shift);
  // Zero means no shortcut and is not dispatched; handled keeps the caller's value whether or not
  // a handler ran.
  if (shortCut != 0) Dispatch(shortCut);
  (void)handled;
}

void ApplicationShortCutEvent(uint16_t key, TShiftState shift, bool& handled) {
  if (applicationEngine) applicationEngine->ApplicationShortCut(key, shift, handled);
}
