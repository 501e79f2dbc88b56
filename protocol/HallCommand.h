#pragma once
// The builders of the hall link: every message the client sends to a game server's hall,
// each behind the flag "0000" unless said otherwise, and the cleaning every chat text
// gets first (runs of blank-like characters become one space, so no chat text can break
// a message apart).

#include <cstdint>
#include <string>
#include <string_view>

#include "protocol/ClientCommandBase.h"

// True when the code unit is not in the allowed-character table: the GBK repertoire
// without controls that break lines or fields and without the spaces, plus the code
// page's best-fit characters.
bool IsBlankChar(char16_t codeUnit);
// Every maximal run of blank-like code units becomes one space; nothing is trimmed.
std::u16string CollapseBlanks(std::u16string_view text);
// The same over GBK text.
std::string CollapseChatText(std::string_view text);
// The number of allowed code units.
size_t AllowedCharCount();

// Shared with the table's builder.
void SendFriendsAdd(TClientCommandBase& builder, std::string_view userName);
void SendFriendsDelete(TClientCommandBase& builder, std::string_view userName);
void SendBadMansAdd(TClientCommandBase& builder, std::string_view userName);
void SendBadMansDelete(TClientCommandBase& builder, std::string_view userName);
// Shared with the table's guild builder.
void SendConsortiaLeaguer(TClientCommandBase& builder, std::string_view text1, std::string_view text2);
void SendConsortiaReplyInvite(TClientCommandBase& builder, std::string_view text1, std::string_view text2,
                              std::string_view text3, bool accept);

class THallCommand : public TClientCommandBase {
 public:
  // The plain logon (flag "0000"); password is the logon word in this stage.
  void Logon(std::string_view userName, std::string_view password, std::string_view version,
             std::string_view gameCode, int32_t number) {
    SendPlainLogon(*this, userName, password, version, gameCode, number);
  }
  // The enciphered logon, behind the flag "1111", unchanged.
  void SendRaw(std::string_view text) { SendRawText(*this, text); }

  void SendLiving();
  void SendDelay();
  void SendAutoJoin();
  void AddFriend(std::string_view userName) { SendFriendsAdd(*this, userName); }
  void DeleteFriend(std::string_view userName) { SendFriendsDelete(*this, userName); }
  void AddBadMan(std::string_view userName) { SendBadMansAdd(*this, userName); }
  void DeleteBadMan(std::string_view userName) { SendBadMansDelete(*this, userName); }
  void SendChat(std::string_view text1, std::string_view chatText);
  void SendConsortiaChat(std::string_view text1, std::string_view chatText);
  void SendGroupChat(std::string_view text1, std::string_view chatText);
  void SendChannelChat(std::string_view text1, std::string_view chatText, uint8_t channel);
  void SendConsortiaInvite(std::string_view text1, std::string_view text2, std::string_view text3);
  void SendConsortiaLeaguer(std::string_view text1, std::string_view text2) {
    ::SendConsortiaLeaguer(*this, text1, text2);
  }
  void SendConsortiaReplyInvite(std::string_view text1, std::string_view text2, std::string_view text3, bool accept) {
    ::SendConsortiaReplyInvite(*this, text1, text2, text3, accept);
  }
  void SendGroupInvite(std::string_view userName);
  // answer: 1 accepted, 0 refused.
  void SendGroupInviteResult(std::string_view userName, int8_t answer);
  void SendGroupBreak();
  void SendGroupQueue(int8_t value);
  void SendGroupUserList();
  void SendQueue(uint8_t value);
  void SendQijuCreate(std::string_view text1, std::string_view text2, std::string_view text3);
  void SendQijuJoin(std::string_view text1, std::string_view text2, std::string_view text3);
  // The hall asks with page size 10.
  void SendRoomPage(int32_t pageSize, int32_t page);
  void SendUpdatePlayerGrade(std::string_view text);
  void SendUpdatePlayerMoney(std::string_view text);

 private:
  void send(const TCommandValues& values);
};
