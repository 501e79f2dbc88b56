/*
 * SDL windows and their events are adapted here to the client's own input codes, painting and
 * cursors. Each window enters itself in a shared table under its SDL id, and the loop functions
 * poll SDL, find the window for an event and let it translate the event for its events_ receiver.
 * Painting is deferred: invalid areas are united and one queued event later triggers WindowPaint.
 * Posted messages wake the SDL wait through a second user event and are dispatched after the SDL
 * events. Create and CreateShaped fail until StartWindowSystem has succeeded, and the shared state
 * has no lock, so it belongs to the GUI thread.
 */
#include "platform/PlatformWindow.h"

#include <SDL.h>

#include <algorithm>
#include <unordered_map>

#include "platform/CursorFile.h"
#include "platform/MessageLoop.h"
#include "platform/TextCodec.h"
#include "platform/WindowPresent.h"

namespace {

// GUI thread only.
struct WindowSystem {
  // Not owned. The constructor adds a window and the destructor erases it, so events still queued
  // for a destroyed window find no entry.
  std::unordered_map<uint32_t, PlatformWindow*> windows;
  // Not owned: clear a number with SetNumberedCursor(number, nullptr) before its cursor is freed.
  std::unordered_map<int32_t, ColorCursor*> numbered;
  // Owned cache, filled on demand by systemCursor and freed by StopWindowSystem.
  std::unordered_map<int, SDL_Cursor*> system;  // by SDL_SystemCursor
  std::vector<uint32_t> modal;  // ids of the windows of the running modal loops, innermost last
  std::vector<std::function<void()>> outsideModal;  // waiting for the outermost loop's end
  uint32_t wakeEvent = 0;   // posted messages wait
  uint32_t paintEvent = 0;  // data1: window id
  TKeyDownPreview keyDownPreview;
  std::function<void()> loopPump;
  std::function<uint32_t()> loopWaitCap;
  std::function<void()> onQuitRequest;
  // Stays set after SDL_QUIT until ClearQuitRequest, whether or not a handler is installed.
  bool quitRequested = false;
  bool started = false;
};

WindowSystem& windowSystem() {
  static WindowSystem s;
  return s;
}

// SDL's KMOD masks cover the left and the right key of each kind, so the two sides are not told
// apart.
uint16_t modifiersOf(SDL_Keymod mod) {
  uint16_t shift = 0;
  if (mod & KMOD_SHIFT) shift |= kInputShift;
  if (mod & KMOD_ALT) shift |= kInputAlt;
  if (mod & KMOD_CTRL) shift |= kInputCtrl;
  return shift;
}

uint16_t buttonBit(Uint8 sdlButton) {
  switch (sdlButton) {
    case SDL_BUTTON_LEFT: return kInputLeft;
    case SDL_BUTTON_RIGHT: return kInputRight;
    case SDL_BUTTON_MIDDLE: return kInputMiddle;
    default: return 0;
  }
}

// Any button other than right and middle gives 0, the same as left, so callers must first reject
// unknown buttons with buttonBit.
TInputButton buttonOf(Uint8 sdlButton) {
  return sdlButton == SDL_BUTTON_RIGHT ? 1 : sdlButton == SDL_BUTTON_MIDDLE ? 2 : 0;
}

// A failed creation is not cached, so the next request tries again.
SDL_Cursor* systemCursor(SDL_SystemCursor id) {
  WindowSystem& s = windowSystem();
  auto it = s.system.find(id);
  if (it != s.system.end()) return it->second;
  SDL_Cursor* c = SDL_CreateSystemCursor(id);  // null on drivers without cursors
  if (c != nullptr) s.system.emplace(id, c);
  return c;
}

// Types not listed give 0, which dispatchSdlEvent treats as no window. User events fall there too;
// a paint request carries its window id separately.
uint32_t windowIdOf(const SDL_Event& e) {
  switch (e.type) {
    case SDL_WINDOWEVENT: return e.window.windowID;
    case SDL_KEYDOWN:
    case SDL_KEYUP: return e.key.windowID;
    case SDL_TEXTINPUT: return e.text.windowID;
    case SDL_MOUSEMOTION: return e.motion.windowID;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: return e.button.windowID;
    default: return 0;
  }
}

// Decides what a modal box holds back from other windows. Of the window events just enter and
// leave count, so exposure and size changes still reach the windows behind the box and they keep
// repainting.
bool isInputEvent(const SDL_Event& e) {
  switch (e.type) {
    case SDL_KEYDOWN:
    case SDL_KEYUP:
    case SDL_TEXTINPUT:
    case SDL_MOUSEMOTION:
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
    case SDL_MOUSEWHEEL: return true;
    case SDL_WINDOWEVENT: return e.window.event == SDL_WINDOWEVENT_ENTER || e.window.event == SDL_WINDOWEVENT_LEAVE;
    default: return false;
  }
}

void dispatchSdlEvent(const SDL_Event& e) {
  WindowSystem& s = windowSystem();
  if (e.type == SDL_QUIT) {
    s.quitRequested = true;
    if (s.onQuitRequest) {
      const std::function<void()> handler = s.onQuitRequest;  // it may replace itself
      handler();
    }
    return;
  }
  uint32_t id = windowIdOf(e);
  const bool paint = s.paintEvent != 0 && e.type == s.paintEvent;
  if (paint) id = static_cast<uint32_t>(e.user.code);
  // Wake-up events end here: their whole work was to interrupt the SDL wait, and the messages they
  // announce are dispatched separately.
  if (id == 0) return;
  // Under a modal box only the box takes input.
  if (!s.modal.empty() && id != s.modal.back() && isInputEvent(e)) return;
  auto it = s.windows.find(id);
  if (it == s.windows.end()) return;
  if (paint)
    it->second->HandlePaintRequest();
  else
    it->second->HandleSdlEvent(e);
}

}  // namespace

