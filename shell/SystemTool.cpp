/*
 * Builds the bar as a tree of child sprites under one background picture, with positions given in
 * design units and passed through ScaleSize. The mouse handlers on those children drive
 * everything: they fade the bar, drag the host window, switch the sound, change the screen type
 * and open the chooser. The chooser is a separate top-level sprite owned by the engine, so the bar
 * reaches it only through a life token. Two function-level statics outlive any single bar: the
 * fade state, which the destructor stores and the next constructor reads, and the help page
 * opener. The constructor's order matters, because child order decides which sprite gets the mouse
 * and fading stays off until the fade animation exists.
 */
#include "shell/SystemTool.h"

#include <algorithm>
#include <string>
#include <utility>

#include "foundation/GamePublic.h"
#include "foundation/LocalCfg.h"
#include "graphics/ScreenScale.h"
#include "graphics/Y_Types.h"
#include "model/SoundManager.h"
#include "model/UnitSystemFunc.h"
#include "platform/DebugOutput.h"
#include "platform/PlatformWindow.h"
#include "platform/TextCodec.h"
#include "shell/AlphaFlareAnimation.h"
#include "shell/MainFormControl.h"
#include "sprites/Animations.h"
#include "sprites/MotiveFrame.h"
#include "widgets/ControlSprite.h"
#include "widgets/HintSprite.h"

namespace {

constexpr TARGBColor32 kTextColour = MakeARGBColor32(157, 124, 13, 255);
constexpr TARGBColor32 kGlowColour = MakeARGBColor32(0, 0, 0, 255);
constexpr int32_t kFontSize = 11;
// Handed to the opener as they are, without ScaleSize, unlike the bar's own positions and sizes.
constexpr int32_t kHelpWidth = 1024, kHelpHeight = 768;

// One opener is shared by all bars. As a function-level static it is created on first use, so it
// can be set before any bar exists.
THelpPageOpener& helpPageOpener() {
  static THelpPageOpener opener;
  return opener;
}

// The last bar's fade state, for the next bar.
int& savedFadeState() {
  static int state = 0;
  return state;
}

// A picture that cannot be loaded is logged and becomes null instead of an exception, so one
// absent picture does not abort the construction of the whole bar.
AbstractSurface* findPicture(VGameBase& game, const std::string& name) {
  try {
    return game.GetSurfaces().GetSurface(name, 1, 1, true);
  } catch (const std::exception& e) {
    DebugOutput("SystemTool: no picture " + name + ": " + e.what());
    return nullptr;
  }
}

// The null is passed on to the caller, so code that reads cell counts or sizes from the clip has
// to test it first.
VBitmapClip* findClip(VGameBase& game, const std::string& name) {
  VBitmapClip* clip = game.GetClips().TryGet(name);
  if (clip == nullptr) DebugOutput("SystemTool: no clip " + name);
  return clip;
}

// x and y are design units relative to the parent. With input false the sprite is only decoration
// and leaves the mouse to what lies below it.
std::unique_ptr<VBitmapSprite> pictureSprite(VGameBase& game, const std::string& name, int32_t x, int32_t y,
                                             bool input) {
  auto sprite = std::make_unique<VBitmapSprite>(findPicture(game, name));
  sprite->SetPos(ScaleSize(x), ScaleSize(y));
  sprite->SetEnabled(input);
  return sprite;
}

// The platform window as dragging sees it.
class PlatformToolBarWindow : public IToolBarWindow {
 public:
  // Only a reference is kept, so the window must outlive this adapter.
  explicit PlatformToolBarWindow(PlatformWindow& window) : window_(window) {}
  bool GetPointer(int32_t& x, int32_t& y) override { return GetGlobalPointer(x, y); }
  void GetPosition(int32_t& x, int32_t& y) override { window_.GetPosition(x, y); }
  void SetPosition(int32_t x, int32_t y) override { window_.SetPosition(x, y); }
  int32_t GetWidth() override { return window_.ClientWidth(); }
  int32_t GetHeight() override { return window_.ClientHeight(); }
  bool GetUsableBounds(TRegionRect& bounds) override { return window_.GetUsableBounds(bounds); }
  bool IsFixed() override { return window_.IsFullScreen() || window_.IsMinimized(); }

