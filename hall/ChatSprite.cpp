/*
 * Lays out the chat bar, wires its controls to the methods below and turns clicks into calls of
 * the handlers a controller has set. The history, channel list, user list and phrases are handed
 * to the engine rather than added as children, so hiding or raising the bar has to treat each of
 * them by name. A picked name, channel or phrase only changes the fields and the button; Send
 * reads them later. Update polls the cursor to drive the fades. Channel, target and fade state
 * also go to ChatSharedState.
 */
#include "hall/ChatSprite.h"

#include <algorithm>

#include "foundation/IniFile.h"
#include "graphics/ScreenScale.h"
#include "hall/ChatState.h"
#include "platform/PlatformWindow.h"
#include "platform/TextCodec.h"
#include "sprites/Animations.h"
#include "sprites/y_Impl.h"
#include "widgets/UnitfrmMessageBox.h"

namespace {

constexpr uint8_t kGuildChannel = 2;

void place(AbstractSprite* sprite, int32_t x, int32_t y) { sprite->SetPos(ScaleSize(x), ScaleSize(y)); }

std::unique_ptr<VEditSprite> makeField(int32_t width, TARGBColor32 colour) {
  auto field = std::make_unique<VEditSprite>();
  field->SetWidth(ScaleSize(width));
  field->SetHeight(ScaleSize(20));
  field->GetFont().SetSize(9);
  field->GetFont().SetColor(colour);
  return field;
}

// Bit n of the mask stands for channel n, so mask 5 (binary 101) enables channels 0 and 2.
// Channels above 7 have no bit and count as disabled.
bool channelEnabled(uint8_t mask, uint8_t channel) { return channel <= 7 && ((mask >> channel) & 1) != 0; }

std::string trimmed(const std::string& s) { return std::string(TrimIni(s)); }

}  // namespace

VChatSprite::VChatSprite(VGameBase& game, bool fadeWholeBar) : Game(game), FadeWholeBar(fadeWholeBar) {
  VBitmapClipList& clips = game.GetClips();
  TChatSharedState& shared = ChatSharedState();
  VSpriteEngine& engine = game.GetEngine();

  Background = AddChild(std::make_unique<VBitmapSprite>(game.GetSurfaces().GetSurface("ChatToolBg", 1, 1, true)));
  Background->FitToSurface();
  SetWidth(Background->GetWidth());
  SetHeight(Background->GetHeight());
  // The bar is anchored to the bottom of a 768-unit screen: at scale 1 a bar 30 high gets y = 738.
  // The memo takes this y as its bottom edge, so it is built afterwards.
  SetPos(0, ScaleSize(768) - GetHeight());

  auto memo = std::make_unique<VChatMemoSprite>(game, 10);
  memo->SetBottom(GetY());
  memo->SetOnPlayerNameClick([this](const std::string& name) { TargetField->SetText(name); });
  Memo = engine.AddSprite(std::move(memo));
  MemoLife = Memo->GetLifeToken();

  auto channels = std::make_unique<VChannelListSprite>(game, 4, 696);
  channels->SetOnPick([this](uint8_t channel) { ChannelPicked(channel); });
  ChannelList = engine.AddSprite(std::move(channels));

  auto channelButton = std::make_unique<VChannelButtonSprite>(clips.GetClip("BtnChannel"), 0, 2, shared.Channel);
  channelButton->FitToClip();
  place(channelButton.get(), 4, 4);
  channelButton->SetOnClick([this](AbstractSprite*) { NextChannel(); });
  ChannelButton = Background->AddChild(std::move(channelButton));

  // The five operate buttons share one clip: first frames 0 to 4 choose the button, with a step of
  // 5 between its states. A sixth picture would change the step here and in hintButton.
  const auto operateButton = [&](int32_t firstFrame, int32_t x) {
    auto button = std::make_unique<VButtonSprite>(clips.GetClip("BtnChatOperate"), firstFrame, 5);
    button->FitToClip();
    place(button.get(), x, 2);
    return Background->AddChild(std::move(button));
  };
  ChannelListButton = operateButton(0, 72);
  ChannelListButton->SetOnClick([this](AbstractSprite*) {
    ChannelList->LayOut(GetChannel());
    ChannelList->BringToFront();
    ChannelList->SetVisible(true);
  });

  auto target = makeField(72, 0xFFF9E465);
  place(target.get(), 105, 6);
  target->SetText(shared.LastTarget);
  target->SetOnChange([](VEditSprite* sender) { ChatSharedState().LastTarget = sender->GetText(); });
  TargetField = Background->AddChild(std::move(target));

  UserListButton = operateButton(1, 180);
  UserListButton->SetOnClick([this](AbstractSprite*) { UserListClicked(); });

  auto users = std::make_unique<VChatUserListSprite>(game);
  users->GetBackdrop()->SetX(ScaleSize(80));
  users->GetBackdrop()->SetBottom(ScaleSize(692));
  users->SetOnPick([this](const std::string& name, uint8_t kind) { UserPicked(name, kind); });
  UserList = engine.AddSprite(std::move(users));

  auto text = makeField(124, 0xFFB5FF94);
  place(text.get(), 212, 6);
  text->SetOnReturn([this](VEditSprite*) { Send(); });
  TextField = Background->AddChild(std::move(text));

  PhraseButton = operateButton(2, 369);
  PhraseButton->SetOnClick([this](AbstractSprite*) {
    Phrases->BringToFront();
    Phrases->SetVisible(!Phrases->GetVisible());
  });

  auto phrases = std::make_unique<VCommonPhraseSprite>(game);
  phrases->GetList()->SetOnPick([this](const std::string& phrase) { PhrasePicked(phrase); });
  Phrases = engine.AddSprite(std::move(phrases));

  auto send = std::make_unique<VButtonSprite>(clips.GetClip("BtnSend"), 0, 1);
  send->FitToClip();
  place(send.get(), 393, 4);
  send->SetOnClick([this](AbstractSprite*) { Send(); });
  SendButton = Background->AddChild(std::move(send));

  const auto hintButton = [&](int32_t firstFrame, const char* hint, int32_t x) {
    auto button = std::make_unique<VButtonHintSprite>(game, clips.GetClip("BtnChatOperate"), firstFrame, 5);
    button->FitToClip();
    button->SetHintText(Gbk(hint));
    place(button.get(), x, 2);
    return Background->AddChild(std::move(button));
  };
  AddFriendButton = hintButton(3, "加好友", 466);
  AddFriendButton->SetOnClick([this](AbstractSprite*) { AddFriendClicked(); });
  RefuseButton = hintButton(4, "拒绝", 496);
  RefuseButton->SetOnClick([this](AbstractSprite*) { BlacklistClicked(); });

  auto fade = std::make_unique<VLayerAlphaAnimation>(200, 2000, 800, 1.0, 0.4, true);
  Fade = fade.get();
  AddAnimation(std::move(fade));
  if (FadeWholeBar) Fade->SetState(shared.MemoFadeState);
  Memo->GetFade()->SetState(shared.MemoFadeState);
}

