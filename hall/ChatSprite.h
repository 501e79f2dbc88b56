#pragma once
// The chat bar along the bottom edge of the hall and the table: channel button, target and
// text fields, send button, the phrase, user-list and channel-list pop-ups, the add-friend
// and refuse buttons, and the chat history above it. It formats and sends nothing itself:
// every action leaves through an event its controller sets. The bar and the history fade
// out while the cursor is away from them.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "graphics/Y_Types.h"
#include "hall/ChatMemoSprite.h"
#include "hall/ChatUserListSprite.h"
#include "sprites/GameBase.h"
#include "widgets/ControlSprite.h"
#include "widgets/EditSprite.h"
#include "widgets/HintSprite.h"

class TCustomPaintBox32;
class VLayerAlphaAnimation;

class VChatSprite : public AbstractSprite {
 public:
  using SendEvent = std::function<void(const std::string& selfName, const std::string& target, const std::string& text)>;
  using NameEvent = std::function<void(const std::string& name)>;
  using ValueEvent = std::function<void(AbstractSprite* sender, int32_t value)>;
  using NotifyEvent = std::function<void(AbstractSprite* sender)>;
  // The cursor in the screen area's pixels; false when it cannot be read.
  using CursorSource = std::function<bool(TPoint& point)>;
  // Asks for a name with a prompt; false when cancelled.
  using InputBoxEvent = std::function<bool(const std::string& prompt, std::string& text)>;

  static constexpr int32_t kCursorCheckPeriod = 100;

  // The memo, channel list, user list and phrases go to the engine's top level.
  VChatSprite(VGameBase& game, bool fadeWholeBar);
  // Keeps the memo's fade state for the next bar.
  ~VChatSprite() override;

  void SetOnSend(SendEvent e) { OnSend = std::move(e); }
  void SetOnSendGuild(SendEvent e) { OnSendGuild = std::move(e); }
  void SetOnAddFriend(NameEvent e) { OnAddFriend = std::move(e); }
  void SetOnBlacklist(NameEvent e) { OnBlacklist = std::move(e); }
  void SetOnUserListRequest(ValueEvent e) { OnUserListRequest = std::move(e); }
  void SetOnUserListToggle(NotifyEvent e) { OnUserListToggle = std::move(e); }
  // Borrowed; without one the cursor is not watched.
  void SetHostControl(TCustomPaintBox32* control) { HostControl = control; }
  void SetSelfName(const std::string& name) { SelfName = name; }
  void SetGuildChannelEnabled(bool enabled);
  // Tests give a fake cursor and input box; empty ones restore the real ones.
  void SetCursorSource(CursorSource source) { Cursor = std::move(source); }
  void SetInputBox(InputBoxEvent box) { InputBox = std::move(box); }

  // Memo, bar, channel list, user list and phrases come to the front, in this order.
  void BringAllToFront();
  void HideAll();

  void NextChannel();
  void ChannelPicked(uint8_t channel);
  void Send();
  void AddFriendClicked();
  void BlacklistClicked();
  void UserListClicked();
  void UserPicked(const std::string& name, uint8_t kind);
  void PhrasePicked(const std::string& text);

  uint8_t GetChannel() const;
  bool GetGuildChannelEnabled() const { return GuildChannelEnabled; }
  const std::string& GetSelfName() const { return SelfName; }
  VChatMemoSprite* GetMemo() const { return Memo; }
  VChannelListSprite* GetChannelList() const { return ChannelList; }
  VChannelButtonSprite* GetChannelButton() const { return ChannelButton; }
  VButtonSprite* GetChannelListButton() const { return ChannelListButton; }
  VEditSprite* GetTargetField() const { return TargetField; }
  VButtonSprite* GetUserListButton() const { return UserListButton; }
  VChatUserListSprite* GetUserList() const { return UserList; }
  VEditSprite* GetTextField() const { return TextField; }
  VButtonSprite* GetPhraseButton() const { return PhraseButton; }
  VCommonPhraseSprite* GetPhrases() const { return Phrases; }
  VButtonSprite* GetSendButton() const { return SendButton; }
  VButtonHintSprite* GetAddFriendButton() const { return AddFriendButton; }
  VButtonHintSprite* GetRefuseButton() const { return RefuseButton; }
  VBitmapSprite* GetBackground() const { return Background; }
  VLayerAlphaAnimation* GetFade() const { return Fade; }

  void Update(int ms) override;

 protected:
  VGameBase& Game;
  VBitmapSprite* Background = nullptr;  // children of the bar
  TCustomPaintBox32* HostControl = nullptr;
  VChatMemoSprite* Memo = nullptr;  // top-level sprites of the engine
  VChannelListSprite* ChannelList = nullptr;
  VChannelButtonSprite* ChannelButton = nullptr;
  VButtonSprite* ChannelListButton = nullptr;
  VEditSprite* TargetField = nullptr;
  VButtonSprite* UserListButton = nullptr;
  VChatUserListSprite* UserList = nullptr;
  VEditSprite* TextField = nullptr;
  VButtonSprite* PhraseButton = nullptr;
  VCommonPhraseSprite* Phrases = nullptr;
  VButtonSprite* SendButton = nullptr;
  VButtonHintSprite* AddFriendButton = nullptr;
  VButtonHintSprite* RefuseButton = nullptr;

 private:
  void setChannel(uint8_t channel);
  // The event is a copy: the handler may replace it while the box is open.
  void askName(const std::string& prompt, NameEvent event);
  void checkCursor();

  bool GuildChannelEnabled = false;
  NameEvent OnBlacklist, OnAddFriend;
  ValueEvent OnUserListRequest;
  SendEvent OnSend, OnSendGuild;
  std::string SelfName;
  NotifyEvent OnUserListToggle;
  VLayerAlphaAnimation* Fade = nullptr;  // owned by the bar
  bool FadeWholeBar;
  int32_t Elapsed = 0;
  CursorSource Cursor;
  InputBoxEvent InputBox;
  // The memo belongs to the engine's top level, which may free it first.
  std::weak_ptr<const void> MemoLife;
};

// The hall's bar: its own backgrounds, a wider text field, no add-friend or refuse button.
class VHallChatSprite : public VChatSprite {
 public:
  VHallChatSprite(VGameBase& game, bool fadeWholeBar);

 private:
  VBitmapSprite* EditBackground = nullptr;
};