 private:
  PlatformWindow& window_;
};

// from..to - size, or from when the window is wider than the bounds.
int32_t keepInside(int32_t v, int32_t from, int32_t to, int32_t size) {
  return std::max(from, std::min(v, to - size));
}

}  // namespace

std::unique_ptr<IToolBarWindow> ToolBarWindowOf(PlatformWindow& window) {
  return std::make_unique<PlatformToolBarWindow>(window);
}

void SetHelpPageOpener(THelpPageOpener opener) { helpPageOpener() = std::move(opener); }

// ---- VScreenSelectSprite --------------------------------------------------------------------

VScreenSelectSprite::VScreenSelectSprite(VGameBase& game) : Game(game) {
  SetVisible(false);
  SetWidth(ScaleSize(1024));
  SetHeight(ScaleSize(726));
  SetY(ScaleSize(42));
  Background = AddChild(pictureSprite(game, "ScreenSelectBg", 908, -10, true));
  VBitmapClip* clip = findClip(game, "ScreenSelectButton");
  // Full screen on top, then 1024 x 768, then 800 x 600.
  constexpr std::pair<int, int> kRows[] = {{0, 0}, {2, 2}, {3, 1}};
  // index is the screen type sent to the main form, row the place in the list: type 3 sits in row
  // 1 at y 26, type 2 in row 2 at y 47.
  for (const auto& [index, row] : kRows) {
    auto entry = std::make_unique<VButtonSprite>(clip, row, 3);
    entry->FitToClip();
    entry->SetPos(ScaleSize(4), ScaleSize(row * 21 + 5));
    // A copy per pass, so that each click handler keeps its own type after the loop has moved on.
    const auto chosen = static_cast<uint8_t>(index);
    entry->SetOnClick([this, chosen](AbstractSprite*) { Choose(chosen); });
    VButtonSprite* button = Background->AddChild(std::move(entry));
    auto check = pictureSprite(game, "ScreenSelectCheck", 9, 5, false);
    check->SetVisible(false);
    Checks[index] = button->AddChild(std::move(check));
    // Only slots 0, 2 and 3 are ever filled. The others stay null, which is why SetCurrent tests
    // each check mark and GetEntry and GetCheck may return null inside the valid range.
    Entries[index] = button;
  }
  if (MainFormControl != nullptr) SetCurrent(MainFormControl->GetScreenType());
}

VButtonSprite* VScreenSelectSprite::GetEntry(int index) const {
  return index >= 0 && index < kEntries ? Entries[index] : nullptr;
}

AbstractSprite* VScreenSelectSprite::GetCheck(int index) const {
  return index >= 0 && index < kEntries ? Checks[index] : nullptr;
}

// An index without an entry, such as 1, is still stored as current; it simply leaves no check mark
// visible.
void VScreenSelectSprite::SetCurrent(uint8_t index) {
  Current = index;
  for (int i = 0; i < kEntries; ++i) {
    if (Checks[i] != nullptr) Checks[i]->SetVisible(i == index);
  }
}

void VScreenSelectSprite::DoClick() {
  AbstractSprite::DoClick();
  SetVisible(false);
}

// The chooser is updated and hidden before the main form is told, so the switch starts with it
// already closed. UserName must have been set by then, as the cookie is stored under it.
void VScreenSelectSprite::Choose(uint8_t index) {
  SetCurrent(index);
  SetVisible(false);
  WriteCookieInt(UserName, kToolBarGameCode, kScreenIsSettedKey, 1);
  if (MainFormControl != nullptr) MainFormControl->ChangeScreenType(Current);
}

// ---- VSystemTool --------------------------------------------------------------------------

int VSystemTool::SavedFadeState() { return savedFadeState(); }
void VSystemTool::SetSavedFadeState(int state) { savedFadeState() = state; }

