/*
 * Builds the client's outgoing hall commands, a bracketed name followed by its values, and hands
 * them to SendValues with kPlainFlag. The free functions do this on a builder passed in, the
 * THallCommand methods on themselves through send. Chat text first passes CollapseChatText, which
 * converts it from GBK to UTF-16, puts one space in place of each run of characters outside an
 * allowed set, and converts it back. That set is a bitmap over the 16-bit code units, built at
 * first use and shared by the functions that ask about it.
 */
#include "protocol/HallCommand.h"

#include <array>
#include <bit>
#include <utility>

#include "net/GameMessageFormat.h"
#include "platform/TextCodec.h"

namespace {

using TCharTable = std::array<uint8_t, 8192>;  // bit (unit % 8) of byte (unit / 8): allowed

// Taken out of the GBK repertoire: what breaks lines or fields, and the spaces.
constexpr char16_t kRemoved[] = {0x0000, 0x0009, 0x000A, 0x000D, 0x001C, 0x001D, 0x001E,
                                 0x001F, 0x0020, 0x007F, 0x3000};

// Added to it: the code page's best-fit characters, as inclusive ranges.
constexpr std::pair<char16_t, char16_t> kBestFit[] = {
    {0x00A2, 0x00A3}, {0x00A5, 0x00A6}, {0x00AA, 0x00AA}, {0x00AD, 0x00AD}, {0x00AF, 0x00AF}, {0x00B2, 0x00B5},
    {0x00B9, 0x00BA}, {0x00C0, 0x00C1}, {0x00C8, 0x00CA}, {0x00CC, 0x00CD}, {0x00D0, 0x00D0}, {0x00D2, 0x00D3},
    {0x00D9, 0x00DA}, {0x00DC, 0x00DE}, {0x00E2, 0x00E2}, {0x00F0, 0x00F0}, {0x00FD, 0x00FE}, {0x0100, 0x0100},
    {0x0112, 0x0112}, {0x011A, 0x011A}, {0x012A, 0x012A}, {0x014C, 0x014C}, {0x016A, 0x016A}, {0x01C1, 0x01C1},
    {0x01CD, 0x01CD}, {0x01CF, 0x01CF}, {0x01D1, 0x01D1}, {0x01D3, 0x01D3}, {0x01D5, 0x01D5}, {0x01D7, 0x01D7},
    {0x01D9, 0x01D9}, {0x01DB, 0x01DB}, {0x203E, 0x203E}, {0x20AC, 0x20AC}, {0x2218, 0x2218}, {0x223C, 0x223C},
    {0x3192, 0x319F}, {0x322A, 0x3230}, {0x3232, 0x3243}, {0x3280, 0x329D}, {0x329F, 0x32A2}, {0x32A9, 0x32B0},
    {0xF8F5, 0xF8F5}, {0xF900, 0xF92B}, {0xF92D, 0xF978}, {0xF97A, 0xF994}, {0xF996, 0xF9E6}, {0xF9E8, 0xF9F0},
    {0xF9F2, 0xFA0B}, {0xFA10, 0xFA10}, {0xFA12, 0xFA12}, {0xFA15, 0xFA17}, {0xFA19, 0xFA1E}, {0xFA22, 0xFA22},
    {0xFA25, 0xFA26}, {0xFA2A, 0xFA2D},
};

void setBit(TCharTable& table, char16_t unit, bool allowed) {
  // For unit 0x41, which is 65, the byte is 8 and the bit is 1, so the mask is 2. IsBlankChar must
  // use the same split.
  uint8_t mask = static_cast<uint8_t>(1u << (unit % 8));
  if (allowed) table[unit / 8] |= mask;
  else table[unit / 8] &= static_cast<uint8_t>(~mask);
}

// The GBK repertoire is what the converter encodes as a one- or two-byte code of its own
// (one it cannot hold comes back as "?"); the user-defined areas are left out.
bool inGbkRepertoire(char16_t unit) {
  // Surrogates have to be refused before the conversion below, which is given a single unit and so
  // could not see the other half of a pair.
  if (unit >= 0xD800 && unit <= 0xDFFF) return false;  // a lone surrogate is no character
  if (unit >= 0xE000 && unit <= 0xF8FF) return false;  // private use: the user-defined areas
  // ASCII passes without a conversion, control characters included; the ones that must not pass
  // are cleared afterwards from kRemoved.
  if (unit < 0x80) return true;
  std::string gbk = Utf16ToGbk(std::u16string_view(&unit, 1));
  // Both tests are needed: a unit from 0x80 up that comes back as a single byte, "?" included, is
  // not accepted.
  return gbk.size() == 2 && IsGbkLeadByte(static_cast<uint8_t>(gbk[0]));
}

// A function-local static is initialised once, even with several threads, so the 65536 checks run
// at the first call and later calls just return the table.
const TCharTable& allowedTable() {
  static const TCharTable table = [] {
    TCharTable t{};
    // The counter is 32 bits wide because a char16_t would wrap from 0xFFFF to 0 and the loop
    // would not end. This pass writes each bit, so the two corrections have to come after it.
    for (uint32_t unit = 0; unit <= 0xFFFF; ++unit) setBit(t, static_cast<char16_t>(unit), inGbkRepertoire(static_cast<char16_t>(unit)));
    for (char16_t unit : kRemoved) setBit(t, unit, false);
    // This can also bring back what the first pass refused: 0xF8F5 lies in the private use range
    // and is allowed again here.
    for (auto [first, last] : kBestFit)
      for (uint32_t unit = first; unit <= last; ++unit) setBit(t, static_cast<char16_t>(unit), true);
    return t;
  }();
  return table;
}

}  // namespace