// Maps SDL key codes to Windows virtual-key numbers, or 0 for a key without one. The ranges rely
// on SDL numbering these keys consecutively: SDLK_c gives 65 + 2 = 67, F5 gives 112 + 4 = 116 and
// keypad 3 gives 97 + 2 = 99. Keypad 0 comes after keypad 9 in SDL's order, so it needs its own
// table entry.
uint16_t VirtualKeyOfSdlKey(int32_t k) {
  if (k >= SDLK_a && k <= SDLK_z) return static_cast<uint16_t>('A' + (k - SDLK_a));
  if (k >= SDLK_0 && k <= SDLK_9) return static_cast<uint16_t>('0' + (k - SDLK_0));
  if (k >= SDLK_F1 && k <= SDLK_F12) return static_cast<uint16_t>(112 + (k - SDLK_F1));
  if (k >= SDLK_KP_1 && k <= SDLK_KP_9) return static_cast<uint16_t>(97 + (k - SDLK_KP_1));
  static const std::unordered_map<int32_t, uint16_t> table = {
      {SDLK_BACKSPACE, 8},    {SDLK_TAB, 9},         {SDLK_RETURN, 13},      {SDLK_KP_ENTER, 13},
      {SDLK_LSHIFT, 16},      {SDLK_RSHIFT, 16},     {SDLK_LCTRL, 17},       {SDLK_RCTRL, 17},
      {SDLK_LALT, 18},        {SDLK_RALT, 18},       {SDLK_PAUSE, 19},       {SDLK_CAPSLOCK, 20},
      {SDLK_ESCAPE, 27},      {SDLK_SPACE, 32},      {SDLK_PAGEUP, 33},      {SDLK_PAGEDOWN, 34},
      {SDLK_END, 35},         {SDLK_HOME, 36},       {SDLK_LEFT, 37},        {SDLK_UP, 38},
      {SDLK_RIGHT, 39},       {SDLK_DOWN, 40},       {SDLK_INSERT, 45},      {SDLK_DELETE, 46},
      {SDLK_KP_0, 96},        {SDLK_KP_MULTIPLY, 106}, {SDLK_KP_PLUS, 107},  {SDLK_KP_MINUS, 109},
      {SDLK_KP_PERIOD, 110},  {SDLK_KP_DIVIDE, 111}, {SDLK_SEMICOLON, 186},  {SDLK_EQUALS, 187},
      {SDLK_COMMA, 188},      {SDLK_MINUS, 189},     {SDLK_PERIOD, 190},     {SDLK_SLASH, 191},
      {SDLK_BACKQUOTE, 192},  {SDLK_LEFTBRACKET, 219}, {SDLK_BACKSLASH, 220}, {SDLK_RIGHTBRACKET, 221},
      {SDLK_QUOTE, 222},
  };
  auto it = table.find(k);
  return it == table.end() ? 0 : it->second;
}

// Enter, Backspace, Tab and Escape produce a character but no SDL text event, so it is made from
// the key here. Other keys return 0 because their characters arrive through SDL_TEXTINPUT and
// would otherwise be delivered twice.
uint16_t CharAfterKeyDown(uint16_t virtualKey, uint16_t shift) {
  if (shift & (kInputCtrl | kInputAlt)) return 0;
  switch (virtualKey) {
    case 13: case 8: case 9: case 27: return virtualKey;
    default: return 0;
  }
}