VSystemTool::VSystemTool(VGameBase& game, PlatformWindow* hostControl, const std::string& userName,
                         uint8_t sceneKind)
    : Game(game), SceneKind(sceneKind), UserName(userName) {
  if (hostControl != nullptr) HostWindow = ToolBarWindowOf(*hostControl);
  // Handlers set below call fadeIn and fadeOut, which touch Fade only when this flag is true. It
  // must stay false until Fade has been created near the end.
  FadeEnabled = false;

  Background = AddChild(pictureSprite(game, "SystemToolBackground", 0, 0, true));
  Background->SetOnMouseEnter([this](AbstractSprite*) { fadeIn(); });
  Background->SetOnMouseLeave([this](AbstractSprite*) { fadeOut(); });
  Background->SetOnMouseDown([this](AbstractSprite*, TMouseButton, TShiftState, int, int) { startDrag(); });
  Background->SetOnMouseMove([this](AbstractSprite*, TShiftState, int, int) { dragTo(); });
  Background->SetOnMouseUp([this](AbstractSprite*, TMouseButton, TShiftState, int, int) { endDrag(); });
  SetWidth(Background->GetWidth());
  // The bar counts as 9 design units lower than its picture; the max keeps the height from going
  // negative when the picture is very small.
  SetHeight(std::max(0, Background->GetHeight() - ScaleSize(9)));

  Logo = Background->AddChild(pictureSprite(game, "KRTLogo", 2, 3, false));
  GameName = Background->AddChild(pictureSprite(game, "KRTGameName", 32, 4, false));

  VersionLabel = label(*Background, 60, 126, 7, 0);
  VersionLabel->SetCaption("1.26");

  InfoBackground = Background->AddChild(pictureSprite(game, "ST_EditBackground", 198, 4, false));
  InfoBackground->SetVisible(sceneKind == kToolBarHall || sceneKind == kToolBarTable);
  CaptionLabel = label(*InfoBackground, 80, 0, 3, 2);
  // In the hall the number may reach from 106 to 156, as the desk label there is hidden. Elsewhere
  // it starts at 85 and ends at 135, clear of the desk label at 140.
  NumberLabel = label(*InfoBackground, 50, sceneKind == kToolBarHall ? 106 : 85, 3, 2);
  DeskLabel = label(*InfoBackground, 50, 140, 3, 2);
  DeskLabel->SetVisible(sceneKind == kToolBarTable);

  ReturnButton = button(0, "返回", 745);
  ReturnButton->SetOnClick([this](AbstractSprite*) {
    // The event is called through a local copy, so a handler may set a new OnReturn while it runs.
    // An unset event makes the click do nothing.
    if (NotifyEvent e = OnReturn) e(nullptr);
  });
  HelpButton = button(1, "帮助", 790);
  HelpButton->SetOnClick([this](AbstractSprite*) { openHelp(); });
  SoundButton = button(2, "音效", 835);
  SoundButton->SetOnClick([this](AbstractSprite*) { SetSoundOff(!SoundOff); });
  MinimizeButton = button(3, "最小化", 880);
  MinimizeButton->SetOnClick([](AbstractSprite*) {
    if (MainFormControl != nullptr) MainFormControl->MinimizeForm();
  });
  // This button, the restore button and the size button share x 925. SetScreenTypeSet and
  // SetCurrentScreenType see to it that at most one of them shows.
  FullScreenButton = button(4, "全屏", 925);
  FullScreenButton->SetOnClick([this](AbstractSprite*) { chooseScreenType(0); });
  RestoreButton = button(5, "还原", 925);
  RestoreButton->SetOnClick([this](AbstractSprite*) { chooseScreenType(1); });
  SizeButton = button(7, "窗口大小选择", 925);
  SizeButton->SetOnClick([this](AbstractSprite*) { toggleChooser(); });
  ExitButton = button(6, "退出", 970);
  ExitButton->SetOnClick([this](AbstractSprite*) {
    if (NotifyEvent e = OnExit) e(nullptr);
  });
  // Outside the server list the window-mode buttons take no input, so the hint area
  // below them hears the mouse there.
  for (VButtonHintSprite* b : {FullScreenButton, RestoreButton, SizeButton}) {
    b->SetVisible(false);
    b->SetEnabled(sceneKind == kToolBarServerList);
  }
  auto stop = pictureSprite(game, "StopSign", 19, 14, false);
  stop->SetVisible(false);
  StopSign = SoundButton->AddChild(std::move(stop));

  if (sceneKind == kToolBarServerList) {
    SizeHighlight = Background->AddChild(pictureSprite(game, "ScreenSelectLight", 915, -10, false));
    // A missing value reads as 0, so the highlight shows until this user has picked a screen type
    // once.
    const bool show = ReadCookieInt(UserName, kToolBarGameCode, kScreenIsSettedKey, 0) == 0;
    SizeHighlight->SetVisible(show);
    VBitmapClip* strip = findClip(game, "ScreenSelectMotive");
    auto motive = std::make_unique<VStrMotiveFrame>(strip, 50, 0);
    // The strip may be null or empty, and its cell size is only read when there is a cell.
    if (strip != nullptr && strip->CellCount() > 0) {
      motive->SetWidth(strip->GetCellWidth());
      motive->SetHeight(strip->GetCellHeight());
    }
    motive->SetPos(ScaleSize(754), 0);
    motive->SetEnabled(false);
    motive->SetVisible(show);
    HighlightMotive = Background->AddChild(std::move(motive));
    HighlightMotive->PlayFor(0);
    auto pulse = std::make_unique<TAlphaFlareAnimation>(SizeHighlight, SizeHighlight, kHighlightHalfPeriodMs);
    // The raw pointer is taken before the move, because AddAnimation takes over ownership.
    HighlightPulse = pulse.get();
    SizeHighlight->AddAnimation(std::move(pulse));
    if (show) HighlightPulse->Start(kHighlightPulseMs);
  }

  // Under the window-mode buttons, so that it is only reached where they take no input.
  auto area = std::make_unique<AbstractSprite>();
  // Four units smaller than the button and placed two units in from its corner at 925, 0, so the
  // area lies inside the button with an even margin.
  area->SetWidth(std::max(0, FullScreenButton->GetWidth() - ScaleSize(4)));
  area->SetHeight(std::max(0, FullScreenButton->GetHeight() - ScaleSize(4)));
  area->SetPos(ScaleSize(927), ScaleSize(2));
  auto hint = std::make_unique<VHintSprite>(game, ScaleSize(130), ScaleSize(59), true, 0);
  hint->ShowText(Gbk("只能在服务器大厅选择游戏窗口大小"));
  hint->SetVisible(false);
  hint->SetEnabled(false);
  hint->SetX(area->GetWidth() / 2);
  Hint = area->AddChild(std::move(hint));
  area->SetOnMouseEnter([this](AbstractSprite*) {
    fadeIn();
    Hint->SetY(HintArea->GetHeight() + Hint->GetBoxHeight() + ScaleSize(8));
    Hint->SetVisible(true);
  });
  area->SetOnMouseLeave([this](AbstractSprite*) {
    fadeOut();
    Hint->SetVisible(false);
  });
  // The return button was the first button added. Inserting at its index puts the area above the
  // logo, labels and info background but below all the buttons; adding a button before it would
  // break this.
  const int below = Background->GetChildren().IndexOf(ReturnButton);
  Background->InsertChild(below, std::move(area));
  HintArea = Background->GetChildren().GetItem(below);

  auto chooser = std::make_unique<VScreenSelectSprite>(game);
  chooser->SetUserName(UserName);
  // The engine owns the chooser from here on and may free it before the bar ends, hence the token
  // taken next to the raw pointer.
  Chooser = game.GetEngine().AddSprite(std::move(chooser));
  ChooserLife = Chooser->GetLifeToken();

  // Beyond the flag, this sets the sound button's hint and stop sign, and with sound on it starts
  // the scene's music.
  SetSoundOff(GetSoundManager2()->IsVoiceClosed());
  GameRunning = false;
  SetReturnEnabled(true);

  auto fade = std::make_unique<VLayerAlphaAnimation>(kFadeInMs, kFadeHoldMs, kFadeOutMs, kMaxAlpha, kMinAlpha, true);
  Fade = fade.get();
  AddAnimation(std::move(fade));
  const int saved = savedFadeState();
  // A saved state of 0 keeps the bar opaque for 8000 ms before the mouse can fade it. Any other
  // state carries on at once, so changing scenes does not repeat the wait.
  if (saved == 0) {
    auto sleep = std::make_unique<VSleepAnimation>(kFirstBarOpaqueMs);
    // The sleep belongs to the bar: it cannot outlive it.
    sleep->SetOnFinish([this, saved] {
      Fade->SetState(saved);
      FadeEnabled = true;
    });
    AddAnimation(std::move(sleep));
  } else {
    Fade->SetState(saved);
    FadeEnabled = true;
  }

  if (MainFormControl != nullptr) {
    // The type goes in first while the set is still 0, which shows neither button;
    // SetScreenTypeSet then applies the type again against the real set.
    SetCurrentScreenType(MainFormControl->GetScreenType());
    SetScreenTypeSet(MainFormControl->GetScreenTypeSet());
  }
}

