// The table's disposers: every name's handler through the real dispatcher into a recording
// table document, the lock classes, the hall's update receiver and what the hall takes
// back when the table goes.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "net/ExceptionReport.h"
#include "platform/MessageLoop.h"
#include "protocol/Disposer_Game.h"
#include "tests/protocol/DisposerCases.h"
#include "tests/protocol/NullHallDoc.h"

namespace {

using Fields = std::vector<std::string>;

// These overloads turn the arguments of a callback into text, and the type declared by the
// document picks the form. Unsigned 32-bit values get a leading t, bytes a leading b and 64-bit
// values a closing L, so a recorded line shows the width as well as the value.
std::string arg(const std::string& text) { return text; }
std::string arg(bool value) { return value ? "true" : "false"; }
std::string arg(int32_t value) { return std::to_string(value); }
// lastTick() builds the same form, which lets a test put the arrival tick straight into an
// expected line.
std::string arg(uint32_t value) { return "t" + std::to_string(value); }
std::string arg(uint8_t value) { return "b" + std::to_string(value); }
std::string arg(int64_t value) { return std::to_string(value) + "L"; }
// Cards stand in square brackets, number lists in round ones. Without cards the text is "[]", so
// an empty list can still be seen in the line.
std::string arg(const TGameCards& cards) {
  std::string out = "[";
  for (size_t i = 0; i < cards.size(); ++i) out += (i ? "," : "") + std::to_string(cards[i]);
  return out + "]";
}
// Two groups are written as {[1,2][3]}, and no groups as {}.
std::string arg(const TGameCardGroups& groups) {
  std::string out;
  for (const TGameCards& g : groups) out += arg(g);
  return "{" + out + "}";
}
std::string arg(const TGameMoneyArray& list) {
  std::string out = "(";
  for (size_t i = 0; i < list.size(); ++i) out += (i ? "," : "") + std::to_string(list[i]);
  return out + ")";
}
// Has the same form as the money list, so the line does not tell the two list types apart.
std::string arg(const TGameIntArray& list) {
  std::string out = "(";
  for (size_t i = 0; i < list.size(); ++i) out += (i ? "," : "") + std::to_string(list[i]);
  return out + ")";
}
// No pairs give an empty text. The line then ends in the blank after the operation, as the
// expected "OnTimeBankOtherInfo " does.
std::string arg(const TTimeBankOtherArray& pairs) {
  std::string out;
  for (const auto& [seat, ms] : pairs) out += "<" + std::to_string(seat) + ":" + std::to_string(ms) + ">";
  return out;
}
// Diamonds are closed rather than separated by semicolons: experience 5 of 10, grade 3 and
// diamonds 1 and 2 give 5/10/3/1;2;.
std::string arg(const TGradeInfo& g) {
  std::string out = std::to_string(g.Experience) + "/" + std::to_string(g.ExperienceMax) + "/" +
                    std::to_string(g.Grade) + "/";
  for (int32_t d : g.Diamonds) out += std::to_string(d) + ";";
  return out;
}
// The region text shows where the user came from: hallUser() sets it to "hall", and a user the
// hall does not know has none.
std::string arg(const TtagUser& u) { return u.Name + "/" + std::to_string(u.Money) + "L/" + u.RegionText; }
// std::to_string writes the scale with six decimals, 0.5 as 0.500000. The expected lines use the
// same function instead of spelling the digits out.
std::string arg(const TtagPetInfo& p) {
  return p.OwnerName + "/" + p.PetName + "/" + p.Kind + "/" + std::to_string(p.State) + "/" +
         std::to_string(p.Experience) + "/" + std::to_string(p.ExperienceMax) + "/" + std::to_string(p.Grade) + "/" +
         std::to_string(p.Scale);
}
std::string arg(const TPetPropertyInfos& props) {
  std::string out;
  for (const TPetPropertyInfo& p : props) {
    out += "<" + arg(p.Allowed) + "," + p.CurrentText + "," + p.NextText + "," + std::to_string(p.Value) + "," +
           std::to_string(p.MaxValue) + "," + std::to_string(p.RequiredGrade) + ">";
  }
  return out;
}

// One line per call: the operation, then its arguments separated by "|".
class RecordingGameDoc : public IGameDisposerDoc, public IGamePetDisposerDoc {
 public:
  std::vector<std::string> calls;