VChatSprite::~VChatSprite() {
  if (!MemoLife.expired()) ChatSharedState().MemoFadeState = static_cast<uint8_t>(Memo->GetFade()->GetState());
}

uint8_t VChatSprite::GetChannel() const { return ChannelButton->GetChannel(); }

// Channel changes go through here so that the button and the shared state stay equal; setting only
// the button would make the next bar start on the old channel.
void VChatSprite::setChannel(uint8_t channel) {
  ChannelButton->SetChannel(channel);
  ChatSharedState().Channel = channel;
}

// Bit 2, value 4, belongs to the guild channel: mask 1 becomes 5 when enabled and 1 again when
// disabled, the other bits being kept. The same mask plus the friends bit filters the user list,
// so channel bits and filter bits have to agree.
void VChatSprite::SetGuildChannelEnabled(bool enabled) {
  GuildChannelEnabled = enabled;
  uint8_t mask = ChannelList->GetEnabledMask();
  mask = enabled ? static_cast<uint8_t>(mask | 4) : static_cast<uint8_t>(mask & ~4);
  ChannelList->SetEnabledChannels(mask);
  UserList->SetFilter(static_cast<uint8_t>(mask | kChatFilterFriends));
}

void VChatSprite::BringAllToFront() {
  Memo->BringToFront();
  BringToFront();
  ChannelList->BringToFront();
  UserList->BringToFront();
  Phrases->BringToFront();
}

void VChatSprite::HideAll() {
  SetVisible(false);
  Memo->SetVisible(false);
  ChannelList->SetVisible(false);
  UserList->SetVisible(false);
  Phrases->SetVisible(false);
}

void VChatSprite::NextChannel() {
  static constexpr uint8_t kCycle[3] = {0, 2, 3};
  const uint8_t mask = ChannelList->GetEnabledMask();
  // A channel outside the cycle (5 from the user list) steps as 0 does.
  const uint8_t current = GetChannel();
  int at = 0;
  for (int i = 0; i < 3; ++i)
    if (kCycle[i] == current) at = i;
  uint8_t next = 0;
  // Takes the next enabled entry after the current one. With mask 5, channel 0 goes to 2, and 2
  // skips the disabled 3 and returns to 0. Channel 0 is accepted whatever the mask says, so the
  // search always finds a channel.
  for (int k = 1; k <= 3; ++k) {
    const uint8_t candidate = kCycle[(at + k) % 3];
    if (channelEnabled(mask, candidate) || candidate == 0) {
      next = candidate;
      break;
    }
  }
  setChannel(next);
}

void VChatSprite::ChannelPicked(uint8_t channel) { setChannel(channel); }