// One code for each GBK character, with the lead byte high: "中" is the bytes D6 D0 and gives
// 0xD6D0, while "A" gives 0x41. The casts to uint8_t stop bytes from 0x80 up being sign-extended
// into the high half.
std::vector<uint16_t> GbkCharCodes(const std::string& utf8) {
  const std::string gbk = Utf8ToGbk(utf8);
  std::vector<uint16_t> codes;
  for (size_t i = 0; i < gbk.size();) {
    const size_t n = GbkCharLength(gbk, i);
    const auto lead = static_cast<uint8_t>(gbk[i]);
    codes.push_back(n == 2 ? static_cast<uint16_t>(lead << 8 | static_cast<uint8_t>(gbk[i + 1])) : lead);
    i += n;
  }
  return codes;
}

// ---- PlatformWindow ---------------------------------------------------------------------

std::unique_ptr<PlatformWindow> PlatformWindow::Create(const std::string& captionUtf8, int32_t x, int32_t y,
                                                       int32_t width, int32_t height, bool visible,
                                                       std::string& error) {
  if (!windowSystem().started) {
    error = "the window system is not started";
    return nullptr;
  }
  Uint32 flags = SDL_WINDOW_BORDERLESS | (visible ? SDL_WINDOW_SHOWN : SDL_WINDOW_HIDDEN);
  // SDL rejects or alters empty sizes, so width and height are raised to at least 1. error is
  // written just when creation fails.
  SDL_Window* w = SDL_CreateWindow(captionUtf8.c_str(), x, y, std::max(width, 1), std::max(height, 1), flags);
  if (w == nullptr) {
    error = SDL_GetError();
    return nullptr;
  }
  return std::unique_ptr<PlatformWindow>(new PlatformWindow(w));
}

std::unique_ptr<PlatformWindow> PlatformWindow::CreateShaped(const std::string& captionUtf8, int32_t x, int32_t y,
                                                             int32_t width, int32_t height, std::string& error) {
  if (!windowSystem().started) {
    error = "the window system is not started";
    return nullptr;
  }
  // SDL places shaped windows only at or after creation; they start hidden.
  SDL_Window* w = SDL_CreateShapedWindow(captionUtf8.c_str(), static_cast<unsigned>(std::max(x, 0)),
                                         static_cast<unsigned>(std::max(y, 0)), static_cast<unsigned>(std::max(width, 1)),
                                         static_cast<unsigned>(std::max(height, 1)), SDL_WINDOW_BORDERLESS | SDL_WINDOW_HIDDEN);
  // Where the driver has no shaped windows the caller gets an ordinary hidden borderless one.
  // shaped_ stays false on it, so SetShape returns false and the caller can tell.
  if (w == nullptr) return Create(captionUtf8, x, y, width, height, false, error);
  auto window = std::unique_ptr<PlatformWindow>(new PlatformWindow(w));
  window->shaped_ = true;
  return window;
}

// Paints the region as opaque white on a fully transparent mask, which SDL then cuts at alpha 128.
// The mask must have exactly the window's size, so after a resize the shape has to be set again.
// An empty region leaves nothing of the window visible.
bool PlatformWindow::SetShape(const TRegion& region) {
  if (!shaped_) return false;
  const int32_t w = ClientWidth(), h = ClientHeight();
  SDL_Surface* mask = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
  if (mask == nullptr) return false;
  SDL_FillRect(mask, nullptr, 0);
  for (const TRegionRect& r : region.Rects()) {
    // X2 and Y2 are exclusive: {10, 5, 30, 25} becomes a 20 by 20 rectangle at (10, 5).
    SDL_Rect rect{r.X1, r.Y1, r.X2 - r.X1, r.Y2 - r.Y1};
    SDL_FillRect(mask, &rect, 0xFFFFFFFFu);
  }
  SDL_WindowShapeMode mode{};
  mode.mode = ShapeModeBinarizeAlpha;
  mode.parameters.binarizationCutoff = 128;
  const bool ok = SDL_SetWindowShape(window_, mask, &mode) == 0;
  SDL_FreeSurface(mask);
  return ok;
}

void PlatformWindow::Show() { SDL_ShowWindow(window_); }
void PlatformWindow::Hide() { SDL_HideWindow(window_); }
void PlatformWindow::SetPosition(int32_t x, int32_t y) { SDL_SetWindowPosition(window_, x, y); }
void PlatformWindow::GetPosition(int32_t& x, int32_t& y) const {
  int wx = 0, wy = 0;
  SDL_GetWindowPosition(window_, &wx, &wy);
  x = wx;
  y = wy;
}