  void ShowMessage(const std::string& t, int32_t c) override { note("ShowMessage", t, c); }
  void OnQiJuID(const std::string& id) override { note("OnQiJuID", id); }
  // Here the first field is read, unlike the x that stands first in many of the other table
  // messages.
  void OnSwapRoom(const std::string& a, const std::string& b, int32_t s) override { note("OnSwapRoom", a, b, s); }
  // Reached in two ways: from a message, and directly through the hall's RoomPlayerInfo without
  // one.
  void OnPlayerMoney(const std::string& n, int64_t m) override { note("OnPlayerMoney", n, m); }
  void OnUpdatePlayerGrade(const std::string& n, const TGradeInfo& g) override { note("OnUpdatePlayerGrade", n, g); }
  // The user is looked up in the hall by exact name. "known" comes with 900 and the region text,
  // while "Known" gives a user with just that name and no money; an unknown name is no error.
  void OnQijuJoin(const TtagUser& u, int32_t s, bool r) override { note("OnQijuJoin", u, s, r); }
  void OnQijuPlayerOut(int32_t s) override { note("OnQijuPlayerOut", s); }
  // Four message names end here, and the last number tells them apart. The guild name gives 2, the
  // group name 3, and the channel name passes its own number on. The table's chat keeps 1 and 2,
  // but 7 becomes 0.
  void OnChat(const std::string& f, const std::string& t, const std::string& x, int32_t k) override {
    note("OnChat", f, t, x, k);
  }
  void OnQijuWaitStart(bool f, int32_t ms, uint32_t tick) override { note("OnQijuWaitStart", f, ms, tick); }
  void OnQijuStart(int32_t s) override { note("OnQijuStart", s); }
  void OnExchSeat(int32_t a, int32_t b) override { note("OnExchSeat", a, b); }
  // Filled from the message itself, whose diamonds are the last field. Without that field the
  // message raises, so a grade is not delivered in part.
  void OnGradeChange(const std::string& n, const TGradeInfo& g) override { note("OnGradeChange", n, g); }
  void OnPaiPuStart() override { note("OnPaiPuStart"); }
  // The match with "Start" is exact: "start" ends up here just as "Stop" does. A message without
  // fields raises instead.
  void OnPaiPuStop() override { note("OnPaiPuStop"); }
  void OnHitActivePlayer(int32_t s) override { note("OnHitActivePlayer", s); }
  void OnRunaway(int32_t s, int32_t st) override { note("OnRunaway", s, st); }
  // Uses the same lookup by name as a join, so a stranger comes back with no money and no region
  // text.
  void OnReturn(const TtagUser& u, int32_t s, bool r) override { note("OnReturn", u, s, r); }
  void OnBeginPlay(int32_t a, int32_t b, int32_t c, int32_t d) override { note("OnBeginPlay", a, b, c, d); }
  // The amounts are the fields after the first, however many there are. Just the x gives an empty
  // list, and one bad amount stops the call.
  void OnWinMoneyChange(const TGameMoneyArray& m) override { note("OnWinMoneyChange", m); }
  void OnWinBalance(int32_t v, int32_t e) override { note("OnWinBalance", v, e); }
  // The two getters answer with fixed values and record nothing, so a handler that asks them
  // leaves no trace in calls.
  void GetRoomName(std::string& text) override { text = "room"; }
  int32_t GetMySeat() override { return 0; }
  void OnCountDown(int32_t s, int32_t ms, uint32_t tick, bool f) override { note("OnCountDown", s, ms, tick, f); }
  void OnSvrReplace(int32_t s, bool on) override { note("OnSvrReplace", s, on); }
  // The flag is true for 1, and 2 gives false instead of raising.
  void OnIsCanShareReplay(int32_t s, bool c) override { note("OnIsCanShareReplay", s, c); }

  // The cards are separate fields from the third on, and empty ones are skipped: 5, "", 54, 0
  // gives [5,54,0]. Card 54 is accepted while 55 raises. The check has to come before the value is
  // cut to a byte, or 300 would turn into 44.
  void OnFaPai(int32_t s, const TGameCards& c) override { note("OnFaPai", s, c); }
  void OnJiaoFenSelect(int32_t s, bool m, int32_t h) override { note("OnJiaoFenSelect", s, m, h); }
  void OnJiaoFen(int32_t s, int32_t p, int32_t v) override { note("OnJiaoFen", s, p, v); }
  void OnJiaoFenResult(int32_t b, int32_t p, int32_t m) override { note("OnJiaoFenResult", b, p, m); }
  void OnBasePaiGet(int32_t s, const TGameCards& c) override { note("OnBasePaiGet", s, c); }
  // The cards share one field and are split at semicolons. Empty pieces are skipped, so "5;;18"
  // and "5;18;" both give two cards, while one bad card such as x or 300 stops the call.
  void OnBasePai(int32_t s, const TGameCards& c) override { note("OnBasePai", s, c); }
  void OnJiaoZhuSelect(int32_t s) override { note("OnJiaoZhuSelect", s); }
  void OnJiaoZhu(int32_t s, int32_t suit) override { note("OnJiaoZhu", s, suit); }
  void OnGiveUpAllow(int32_t s, bool a) override { note("OnGiveUpAllow", s, a); }
  void OnGiveUp(int32_t s) override { note("OnGiveUp", s); }
  // The groups come from one field, split first at commas and then at semicolons: "1;2,,3" gives
  // {[1,2][3]}, with the empty group skipped. An empty field means no groups, but a missing one
  // raises, and so does a card of 99.
  void OnDaPaiSelect(int32_t s, int32_t v2, bool f, uint8_t mode, int32_t v5, const TGameCards& c,
                     const TGameCardGroups& g) override {
    note("OnDaPaiSelect", s, v2, f, mode, v5, c, g);
  }
  void OnDaPai(int32_t s, int32_t t, int32_t v3, const TGameCards& c) override { note("OnDaPai", s, t, v3, c); }
  // The two card lists come from two neighbouring fields, so 5 and "6;7" must arrive as [5] and
  // [6,7] in that order.
  void OnDaPaiError(int32_t s, int32_t v2, const TGameCards& a, const TGameCards& b, int32_t v5) override {
    note("OnDaPaiError", s, v2, a, b, v5);
  }
  void OnDaPaiResult(int32_t t, int32_t w, bool h, const TGameCards& c) override { note("OnDaPaiResult", t, w, h, c); }
  void OnDigPaiResult(int32_t s, bool f, const TGameCards& p, int32_t factor, const TGameCards& b) override {
    note("OnDigPaiResult", s, f, p, factor, b);
  }
  void OnAchievement(int32_t p, int32_t r) override { note("OnAchievement", p, r); }
  // The list of numbers is split at commas, unlike the card lists: "1,-1,,1,-1" gives four
  // numbers, and a semicolon in it raises.
  void OnWinFan(int32_t b, int32_t bid, bool g, int32_t p, int32_t r, const TGameIntArray& sr, int32_t l) override {
    note("OnWinFan", b, bid, g, p, r, sr, l);
  }
  // The last number is optional. It is taken when a single readable field follows the amounts, and
  // is -1 when that field is missing, unreadable or followed by another. The amounts are split at
  // semicolons and keep 64 bits.
  void OnChongGuan(int32_t s, int32_t v2, const TGameCards& c, const TGameMoneyArray& a, int32_t v5) override {
    note("OnChongGuan", s, v2, c, a, v5);
  }
  void OnZhuInfo(int32_t s, int32_t c, int32_t p) override { note("OnZhuInfo", s, c, p); }
  // The order is turned round: the amount is the first field and the flag the second. As with the
  // replay flag, 2 gives false.
  void OnJackpotMoney(bool f, int64_t v) override { note("OnJackpotMoney", f, v); }
  void OnTimeBankTotal(int32_t ms) override { note("OnTimeBankTotal", ms); }
  void OnTimeBankCur(int32_t s, int32_t ms, bool a) override { note("OnTimeBankCur", s, ms, a); }
  // The fields are read in pairs from the first one on. In 1, 100, 2, 200, 3 the last has no
  // partner and is left out.
  void OnTimeBankOtherInfo(const TTimeBankOtherArray& p) override { note("OnTimeBankOtherInfo", p); }

