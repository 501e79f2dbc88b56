/*
 * Picks a window type the desktop permits and turns it into positions and sizes for the main form
 * and the game screen inside it. A request is checked against the allowed set, reported through
 * the change handler, then laid out from a fresh reading of the desktop size. During layout a type
 * may hand over to another that suits the desktop better, while the recorded type stays the one
 * reported. The layout reaches the real window only through the target's callbacks, which the
 * factory function fills in.
 */
#include "shell/ScreenSetEx.h"

#include <algorithm>

#include "foundation/LocalCfg.h"
#include "graphics/ScreenScale.h"
#include "platform/PlatformWindow.h"
#include "sprites/ScreenInter.h"

namespace {

constexpr int32_t kBaseWidth = 1024;
constexpr int32_t kBaseHeight = 768;

// The type is a bit index, and the bound keeps the shift inside the set's eight bits. With set 51
// (binary 110011), type 4 gives 51 >> 4 = 3, an odd number, so it is allowed; type 2 gives 12 and
// is refused.
bool allows(uint8_t set, uint8_t type) { return type < 8 && (set >> type & 1) != 0; }

// No window side below one pixel, whatever the desktop says.
int32_t side(int32_t v) { return std::max(v, 1); }

}  // namespace

TScreenSetEx::TScreenSetEx(TScreenSetTarget target) : target_(std::move(target)) { readDesktop(true); }

void TScreenSetEx::readDesktop(bool allowed) {
  int32_t w = 0, h = 0;
  if (target_.DesktopSize) target_.DesktopSize(w, h);
  desktopWidth_ = std::max(w, 0);
  desktopHeight_ = std::max(h, 0);
  if (allowed)
    allowedTypes_ = desktopWidth_ < kBaseWidth || desktopHeight_ < kBaseHeight ? kSmallDesktopTypes : kLargeDesktopTypes;
}

void TScreenSetEx::SetScreenType(uint8_t type) {
  if (type < kScreenTypeNone && allows(allowedTypes_, type)) {
    currentType_ = type;
  } else {
    // The fallback must follow the desktop as it is now: 1280 x 720 is lower than 768, so the set
    // becomes 51, type 3 is missing from it and the window type is taken.
    readDesktop(true);
    currentType_ = allows(allowedTypes_, kScreen1024x768) ? kScreen1024x768 : kScreenWindow;
  }
  if (onChange_) onChange_(currentType_);
  apply(currentType_);
}

void TScreenSetEx::fit(int32_t w, int32_t h, int32_t& sw, int32_t& sh) {
  if (w > 0 && h > 0) {
    FitScale(kBaseWidth, kBaseHeight, w, h, sw, sh);
  } else {
    sw = ScaleSize(kBaseWidth);
    sh = ScaleSize(kBaseHeight);
  }
  sw = side(sw);
  sh = side(sh);
}

void TScreenSetEx::centred(int32_t formW, int32_t formH, int32_t sw, int32_t sh) {
  formW = side(formW);
  formH = side(formH);
  // An 800 x 600 form on a 1920 x 1080 desktop lands at (560, 240).
  if (target_.PlaceForm) target_.PlaceForm((desktopWidth_ - formW) / 2, (desktopHeight_ - formH) / 2, formW, formH);
  if (target_.PlaceScreen) target_.PlaceScreen(0, 0, sw, sh);
}

void TScreenSetEx::apply(uint8_t type) {
  // The size is read at each use; the allowed set only when a type is refused.
  readDesktop(false);
  const int32_t W = desktopWidth_, H = desktopHeight_;
  int32_t sw = 0, sh = 0;
  switch (type) {
    case kScreenFullScreen: {
      fit(W, H, sw, sh);
      const int32_t formW = side(W), formH = side(H);
      if (target_.PlaceForm) target_.PlaceForm(0, 0, formW, formH);
      if (target_.PlaceScreen) target_.PlaceScreen((formW - sw) / 2, (formH - sh) / 2, sw, sh);
      break;
    }
    case kScreenWindow:
      if (W > 800 || H > 600)
        fit(800, 600, sw, sh);
      else
        fit(static_cast<int32_t>(W * 0.8), static_cast<int32_t>(H * 0.8), sw, sh);
      centred(sw, sh, sw, sh);
      break;
    case kScreen800x600:
      if (W <= 800 && H <= 600) {
        apply(kScreenWindow);
        break;
      }
      fit(800, 600, sw, sh);
      centred(800, 600, sw, sh);
      break;
    case kScreen1024x768:
      if (W <= kBaseWidth && H <= kBaseHeight) {
        apply(kScreenFullScreen);
        break;
      }
      fit(kBaseWidth, kBaseHeight, sw, sh);
      centred(sw, sh, sw, sh);
      break;
    // The redirects form no cycle, so the recursion ends. A desktop of exactly 1024 x 768 goes
    // from here to the 1024x768 type and on to full screen.
    case kScreenBigWindow:
      if (W >= kBaseWidth && H >= kBaseHeight) apply(kScreen1024x768);
      else if (W < 800 || H < 600) apply(kScreenFullScreen);
      else apply(kScreenSmallWindow);
      break;
    case kScreenSmallWindow:
      if (W >= kBaseWidth && H >= kBaseHeight) {
        apply(kScreen800x600);
      } else if (W < 800 || H < 600) {
        apply(kScreenFullScreen);
      } else {
        fit(800, 600, sw, sh);
        centred(sw, sh, sw, sh);
      }
      break;
    default: break;
  }
}

std::unique_ptr<IScreenTypeChooser> CreateScreenTypeChooser(const TSceneHost& host) {
  AbstractScreen* screen = host.GameScreen;
  PlatformWindow* window = screen ? screen->GetHandle() : nullptr;
  TScreenSetTarget target;
  // The display holding the main window, read again at each use: the window may have moved.
  target.DesktopSize = [window](int32_t& w, int32_t& h) {
    int32_t left = 0, top = 0;
    // A failed read counts as 0 x 0, which selects the small desktop's types and makes fit keep
    // the present scale.
    if (!GetWindowDesktop(window, left, top, w, h)) w = h = 0;
  };
  if (window)
    target.PlaceForm = [window](int32_t x, int32_t y, int32_t w, int32_t h) {
      int32_t left = 0, top = 0, dw = 0, dh = 0;
      GetWindowDesktop(window, left, top, dw, dh);
      window->SetClientSize(w, h);
      // The layout counts from the corner of the display, so the display's own offset is added
      // here.
      window->SetPosition(left + x, top + y);
    };
  if (screen)
    target.PlaceScreen = [screen](int32_t x, int32_t y, int32_t w, int32_t h) {
      screen->SetLeft(x);
      screen->SetTop(y);
      screen->SetWidth(w);
      screen->SetHeight(h);
    };
  auto chooser = std::make_unique<TScreenSetEx>(std::move(target));
  chooser->SetOnChange([](uint8_t type) { SetScreenType(ScreenTypeToStr(type)); });
  return chooser;
}