std::unique_ptr<PlatformWindow> PlatformWindow::CreateDecorated(const std::string& captionUtf8, int32_t width,
                                                                int32_t height, bool visible, std::string& error) {
  const Uint32 flags = visible ? SDL_WINDOW_SHOWN : SDL_WINDOW_HIDDEN;
  SDL_Window* w = SDL_CreateWindow(captionUtf8.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                   std::max(width, 1), std::max(height, 1), flags);
  if (w == nullptr) {
    error = SDL_GetError();
    return nullptr;
  }
  return std::unique_ptr<PlatformWindow>(new PlatformWindow(w));
}

// Takes ownership of the SDL window. The table keeps this address, so the object must stay where
// it was created.
PlatformWindow::PlatformWindow(SDL_Window* window) : window_(window), id_(SDL_GetWindowID(window)) {
  windowSystem().windows[id_] = this;
}

PlatformWindow::~PlatformWindow() {
  windowSystem().windows.erase(id_);
  SDL_DestroyWindow(window_);
}

int32_t PlatformWindow::ClientWidth() const {
  int w = 0, h = 0;
  SDL_GetWindowSize(window_, &w, &h);
  return w;
}

int32_t PlatformWindow::ClientHeight() const {
  int w = 0, h = 0;
  SDL_GetWindowSize(window_, &w, &h);
  return h;
}

// The receiver is told at once, with the size read back from SDL, which may differ from the one
// asked for. SDL's own size event can report the same change again later, so WindowResized must
// tolerate a repeat.
void PlatformWindow::SetClientSize(int32_t width, int32_t height) {
  SDL_SetWindowSize(window_, std::max(width, 1), std::max(height, 1));
  if (events_ != nullptr) events_->WindowResized(ClientWidth(), ClientHeight());
  Invalidate(TRegionRect{0, 0, ClientWidth(), ClientHeight()});
}

// Clips the region to the client area and adds it to what is waiting. While a paint request is
// queued no second one is pushed, so many small invalidations cost one paint.
void PlatformWindow::Invalidate(const TRegion& region) {
  TRegion r = region;
  r.Intersect(TRegionRect{0, 0, ClientWidth(), ClientHeight()});
  if (r.IsEmpty()) return;
  invalid_.Unite(r);
  if (paintRequested_) return;
  SDL_Event e{};
  e.type = windowSystem().paintEvent;
  e.user.code = static_cast<Sint32>(id_);
  // The flag is set just if SDL accepted the event. After a failed push, or before the event type
  // is registered, the area stays in invalid_ and the next Invalidate tries again.
  paintRequested_ = e.type != 0 && SDL_PushEvent(&e) == 1;
}

void PlatformWindow::HandlePaintRequest() {
  paintRequested_ = false;
  if (invalid_.IsEmpty()) return;
  if (events_ != nullptr) events_->WindowPaint();
  invalid_.Clear();
}