  // The scale is a decimal number. A leading blank is accepted, so " 2" gives 2, while "1.5x",
  // "big" and "inf" raise.
  void OnPetInfo(const TtagPetInfo& i) override { note("OnPetInfo", i); }
  void OnPetLifeState(const std::string& o, const std::string& x, int32_t s) override {
    note("OnPetLifeState", o, x, s);
  }
  void OnPetFeedSelect(const std::string& o, const std::string& x, bool c, int64_t v) override {
    note("OnPetFeedSelect", o, x, c, v);
  }
  void OnPetFeed(const std::string& o, const std::string& x, int64_t m) override { note("OnPetFeed", o, x, m); }
  void OnPetGradeChange(const TtagPetInfo& i) override { note("OnPetGradeChange", i); }
  void OnPetSpitMoney(const std::string& o, const std::string& x, const std::string& t, int64_t m) override {
    note("OnPetSpitMoney", o, x, t, m);
  }
  // Three fields are followed by three blocks of six, 21 in all. With 20 the last block lacks its
  // final number, and the whole message raises without handing over the first two.
  void OnPetPropertySelect(const std::string& o, const std::string& x, int32_t p,
                           const TPetPropertyInfos& props) override {
    note("OnPetPropertySelect", o, x, p, props);
  }
  void OnPetFeedLimit(int32_t p, int64_t v) override { note("OnPetFeedLimit", p, v); }

 private:
  template <typename... Args>
  void note(std::string_view op, const Args&... args) {
    std::string line(op);
    // The overload is chosen per argument, and the braces evaluate the calls from left to right.
    // Without arguments the list is empty and the line is the bare operation, as for OnPaiPuStart.
    std::vector<std::string> parts = {arg(args)...};
    for (size_t i = 0; i < parts.size(); ++i) line += (i == 0 ? " " : "|") + parts[i];
    calls.push_back(std::move(line));
  }
};

// The region text marks the user as one from the hall, so a test can tell a found user from one
// made up from the name alone.
TtagUser hallUser(const std::string& name, int64_t money) {
  TtagUser u;
  u.Name = name;
  u.Money = money;
  u.RegionText = "hall";
  return u;
}

class GameHandlers : public TDisposerTest<RecordingGameDoc> {
 protected:
  void SetUp() override {
    // Empties the message queue before the disposer exists, so that leftovers cannot reach its
    // handlers.
    TDisposerTest::SetUp();
    hall.AddUser(hallUser("known", 900));
    // The recorder is passed twice, once as the table document and once as the pet document, so
    // both kinds of calls end up in one ordered list.
    disposer = CreateDisposer<TGameDisposer>(dispatcher, doc, &hall, &doc);
  }
  void TearDown() override {
    // Freed before the final drain, so messages still queued find no table handler and do not
    // write into doc.
    disposer.reset();
    TDisposerTest::TearDown();
  }

  // The arrival tick of the message just posted, as the handlers see it.
  std::string lastTick() const { return "t" + std::to_string(dispatcher.GetMsg(dispatcher.Count() - 1).Tick); }

