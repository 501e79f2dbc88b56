/*
 * Builds a modal box from sprites on its own screen and reports the user's choice through two
 * callbacks. The constructor loads the resources and sizes the window to the background; a Show
 * method then hangs text, buttons or an edit field on that background. Button clicks and Enter in
 * the edit field lead to DoOk or DoCancel, which call the owner's handler if one is set. A missing
 * picture or clip is replaced by a default size.
 */
#include "widgets/MessageBox.h"

#include "foundation/LocalCfg.h"
#include "graphics/ScreenScale.h"
#include "platform/DebugOutput.h"
#include "platform/PlatformWindow.h"
#include "platform/TextCodec.h"
#include "sprites/ScreenInter.h"
#include "sprites/graphicFactoryInter.h"
#include "widgets/UnitfrmMessageBox.h"

namespace {

// The form as designed, when the background cannot be had.
constexpr int32_t kDefaultWidth = 313;
constexpr int32_t kDefaultHeight = 144;
constexpr TARGBColor32 kFallbackFill = 0xFF284A7Au;

// A button without its clip still takes clicks.
constexpr int32_t kFallbackButtonWidth = 80;
constexpr int32_t kFallbackButtonHeight = 24;

}  // namespace

// Scans each row for unbroken runs of pixels at or above cutoff and joins them as rectangles one
// pixel high, right and bottom edges exclusive. With cutoff 128, row 5 with alphas 0, 200, 255, 40
// gives {1, 5, 3, 6}.
TRegion AlphaShapeRegion(AbstractSurface& picture, uint8_t cutoff) {
  TPixelsBuf buf;
  picture.GetCanvas().GetPixelsBuf(buf);
  std::vector<TRegionRect> rows;
  if (buf.Bits == nullptr) return {};
  for (int32_t y = 0; y < buf.Height; ++y) {
    // Pitch counts bytes, so the offset is added to a byte pointer before the cast to pixels.
    const auto* row = reinterpret_cast<const TARGBColor32*>(static_cast<const uint8_t*>(buf.Bits) +
                                                            static_cast<intptr_t>(y) * buf.Pitch);
    for (int32_t x = 0; x < buf.Width;) {
      if (AlphaOf(row[x]) < cutoff) {
        ++x;
        continue;
      }
      const int32_t from = x;
      while (x < buf.Width && AlphaOf(row[x]) >= cutoff) ++x;
      rows.push_back({from, y, x, y + 1});
    }
  }
  return TRegion::UnionOf(rows);
}

VMessageBox::VMessageBox(TfrmMessageBox& form) : Form(form) {
  Screen = GraphicFactory().CreateScreen(form.GetWindow());
  Screen->SetAlign(TAlign::alClient);
  Screen->SetFullRepaint(false);
  Screen->SetFrameRate(LocalCfg.fps);
  GameBase = std::make_unique<VGameBase>(GraphicFactory(), Screen.get(), 0);
  try {
    // A failed load does not end construction: picture and clip give null for what is missing, and
    // their callers have fallbacks.
    GameBase->LoadXml(kResourceList);
  } catch (const std::exception& e) {
    DebugOutput(std::string("MessageBox: ") + e.what());
  }
  auto background = std::make_unique<VBitmapSprite>(nullptr);
  // The engine takes ownership. Background and the other sprite members are plain pointers, valid
  // only while GameBase lives.
  Background = GameBase->GetEngine().AddSprite(std::move(background));
  applyBackground();
}

VMessageBox::~VMessageBox() {
  // The sprites go with the resource set, before the screen they are shown on.
  GameBase.reset();
  Screen.reset();
}

AbstractSurface* VMessageBox::picture(const std::string& name) {
  try {
    return GameBase->GetSurfaces().GetSurface(name, 1, 1, true);
  } catch (const std::exception& e) {
    DebugOutput("MessageBox: no picture " + name + ": " + e.what());
    return nullptr;
  }
}

VBitmapClip* VMessageBox::clip(const std::string& name) {
  VBitmapClip* c = GameBase->GetClips().TryGet(name);
  if (!c) DebugOutput("MessageBox: no clip " + name);
  return c;
}

void VMessageBox::applyBackground() {
  AbstractSurface* bg = picture("MessageBG");
  Background->SetSurface(bg);
  if (bg) {
    Background->FitToSurface();
  } else {
    Background->SetFillColor(kFallbackFill);
    Background->SetWidth(ScaleSize(kDefaultWidth));
    Background->SetHeight(ScaleSize(kDefaultHeight));
  }
  PlatformWindow& window = Form.GetWindow();
  // Comes after both branches, so the window follows the sprite's final size, from the picture or
  // the fallback.
  window.SetClientSize(Background->GetWidth(), Background->GetHeight());
  // Where the window system shapes windows, the picture's opaque part is the window.
  if (bg && bg->GetTransparent()) window.SetShape(AlphaShapeRegion(*bg));
  Screen->Refresh();
}

