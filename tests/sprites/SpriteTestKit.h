/*
 * Events reaching a sprite become strings such as "a:down 3,4", so a test can compare the order of
 * events across several sprites as one vector. Mouse and focus lines come from handlers set in the
 * constructor, update and key lines from overridden virtuals, and all of them pass through one
 * helper. The log is borrowed, so it has to outlive every sprite that writes to it.
 */
#pragma once
// A sprite that writes what happens to it into a shared log, and a builder for trees.

#include <memory>
#include <string>
#include <vector>

#include "sprites/Sprites.h"

using EventLog = std::vector<std::string>;

class LoggingSprite : public AbstractSprite {
 public:
  LoggingSprite(EventLog* log, const std::string& name, int x, int y, int w, int h) : log_(log) {
    SetName(name);
    SetPos(x, y);
    SetWidth(w);
    SetHeight(h);
    SetOnMouseDown([this](AbstractSprite*, TMouseButton, TShiftState, int px, int py) {
      add("down", std::to_string(px) + "," + std::to_string(py));
    });
    SetOnMouseUp([this](AbstractSprite*, TMouseButton, TShiftState, int px, int py) {
      add("up", std::to_string(px) + "," + std::to_string(py));
    });
    SetOnMouseMove([this](AbstractSprite*, TShiftState, int px, int py) {
      add("move", std::to_string(px) + "," + std::to_string(py));
    });
    SetOnMouseEnter([this](AbstractSprite*) { add("enter"); });
    SetOnMouseLeave([this](AbstractSprite*) { add("leave"); });
    SetOnClick([this](AbstractSprite*) { add("click"); });
    SetOnEnter([this](AbstractSprite*) { add("focus"); });
    SetOnExit([this](AbstractSprite*) { add("exit"); });
  }

  void Update(int ms) override {
    if (logUpdates) add("update", std::to_string(ms));
  }
  // The code is logged before it is zeroed, so a swallowed key still shows its original value.
  void KeyDown(uint16_t& key, TShiftState) override {
    add("key", std::to_string(key));
    if (swallowKeys) key = 0;
  }
  void KeyPress(char& ch) override { add("char", std::to_string(static_cast<int>(ch))); }

  bool logUpdates = false;
  bool swallowKeys = false;

 private:
  // A null log makes the sprite silent. Without a detail no trailing space is added, giving
  // "a:enter".
  void add(const std::string& what, const std::string& detail = {}) {
    if (!log_) return;
    log_->push_back(GetName() + ":" + what + (detail.empty() ? "" : " " + detail));
  }
  EventLog* log_;
};

inline std::unique_ptr<LoggingSprite> MakeSprite(EventLog* log, const std::string& name, int x,
                                                 int y, int w, int h) {
  return std::make_unique<LoggingSprite>(log, name, x, y, w, h);
}
