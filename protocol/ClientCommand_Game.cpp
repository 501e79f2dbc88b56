/*
 * Builds the messages a table sends to the server. Most methods list the bracketed name and the
 * fields in wire order and pass them to send, which puts the plain flag in front and leaves the
 * formatting to SendValues. The friend and blacklist methods instead pass this builder to
 * functions shared with the hall. Only SendQijuStart changes state outside the message.
 */
#include "protocol/ClientCommand_Game.h"

#include <string>

#include "net/GameMessageFormat.h"
#include "protocol/HallCommand.h"
#include "protocol/ReenterState.h"

namespace {

// A string_view does not convert to std::string implicitly, so each text is copied into a string
// that the value list can hold.
std::string s(std::string_view text) { return std::string(text); }

}  // namespace

void TGameCommand_Base::send(const TCommandValues& values) { SendValues(values, kPlainFlag); }

void TGameCommand_Base::SendChat(std::string_view tableName, std::string_view text2, std::string_view chatText) {
  send({s("[cg_Chat]"), s(tableName), s(text2), CollapseChatText(chatText)});
}

void TGameCommand_Base::SendChannelChat(std::string_view text1, std::string_view chatText, uint8_t channel) {
  // Widened to an integer value, so channel 3 goes out as the digit "3" and not as a raw byte.
  send({s("[c_Channel_Chat]"), s(text1), CollapseChatText(chatText), int64_t{channel}});
}

void TGameCommand_Base::OnConsortiaChat(std::string_view, std::string_view text1, std::string_view chatText) {
  send({s("[c_Consortia_Chat]"), s(text1), CollapseChatText(chatText)});
}

void TGameCommand_Base::OnGroupChat(std::string_view, std::string_view text1, std::string_view chatText) {
  send({s("[c_Group_Chat]"), s(text1), CollapseChatText(chatText)});
}

void TGameCommand_Base::SendChooseSeat(std::string_view tableName, int32_t value1, int32_t value2) {
  send({s("[cg_Choose_Seat]"), s(tableName), int64_t{value1}, int64_t{value2}});
}

void TGameCommand_Base::SendQijuStart(std::string_view tableName, int32_t seat) {
  // Both settings come before the send, so code reached through OnSend already sees them. With
  // re-entry off, the count keeps whatever value it had.
  SetGameStartedFlag(1);
  if (IsAutoReenterEnabled()) SetReenterCount(4);
  send({s("[cg_Qiju_Start]"), s(tableName), int64_t{seat}});
}

void TGameCommand_Base::SendQijuPlayerOut(std::string_view tableName, std::string_view text2, int32_t value) {
  send({s("[cg_Qiju_PlayerOut]"), s(tableName), s(text2), int64_t{value}});
}

// A name without values goes out alone, with no separator behind it.
void TGameCommand_Base::SendForceClose() { send({s("[cg_Force_Close]")}); }

void TGameCommand_Base::SendSvrReplace(std::string_view tableName, int32_t seat, uint8_t flag) {
  // The flag is sent as its decimal number, so a value above 1 is not reduced to "1".
  send({s("[cg_Svr_Replace]"), s(tableName), int64_t{seat}, int64_t{flag}});
}

void TGameCommand_Base::SendPetFeed(std::string_view text) { send({s("[c_Pet_Feed]"), s(text)}); }

void TGameCommand_Base::SendPetPropertyAdd(std::string_view text1, std::string_view text2, int32_t value) {
  send({s("[c_Pet_Property_Add]"), s(text1), s(text2), int64_t{value}});
}

void TGameCommand_Base::SendPaiRoomColor(uint8_t colour) { send({s("[c_PaiRoom_Color]"), int64_t{colour}}); }

void TGameCommand_Base::SendUpdatePlayerGrade(std::string_view text) {
  send({s("[c_Update_Player_Grade]"), s(text)});
}

void TGameCommand_Base::SendUpdatePlayerMoney(std::string_view text) {
  send({s("[c_Update_Player_Money]"), s(text)});
}

// These four hand over this object as the builder, so the messages leave through this table's
// OnSend.
void TGameCommand_Base::AddFriend(std::string_view userName) { SendFriendsAdd(*this, userName); }
void TGameCommand_Base::DeleteFriend(std::string_view userName) { SendFriendsDelete(*this, userName); }
void TGameCommand_Base::AddBadMan(std::string_view userName) { SendBadMansAdd(*this, userName); }
void TGameCommand_Base::DeleteBadMan(std::string_view userName) { SendBadMansDelete(*this, userName); }

void TGameCommand::SendJiaoFenSelect(std::string_view tableName, int32_t seat, int32_t points) {
  // The number goes out with its sign: a pass is the field "-5".
  send({s("[cg_JiaoFen_Select]"), s(tableName), int64_t{seat}, int64_t{points}});
}

void TGameCommand::SendJiaoZhuSelect(std::string_view tableName, int32_t seat, uint8_t suit) {
  send({s("[cg_JiaoZhu_Select]"), s(tableName), int64_t{seat}, int64_t{suit}});
}

void TGameCommand::SendBasePai(std::string_view tableName, int32_t seat, const std::vector<uint8_t>& cards) {
  // The cards form one field however many there are: {5, 18} becomes "5;18". With no cards the
  // field is still sent but empty, so the text ends with the separator after the seat.
  send({s("[cg_Base_Pai]"), s(tableName), int64_t{seat}, CardListText(cards)});
}

void TGameCommand::SendDaPai(std::string_view tableName, int32_t seat, int32_t value,
                             const std::vector<uint8_t>& cards) {
  // The trick number stands between seat and cards; the order of this list is the order on the
  // wire, so moving an entry changes the message.
  send({s("[cg_Da_Pai]"), s(tableName), int64_t{seat}, int64_t{value}, CardListText(cards)});
}

void TGameCommand::SendGiveUp(std::string_view tableName, int32_t seat) {
  send({s("[cg_GiveUp]"), s(tableName), int64_t{seat}});
}