void VMessageBox::addText(const std::string& text) {
  auto memo = std::make_unique<VMemoSprite>(0, 0);
  memo->SetPos(ScaleSize(20), ScaleSize(30));
  memo->SetWidth(ScaleSize(236));
  memo->SetHeight(ScaleSize(70));
  Memo = Background->AddChild(std::move(memo));
  // The style tag is left open so that white covers the text joined after it, unless a tag inside
  // text changes the colour.
  Memo->AddText(Gbk("{\\\\style=\\c$FFFFFF}") + text);
}

VButtonSprite* VMessageBox::addButton(const std::string& clipName, int32_t x, int32_t y) {
  VBitmapClip* c = clip(clipName);
  auto button = std::make_unique<VButtonSprite>(c, 0, 1);
  // A clip without cells has no picture to fit to, so it is treated like a missing one.
  if (c && c->CellCount() > 0) {
    button->FitToClip();
  } else {
    button->SetWidth(ScaleSize(kFallbackButtonWidth));
    button->SetHeight(ScaleSize(kFallbackButtonHeight));
    button->SetHitAlphaThreshold(0);
  }
  button->SetPos(ScaleSize(x), ScaleSize(y));
  return Background->AddChild(std::move(button));
}

void VMessageBox::okCancelButtons(const std::string& firstClip) {
  OkButton = addButton(firstClip, 40, 106);
  // DoOk looks at OnOk only when the click comes, so the owner may set it after the box is filled.
  OkButton->SetOnClick([this](AbstractSprite*) { DoOk(); });
  CancelButton = addButton("BtnCancel", 170, 106);
  CancelButton->SetOnClick([this](AbstractSprite*) { DoCancel(); });
}

void VMessageBox::ShowOk(const std::string& text) {
  addText(text);
  OkButton = addButton("BtnOk", 106, 106);
  OkButton->SetOnClick([this](AbstractSprite*) { DoOk(); });
}

void VMessageBox::ShowOkRefreshed(const std::string& text) {
  applyBackground();
  ShowOk(text);
}

void VMessageBox::ShowOkCancel(const std::string& text) {
  addText(text);
  okCancelButtons("BtnOk");
}

void VMessageBox::ShowConfirm(const std::string& text, bool invite) {
  addText(text);
  okCancelButtons(invite ? "BtnInvite" : "BtnOk");
}

// Keeps the address of text, not a copy. Only DoOk writes through it, so a cancel leaves the
// caller's string unchanged.
void VMessageBox::ShowInput(const std::string& prompt, std::string& text) {
  ResultText = &text;
  auto label = std::make_unique<VLabelSprite>();
  label->SetPos(ScaleSize(16), ScaleSize(34));
  label->SetWidth(ScaleSize(242));
  label->SetHeight(ScaleSize(20));
  label->SetFontSize(10);
  label->SetFontColor(MakeARGBColor32(156, 245, 255, 255));
  label->SetCaption(prompt.empty() ? Gbk("请输入值：") : prompt);
  Prompt = Background->AddChild(std::move(label));

  auto editBg = std::make_unique<VBitmapSprite>(picture("EditBG"));
  editBg->SetPos(ScaleSize(32), ScaleSize(64));
  if (!editBg->GetSurface()) {
    editBg->SetWidth(ScaleSize(250));
    editBg->SetHeight(ScaleSize(24));
  }
  EditBackground = Background->AddChild(std::move(editBg));

  auto edit = std::make_unique<VEditSprite>();
  // One pixel inside the background on each side: 250 x 24 leaves a field of 248 x 22.
  edit->SetPos(EditBackground->GetX() + 1, EditBackground->GetY() + 1);
  edit->SetWidth(EditBackground->GetWidth() - 2);
  edit->SetHeight(EditBackground->GetHeight() - 2);
  edit->GetFont().SetColor(MakeARGBColor32(255, 255, 255, 255));
  edit->SetText(text);
  edit->SetOnReturn([this](VEditSprite*) { DoOk(); });
  Edit = Background->AddChild(std::move(edit));
  GameBase->GetEngine().GetTabFocusEngine()->AddLast(Edit, 0);
  Edit->SetFocus();
  Edit->SetCaret(static_cast<int32_t>(Edit->GetText().size()), false);

  okCancelButtons("BtnOk");
}

void VMessageBox::DoOk() {
  // Stored before OnOk runs, so the handler already sees the new text. Without an input box
  // ResultText is null and nothing is written.
  if (ResultText && Edit) *ResultText = Edit->GetText();
  if (OnOk) OnOk();
}

void VMessageBox::DoCancel() {
  if (OnCancel) OnCancel();
}