// Blank means "not in the allowed table", which is wider than white space: surrogates and
// characters GBK cannot hold count as blank too.
bool IsBlankChar(char16_t codeUnit) { return (allowedTable()[codeUnit / 8] & (1u << (codeUnit % 8))) == 0; }

// Counts the set bits across the table, so the result reflects the removed and added characters as
// well.
size_t AllowedCharCount() {
  size_t count = 0;
  for (uint8_t byte : allowedTable()) count += static_cast<size_t>(std::popcount(byte));
  return count;
}

// A run at either end is shortened but not trimmed: "a", two tabs, "b", tab becomes "a b ". The
// result is at most as long as the input, so the one reservation is enough.
std::u16string CollapseBlanks(std::u16string_view text) {
  std::u16string out;
  out.reserve(text.size());
  bool inRun = false;
  for (char16_t unit : text) {
    if (!IsBlankChar(unit)) {
      out += unit;
      inRun = false;
    } else if (!inRun) {
      out += u' ';
      inRun = true;
    }
  }
  return out;
}

// The detour through UTF-16 is needed because the second byte of a GBK character can have the
// value of an ASCII character, so a test byte by byte could cut characters apart.
std::string CollapseChatText(std::string_view text) { return Utf16ToGbk(CollapseBlanks(GbkToUtf16(text))); }

void SendFriendsAdd(TClientCommandBase& builder, std::string_view userName) {
  builder.SendValues({std::string("[ch_Friends_Add]"), std::string(userName)}, kPlainFlag);
}
void SendFriendsDelete(TClientCommandBase& builder, std::string_view userName) {
  builder.SendValues({std::string("[ch_Friends_Delete]"), std::string(userName)}, kPlainFlag);
}
void SendBadMansAdd(TClientCommandBase& builder, std::string_view userName) {
  builder.SendValues({std::string("[ch_BadMans_Add]"), std::string(userName)}, kPlainFlag);
}
void SendBadMansDelete(TClientCommandBase& builder, std::string_view userName) {
  builder.SendValues({std::string("[ch_BadMans_Delete]"), std::string(userName)}, kPlainFlag);
}
void SendConsortiaLeaguer(TClientCommandBase& builder, std::string_view text1, std::string_view text2) {
  builder.SendValues({std::string("[ch_Consortia_Leaguer]"), std::string(text1), std::string(text2)}, kPlainFlag);
}
void SendConsortiaReplyInvite(TClientCommandBase& builder, std::string_view text1, std::string_view text2,
                              std::string_view text3, bool accept) {
  builder.SendValues({std::string("[c_Consortia_ReplyInvite]"), std::string(text1), std::string(text2),
                      std::string(text3), YesNoValue(accept)},
                     kPlainFlag);
}

