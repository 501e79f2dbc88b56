#pragma once
// The size and place of the main form and of the game screen inside it for each window
// type, and the types the desktop allows. Every layout size follows from the screen scale
// this sets: the 1024 x 768 base fitted into the chosen size.

#include <cstdint>
#include <functional>

#include "foundation/ScreenType.h"
#include "shell/SceneFactories.h"

inline constexpr uint8_t kScreenFullScreen = 0;
inline constexpr uint8_t kScreenWindow = 1;
inline constexpr uint8_t kScreen800x600 = 2;
inline constexpr uint8_t kScreen1024x768 = 3;
inline constexpr uint8_t kScreenBigWindow = 4;
inline constexpr uint8_t kScreenSmallWindow = 5;
inline constexpr uint8_t kScreenAccountManage = 6;
// {0, 1, 4, 5} on a desktop narrower than 1024 or lower than 768, else {0, 2, 3, 4, 5}.
inline constexpr uint8_t kSmallDesktopTypes = 51;
inline constexpr uint8_t kLargeDesktopTypes = 61;

// What the chooser moves, and where it reads the desktop of the main window.
struct TScreenSetTarget {
  std::function<void(int32_t& width, int32_t& height)> DesktopSize;
  std::function<void(int32_t x, int32_t y, int32_t width, int32_t height)> PlaceForm;
  std::function<void(int32_t x, int32_t y, int32_t width, int32_t height)> PlaceScreen;
};

class TScreenSetEx final : public IScreenTypeChooser {
 public:
  using ChangeEvent = std::function<void(uint8_t type)>;

  explicit TScreenSetEx(TScreenSetTarget target);

  // Takes the type when the desktop allows it, else "1024x768" or "Window"; reports the
  // type about to be applied, then applies it.
  void SetScreenType(uint8_t type) override;
  uint8_t GetScreenType() const override { return currentType_; }
  uint8_t GetScreenTypeSet() const override { return allowedTypes_; }
  void SetOnChange(ChangeEvent e) { onChange_ = std::move(e); }

  int32_t DesktopWidth() const { return desktopWidth_; }
  int32_t DesktopHeight() const { return desktopHeight_; }

 private:
  // With allowed the allowed set follows the size read.
  void readDesktop(bool allowed);
  void apply(uint8_t type);
  // Fits the base into w x h (a box without area keeps the scale) and sizes the screen.
  void fit(int32_t w, int32_t h, int32_t& sw, int32_t& sh);
  void centred(int32_t formW, int32_t formH, int32_t sw, int32_t sh);

  TScreenSetTarget target_;
  int32_t desktopWidth_ = 0;
  int32_t desktopHeight_ = 0;
  uint8_t allowedTypes_ = kSmallDesktopTypes;
  uint8_t currentType_ = kScreenTypeNone;
  ChangeEvent onChange_;
};

// The chooser of the main form in host, writing the name of each type it applies into the
// local setting ScreenType.
std::unique_ptr<IScreenTypeChooser> CreateScreenTypeChooser(const TSceneHost& host);
