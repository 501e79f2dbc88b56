#pragma once
// Borderless SDL windows for the client's screens and the event pump that drives them:
// SDL mouse, key and text events turned into the client's input events (Windows
// virtual-key numbers, GBK characters), invalidated areas answered with one paint request,
// numbered cursors, and the loop that also runs the posted messages of MessageLoop.h.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/Region.h"

struct SDL_Window;
union SDL_Event;
class ColorCursor;

// Modifier and button bits of an input event.
inline constexpr uint16_t kInputShift = 0x01;
inline constexpr uint16_t kInputAlt = 0x02;
inline constexpr uint16_t kInputCtrl = 0x04;
inline constexpr uint16_t kInputLeft = 0x08;
inline constexpr uint16_t kInputRight = 0x10;
inline constexpr uint16_t kInputMiddle = 0x20;
inline constexpr uint16_t kInputDouble = 0x40;

// 0 left, 1 right, 2 middle.
using TInputButton = int;

// What a window tells the control that fills it. Coordinates are window client pixels.
class IWindowEvents {
 public:
  virtual void WindowMouseDown(TInputButton button, uint16_t shift, int32_t x, int32_t y) = 0;
  virtual void WindowMouseUp(TInputButton button, uint16_t shift, int32_t x, int32_t y) = 0;
  virtual void WindowMouseMove(uint16_t shift, int32_t x, int32_t y) = 0;
  virtual void WindowMouseEnter() = 0;
  virtual void WindowMouseLeave() = 0;
  // Windows virtual-key numbers.
  virtual void WindowKeyDown(uint16_t key, uint16_t shift) = 0;
  virtual void WindowKeyUp(uint16_t key, uint16_t shift) = 0;
  // One GBK character: a single byte, or lead byte << 8 | trail byte.
  virtual void WindowChar(uint16_t code) = 0;
  // The window's invalid region should be put on it now.
  virtual void WindowPaint() = 0;
  virtual void WindowResized(int32_t width, int32_t height) = 0;

 protected:
  ~IWindowEvents() = default;
};

// The Windows virtual-key number of an SDL keycode; 0 for keys the client has no number for.
uint16_t VirtualKeyOfSdlKey(int32_t sdlKey);
// The character the key-down of Enter, Backspace, Tab and Esc is followed by (13, 8, 9,
// 27), which SDL's text input never carries; 0 for other keys and when Ctrl or Alt is held.
uint16_t CharAfterKeyDown(uint16_t virtualKey, uint16_t shift);
// UTF-8 text input as GBK character codes (lead << 8 | trail for double-byte ones).
std::vector<uint16_t> GbkCharCodes(const std::string& utf8);

class PlatformWindow {
 public:
  // A borderless window; hidden when visible is false. nullptr with error set when SDL
  // cannot make it. The window system must be started (StartWindowSystem).
  static std::unique_ptr<PlatformWindow> Create(const std::string& captionUtf8, int32_t x, int32_t y,
                                                int32_t width, int32_t height, bool visible,
                                                std::string& error);
  // A dialog window with a title bar and the system's close and minimise buttons, centred
  // on the desktop, not resizable.
  static std::unique_ptr<PlatformWindow> CreateDecorated(const std::string& captionUtf8, int32_t width,
                                                         int32_t height, bool visible, std::string& error);
  ~PlatformWindow();
  PlatformWindow(const PlatformWindow&) = delete;
  PlatformWindow& operator=(const PlatformWindow&) = delete;

  // The same, shaped by SetShape where the window system can shape windows; otherwise an
  // ordinary borderless window (IsShaped() false).
  static std::unique_ptr<PlatformWindow> CreateShaped(const std::string& captionUtf8, int32_t x, int32_t y,
                                                      int32_t width, int32_t height, std::string& error);

  SDL_Window* Handle() const { return window_; }
  bool IsShaped() const { return shaped_; }
  // Only the region's pixels belong to the window; false when it cannot be shaped.
  bool SetShape(const TRegion& region);
  void Show();
  void Hide();
  void SetPosition(int32_t x, int32_t y);
  void GetPosition(int32_t& x, int32_t& y) const;
  int32_t ClientWidth() const;
  int32_t ClientHeight() const;
  void SetClientSize(int32_t width, int32_t height);

  // Borrowed; null stops the events.
  void SetEvents(IWindowEvents* events) { events_ = events; }

  // Adds to the invalid region; one paint request follows once the events before it ran.
  void Invalidate(const TRegion& region);
  void Invalidate(const TRegionRect& rect) { Invalidate(TRegion(rect)); }
  const TRegion& InvalidRegion() const { return invalid_; }
  void Validate() { invalid_.Clear(); }

  // The rectangles (pixels' coordinates) of the 32-bit pixels shown with the pixels' top-left
  // corner at (left, top) of the window.
  bool Present(const void* bits, int32_t pitch, int32_t width, int32_t height, int32_t left,
               int32_t top, const std::vector<TRegionRect>& rects);