// Shows the given rectangles of a bitmap whose top left corner lies at (left, top) in the window.
// The rectangles are in bitmap coordinates and the pixels are 4 bytes each. Parts outside the
// window are cut off, and having nothing to show counts as success.
bool PlatformWindow::Present(const void* bits, int32_t pitch, int32_t width, int32_t height, int32_t left,
                             int32_t top, const std::vector<TRegionRect>& rects) {
  if (left == 0 && top == 0) {
    std::vector<TPresentRect> shown;
    for (const TRegionRect& r : rects) shown.push_back({r.X1, r.Y1, r.X2, r.Y2});
    return PresentPixels(window_, bits, pitch, width, height, shown);
  }
  // Fetched on each call because SDL invalidates the window surface when the window is resized.
  SDL_Surface* surface = SDL_GetWindowSurface(window_);
  if (surface == nullptr || bits == nullptr) return false;
  // A view of the window surface from (left, top) on, so the pixels land at their place.
  const int32_t x0 = std::max(left, 0), y0 = std::max(top, 0);
  const int32_t viewW = surface->w - x0, viewH = surface->h - y0;
  // With left = -10, a bitmap 100 wide and a surface 80 wide, x0 is 0, viewW is 80 and skipX is
  // 10: copying starts 40 bytes into each source row, with 90 columns left.
  if (viewW <= 0 || viewH <= 0) return true;
  // Pixels left of or above the window edge are skipped by moving the source start.
  const int32_t skipX = x0 - left, skipY = y0 - top;
  if (skipX >= width || skipY >= height) return true;
  if (SDL_MUSTLOCK(surface) && SDL_LockSurface(surface) != 0) return false;
  // The view borrows the surface's pixels instead of copying them, so it is usable just while the
  // surface is locked, and freeing it leaves the pixels alone.
  SDL_Surface* view = SDL_CreateRGBSurfaceWithFormatFrom(
      static_cast<uint8_t*>(surface->pixels) + ptrdiff_t(y0) * surface->pitch + ptrdiff_t(x0) * surface->format->BytesPerPixel,
      viewW, viewH, surface->format->BitsPerPixel, surface->pitch, surface->format->format);
  const auto* start = static_cast<const uint8_t*>(bits) + ptrdiff_t(skipY) * pitch + ptrdiff_t(skipX) * 4;
  std::vector<TPresentRect> moved, shown;
  // The source start has moved by the skipped pixels, so the rectangles move with it. Continuing
  // the example, columns 0 to 50 become -10 to 40.
  for (const TRegionRect& r : rects) moved.push_back({r.X1 - skipX, r.Y1 - skipY, r.X2 - skipX, r.Y2 - skipY});
  const bool ok = view != nullptr && CopyPixelsToSurface(view, start, pitch, width - skipX, height - skipY, moved);
  if (view != nullptr) SDL_FreeSurface(view);
  if (SDL_MUSTLOCK(surface)) SDL_UnlockSurface(surface);
  if (!ok) return false;
  std::vector<SDL_Rect> update;
  for (const TPresentRect& m : moved) {
    // Clips to the view, then shifts back to window coordinates: -10 to 40 is reported as 0 to 40
    // when x0 is 0. SDL expects update rectangles that lie within the surface.
    const int32_t x1 = std::max(m.X1, 0) + x0, y1 = std::max(m.Y1, 0) + y0;
    const int32_t x2 = std::min({m.X2, width - skipX, viewW}) + x0, y2 = std::min({m.Y2, height - skipY, viewH}) + y0;
    if (x1 < x2 && y1 < y2) update.push_back({x1, y1, x2 - x1, y2 - y1});
  }
  return update.empty() || SDL_UpdateWindowSurfaceRects(window_, update.data(), int(update.size())) == 0;
}

// A registered cursor wins, but if its Handle is null the number falls through to a system cursor:
// I-beam for -4, hand for 1 and -21, arrow for the rest.
void PlatformWindow::SetCursorNumber(int32_t number) {
  SDL_Cursor* c = nullptr;
  auto it = windowSystem().numbered.find(number);
  if (it != windowSystem().numbered.end()) c = it->second->Handle();
  if (c == nullptr) {
    switch (number) {
      case -4: c = systemCursor(SDL_SYSTEM_CURSOR_IBEAM); break;
      case 1:
      case -21: c = systemCursor(SDL_SYSTEM_CURSOR_HAND); break;
      default: c = systemCursor(SDL_SYSTEM_CURSOR_ARROW); break;
    }
  }
  // Setting the same cursor again is skipped, and a null one, from a driver without cursors,
  // leaves the present cursor in place.
  if (c != nullptr && SDL_GetCursor() != c) SDL_SetCursor(c);
}

// Window coordinates computed from the desktop position, so they also work while the pointer is
// outside. They can then be negative: pointer at 500 and window at 520 give -20.
bool PlatformWindow::GetPointer(int32_t& x, int32_t& y) const {
  int gx = 0, gy = 0, wx = 0, wy = 0;
  SDL_GetGlobalMouseState(&gx, &gy);
  SDL_GetWindowPosition(window_, &wx, &wy);
  x = gx - wx;
  y = gy - wy;
  return true;
}

void PlatformWindow::TakeFocus() { SDL_SetWindowInputFocus(window_); }

bool PlatformWindow::IsVisible() const { return (SDL_GetWindowFlags(window_) & SDL_WINDOW_SHOWN) != 0; }
void PlatformWindow::Minimize() { SDL_MinimizeWindow(window_); }
// SDL_RestoreWindow undoes minimizing but does not show a hidden window, so showing comes first.
void PlatformWindow::Restore() {
  SDL_ShowWindow(window_);
  SDL_RestoreWindow(window_);
}
void PlatformWindow::Raise() { SDL_RaiseWindow(window_); }
bool PlatformWindow::HasInputFocus() const { return (SDL_GetWindowFlags(window_) & SDL_WINDOW_INPUT_FOCUS) != 0; }

