#pragma once
// The table's builders on the hall link: what every table game sends (chat, seats, start,
// leaving, force close, server substitute, pets, desk colour, friends and blacklist) and
// the card game's own phases (bid, trump, bury, play, give up). Every message goes behind
// the flag "0000"; the table's name and the own seat come from the caller, the builders
// add nothing and check nothing.

#include <cstdint>
#include <string_view>
#include <vector>

#include "protocol/ClientCommandBase.h"

class TGameCommand_Base : public TClientCommandBase {
 public:
  // "[cg_Chat]": the chat text cleaned like the hall's.
  void SendChat(std::string_view tableName, std::string_view text2, std::string_view chatText);
  void SendChannelChat(std::string_view text1, std::string_view chatText, uint8_t channel);
  // The chat tool's three texts; the first is not sent.
  void OnConsortiaChat(std::string_view first, std::string_view text1, std::string_view chatText);
  void OnGroupChat(std::string_view first, std::string_view text1, std::string_view chatText);
  void SendChooseSeat(std::string_view tableName, int32_t value1, int32_t value2);
  // Raises the game-started flag (and the re-entry count when re-entry is on) whether or
  // not the message can be sent.
  void SendQijuStart(std::string_view tableName, int32_t seat);
  void SendQijuPlayerOut(std::string_view tableName, std::string_view text2, int32_t value);
  void SendForceClose();
  void SendSvrReplace(std::string_view tableName, int32_t seat, uint8_t flag);
  void SendPetFeed(std::string_view text);
  void SendPetPropertyAdd(std::string_view text1, std::string_view text2, int32_t value);
  void SendPaiRoomColor(uint8_t colour);
  void SendUpdatePlayerGrade(std::string_view text);
  void SendUpdatePlayerMoney(std::string_view text);
  void AddFriend(std::string_view userName);
  void DeleteFriend(std::string_view userName);
  void AddBadMan(std::string_view userName);
  void DeleteBadMan(std::string_view userName);

 protected:
  void send(const TCommandValues& values);
};

class TGameCommand : public TGameCommand_Base {
 public:
  // points: the bid, -5 for a pass.
  void SendJiaoFenSelect(std::string_view tableName, int32_t seat, int32_t points);
  void SendJiaoZhuSelect(std::string_view tableName, int32_t seat, uint8_t suit);
  void SendBasePai(std::string_view tableName, int32_t seat, const std::vector<uint8_t>& cards);
  // value: the table's current trick number.
  void SendDaPai(std::string_view tableName, int32_t seat, int32_t value, const std::vector<uint8_t>& cards);
  void SendGiveUp(std::string_view tableName, int32_t seat);
};
