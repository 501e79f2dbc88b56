#pragma once
// Keyboard shortcuts by owner: handlers registered under a shortcut value run when that
// key combination is dispatched, and an owner's handlers can be dropped all at once.

#include <cstdint>
#include <functional>
#include <string>
#include <unordered_map>

#include "foundation/unitInter.h"

// The shift state of an input event, as bits.
using TShiftState = uint16_t;
inline constexpr TShiftState ssShift = 0x01;
inline constexpr TShiftState ssAlt = 0x02;
inline constexpr TShiftState ssCtrl = 0x04;
inline constexpr TShiftState ssLeft = 0x08;
inline constexpr TShiftState ssRight = 0x10;
inline constexpr TShiftState ssMiddle = 0x20;
inline constexpr TShiftState ssDouble = 0x40;

// Key code in the low byte, the modifiers in the high bits.
using TShortCut = uint16_t;
inline constexpr TShortCut scShift = 0x2000;
inline constexpr TShortCut scCtrl = 0x4000;
inline constexpr TShortCut scAlt = 0x8000;

using TShortCutHandler = std::function<void(VObject* owner, TShortCut shortCut)>;

class IShortCutEngine {
 public:
  virtual void Register(VObject* owner, TShortCut shortCut, TShortCutHandler handler) = 0;
  virtual void Unregister(VObject* owner, TShortCut shortCut) = 0;
  virtual void UnregisterOwner(VObject* owner) = 0;
  virtual std::string ShortCutToText(TShortCut shortCut) = 0;
  virtual TShortCut TextToShortCut(const std::string& text) = 0;
  virtual TShortCut MakeShortCut(uint16_t key, TShiftState shift) = 0;

 protected:
  ~IShortCutEngine() = default;
};

// "Shift+Ctrl+Alt+" in that order, then the key's name; empty for a key without a name.
std::string ShortCutToText(TShortCut shortCut);
// Modifier prefixes ("Shift+", "Ctrl+" or "^", "Alt+", any case) and a key name; 0 when
// the text names no key.
TShortCut TextToShortCut(const std::string& text);
// 0 for a key code above 255.
TShortCut MakeShortCut(uint16_t key, TShiftState shift);

class VShortCutEngine : public VObject, public IShortCutEngine {
 public:
  // Attached, the engine receives the application's shortcuts (ApplicationShortCut).
  explicit VShortCutEngine(bool attachToApplication);
  ~VShortCutEngine() override;

  void Register(VObject* owner, TShortCut shortCut, TShortCutHandler handler) override;
  void Unregister(VObject* owner, TShortCut shortCut) override;
  void UnregisterOwner(VObject* owner) override;
  std::string ShortCutToText(TShortCut shortCut) override { return ::ShortCutToText(shortCut); }
  TShortCut TextToShortCut(const std::string& text) override { return ::TextToShortCut(text); }
  TShortCut MakeShortCut(uint16_t key, TShiftState shift) override {
    return ::MakeShortCut(key, shift);
  }

  // Runs every handler registered under the shortcut. A handler may register and
  // unregister freely; an entry removed meanwhile is not called.
  void Dispatch(TShortCut shortCut);

  // The application's key handler: dispatches the shortcut of the key; handled stays false.
  void ApplicationShortCut(uint16_t key, TShiftState shift, bool& handled);

  // How many entries the owner has registered.
  int OwnerCount(VObject* owner) const;

 private:
  struct Entry {
    uint64_t Id;
    VObject* Owner;
    TShortCutHandler Handler;
  };
  std::unordered_multimap<TShortCut, Entry> entries_;
  std::unordered_map<VObject*, int> owners_;
  uint64_t nextId_ = 1;
  bool attached_;
};

// The application's shortcut event: the key goes to the attached engine, when there is one.
void ApplicationShortCutEvent(uint16_t key, TShiftState shift, bool& handled);