  // 0 default, 1 the client's hand cursor (SetNumberedCursor), -4 text, -21 hand point;
  // other numbers show the default.
  void SetCursorNumber(int32_t number);
  // The pointer in client pixels; false when it cannot be read.
  bool GetPointer(int32_t& x, int32_t& y) const;
  void TakeFocus();

  bool IsVisible() const;
  void Minimize();
  void Restore();  // from minimised (and shown)
  void Raise();    // on top, with the input focus
  bool IsMinimized() const;
  // The window has the keyboard focus (it is the active window).
  bool HasInputFocus() const;
  // Flashes the window's task-bar entry once to draw the user's attention.
  void Flash();
  // Fills the display in the window system's full-screen mode.
  bool IsFullScreen() const;
  // The usable part (no panels or docks) of the display the window is on, in desktop
  // coordinates; false when unknown.
  bool GetUsableBounds(TRegionRect& bounds) const;
  void CenterOnDesktop();
  void SetCaption(const std::string& captionUtf8);

  // The user asked to close the window (its close button, the window manager). Without a
  // handler nothing happens.
  void SetOnCloseRequest(std::function<void()> handler) { onCloseRequest_ = std::move(handler); }

  // Runs the events of one SDL event aimed at this window (tests feed events this way too).
  void HandleSdlEvent(const SDL_Event& event);
  void HandlePaintRequest();

 private:
  explicit PlatformWindow(SDL_Window* window);

  SDL_Window* window_;
  bool shaped_ = false;
  uint32_t id_;
  IWindowEvents* events_ = nullptr;
  std::function<void()> onCloseRequest_;
  TRegion invalid_;
  bool paintRequested_ = false;
  uint16_t buttons_ = 0;
};

// The cursor shown for a cursor number (1, the client's own hand cursor); borrowed, it
// must live as long as the window system. null returns the number to its default.
void SetNumberedCursor(int32_t number, ColorCursor* cursor);
bool HasNumberedCursor(int32_t number);

// Every key-down of every window goes here first (the application's shortcut keys); true
// when handled, and the window then hears nothing of the key. Empty: no preview.
using TKeyDownPreview = std::function<bool(uint16_t key, uint16_t shift)>;
void SetKeyDownPreview(TKeyDownPreview preview);
bool HasKeyDownPreview();

// The user or the system asked the program to end (SIGINT, SIGTERM, the session ending):
// set once such a request arrived, and the handler (when set) is told at once.
bool QuitRequested();
void SetOnQuitRequest(std::function<void()> handler);
// Tests forget a request they made.
void ClearQuitRequest();

// Starts SDL's video system and text input, and makes posted messages wake the event
// wait. False with error set when SDL cannot start.
bool StartWindowSystem(std::string& error);
void StopWindowSystem();

// Runs every waiting window event, then every posted message.
void ProcessWindowEvents();
// Waits up to timeoutMs for an event or a posted message, then runs them.
void WaitAndProcessWindowEvents(uint32_t timeoutMs);
// An input, paint or window event waits (posted messages are IsMessageWaiting's).
bool IsWindowEventWaiting();

// Another toolkit whose main context runs on the GUI thread too (GLib's, for GTK): pump
// runs at the start of every ProcessWindowEvents, so every turn of every loop (the
// program's, modal boxes', tests') serves it; while waitCap answers above 0, no wait of
// WaitAndProcessWindowEvents is longer than that. Empty functions remove it.
void SetLoopPump(std::function<void()> pump, std::function<uint32_t()> waitCap);

// The usable size of the desktop the windows open on; false when unknown.
bool GetDesktopSize(int32_t& width, int32_t& height);
// The pointer in desktop coordinates, wherever it is; false when it cannot be read.
bool GetGlobalPointer(int32_t& x, int32_t& y);
// The usable area of the display that holds the window (the first display without one),
// in desktop coordinates; false when unknown.
bool GetWindowDesktop(const PlatformWindow* window, int32_t& left, int32_t& top, int32_t& width, int32_t& height);

// ---- Modal loops ---------------------------------------------------------------------------
// A modal box runs the loop nested inside the handler that showed it: posted messages,
// paints and window events keep flowing, while mouse and key input reaches only the box's
// window. When the box returns, whatever the handler held may be gone, so scenes and
// documents are freed only once no modal loop runs (ModalLoopDepth() == 0), through
// RunOutsideModalLoops.

// Runs window events and posted messages, waiting up to waitMs at a time, until done()
// answers true (asked before every wait). Input to every window but modalWindow is dropped
// meanwhile. Nests.
void RunModalLoop(PlatformWindow& modalWindow, const std::function<bool()>& done, uint32_t waitMs = 10);
// The same for a modal window of another toolkit (a GTK window): input to every client
// window is dropped meanwhile.
void RunModalLoopForForeignWindow(const std::function<bool()>& done, uint32_t waitMs = 10);
// How many modal loops run now: 0 in the program's own loop.
int ModalLoopDepth();
// call runs from the program's own loop: posted at once outside modal loops, else kept
// until the outermost modal loop has returned and posted then, in the order given.
void RunOutsideModalLoops(std::function<void()> call);