VSystemTool::~VSystemTool() {
  // A drag in progress ends with the bar: nothing moves the window any more.
  Dragging = false;
  // Fade is still alive here, since the base class that holds the animations is torn down after
  // this body.
  if (Fade != nullptr) savedFadeState() = Fade->GetState();
  // The chooser is the engine's; it is marked and freed with the engine's dead sprites.
  if (VScreenSelectSprite* chooser = GetChooser()) {
    chooser->SetVisible(false);
    chooser->Kill();
  }
}

// The raw pointer is never cleared, so all access to the chooser has to go through this test.
VScreenSelectSprite* VSystemTool::GetChooser() const { return ChooserLife.expired() ? nullptr : Chooser; }

VBlareLabelSprite* VSystemTool::label(AbstractSprite& parent, int32_t width, int32_t x, int32_t y,
                                      uint8_t alignment) {
  auto l = std::make_unique<VBlareLabelSprite>();
  l->SetWidth(ScaleSize(width));
  l->SetHeight(ScaleSize(20));
  l->SetPos(ScaleSize(x), ScaleSize(y));
  l->SetAlignment(alignment);
  l->SetFontSize(ScaleSize(kFontSize));
  l->SetFontColor(kTextColour);
  l->SetGlowColor(kGlowColour);
  // Labels take no input, so the mouse over them reaches the background and can still drag the
  // bar.
  l->SetEnabled(false);
  return parent.AddChild(std::move(l));
}