namespace {
// The conversion from string_view to std::string is explicit in C++, so the value lists below need
// it spelled out; this keeps them short.
std::string s(std::string_view text) { return std::string(text); }
}  // namespace

void THallCommand::SendLiving() { send({s("[ch_Living]")}); }
void THallCommand::SendDelay() { send({s("[c_Delay]")}); }
void THallCommand::SendAutoJoin() { send({s("[ch_Auto_Join] ")}); }

void THallCommand::SendChat(std::string_view text1, std::string_view chatText) {
  // Just the chat text is collapsed; text1 goes out as it was given. The other three chat commands
  // do the same.
  send({s("[ch_Chat]"), s(text1), CollapseChatText(chatText)});
}
void THallCommand::SendConsortiaChat(std::string_view text1, std::string_view chatText) {
  send({s("[c_Consortia_Chat]"), s(text1), CollapseChatText(chatText)});
}
void THallCommand::SendGroupChat(std::string_view text1, std::string_view chatText) {
  send({s("[c_Group_Chat]"), s(text1), CollapseChatText(chatText)});
}
void THallCommand::SendChannelChat(std::string_view text1, std::string_view chatText, uint8_t channel) {
  // The channel is widened to a 64-bit integer because uint8_t is a character type; the braces
  // would reject a conversion that loses values.
  send({s("[c_Channel_Chat]"), s(text1), CollapseChatText(chatText), int64_t{channel}});
}
void THallCommand::SendConsortiaInvite(std::string_view text1, std::string_view text2, std::string_view text3) {
  send({s("[ch_Consortia_Invite]"), s(text1), s(text2), s(text3)});
}
void THallCommand::SendGroupInvite(std::string_view userName) { send({s("[ch_Group_Invite]"), s(userName)}); }
void THallCommand::SendGroupInviteResult(std::string_view userName, int8_t answer) {
  // Widening keeps the sign, so an answer of -1 is passed on as -1 and not as 255.
  send({s("[ch_Group_Invite_Result]"), s(userName), int64_t{answer}});
}
void THallCommand::SendGroupBreak() { send({s("[ch_Group_Break]")}); }
void THallCommand::SendGroupQueue(int8_t value) { send({s("[ch_Group_Queue]"), int64_t{value}}); }
void THallCommand::SendGroupUserList() { send({s("[ch_Group_UserList]")}); }
void THallCommand::SendQueue(uint8_t value) { send({s("[ch_Queue]"), int64_t{value}}); }
void THallCommand::SendQijuCreate(std::string_view text1, std::string_view text2, std::string_view text3) {
  send({s("[ch_Qiju_Create]"), s(text1), s(text2), s(text3)});
}
void THallCommand::SendQijuJoin(std::string_view text1, std::string_view text2, std::string_view text3) {
  send({s("[ch_Qiju_Join]"), s(text1), s(text2), s(text3)});
}
void THallCommand::SendRoomPage(int32_t pageSize, int32_t page) {
  send({s("[ch_Room_Page]"), int64_t{pageSize}, int64_t{page}});
}
void THallCommand::SendUpdatePlayerGrade(std::string_view text) { send({s("[c_Update_Player_Grade]"), s(text)}); }
void THallCommand::SendUpdatePlayerMoney(std::string_view text) { send({s("[c_Update_Player_Money]"), s(text)}); }

// The methods of this class end here, so the flag is chosen in one place; the free functions above
// pass it themselves.
void THallCommand::send(const TCommandValues& values) { SendValues(values, kPlainFlag); }