void VChatSprite::Send() {
  const std::string text = TextField->GetText();
  if (text.empty()) {
    Memo->AddOwnLine(Gbk("{\\\\style=\\c$98ACA5}聊天内容不能为空。{//}"), 0);
    return;
  }
  // The event is copied, so a handler may replace it while it runs. With no handler set the method
  // returns before clearing the field, and the typed text stays.
  const SendEvent event = GetChannel() == kGuildChannel ? OnSendGuild : OnSend;
  if (!event) return;
  TextField->SetText("");
  event(SelfName, trimmed(TargetField->GetText()), text);
}

// Offers the trimmed target name as the starting text. The life token is taken before the box
// opens, as afterwards this object may no longer exist to give one.
void VChatSprite::askName(const std::string& prompt, NameEvent event) {
  std::string name = trimmed(TargetField->GetText());
  const std::weak_ptr<const void> life = GetLifeToken();
  const bool confirmed = InputBox ? InputBox(prompt, name) : ShowInputBox(prompt, name);
  // The box ran a nested loop: the bar may have gone meanwhile.
  if (!confirmed || life.expired()) return;
  if (event) event(name);
}

void VChatSprite::AddFriendClicked() { askName(Gbk("请输入您要加为好友的玩家名字："), OnAddFriend); }

void VChatSprite::BlacklistClicked() { askName(Gbk("请输入您要拉入黑名单的玩家名字："), OnBlacklist); }

// The request goes out before Show rebuilds the rows, so data a handler supplies at once is
// already in the list.
void VChatSprite::UserListClicked() {
  if (ValueEvent request = OnUserListRequest) request(this, 0);
  if (NotifyEvent toggle = OnUserListToggle) toggle(this);
  UserList->Show();
}

// A group's kind doubles as the channel code, so picking a name also selects the channel of its
// group.
void VChatSprite::UserPicked(const std::string& name, uint8_t kind) {
  TargetField->SetText(name);
  setChannel(kind);
}

void VChatSprite::PhrasePicked(const std::string& text) {
  if (text.empty()) return;
  Phrases->SetVisible(false);
  TextField->SetFocus();
  TextField->SetText(text);
}

void VChatSprite::checkCursor() {
  TPoint point;
  if (Cursor) {
    if (!Cursor(point)) return;
  } else {
    int32_t x = 0, y = 0;
    if (!HostControl || !HostControl->GetParentWindow().GetPointer(x, y)) return;
    point = {x - HostControl->GetLeft(), y - HostControl->GetTop()};
  }
  // The bar and the memo count as one area: the cursor over either one fades in both.
  const bool inside = GetAbsoluteRect().Contains(point) || (!MemoLife.expired() && Memo->GetAbsoluteRect().Contains(point));
  if (inside) {
    if (FadeWholeBar) Fade->FadeIn();
    if (!MemoLife.expired()) Memo->GetFade()->FadeIn();
  } else {
    if (FadeWholeBar) Fade->FadeOut();
    if (!MemoLife.expired()) Memo->GetFade()->FadeOut();
  }
}

void VChatSprite::Update(int ms) {
  AbstractSprite::Update(ms);
  if (!HostControl && !Cursor) return;
  // Negative steps count as zero. With 40 ms frames the sum reaches 120 on the third, which
  // triggers one check and leaves 20. A long frame also gives just one check.
  Elapsed += std::max(ms, 0);
  if (Elapsed <= kCursorCheckPeriod) return;
  Elapsed %= kCursorCheckPeriod;
  checkCursor();
}

// ---- VHallChatSprite ----------------------------------------------------------------------

VHallChatSprite::VHallChatSprite(VGameBase& game, bool fadeWholeBar) : VChatSprite(game, fadeWholeBar) {
  // The base has already laid everything out for its own background. The new one may differ in
  // height, so size, y and the memo's bottom edge are set again, in that order.
  Background->SetSurface(game.GetSurfaces().GetSurface("HallChatToolBg", 1, 1, true));
  Background->FitToSurface();
  SetWidth(Background->GetWidth());
  SetHeight(Background->GetHeight());
  SetY(ScaleSize(768) - GetHeight());
  Memo->SetBottom(GetY());
  auto edit = std::make_unique<VBitmapSprite>(game.GetSurfaces().GetSurface("HallChatEditBg", 1, 1, true));
  edit->FitToSurface();
  edit->SetEnabled(false);
  place(edit.get(), 3, 2);
  // Index 0 puts the edit background ahead of the fields and buttons the base added. The
  // unique_ptr is empty after the move, so the pointer is read back from that index.
  Background->InsertChild(0, std::move(edit));
  EditBackground = static_cast<VBitmapSprite*>(Background->GetChildren().GetItem(0));
  // The field starts at 212, so 186 units take it to 398, just short of the phrase button's new
  // place at 403.
  TextField->SetWidth(ScaleSize(186));
  Phrases->SetBoxPos(230, 514);
  PhraseButton->SetX(ScaleSize(403));
  SendButton->SetX(ScaleSize(425));
  AddFriendButton->SetVisible(false);
  RefuseButton->SetVisible(false);
}
