#pragma once
// What every dialog form is built from: its decorated window with a screen and a sprite
// engine, the form face, and the controls placed as the form lays them out, all in the
// forms' font ("宋体" 9 pt).

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "sprites/Sprites.h"

class AbstractScreen;
class PlatformWindow;
class TYFont;
class VEditSprite;
class VFormButtonSprite;
class VFormCheckBoxSprite;
class VLabelSprite;

class TFormWindow {
 public:
  // A hidden decorated window of that client size, caption GBK. Raises std::runtime_error
  // when no window can be made.
  TFormWindow(const std::string& captionGbk, int32_t width, int32_t height);
  ~TFormWindow();
  TFormWindow(const TFormWindow&) = delete;
  TFormWindow& operator=(const TFormWindow&) = delete;

  PlatformWindow& Window() { return *window_; }
  AbstractScreen& Screen() { return *screen_; }
  VSpriteEngine& Engine() { return *engine_; }

  // Centred over owner's window; on the desktop without one.
  void CenterOver(const PlatformWindow* owner);
  // Shows the window with the input focus and runs the modal loop until done answers
  // true (or the program is asked to end, when onQuit runs first); hides it again.
  void RunModal(const std::function<bool()>& done, const std::function<void()>& onQuit);

 private:
  std::unique_ptr<PlatformWindow> window_;
  std::unique_ptr<AbstractScreen> screen_;
  std::unique_ptr<VSpriteEngine> engine_;
};

// The forms' font: "宋体" 9 pt in the text colour.
void SetFormFont(TYFont& font);

template <typename T>
T* AddFormSprite(VSpriteEngine& engine, std::unique_ptr<T> sprite, int32_t x, int32_t y, int32_t w, int32_t h) {
  sprite->SetPos(x, y);
  sprite->SetWidth(w);
  sprite->SetHeight(h);
  return engine.AddSprite(std::move(sprite));
}

// The controls, captions as UTF-8 literals.
VLabelSprite* AddFormLabel(VSpriteEngine& engine, std::string_view utf8, int32_t x, int32_t y, int32_t w = 60);
// An edit field inside its sunken frame at (x, y, w, h).
VEditSprite* AddFormEdit(VSpriteEngine& engine, int32_t x, int32_t y, int32_t w, int32_t h = 20);
VFormButtonSprite* AddFormButton(VSpriteEngine& engine, std::string_view utf8, int32_t x, int32_t y, int32_t w,
                                 int32_t h = 25);
VFormCheckBoxSprite* AddFormCheckBox(VSpriteEngine& engine, std::string_view utf8, int32_t x, int32_t y, int32_t w,
                                     int32_t h = 17);