void PlatformWindow::Flash() { SDL_FlashWindow(window_, SDL_FLASH_BRIEFLY); }

bool PlatformWindow::IsMinimized() const { return (SDL_GetWindowFlags(window_) & SDL_WINDOW_MINIMIZED) != 0; }
bool PlatformWindow::IsFullScreen() const {
  return (SDL_GetWindowFlags(window_) & (SDL_WINDOW_FULLSCREEN | SDL_WINDOW_FULLSCREEN_DESKTOP)) != 0;
}
// The display's area without taskbars and the like, in desktop coordinates with exclusive right
// and bottom edges: a display at x 1920 and 1280 wide gives 1920 to 3200. bounds is left untouched
// on failure.
bool PlatformWindow::GetUsableBounds(TRegionRect& bounds) const {
  const int display = SDL_GetWindowDisplayIndex(window_);
  SDL_Rect r;
  if (display < 0 || SDL_GetDisplayUsableBounds(display, &r) != 0 || r.w <= 0 || r.h <= 0) return false;
  bounds = {r.x, r.y, r.x + r.w, r.y + r.h};
  return true;
}
void PlatformWindow::CenterOnDesktop() { SDL_SetWindowPosition(window_, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED); }
void PlatformWindow::SetCaption(const std::string& captionUtf8) { SDL_SetWindowTitle(window_, captionUtf8.c_str()); }

void PlatformWindow::HandleSdlEvent(const SDL_Event& e) {
  switch (e.type) {
    case SDL_WINDOWEVENT:
      switch (e.window.event) {
        case SDL_WINDOWEVENT_ENTER:
          if (events_) events_->WindowMouseEnter();
          break;
        case SDL_WINDOWEVENT_LEAVE:
          if (events_) events_->WindowMouseLeave();
          break;
        case SDL_WINDOWEVENT_SIZE_CHANGED:
          if (events_) events_->WindowResized(e.window.data1, e.window.data2);
          Invalidate(TRegionRect{0, 0, ClientWidth(), ClientHeight()});
          break;
        case SDL_WINDOWEVENT_CLOSE:
          if (onCloseRequest_) {
            auto handler = onCloseRequest_;  // the handler may free the window
            handler();
            // Returns without touching a member again, since this object may be gone.
            return;
          }
          break;
        case SDL_WINDOWEVENT_EXPOSED:
          Invalidate(TRegionRect{0, 0, ClientWidth(), ClientHeight()});
          break;
        default: break;
      }
      break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
      const bool down = e.type == SDL_MOUSEBUTTONDOWN;
      const uint16_t bit = buttonBit(e.button.button);
      if (bit == 0) break;
      // Held buttons are tracked even without a receiver, so later events report the right state.
      // The change comes before shift is built: a press includes its own button, a release no
      // longer does. Releasing right while left is held reports left alone.
      if (down)
        buttons_ |= bit;
      else
        buttons_ &= static_cast<uint16_t>(~bit);
      uint16_t shift = static_cast<uint16_t>(modifiersOf(SDL_GetModState()) | buttons_);
      // Exactly 2, so a third quick click is reported as a plain press.
      if (down && e.button.clicks == 2) shift |= kInputDouble;
      if (!events_) break;
      if (down)
        events_->WindowMouseDown(buttonOf(e.button.button), shift, e.button.x, e.button.y);
      else
        events_->WindowMouseUp(buttonOf(e.button.button), shift, e.button.x, e.button.y);
      break;
    }
    case SDL_MOUSEMOTION:
      if (events_)
        events_->WindowMouseMove(static_cast<uint16_t>(modifiersOf(SDL_GetModState()) | buttons_), e.motion.x,
                                 e.motion.y);
      break;
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
      const uint16_t key = VirtualKeyOfSdlKey(e.key.keysym.sym);
      if (key == 0 || !events_) break;
      // The modifiers stored in the event are used, as the keyboard may have changed since it was
      // queued.
      const uint16_t shift = modifiersOf(static_cast<SDL_Keymod>(e.key.keysym.mod));
      if (e.type == SDL_KEYUP) {
        events_->WindowKeyUp(key, shift);
        break;
      }
      if (const TKeyDownPreview& preview = windowSystem().keyDownPreview; preview) {
        const TKeyDownPreview call = preview;  // the handler may replace the preview
        // A preview that returns true consumes the key, so neither WindowKeyDown nor a character
        // follows.
        if (call(key, shift)) break;
      }
      // Checked again, here and before WindowChar, because the call just made may have detached
      // the receiver.
      if (!events_) break;
      events_->WindowKeyDown(key, shift);
      if (const uint16_t ch = CharAfterKeyDown(key, shift); ch != 0 && events_) events_->WindowChar(ch);
      break;
    }
    case SDL_TEXTINPUT:
      // One text event can hold several characters, for instance from an input method, and each is
      // sent separately. The receiver is tested for each one, as handling a character may detach
      // it.
      for (uint16_t code : GbkCharCodes(e.text.text))
        if (events_) events_->WindowChar(code);
      break;
    default: break;
  }
}