// The hint comes in as UTF-8 and is converted to GBK for the sprite. It opens below the button
// because the bar lies along the window's top edge. The button repeats the background's fade
// handlers, so the bar also comes up while the mouse is on a button.
VButtonHintSprite* VSystemTool::button(int32_t firstFrame, const std::string& hintUtf8, int32_t x) {
  auto b = std::make_unique<VButtonHintSprite>(Game, findClip(Game, "ST_Buttons"), firstFrame, 8);
  b->FitToClip();
  b->SetPos(ScaleSize(x), 0);
  b->SetHintText(Gbk(hintUtf8));
  b->SetHintAbove(false);
  b->SetOnMouseEnter([this](AbstractSprite*) { fadeIn(); });
  b->SetOnMouseLeave([this](AbstractSprite*) { fadeOut(); });
  return Background->AddChild(std::move(b));
}

void VSystemTool::SetCaption(const std::string& text) { CaptionLabel->SetCaption(text); }
void VSystemTool::SetNumber(int64_t value) { NumberLabel->SetCaption(std::to_string(value)); }
// The suffix is GBK, so text must be GBK as well or the caption would mix two encodings.
void VSystemTool::SetDeskNumber(const std::string& text) { DeskLabel->SetCaption(text + Gbk("桌")); }

void VSystemTool::SetReturnEnabled(bool flag) {
  ReturnEnabled = flag;
  ReturnButton->SetEnabled(flag);
}

// This is the same input flag the constructor sets by scene kind, so passing true outside the
// server list makes the size button clickable there.
void VSystemTool::SetSizeChoiceEnabled(bool flag) {
  SizeChoiceEnabled = flag;
  SizeButton->SetEnabled(flag);
}

// All three managers are stopped in both directions, so turning the sound on always starts the
// scene's music afresh, even when it was already on.
void VSystemTool::SetSoundOff(bool flag) {
  SoundOff = flag;
  SoundButton->SetHintText(Gbk(flag ? "音效关" : "音效开"));
  StopSign->SetVisible(flag);
  GetSoundManager()->SetVoiceClosed(flag);
  GetSoundManager()->StopAll();
  GetSoundManager2()->StopAll();
  GetSoundManager3()->StopAll();
  if (flag) return;
  switch (SceneKind) {
    case kToolBarServerList: GetSoundManager2()->LoopDaTing1(); break;
    case kToolBarHall: GetSoundManager2()->LoopDaTing2(); break;
    case kToolBarTable:
      // While a game runs at the table no waiting music is started; the sound comes back without
      // it.
      if (!GameRunning) GetSoundManager2()->LoopWaiting();
      break;
    default: break;
  }
}