  // The disposer holds on to the hall, so the hall is declared first and destroyed last.
  TNullHallDoc hall;
  std::unique_ptr<TGameDisposer> disposer;
};

// Runs the names through their handlers, most with a good message and with one that is too short
// or unreadable. A raising case must leave the document untouched, so a handler has to convert its
// fields before it makes the call.
TEST_F(GameHandlers, EveryNameGivesItsCallOrRaisesBeforeIt) {
  // The leading x stands for a field whose value does not show up in the call. The pet messages,
  // the three chat names starting with s_, the room swap, the jackpot and the TimeBank names have
  // no such field, so their data starts at index 0.
  const std::vector<TDisposerCase> cases = {
      {"[sg_Player_Money]", {"x", "bob", "-9000000000"}, "OnPlayerMoney bob|-9000000000L"},
      {"[sg_Player_Money]", {"x", "bob"}, ""},
      {"[sg_Player_Money]", {"x", "bob", "1e3"}, ""},
      {"[sg_QiJu_ID]", {"x", "G-17"}, "OnQiJuID G-17"},
      {"[sg_QiJu_ID]", {"x"}, ""},
      {"[sg_Qiju_Join]", {"x", "known", "2", "1"}, "OnQijuJoin known/900L/hall|2|true"},
      {"[sg_Qiju_Join]", {"x", "Known", "5", "0"}, "OnQijuJoin Known/0L/|5|false"},  // exact names only
      {"[sg_Qiju_Join]", {"x", "known", "2"}, ""},
      {"[sg_Qiju_Join]", {"x", "known", "two", "1"}, ""},
      {"[sg_Qiju_PlayerOut]", {"x", "3"}, "OnQijuPlayerOut 3"},
      {"[sg_Qiju_PlayerOut]", {"x"}, ""},
      {"[sg_Chat]", {"x", "a", "b", "hi", "1"}, "OnChat a|b|hi|1"},
      {"[sg_Chat]", {"x", "a", "b", "hi", "2"}, "OnChat a|b|hi|2"},
      {"[sg_Chat]", {"x", "a", "b", "hi", "7"}, "OnChat a|b|hi|0"},
      {"[sg_Chat]", {"x", "a", "b", "hi"}, ""},
      {"[s_Consortia_Chat]", {"a", "b", "hi"}, "OnChat a|b|hi|2"},
      {"[s_Consortia_Chat]", {"a", "b"}, ""},
      {"[s_Group_Chat]", {"a", "b", "hi"}, "OnChat a|b|hi|3"},
      {"[s_Channel_Chat]", {"a", "b", "hi", "9"}, "OnChat a|b|hi|9"},
      {"[s_Channel_Chat]", {"a", "b", "hi", "nine"}, ""},
      {"[sg_Qiju_Start]", {"x", "1"}, "OnQijuStart 1"},
      {"[sg_Qiju_Start]", {"x", ""}, ""},
      {"[sg_Exch_Seat]", {"x", "0", "3"}, "OnExchSeat 0|3"},
      {"[sg_Exch_Seat]", {"x", "0"}, ""},
      {"[sg_Begin_Play]", {"x", "1", "2", "3", "4"}, "OnBeginPlay 1|2|3|4"},
      {"[sg_Begin_Play]", {"x", "1", "2", "3"}, ""},
      {"[sg_GradeChange]", {"x", "bob", "5", "10", "3", "1;2"}, "OnGradeChange bob|5/10/3/1;2;"},
      {"[sg_GradeChange]", {"x", "bob", "5", "10", "3"}, ""},
      {"[sg_Pai_Pu]", {"Start"}, "OnPaiPuStart"},
      {"[sg_Pai_Pu]", {"start"}, "OnPaiPuStop"},
      {"[sg_Pai_Pu]", {"Stop"}, "OnPaiPuStop"},
      {"[sg_Pai_Pu]", {}, ""},
      {"[sg_Hit_ActivePlayer]", {"x", "2"}, "OnHitActivePlayer 2"},
      {"[sg_Runaway]", {"x", "2", "1"}, "OnRunaway 2|1"},
      {"[sg_Runaway]", {"x", "2"}, ""},
      {"[sg_Return]", {"x", "known", "1"}, "OnReturn known/900L/hall|1|true"},
      {"[sg_Return]", {"x", "stranger", "1"}, "OnReturn stranger/0L/|1|true"},
      {"[sg_Return]", {"x", "known"}, ""},
      {"[sg_Win_MoneyChange]", {"x", "100", "-9000000000", "0", "5"}, "OnWinMoneyChange (100,-9000000000,0,5)"},
      {"[sg_Win_MoneyChange]", {"x"}, "OnWinMoneyChange ()"},
      {"[sg_Win_MoneyChange]", {"x", "1", "lots"}, ""},
      {"[sg_Win_Balance]", {"x", "7", "8"}, "OnWinBalance 7|8"},
      {"[sg_Win_Balance]", {"x", "7"}, ""},
      {"[sg_Swap_Room]", {"T1", "T2", "3"}, "OnSwapRoom T1|T2|3"},
      {"[sg_Swap_Room]", {"T1", "T2"}, ""},
      {"[sg_Svr_Replace]", {"x", "1", "1"}, "OnSvrReplace 1|true"},
      {"[sg_Svr_Replace]", {"x", "1", "0"}, "OnSvrReplace 1|false"},
      {"[sg_Svr_Replace]", {"x", "1"}, ""},
      {"[sg_IsCanShareReplay]", {"x", "2", "1"}, "OnIsCanShareReplay 2|true"},
      {"[sg_IsCanShareReplay]", {"x", "2", "2"}, "OnIsCanShareReplay 2|false"},
      {"[sg_IsCanShareReplay]", {"x", "2"}, ""},
      {"[s_Pet_Info]", {"own", "rex", "dog", "3", "10", "20", "4", "0.5"},
       "OnPetInfo own/rex/dog/3/10/20/4/" + std::to_string(0.5)},
      {"[s_Pet_Info]", {"own", "rex", "dog", "3", "10", "20", "4", " 2"},
       "OnPetInfo own/rex/dog/3/10/20/4/" + std::to_string(2.0)},
      {"[s_Pet_Info]", {"own", "rex", "dog", "3", "10", "20", "4", "big"}, ""},
      {"[s_Pet_Info]", {"own", "rex", "dog", "3", "10", "20", "4", "1.5x"}, ""},
      {"[s_Pet_Info]", {"own", "rex", "dog", "3", "10", "20", "4", "inf"}, ""},
      {"[s_Pet_Info]", {"own", "rex", "dog", "3", "10", "20", "4"}, ""},
      {"[s_Pet_LifeState]", {"own", "rex", "4"}, "OnPetLifeState own|rex|4"},
      {"[s_Pet_LifeState]", {"own", "rex"}, ""},
      {"[s_Pet_Feed_Select]", {"own", "rex", "1", "9000000000"}, "OnPetFeedSelect own|rex|true|9000000000L"},
      {"[s_Pet_Feed_Select]", {"own", "rex", "1"}, ""},
      {"[s_Pet_Feed]", {"own", "rex", "500"}, "OnPetFeed own|rex|500L"},
      {"[s_Pet_Feed]", {"own", "rex"}, ""},
      {"[s_Pet_GradeChange]", {"own", "rex", "dog", "2", "1", "30", "5", "1"},
       "OnPetGradeChange own/rex/dog/2/1/30/5/" + std::to_string(1.0)},
      {"[s_Pet_SpitMoney]", {"own", "rex", "coins", "-3"}, "OnPetSpitMoney own|rex|coins|-3L"},
      {"[s_Pet_SpitMoney]", {"own", "rex", "coins"}, ""},
      {"[s_Pet_Property_Select]",
       {"own", "rex", "6", "1", "a", "b", "1", "2", "3", "0", "c", "d", "4", "5", "6", "1", "e", "f", "7", "8", "9"},
       "OnPetPropertySelect own|rex|6|<true,a,b,1,2,3><false,c,d,4,5,6><true,e,f,7,8,9>"},
      {"[s_Pet_Property_Select]",
       {"own", "rex", "6", "1", "a", "b", "1", "2", "3", "0", "c", "d", "4", "5", "6", "1", "e", "f", "7", "8"}, ""},
      {"[s_Pet_Feed_Limit]", {"3", "9000000000"}, "OnPetFeedLimit 3|9000000000L"},
      {"[s_Pet_Feed_Limit]", {"3"}, ""},

      {"[sg_Fa_Pai]", {"x", "2", "5", "", "54", "0"}, "OnFaPai 2|[5,54,0]"},
      {"[sg_Fa_Pai]", {"x", "2"}, "OnFaPai 2|[]"},
      {"[sg_Fa_Pai]", {"x", "2", "55"}, ""},
      {"[sg_Fa_Pai]", {"x", "2", "300"}, ""},  // would wrap to 44
      {"[sg_Fa_Pai]", {"x", "2", "-1"}, ""},   // would wrap to 255
      {"[sg_Fa_Pai]", {"x"}, ""},
      {"[sg_JiaoFen_Select]", {"x", "1", "1", "100"}, "OnJiaoFenSelect 1|true|100"},
      {"[sg_JiaoFen_Select]", {"x", "1", "0"}, ""},
      {"[sg_JiaoFen]", {"x", "1", "-5", "0"}, "OnJiaoFen 1|-5|0"},
      {"[sg_JiaoFen]", {"x", "1", "-5"}, ""},
      {"[sg_JiaoFen_Result]", {"x", "3", "85", "2"}, "OnJiaoFenResult 3|85|2"},
      {"[sg_JiaoFen_Result]", {"x", "3", "85"}, ""},
      {"[sg_Base_Pai_Get]", {"x", "3", "1;2;3;4;5;6;7;8"}, "OnBasePaiGet 3|[1,2,3,4,5,6,7,8]"},
      {"[sg_Base_Pai_Get]", {"x", "3"}, ""},
      {"[sg_Base_Pai]", {"x", "3", "5;18;"}, "OnBasePai 3|[5,18]"},
      {"[sg_Base_Pai]", {"x", "3", "5;;18"}, "OnBasePai 3|[5,18]"},
      {"[sg_Base_Pai]", {"x", "3", "5;x"}, ""},
      {"[sg_Base_Pai]", {"x", "3", "5;300"}, ""},
      {"[sg_JiaoZhu_Select]", {"x", "0"}, "OnJiaoZhuSelect 0"},
      {"[sg_JiaoZhu_Select]", {"x"}, ""},
      {"[sg_JiaoZhu]", {"x", "0", "4"}, "OnJiaoZhu 0|4"},
      {"[sg_JiaoZhu]", {"x", "0"}, ""},
      {"[sg_GiveUp_Allow]", {"x", "3", "1"}, "OnGiveUpAllow 3|true"},
      {"[sg_GiveUp_Allow]", {"x", "3"}, ""},
      {"[sg_GiveUp]", {"x", "3"}, "OnGiveUp 3"},
      {"[sg_GiveUp]", {"x"}, ""},
      // Field 3 = 0: the seat follows the led suit of field 4.
      {"[sg_Da_Pai_Select]", {"x", "0", "1", "0", "3", "2", "5;6", "1;2,,3"},
       "OnDaPaiSelect 0|1|true|b3|2|[5,6]|{[1,2][3]}"},
      // Otherwise it leads: mode 255 and field 4 never read.
      {"[sg_Da_Pai_Select]", {"x", "0", "1", "1", "junk", "2", "", ""}, "OnDaPaiSelect 0|1|false|b255|2|[]|{}"},
      {"[sg_Da_Pai_Select]", {"x", "0", "1", "0", "junk", "2", "", ""}, ""},
      {"[sg_Da_Pai_Select]", {"x", "0", "1", "1", "", "2", ""}, ""},
      {"[sg_Da_Pai_Select]", {"x", "0", "1", "1", "", "2", "", "1;99"}, ""},
      {"[sg_Da_Pai]", {"x", "2", "7", "0", "31;53"}, "OnDaPai 2|7|0|[31,53]"},
      {"[sg_Da_Pai]", {"x", "2", "7", "0"}, ""},
      {"[sg_Da_Pai_Error]", {"x", "0", "1", "5", "6;7", "9"}, "OnDaPaiError 0|1|[5]|[6,7]|9"},
      {"[sg_Da_Pai_Error]", {"x", "0", "1", "5", "6;7"}, ""},
      {"[sg_Da_Pai_Result]", {"x", "7", "2", "1", "5;10"}, "OnDaPaiResult 7|2|true|[5,10]"},
      {"[sg_Da_Pai_Result]", {"x", "7", "2", "1"}, ""},
      {"[sg_Dig_Pai_Result]", {"x", "1", "1", "13", "4", "1;2"}, "OnDigPaiResult 1|true|[13]|4|[1,2]"},
      {"[sg_Dig_Pai_Result]", {"x", "1", "1", "13", "4"}, ""},
      {"[sg_Achievement]", {"x", "85", "3"}, "OnAchievement 85|3"},
      {"[sg_Achievement]", {"x", "85"}, ""},
      {"[sg_Win_Fan]", {"x", "0", "80", "0", "85", "4", "1,-1,,1,-1", "2"},
       "OnWinFan 0|80|false|85|4|(1,-1,1,-1)|2"},
      {"[sg_Win_Fan]", {"x", "0", "80", "0", "85", "4", "1;-1", "2"}, ""},
      {"[sg_Win_Fan]", {"x", "0", "80", "0", "85", "4", "1,-1"}, ""},
      {"[sg_ChongGuan]", {"x", "1", "2", "5", "10;-20;30;-9000000000", "7"},
       "OnChongGuan 1|2|[5]|(10,-20,30,-9000000000)|7"},
      {"[sg_ChongGuan]", {"x", "1", "2", "5", "10"}, "OnChongGuan 1|2|[5]|(10)|-1"},
      {"[sg_ChongGuan]", {"x", "1", "2", "5", "10", "7", "8"}, "OnChongGuan 1|2|[5]|(10)|-1"},
      {"[sg_ChongGuan]", {"x", "1", "2", "5", "10", "seven"}, "OnChongGuan 1|2|[5]|(10)|-1"},
      {"[sg_ChongGuan]", {"x", "1", "2", "5"}, ""},
      {"[sg_ZhuInfo]", {"x", "1", "2", "3"}, "OnZhuInfo 1|2|3"},
      {"[sg_ZhuInfo]", {"x", "1", "2"}, ""},
      {"[sg_Jackpot_Money]", {"12345678901", "1"}, "OnJackpotMoney true|12345678901L"},
      {"[sg_Jackpot_Money]", {"12345678901", "2"}, "OnJackpotMoney false|12345678901L"},
      {"[sg_Jackpot_Money]", {"12345678901"}, ""},
      {"[sg_TimeBank_Total]", {"30000"}, "OnTimeBankTotal 30000"},
      {"[sg_TimeBank_Total]", {}, ""},
      {"[sg_TimeBank_Cur]", {"2", "7000", "1"}, "OnTimeBankCur 2|7000|true"},
      {"[sg_TimeBank_Cur]", {"2", "7000"}, ""},
      {"[sg_TimeBank_OtherInfo]", {"1", "100", "2", "200", "3"}, "OnTimeBankOtherInfo <1:100><2:200>"},
      {"[sg_TimeBank_OtherInfo]", {}, "OnTimeBankOtherInfo "},
      {"[sg_TimeBank_OtherInfo]", {"1", "x"}, ""},
  };
  // The cases share one disposer and one hall, but the log is cleared before each, so an error is
  // blamed on the case that caused it.
  messages.ExpectCases(logs, cases);
}

// The entries come in several layouts. With a count first, 2 is followed by two entries of seat,
// time and flag. Without one the entries start at once, as triples or as pairs, and a pair gives
// the flag false. A count of 0 or -3 with nothing behind it gives no call and no error.
TEST_F(GameHandlers, CountDownLayoutsCarryTheArrivalTick) {
  struct Case {
    Fields fields;
    std::vector<std::string> calls;  // "T" stands for the arrival tick
  };
  const Case cases[] = {
      {{"x", "2", "0", "15", "1", "3", "20", "0"}, {"OnCountDown 0|15|T|true", "OnCountDown 3|20|T|false"}},
      {{"x", "0", "10", "1", "12"}, {"OnCountDown 0|10|T|false", "OnCountDown 1|12|T|false"}},
      {{"x", "0", "10", "1"}, {"OnCountDown 0|10|T|true"}},
      {{"x", "0", "10", "1", "1", "12", "0", "5"}, {"OnCountDown 0|10|T|true", "OnCountDown 1|12|T|false"}},
      {{"x", "0"}, {}},
      {{"x", "-3"}, {}},
  };
  for (const Case& c : cases) {
    post("[sg_CountDown]", c.fields);
    // Has to be read between post and drain, while the message is still the last one in the queue.
    const std::string tick = lastTick();
    std::vector<std::string> expected;
    // The loop works on a copy of the line, so the placeholder can be replaced in place. The
    // search includes both bars, so that no other T in the line is hit.
    for (std::string line : c.calls) expected.push_back(line.replace(line.find("|T|"), 3, "|" + tick + "|"));
    EXPECT_EQ(drain(), expected) << c.fields.size();
  }
  // An entry that fails stops the message; the entries before it were delivered.
  logs.ClearErrorLog();
  // The entry 0, 15, 1 is handed over before the x in the second entry is converted. So this
  // message, unlike those in the big table, can reach the document in part before it raises.
  post("[sg_CountDown]", {"x", "3", "0", "15", "1", "1", "x", "0"});
  const std::string tick = lastTick();
  EXPECT_EQ(drain(), std::vector<std::string>{"OnCountDown 0|15|" + tick + "|true"});
  EXPECT_NE(logs.ErrorLog().find("[sg_CountDown]"), std::string::npos);
  // The waiting time carries the arrival tick as well, so the document can tell how long the
  // message sat in the queue.
  post("[sg_Qiju_WaitStart]", {"x", "1", "15000"});
  const std::string waitTick = lastTick();
  EXPECT_EQ(drain(), std::vector<std::string>{"OnQijuWaitStart true|15000|" + waitTick});
}

TEST_F(GameHandlers, OnlyChatAndTheSubstitutePassTheGenericLock) {
  dispatcher.GenericLock();
  post("[sg_Qiju_Start]", {"x", "1"});
  post("[sg_Chat]", {"x", "a", "b", "hi", "0"});
  post("[s_Consortia_Chat]", {"a", "b", "hi"});
  post("[s_Group_Chat]", {"a", "b", "hi"});
  post("[s_Channel_Chat]", {"a", "b", "hi", "4"});
  post("[sg_Svr_Replace]", {"x", "2", "1"});
  post("[sg_Da_Pai]", {"x", "2", "1", "0", "5"});
  // Five of the seven messages go through, in their own order, and overtake the start that was
  // posted before them.
  EXPECT_EQ(drain(), (std::vector<std::string>{"OnChat a|b|hi|0", "OnChat a|b|hi|2", "OnChat a|b|hi|3",
                                               "OnChat a|b|hi|4", "OnSvrReplace 2|true"}));
  dispatcher.GenericUnlock();
  // The two held messages follow after the release, still in the order of posting.
  EXPECT_EQ(drain(), (std::vector<std::string>{"OnQijuStart 1", "OnDaPai 2|1|0|[5]"}));
}

// Pet names belong to the second lock, so they wait while the start, posted after them, goes
// ahead. The generic lock is not involved here.
TEST_F(GameHandlers, PetNamesWaitForTheSecondLock) {
  dispatcher.SecondLock();
  post("[s_Pet_Feed]", {"own", "rex", "5"});
  post("[s_Pet_Feed_Limit]", {"1", "2"});
  post("[sg_Qiju_Start]", {"x", "1"});
  EXPECT_EQ(drain(), std::vector<std::string>{"OnQijuStart 1"});
  dispatcher.SecondUnlock();
  EXPECT_EQ(drain(), (std::vector<std::string>{"OnPetFeed own|rex|5L", "OnPetFeedLimit 1|2L"}));
}

TEST_F(GameHandlers, NothingOvertakesAQueuedSettlement) {
  dispatcher.GenericLock();
  // Stays queued because of the lock, and as a barrier it also stops what comes behind it.
  post("[sg_Win_Balance]", {"x", "1", "2"});
  post("[sg_Chat]", {"x", "a", "b", "late", "0"});
  EXPECT_TRUE(drain().empty());  // the chat would pass the lock, but not the barrier
  dispatcher.GenericUnlock();
  // The settlement comes first and the chat second. Without the barrier the chat would have been
  // handled while the lock was still held.
  EXPECT_EQ(drain(), (std::vector<std::string>{"OnWinBalance 1|2", "OnChat a|b|late|0"}));
}

// The id is kept in a report context outside the disposer, so it has to be cleared when the
// disposer goes. Otherwise a later report would name a game that is over.
TEST_F(GameHandlers, GameIdGoesToTheCrashReportAndIsClearedWithTheDisposer) {
  handle("[sg_QiJu_ID]", {"x", "G-42"});
  EXPECT_EQ(CrashReportContext().GameId, "G-42");
  disposer.reset();
  EXPECT_EQ(CrashReportContext().GameId, "");
}

TEST_F(GameHandlers, PetMessagesWithoutAPetDocumentAreConsumed) {
  // The old disposer leaves first, so it cannot answer in place of the one created without a pet
  // document.
  disposer.reset();
  disposer = CreateDisposer<TGameDisposer>(dispatcher, doc, &hall, nullptr);
  logs.ClearErrorLog();
  EXPECT_TRUE(handle("[s_Pet_Info]", {"own", "rex", "dog", "3", "10", "20", "4", "0.5"}).empty());
  // With a pet document this name raises when its amount is missing. Here it has no fields at all
  // and the log stays empty, so the handler gives up before it reads them.
  EXPECT_TRUE(handle("[s_Pet_Feed]", {}).empty());
  EXPECT_EQ(logs.ErrorLog(), "");
}

TEST_F(GameHandlers, TheHallForwardsUpdatesWhileTheDisposerLives) {
  // An assertion that ends the test on failure, because the pointer is used right away. It also
  // shows that creating the disposer is what signs it up with the hall.
  ASSERT_EQ(hall.RoomPlayerInfo, disposer.get());
  // The hall calls the receiver directly, without a message, so doc.calls is checked without a
  // drain.
  hall.RoomPlayerInfo->UpdatePlayerMoney("bob", 9'000'000'000);
  hall.RoomPlayerInfo->UpdatePlayerGrade("bob", TGradeInfo{1, 2, 3, {4}});
  EXPECT_EQ(doc.calls, (std::vector<std::string>{"OnPlayerMoney bob|9000000000L", "OnUpdatePlayerGrade bob|1/2/3/4;"}));
  doc.calls.clear();

  // A newer table's disposer took over: freeing the old one leaves the newer one in place.
  RecordingGameDoc newerDoc;
  // The newer disposer takes the hall's single receiver slot while the older one is still alive.
  auto newer = CreateDisposer<TGameDisposer>(dispatcher, newerDoc, &hall, &newerDoc);
  EXPECT_EQ(hall.RoomPlayerInfo, newer.get());
  // On leaving, a disposer empties the slot just when it is still the one in it; otherwise the
  // newer table would stop getting updates. The fixture's own reset later finds an empty pointer
  // and does nothing.
  disposer.reset();
  EXPECT_EQ(hall.RoomPlayerInfo, newer.get());
  newer.reset();
  EXPECT_EQ(hall.RoomPlayerInfo, nullptr);
  // Both disposers told the hall that they were leaving, including the one that had already lost
  // the slot.
  EXPECT_EQ(hall.ReleaseCalls, 2);
}

// What the hall's own disposer answers once it has its names back.
class HallTimeBankDoc : public TNullHallDoc {
 public:
  std::vector<std::string> calls;
  // The hall's version takes a single value. Of the fields 1, 500, 0 it receives the second, where
  // the table's version gets all three.
  void TimeBankCur(int32_t value) override { calls.push_back("TimeBankCur " + std::to_string(value)); }
  // Records just the text, which is enough to show that the chat came to the hall and not to the
  // table.
  void Chat(std::string_view, std::string_view, std::string_view text, int32_t) override {
    calls.push_back("Chat " + std::string(text));
  }
};

TEST(GameDisposerLife, AfterTheTableTheHallTakesItsNamesBackAndLateTableMessagesAreDropped) {
  // This test has no fixture, so it empties the shared message queue itself, here and at its end.
  DispatchMessages();
  TLogFolder logs;
  TDispatcher dispatcher;
  HallTimeBankDoc hallDoc;
  RecordingGameDoc doc;
  auto hallDisposer = CreateDisposer<THallDisposer>(dispatcher, hallDoc);
  // Created after the hall's disposer, so the table takes over the names that both register.
  auto table = CreateDisposer<TGameDisposer>(dispatcher, doc, &hallDoc, &doc);
  // Handle() returns what the table document recorded. Calls to the hall have to be read from
  // hallDoc.calls.
  TDisposerMessages messages{dispatcher, doc.calls};

  EXPECT_EQ(messages.Handle("[sg_TimeBank_Cur]", {"1", "500", "0"}),
            std::vector<std::string>{"OnTimeBankCur 1|500|false"});
  EXPECT_EQ(messages.Handle("[s_Consortia_Chat]", {"a", "b", "guild"}),
            std::vector<std::string>{"OnChat a|b|guild|2"});
  // Both names are shared, and the hall heard neither while the table was there.
  EXPECT_TRUE(hallDoc.calls.empty());

  table.reset();
  // The order matters: the table goes first, then the hall registers again. Without this step the
  // shared names would have no handler, since the table does not give them back by itself.
  hallDisposer->Reregister();
  // This name belongs to the table alone, so a late message finds nobody and leaves no call
  // behind.
  EXPECT_TRUE(messages.Handle("[sg_Da_Pai]", {"x", "2", "1", "0", "5"}).empty());
  messages.Handle("[sg_TimeBank_Cur]", {"1", "500", "0"});
  messages.Handle("[s_Consortia_Chat]", {"a", "b", "guild"});
  // The same two messages as before now reach the hall, in the order they were sent.
  EXPECT_EQ(hallDoc.calls, (std::vector<std::string>{"TimeBankCur 500", "Chat guild"}));
  DispatchMessages();
}

}  // namespace