// ---- The window system and its loop -----------------------------------------------------

bool QuitRequested() { return windowSystem().quitRequested; }
void SetOnQuitRequest(std::function<void()> handler) { windowSystem().onQuitRequest = std::move(handler); }
void ClearQuitRequest() { windowSystem().quitRequested = false; }

void SetKeyDownPreview(TKeyDownPreview preview) { windowSystem().keyDownPreview = std::move(preview); }

bool HasKeyDownPreview() { return static_cast<bool>(windowSystem().keyDownPreview); }

void SetNumberedCursor(int32_t number, ColorCursor* cursor) {
  if (cursor == nullptr)
    windowSystem().numbered.erase(number);
  else
    windowSystem().numbered[number] = cursor;
}

bool HasNumberedCursor(int32_t number) { return windowSystem().numbered.contains(number); }

// Repeated calls succeed without doing anything. A failure leaves started false, and the SDL
// subsystems are released again if the event types cannot be had, so a later call can retry.
bool StartWindowSystem(std::string& error) {
  WindowSystem& s = windowSystem();
  if (s.started) return true;
  if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
    error = SDL_GetError();
    return false;
  }
  // Two consecutive types are reserved: the first for wake-ups, the next for paint requests.
  const Uint32 first = SDL_RegisterEvents(2);
  if (first == static_cast<Uint32>(-1)) {
    error = "no SDL user events left";
    SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
    return false;
  }
  s.wakeEvent = first;
  s.paintEvent = first + 1;
  const Uint32 wake = s.wakeEvent;
  // Runs on whichever thread posts. The event type is captured by value so that the hook does not
  // read the GUI thread's state, and SDL_PushEvent may be called from any thread.
  SetMessageWakeup([wake] {
    SDL_Event e{};
    e.type = wake;
    SDL_PushEvent(&e);
  });
  // Without text input switched on, SDL sends no SDL_TEXTINPUT events and typed characters would
  // be missing.
  SDL_StartTextInput();
  s.started = true;
  return true;
}

// Removes the wake-up hook first so that new posts no longer push SDL events, and frees the
// cursors while the video system still exists. Destroy the windows before calling this, because
// SDL's video shutdown can destroy them itself and leave stale handles.
void StopWindowSystem() {
  WindowSystem& s = windowSystem();
  if (!s.started) return;
  SetMessageWakeup(nullptr);
  for (auto& [id, c] : s.system) SDL_FreeCursor(c);
  s.system.clear();
  s.numbered.clear();
  SDL_StopTextInput();
  SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
  s.started = false;
}

void SetLoopPump(std::function<void()> pump, std::function<uint32_t()> waitCap) {
  windowSystem().loopPump = std::move(pump);
  windowSystem().loopWaitCap = std::move(waitCap);
}

// One pass without waiting: the pump, then the queued SDL events, then the posted messages. An
// area invalidated by a posted message is painted in the next pass, since its paint event is
// queued after the polling has ended.
void ProcessWindowEvents() {
  if (const std::function<void()>& pump = windowSystem().loopPump; pump) pump();
  if (windowSystem().started) {
    SDL_Event e;
    while (SDL_PollEvent(&e) == 1) dispatchSdlEvent(e);
  }
  DispatchMessages();
}

void WaitAndProcessWindowEvents(uint32_t timeoutMs) {
  if (const std::function<uint32_t()>& cap = windowSystem().loopWaitCap; cap) {
    const uint32_t most = cap();
    // A cap of 0 means no limit: with a timeout of 100, a cap of 15 waits at most 15 ms and a cap
    // of 0 leaves 100.
    if (most > 0) timeoutMs = std::min(timeoutMs, most);
  }
  if (windowSystem().started) {
    SDL_Event e;
    // A message already queued skips the wait, and one posted after the check pushes a wake-up
    // that ends it. SDL has removed the returned event from its queue, so it must be dispatched
    // here or it would be lost.
    if (!IsMessageWaiting() && SDL_WaitEventTimeout(&e, static_cast<int>(timeoutMs)) == 1) dispatchSdlEvent(e);
  } else {
    // Without SDL the message queue's own condition variable does the waiting, so posted calls
    // still run.
    WaitForMessage(timeoutMs);
  }
  ProcessWindowEvents();
}