// Bit 1 of the set allows the full-screen button, shown in type 1, and bit 2 the restore button,
// shown in type 0. With set 3 and type 1 only full screen shows; with set 11 bit 8 shows the size
// button and hides both.
void VSystemTool::SetCurrentScreenType(uint8_t type) {
  CurrentScreenType = type;
  const bool sizeShown = SizeButton->GetVisible();
  FullScreenButton->SetVisible(!sizeShown && (ScreenTypeSet & 1u) != 0 && type == 1);
  RestoreButton->SetVisible(!sizeShown && (ScreenTypeSet & 2u) != 0 && type == 0);
}

void VSystemTool::SetScreenTypeSet(uint8_t types) {
  ScreenTypeSet = types;
  // Must come before the call below, which reads the size button's visibility to decide on the
  // other two.
  SizeButton->SetVisible((types & 8u) != 0);
  SetCurrentScreenType(CurrentScreenType);
}

bool VSystemTool::IsSizeHighlightVisible() const { return SizeHighlight != nullptr && SizeHighlight->GetVisible(); }

void VSystemTool::ShowSizeHighlight(bool flag) {
  if (SizeHighlight == nullptr) return;
  SizeHighlight->SetVisible(flag);
  if (HighlightMotive != nullptr) HighlightMotive->SetVisible(flag);
}

void VSystemTool::SetHostWindow(std::unique_ptr<IToolBarWindow> window) {
  // The remembered cursor belongs to a drag of the old window, so that drag must not carry over to
  // the new one.
  Dragging = false;
  HostWindow = std::move(window);
}

void VSystemTool::fadeIn() {
  if (FadeEnabled) Fade->FadeIn();
}

void VSystemTool::fadeOut() {
  if (FadeEnabled) Fade->FadeOut();
}

void VSystemTool::startDrag() {
  // Type 0 is full screen, where there is nothing to drag.
  if (!HostWindow || CurrentScreenType == 0) return;
  int32_t x = 0, y = 0;
  if (!HostWindow->GetPointer(x, y)) return;
  LastCursorX = x;
  LastCursorY = y;
  Dragging = true;
}

// Moves the window by the pointer's change since the last call. Desktop coordinates are needed
// because window coordinates would shift with the window itself. From 500, 10 to 510, 14 a window
// at 100, 50 goes to 110, 54.
void VSystemTool::dragTo() {
  if (!Dragging || !HostWindow) return;
  int32_t x = 0, y = 0;
  if (!HostWindow->GetPointer(x, y)) return;
  const int32_t dx = x - LastCursorX, dy = y - LastCursorY;
  // Stored before the tests below, so that movement made while the window is fixed is dropped and
  // does not come back as one jump later.
  LastCursorX = x;
  LastCursorY = y;
  // A window switched to full screen or minimised meanwhile stays where it is.
  if (CurrentScreenType == 0 || HostWindow->IsFixed() || (dx == 0 && dy == 0)) return;
  int32_t left = 0, top = 0;
  HostWindow->GetPosition(left, top);
  left += dx;
  top += dy;
  TRegionRect bounds;
  if (HostWindow->GetUsableBounds(bounds)) {
    left = keepInside(left, bounds.X1, bounds.X2, HostWindow->GetWidth());
    top = keepInside(top, bounds.Y1, bounds.Y2, HostWindow->GetHeight());
  }
  HostWindow->SetPosition(left, top);
}

// Type 0 comes from the full-screen button and 1 from restore. The buttons are swapped first and
// the main form is told last; the cookie records only that a choice was made, not which.
void VSystemTool::chooseScreenType(uint8_t type) {
  SetCurrentScreenType(type);
  WriteCookieInt(UserName, kToolBarGameCode, kScreenIsSettedKey, 1);
  if (MainFormControl != nullptr) MainFormControl->ChangeScreenType(type);
}

void VSystemTool::toggleChooser() {
  VScreenSelectSprite* chooser = GetChooser();
  if (chooser == nullptr) return;
  // Other top-level sprites may have been added since the chooser was, so it is raised each time
  // before it is shown.
  chooser->BringToFront();
  chooser->SetVisible(!chooser->GetVisible());
}

void VSystemTool::openHelp() {
  if (!helpPageOpener()) {
    DebugOutput("SystemTool: no browser for the help page " + LocalCfg.GuideURL);
    return;
  }
  // Through a copy: the page may replace the opener.
  THelpPageOpener opener = helpPageOpener();
  opener(LocalCfg.GuideURL, kHelpWidth, kHelpHeight);
}