bool IsWindowEventWaiting() {
  WindowSystem& s = windowSystem();
  if (!s.started) return false;
  // SDL_PeepEvents looks just at SDL's queue, so pending system events must be gathered first. Two
  // ranges are then searched, one on each side of the wake-up type: if that is 0x8000, up to
  // 0x7FFF and from 0x8001. Paint requests do count.
  SDL_PumpEvents();
  // Wake-ups stand for posted messages, which IsMessageWaiting sees; they never count here.
  return SDL_PeepEvents(nullptr, 0, SDL_PEEKEVENT, SDL_FIRSTEVENT, s.wakeEvent - 1) > 0 ||
         SDL_PeepEvents(nullptr, 0, SDL_PEEKEVENT, s.wakeEvent + 1, SDL_LASTEVENT) > 0;
}

// Measures the usable area of display 0, without taskbars. The outputs keep their values on
// failure.
bool GetDesktopSize(int32_t& width, int32_t& height) {
  if (!windowSystem().started) return false;
  SDL_Rect r;
  if (SDL_GetDisplayUsableBounds(0, &r) != 0 || r.w <= 0 || r.h <= 0) return false;
  width = r.w;
  height = r.h;
  return true;
}

bool GetGlobalPointer(int32_t& x, int32_t& y) {
  if (!windowSystem().started) return false;
  int gx = 0, gy = 0;
  SDL_GetGlobalMouseState(&gx, &gy);
  x = gx;
  y = gy;
  return true;
}

bool GetWindowDesktop(const PlatformWindow* window, int32_t& left, int32_t& top, int32_t& width, int32_t& height) {
  if (!windowSystem().started) return false;
  // Without a window, or if SDL cannot tell its display, display 0 is used. left and top matter
  // with several displays, as a second one seldom starts at (0, 0).
  int display = window ? SDL_GetWindowDisplayIndex(window->Handle()) : 0;
  if (display < 0) display = 0;
  SDL_Rect r;
  if (SDL_GetDisplayUsableBounds(display, &r) != 0 || r.w <= 0 || r.h <= 0) return false;
  left = r.x;
  top = r.y;
  width = r.w;
  height = r.h;
  return true;
}

namespace {

// id 0 names no SDL window: every window's input is dropped.
void runModalLoopFor(uint32_t windowId, const std::function<bool()>& done, uint32_t waitMs) {
  WindowSystem& s = windowSystem();
  // dispatchSdlEvent compares with the last entry alone, so a nested box also shuts out the box
  // that opened it, until its own entry is popped.
  s.modal.push_back(windowId);
  // Popping in a destructor removes the entry even when done or a handler throws; a leftover id
  // would block input to the other windows.
  struct Pop {
    WindowSystem& s;
    ~Pop() {
      s.modal.pop_back();
      // An inner box has closed but an outer one still runs, so the waiting calls stay in the
      // list.
      if (!s.modal.empty()) return;
      // The outermost box has returned: what waited for it runs from the program's loop.
      std::vector<std::function<void()>> calls;
      calls.swap(s.outsideModal);
      // Posted rather than called, so they run from a later dispatch and not inside this
      // destructor. Their order is kept.
      for (auto& call : calls) PostCallTo(0, std::move(call));
    }
  } pop{s};
  while (!done()) WaitAndProcessWindowEvents(waitMs);
}

}  // namespace

// done is tested before each pass, so nothing is processed if it is already true. waitMs limits
// how long a change that comes without an event can go unnoticed.
void RunModalLoop(PlatformWindow& modalWindow, const std::function<bool()>& done, uint32_t waitMs) {
  runModalLoopFor(SDL_GetWindowID(modalWindow.Handle()), done, waitMs);
}

void RunModalLoopForForeignWindow(const std::function<bool()>& done, uint32_t waitMs) {
  runModalLoopFor(0, done, waitMs);
}

int ModalLoopDepth() { return static_cast<int>(windowSystem().modal.size()); }

// The call is deferred even when no modal loop runs, so the caller finishes first. Target 0 ties
// it to no object: whatever it captures must live until it runs. Use it on the GUI thread, since
// the modal list is read without a lock.
void RunOutsideModalLoops(std::function<void()> call) {
  WindowSystem& s = windowSystem();
  if (s.modal.empty())
    PostCallTo(0, std::move(call));
  else
    s.outsideModal.push_back(std::move(call));
}
