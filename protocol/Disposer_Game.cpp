/*
 * Converts the text fields of table messages into typed values and passes them to the table
 * document. RegisterHandlers ties message names to lambdas that read the fields through the
 * parsers at the top and then call the document, and a value that does not convert leaves as an
 * exception before the call that needs it. TGameDisposer registers the base set first and adds the
 * card phases, calling the same document through its wider interface. Money and grade updates from
 * the hall take a second path: the hall calls this object directly, from the constructor's
 * hand-over until the destructor takes it back.
 */
#include "protocol/Disposer_Game.h"

#include <charconv>
#include <cmath>

#include "net/ExceptionReport.h"
#include "platform/DebugOutput.h"

namespace {

// Inclusive, so the valid numbers are 0 to 54. The limit also lies below 256, which lets cardNo
// narrow a checked value to a byte without loss.
constexpr int32_t kHighestCardNo = 54;

// Calls piece for every non-empty piece of text between separators.
template <typename Piece>
void forEachPiece(std::string_view text, char separator, Piece piece) {
  // With "7,,9" and ',' the first round passes "7" and leaves ",9", the second finds an empty part
  // and skips it, and the third finds no separator and passes "9".
  for (;;) {
    size_t at = text.find(separator);
    // Without a separator, at is npos and substr takes the whole rest, so the last piece needs no
    // case of its own. Empty text gives one empty part and thus no call.
    std::string_view part = text.substr(0, at);
    if (!part.empty()) piece(part);
    // This must leave before the prefix is removed: npos + 1 wraps to 0, nothing would be cut off,
    // and the loop would run forever on the same text.
    if (at == std::string_view::npos) return;
    text.remove_prefix(at + 1);
  }
}

uint8_t cardNo(std::string_view text) {
  // The range is tested on the full 32-bit number. Cast to a byte first, 260 would become 4 and
  // pass as a card.
  int32_t value = TextToInt32(text);
  // A wider number would wrap into another card; it names none.
  if (value < 0 || value > kHighestCardNo) {
    throw EConvertError("'" + std::string(text) + "' is not a valid card number");
  }
  return static_cast<uint8_t>(value);
}

// "[sg_Chat]" passes the kinds 1 and 2; anything else is the table's own chat.
int32_t tableChatKind(int32_t kind) { return kind == 1 || kind == 2 ? kind : kTableChatKindTable; }

}  // namespace

// Keeps the order and any duplicates of the text. Empty text gives an empty list, while one bad
// piece throws and the cards read so far are lost with the local list.
TGameCards ParseCardList(std::string_view text) {
  TGameCards cards;
  forEachPiece(text, ';', [&](std::string_view piece) { cards.push_back(cardNo(piece)); });
  return cards;
}

// Splits twice, by ',' here and by ';' inside ParseCardList: "3;4,,5" gives [[3, 4], [5]]. A group
// that holds just separators, such as ";", is not empty text and so adds an empty group.
TGameCardGroups ParseCardGroups(std::string_view text) {
  TGameCardGroups groups;
  forEachPiece(text, ',', [&](std::string_view piece) { groups.push_back(ParseCardList(piece)); });
  return groups;
}

// For messages that carry one card per field instead of a list in one field. If first lies at or
// beyond the end, the result is empty.
TGameCards CardsFromFields(const TMsgFields& fields, size_t first) {
  TGameCards cards;
  for (size_t i = first; i < fields.size(); ++i) {
    if (!fields[i].empty()) cards.push_back(cardNo(fields[i]));
  }
  return cards;
}

// Skipped pieces close the gap: "1,,3" gives [1, 3], so an index in the result matches the
// position in the text only when no piece is empty.
TGameIntArray ParseIntegerList(std::string_view text, char separator) {
  TGameIntArray list;
  forEachPiece(text, separator, [&](std::string_view piece) { list.push_back(TextToInt32(piece)); });
  return list;
}

// The same splitting as ParseIntegerList, with 64-bit values because amounts may exceed the 32-bit
// range.
TGameMoneyArray ParseMoneyList(std::string_view text, char separator) {
  TGameMoneyArray list;
  forEachPiece(text, separator, [&](std::string_view piece) { list.push_back(TextToInt64(piece)); });
  return list;
}

double TextToDouble(std::string_view text) {
  // A second view is trimmed and parsed, so that the error text below can still quote the input as
  // it came.
  std::string_view number = text;
  while (!number.empty() && (number.front() == ' ' || number.front() == '\t')) number.remove_prefix(1);
  double value = 0;
  const char* end = number.data() + number.size();
  auto [at, error] = std::from_chars(number.data(), end, value);
  // from_chars stops at the first character it cannot use, so "1.5x" parses as 1.5 and is refused
  // because at is not end. A trailing space or a leading '+' is refused too. It also accepts "inf"
  // and "nan" as numbers, which is why the finite test is needed.
  if (number.empty() || error != std::errc() || at != end || !std::isfinite(value)) {
    throw EConvertError("'" + std::string(text) + "' is not a valid floating point value");
  }
  return value;
}

// Two messages share this reader, so a change to the field positions affects both "[s_Pet_Info]"
// and "[s_Pet_GradeChange]". The record is filled locally and reaches the document only after the
// last field has converted.
TtagPetInfo ParsePetInfo(const TMsgFields& f) {
  TtagPetInfo info;
  info.OwnerName = FieldAt(f, 0);
  info.PetName = FieldAt(f, 1);
  info.Kind = FieldAt(f, 2);
  info.State = static_cast<uint8_t>(FieldToInt32(f, 3));
  info.Experience = FieldToInt32(f, 4);
  info.ExperienceMax = FieldToInt32(f, 5);
  info.Grade = FieldToInt32(f, 6);
  info.Scale = TextToDouble(FieldAt(f, 7));
  return info;
}

TPetPropertyInfos ParsePetProperties(const TMsgFields& f) {
  TPetPropertyInfos properties;
  // The bound is the size of the result type, not the number of fields received, so the same
  // positions are read whatever the message's length.
  for (size_t i = 0; i < properties.size(); ++i) {
    // Fields 0 to 2 belong to the caller. The blocks then start at 3, 9 and 15: for i = 1 the flag
    // is field 9, the texts are 10 and 11, and the numbers are 12 to 14.
    const size_t at = 3 + i * 6;
    TPetPropertyInfo& p = properties[i];
    p.Allowed = FieldFlagAsText(f, at);
    p.CurrentText = FieldAt(f, at + 1);
    p.NextText = FieldAt(f, at + 2);
    p.Value = FieldToInt32(f, at + 3);
    p.MaxValue = FieldToInt32(f, at + 4);
    p.RequiredGrade = FieldToInt32(f, at + 5);
  }
  return properties;
}

// ---- TGameDisposer_Base ----

TGameDisposer_Base::TGameDisposer_Base(IMsgRegister& dispatcher, IGameDisposerDoc_Base& doc,
                                       IHallDisposerDoc* hallDoc, IGamePetDisposerDoc* petDoc)
    : TDisposerBase(dispatcher), doc_(doc), hallDoc_(hallDoc), petDoc_(petDoc) {
  SetCrashReportGameId("");
  // From here on the hall can call UpdatePlayerMoney and UpdatePlayerGrade. Both use doc_, which
  // the initialiser list has already bound.
  if (hallDoc_) hallDoc_->SetRoomPlayerInfo(this);
}

TGameDisposer_Base::~TGameDisposer_Base() {
  try {
    // Without this the hall would keep a pointer to a destroyed object and send its next update
    // there. The call stands in a try block because an exception leaving a destructor ends the
    // program.
    if (hallDoc_) hallDoc_->ReleaseRoomPlayerInfo(this);
  } catch (const std::exception& e) {
    // A destructor lets nothing out; the table's shut-down goes on.
    DebugOutput(std::string("game disposer: the hall did not take its update receiver back: ") + e.what());
  }
  SetCrashReportGameId("");
}

// Ends in the same document call as "[sg_Player_Money]", so the document cannot tell whether the
// amount came from the hall or from a table message.
void TGameDisposer_Base::UpdatePlayerMoney(std::string_view userName, int64_t money) {
  doc_.OnPlayerMoney(std::string(userName), money);
}

// Unlike money, a grade from the hall has a document call of its own: "[sg_GradeChange]" goes to
// OnGradeChange instead.
void TGameDisposer_Base::UpdatePlayerGrade(std::string_view userName, const TGradeInfo& grade) {
  doc_.OnUpdatePlayerGrade(std::string(userName), grade);
}

// Returns a copy, so the caller's record does not depend on the hall's list staying unchanged. A
// name the hall does not list, or a missing hall document, gives a default record that carries
// just the name.
TtagUser TGameDisposer_Base::hallUser(const std::string& name, bool foundKeepsHallName) const {
  TtagUser user;
  const TtagUser* known = hallDoc_ ? hallDoc_->GetUserList().FindUser(name) : nullptr;
  if (known) user = *known;
  // For a listed user the flag decides whose spelling of the name stays. A join passes true and
  // keeps the hall's; a return passes false and puts the message's name over it.
  if (!known || !foundKeepsHallName) user.Name = name;
  return user;
}

// Handlers read fields into locals before the call because C++ leaves the evaluation order of
// arguments open. With locals, a message with two broken fields fails at the same one whatever the
// compiler does.
void TGameDisposer_Base::RegisterHandlers() {
  // Nothing behind a settlement may overtake it: the table is rebuilt after it.
  AddBarrier("[sg_Win_Balance]");
  Register("[sg_Player_Money]", [this](const TMsgFields& f, uint32_t) {
    const std::string& name = FieldAt(f, 1);
    doc_.OnPlayerMoney(name, FieldToInt64(f, 2));
  });
  Register("[sg_QiJu_ID]", [this](const TMsgFields& f, uint32_t) {
    const std::string& gameId = FieldAt(f, 1);
    // Set before the document call, so that the crash report already has this id if OnQiJuID
    // fails.
    SetCrashReportGameId(gameId);
    doc_.OnQiJuID(gameId);
  });
  Register("[sg_Qiju_Join]", [this](const TMsgFields& f, uint32_t) {
    const std::string& name = FieldAt(f, 1);
    int32_t seat = FieldToInt32(f, 2);
    bool ready = FieldFlagAsNumber(f, 3);
    doc_.OnQijuJoin(hallUser(name, true), seat, ready);
  });
  RegisterLockPass("[sg_Chat]", [this](const TMsgFields& f, uint32_t) {
    const std::string& from = FieldAt(f, 1);
    const std::string& to = FieldAt(f, 2);
    const std::string& text = FieldAt(f, 3);
    // A 3 in field 4 becomes 0 here, so this message cannot arrive as the group kind. A 2 passes
    // and is the same number as the consortia kind.
    doc_.OnChat(from, to, text, tableChatKind(FieldToInt32(f, 4)));
  });
  RegisterLockPass("[s_Consortia_Chat]", [this](const TMsgFields& f, uint32_t) {
    // The values start at field 0 here, while "[sg_Chat]" starts at field 1. The kind is fixed by
    // the message name and is not read from a field.
    const std::string& from = FieldAt(f, 0);
    const std::string& to = FieldAt(f, 1);
    doc_.OnChat(from, to, FieldAt(f, 2), kTableChatKindConsortia);
  });
  RegisterLockPass("[s_Group_Chat]", [this](const TMsgFields& f, uint32_t) {
    const std::string& from = FieldAt(f, 0);
    const std::string& to = FieldAt(f, 1);
    doc_.OnChat(from, to, FieldAt(f, 2), kTableChatKindGroup);
  });
  Register("[sg_Qiju_WaitStart]", [this](const TMsgFields& f, uint32_t tick) {
    bool flag = FieldFlagAsNumber(f, 1);
    // The tick travels with the duration, which lets the document count from the message's arrival
    // and not from the moment this handler ran.
    doc_.OnQijuWaitStart(flag, FieldToInt32(f, 2), tick);
  });
  Register("[sg_Qiju_Start]", [this](const TMsgFields& f, uint32_t) { doc_.OnQijuStart(FieldToInt32(f, 1)); });
  Register("[sg_Exch_Seat]", [this](const TMsgFields& f, uint32_t) {
    int32_t a = FieldToInt32(f, 1);
    doc_.OnExchSeat(a, FieldToInt32(f, 2));
  });
  // This message, "[sg_Win_MoneyChange]" and "[sg_Win_Balance]" go through virtual methods, so a
  // derived disposer can read them differently without registering the name again.
  Register("[sg_Begin_Play]", [this](const TMsgFields& f, uint32_t tick) { OnBeginPlay(f, tick); });
  Register("[sg_GradeChange]", [this](const TMsgFields& f, uint32_t) {
    const std::string& name = FieldAt(f, 1);
    TGradeInfo grade;
    grade.Experience = FieldToInt32(f, 2);
    grade.ExperienceMax = FieldToInt32(f, 3);
    grade.Grade = FieldToInt32(f, 4);
    grade.Diamonds = ParseIntList(FieldAt(f, 5));
    doc_.OnGradeChange(name, grade);
  });
  Register("[sg_Pai_Pu]", [this](const TMsgFields& f, uint32_t) {
    // An exact comparison: any other text in field 0, an empty one or "start" included, counts as
    // stop.
    if (FieldAt(f, 0) == "Start") {
      doc_.OnPaiPuStart();
    } else {
      doc_.OnPaiPuStop();
    }
  });
  Register("[sg_Hit_ActivePlayer]", [this](const TMsgFields& f, uint32_t) {
    doc_.OnHitActivePlayer(FieldToInt32(f, 1));
  });
  Register("[sg_Runaway]", [this](const TMsgFields& f, uint32_t) {
    int32_t seat = FieldToInt32(f, 1);
    doc_.OnRunaway(seat, FieldToInt32(f, 2));
  });
  Register("[sg_Return]", [this](const TMsgFields& f, uint32_t) {
    const std::string& name = FieldAt(f, 1);
    int32_t seat = FieldToInt32(f, 2);
    // The message's own name wins over the hall's here, and ready is passed as true because no
    // flag is read from this message.
    doc_.OnReturn(hallUser(name, false), seat, true);
  });
  Register("[sg_Win_MoneyChange]", [this](const TMsgFields& f, uint32_t tick) { OnWinMoneyChange(f, tick); });
  Register("[sg_Win_Balance]", [this](const TMsgFields& f, uint32_t tick) { OnWinBalance(f, tick); });
  Register("[sg_Swap_Room]", [this](const TMsgFields& f, uint32_t) {
    // Here too the values start at field 0, unlike in most of the "[sg_...]" messages around it.
    const std::string& oldRoom = FieldAt(f, 0);
    const std::string& newRoom = FieldAt(f, 1);
    doc_.OnSwapRoom(oldRoom, newRoom, FieldToInt32(f, 2));
  });
  Register("[sg_Qiju_PlayerOut]", [this](const TMsgFields& f, uint32_t) {
    doc_.OnQijuPlayerOut(FieldToInt32(f, 1));
  });
  Register("[sg_CountDown]", [this](const TMsgFields& f, uint32_t tick) { countDown(f, tick); });
  RegisterLockPass("[sg_Svr_Replace]", [this](const TMsgFields& f, uint32_t) {
    int32_t seat = FieldToInt32(f, 1);
    doc_.OnSvrReplace(seat, FieldFlagAsNumber(f, 2));
  });
  RegisterLockPass("[s_Channel_Chat]", [this](const TMsgFields& f, uint32_t) {
    const std::string& from = FieldAt(f, 0);
    const std::string& to = FieldAt(f, 1);
    const std::string& text = FieldAt(f, 2);
    // The number goes on unchanged, without tableChatKind, so the document receives whatever
    // channel the message names.
    doc_.OnChat(from, to, text, FieldToInt32(f, 3));
  });
  Register("[sg_IsCanShareReplay]", [this](const TMsgFields& f, uint32_t) {
    int32_t seat = FieldToInt32(f, 1);
    doc_.OnIsCanShareReplay(seat, FieldFlagAsText(f, 2));
  });

  RegisterSecondLock("[s_Pet_Info]", [this](const TMsgFields& f, uint32_t) {
    // The pet handlers are registered even without a pet document. Returning before the first
    // field is read means that a malformed pet message throws nothing at a table that does not
    // handle pets.
    if (!petDoc_) return;
    petDoc_->OnPetInfo(ParsePetInfo(f));
  });
  RegisterSecondLock("[s_Pet_LifeState]", [this](const TMsgFields& f, uint32_t) {
    if (!petDoc_) return;
    const std::string& owner = FieldAt(f, 0);
    const std::string& second = FieldAt(f, 1);
    petDoc_->OnPetLifeState(owner, second, FieldToInt32(f, 2));
  });
  RegisterSecondLock("[s_Pet_Feed_Select]", [this](const TMsgFields& f, uint32_t) {
    if (!petDoc_) return;
    const std::string& owner = FieldAt(f, 0);
    const std::string& second = FieldAt(f, 1);
    bool canFeed = FieldFlagAsNumber(f, 2);
    petDoc_->OnPetFeedSelect(owner, second, canFeed, FieldToInt64(f, 3));
  });
  RegisterSecondLock("[s_Pet_Feed]", [this](const TMsgFields& f, uint32_t) {
    if (!petDoc_) return;
    const std::string& owner = FieldAt(f, 0);
    const std::string& second = FieldAt(f, 1);
    petDoc_->OnPetFeed(owner, second, FieldToInt64(f, 2));
  });
  RegisterSecondLock("[s_Pet_GradeChange]", [this](const TMsgFields& f, uint32_t) {
    if (!petDoc_) return;
    petDoc_->OnPetGradeChange(ParsePetInfo(f));
  });
  RegisterSecondLock("[s_Pet_SpitMoney]", [this](const TMsgFields& f, uint32_t) {
    if (!petDoc_) return;
    const std::string& owner = FieldAt(f, 0);
    const std::string& second = FieldAt(f, 1);
    const std::string& text = FieldAt(f, 2);
    petDoc_->OnPetSpitMoney(owner, second, text, FieldToInt64(f, 3));
  });
  RegisterSecondLock("[s_Pet_Property_Select]", [this](const TMsgFields& f, uint32_t) {
    if (!petDoc_) return;
    const std::string& owner = FieldAt(f, 0);
    const std::string& second = FieldAt(f, 1);
    int32_t points = FieldToInt32(f, 2);
    // The whole field list is passed, not the part behind field 2, because ParsePetProperties
    // counts its offsets from the start of the message.
    petDoc_->OnPetPropertySelect(owner, second, points, ParsePetProperties(f));
  });
  RegisterSecondLock("[s_Pet_Feed_Limit]", [this](const TMsgFields& f, uint32_t) {
    if (!petDoc_) return;
    int32_t points = FieldToInt32(f, 0);
    petDoc_->OnPetFeedLimit(points, FieldToInt64(f, 1));
  });
}

// Adds to the barriers of the parent class, so that call has to stay. "[cg_Choose_Seat]" has no
// handler in this class; the other names listed do.
void TGameDisposer_Base::RegisterBarriers() {
  TDisposerBase::RegisterBarriers();
  for (std::string_view name : {"[cg_Choose_Seat]", "[sg_Exch_Seat]", "[sg_Qiju_PlayerOut]", "[sg_Swap_Room]",
                                "[sg_Win_Balance]", "[s_Pet_Info]"}) {
    AddBarrier(name);
  }
}

void TGameDisposer_Base::OnBeginPlay(const TMsgFields& f, uint32_t) {
  int32_t v1 = FieldToInt32(f, 1);
  int32_t v2 = FieldToInt32(f, 2);
  int32_t v3 = FieldToInt32(f, 3);
  doc_.OnBeginPlay(v1, v2, v3, FieldToInt32(f, 4));
}

void TGameDisposer_Base::OnWinMoneyChange(const TMsgFields& f, uint32_t) {
  TGameMoneyArray amounts;
  // Empty fields are not skipped as ParseMoneyList would do, so amount i comes from field i + 1.
  // Six fields give five amounts, and a message without amounts still reaches the document with an
  // empty list.
  for (size_t i = 1; i < f.size(); ++i) amounts.push_back(TextToInt64(f[i]));
  doc_.OnWinMoneyChange(amounts);
}

void TGameDisposer_Base::OnWinBalance(const TMsgFields& f, uint32_t) {
  int32_t value = FieldToInt32(f, 1);
  doc_.OnWinBalance(value, FieldToInt32(f, 2));
}

// Reads three layouts. If field 1 is not "0" it is a count, followed by (seat, millis, flag)
// triples from field 2. If it is "0" there is no count: field 1 is itself seat 0, the start of a
// list of pairs or triples, and the number of fields tells which.
void TGameDisposer_Base::countDown(const TMsgFields& f, uint32_t tick) {
  const std::string& first = FieldAt(f, 1);
  if (first != "0") {
    const int32_t count = TextToInt32(first);
    // A count of zero or below, for example from "00", which differs from "0" as text, makes no
    // call.
    for (int32_t i = 0; i < count; ++i) {
      // Widened before the multiplication, so that a large count cannot overflow 32-bit
      // arithmetic. The second triple, i = 1, takes fields 5, 6 and 7.
      const size_t at = 3 * static_cast<size_t>(i) + 2;
      int32_t seat = FieldToInt32(f, at);
      int32_t millis = FieldToInt32(f, at + 1);
      doc_.OnCountDown(seat, millis, tick, FieldFlagAsText(f, at + 2));
    }
    return;
  }
  // The number of values behind field 0, on which the choice between pairs and triples rests.
  const size_t after = f.size() - 1;
  // The even test comes first and decides: 6 values are read as three pairs, not as two triples,
  // while 3 or 9 values are read as triples.
  if (after % 2 == 0) {
    for (size_t i = 0; i < after / 2; ++i) {
      int32_t seat = FieldToInt32(f, 2 * i + 1);
      // A pair has no flag field, so the document gets false.
      doc_.OnCountDown(seat, FieldToInt32(f, 2 * i + 2), tick, false);
    }
    return;
  }
  for (size_t i = 0; i < after / 3; ++i) {
    int32_t seat = FieldToInt32(f, 3 * i + 1);
    int32_t millis = FieldToInt32(f, 3 * i + 2);
    doc_.OnCountDown(seat, millis, tick, FieldFlagAsText(f, 3 * i + 3));
  }
}

// ---- TGameDisposer ----

void TGameDisposer::RegisterHandlers() {
  // Without this call the table would have no handlers for seats, chat, count-downs, settlement
  // and pets.
  TGameDisposer_Base::RegisterHandlers();
  Register("[sg_Fa_Pai]", [this](const TMsgFields& f, uint32_t) {
    int32_t seat = FieldToInt32(f, 1);
    // The dealt cards fill one field each from field 2 on, whereas the "[sg_Base_Pai]" messages
    // pack theirs into field 2 with ';' between them.
    gameDoc_.OnFaPai(seat, CardsFromFields(f, 2));
  });
  Register("[sg_JiaoFen_Select]", [this](const TMsgFields& f, uint32_t) {
    int32_t seat = FieldToInt32(f, 1);
    bool mustBid = FieldFlagAsNumber(f, 2);
    gameDoc_.OnJiaoFenSelect(seat, mustBid, FieldToInt32(f, 3));
  });
  Register("[sg_JiaoFen]", [this](const TMsgFields& f, uint32_t) {
    int32_t seat = FieldToInt32(f, 1);
    int32_t points = FieldToInt32(f, 2);
    gameDoc_.OnJiaoFen(seat, points, FieldToInt32(f, 3));
  });
  Register("[sg_JiaoFen_Result]", [this](const TMsgFields& f, uint32_t) {
    int32_t banker = FieldToInt32(f, 1);
    int32_t points = FieldToInt32(f, 2);
    gameDoc_.OnJiaoFenResult(banker, points, FieldToInt32(f, 3));
  });
  Register("[sg_Base_Pai_Get]", [this](const TMsgFields& f, uint32_t) {
    int32_t seat = FieldToInt32(f, 1);
    gameDoc_.OnBasePaiGet(seat, ParseCardList(FieldAt(f, 2)));
  });
  Register("[sg_Base_Pai]", [this](const TMsgFields& f, uint32_t) {
    int32_t seat = FieldToInt32(f, 1);
    gameDoc_.OnBasePai(seat, ParseCardList(FieldAt(f, 2)));
  });
  Register("[sg_JiaoZhu_Select]", [this](const TMsgFields& f, uint32_t) {
    gameDoc_.OnJiaoZhuSelect(FieldToInt32(f, 1));
  });
  Register("[sg_JiaoZhu]", [this](const TMsgFields& f, uint32_t) {
    int32_t seat = FieldToInt32(f, 1);
    gameDoc_.OnJiaoZhu(seat, FieldToInt32(f, 2));
  });
  Register("[sg_GiveUp_Allow]", [this](const TMsgFields& f, uint32_t) {
    int32_t seat = FieldToInt32(f, 1);
    gameDoc_.OnGiveUpAllow(seat, FieldFlagAsNumber(f, 2));
  });
  Register("[sg_GiveUp]", [this](const TMsgFields& f, uint32_t) { gameDoc_.OnGiveUp(FieldToInt32(f, 1)); });
  Register("[sg_Da_Pai_Select]", [this](const TMsgFields& f, uint32_t) {
    // A leading seat's message may end before field 4: it is read only when following.
    const bool follow = FieldToInt32(f, 3) == 0;
    // With "0" in field 3 and "2" in field 4 the document gets follow = true and mode 2. With "1"
    // in field 3 it gets false and 255, whatever field 4 holds.
    const uint8_t mode = follow ? static_cast<uint8_t>(FieldToInt32(f, 4)) : uint8_t{255};
    int32_t value5 = FieldToInt32(f, 5);
    TGameCards cards = ParseCardList(FieldAt(f, 6));
    TGameCardGroups groups = ParseCardGroups(FieldAt(f, 7));
    int32_t value2 = FieldToInt32(f, 2);
    gameDoc_.OnDaPaiSelect(FieldToInt32(f, 1), value2, follow, mode, value5, cards, groups);
  });
  Register("[sg_Da_Pai_Error]", [this](const TMsgFields& f, uint32_t) {
    int32_t seat = FieldToInt32(f, 1);
    int32_t value2 = FieldToInt32(f, 2);
    TGameCards shown = ParseCardList(FieldAt(f, 3));
    TGameCards after = ParseCardList(FieldAt(f, 4));
    gameDoc_.OnDaPaiError(seat, value2, shown, after, FieldToInt32(f, 5));
  });
  Register("[sg_Da_Pai]", [this](const TMsgFields& f, uint32_t) {
    int32_t seat = FieldToInt32(f, 1);
    int32_t trickNo = FieldToInt32(f, 2);
    int32_t value3 = FieldToInt32(f, 3);
    gameDoc_.OnDaPai(seat, trickNo, value3, ParseCardList(FieldAt(f, 4)));
  });
  Register("[sg_Da_Pai_Result]", [this](const TMsgFields& f, uint32_t) {
    int32_t trickNo = FieldToInt32(f, 1);
    int32_t winner = FieldToInt32(f, 2);
    bool hasPoints = FieldFlagAsNumber(f, 3);
    gameDoc_.OnDaPaiResult(trickNo, winner, hasPoints, ParseCardList(FieldAt(f, 4)));
  });
  Register("[sg_Dig_Pai_Result]", [this](const TMsgFields& f, uint32_t) {
    int32_t seat = FieldToInt32(f, 1);
    bool flag = FieldFlagAsNumber(f, 2);
    TGameCards pointCards = ParseCardList(FieldAt(f, 3));
    int32_t factor = FieldToInt32(f, 4);
    gameDoc_.OnDigPaiResult(seat, flag, pointCards, factor, ParseCardList(FieldAt(f, 5)));
  });
  Register("[sg_Achievement]", [this](const TMsgFields& f, uint32_t) {
    int32_t points = FieldToInt32(f, 1);
    gameDoc_.OnAchievement(points, FieldToInt32(f, 2));
  });
  Register("[sg_Win_Fan]", [this](const TMsgFields& f, uint32_t) {
    int32_t banker = FieldToInt32(f, 1);
    int32_t bidPoints = FieldToInt32(f, 2);
    bool gaveUp = FieldFlagAsNumber(f, 3);
    int32_t points = FieldToInt32(f, 4);
    int32_t result = FieldToInt32(f, 5);
    // The results sit together in field 6, separated by commas, so the message keeps its fixed
    // field positions whatever their number.
    TGameIntArray seatResults = ParseIntegerList(FieldAt(f, 6), ',');
    gameDoc_.OnWinFan(banker, bidPoints, gaveUp, points, result, seatResults, FieldToInt32(f, 7));
  });
  Register("[sg_ChongGuan]", [this](const TMsgFields& f, uint32_t) {
    int32_t seat = FieldToInt32(f, 1);
    int32_t value2 = FieldToInt32(f, 2);
    TGameCards cards = ParseCardList(FieldAt(f, 3));
    TGameMoneyArray amounts = ParseMoneyList(FieldAt(f, 4), ';');
    int32_t value5 = -1;
    // Field 5 is optional, so a bad value there falls back to -1 and does not cost the message,
    // while a bad value in fields 1 to 4 still throws. Six fields ending in "3" give 3; five
    // fields, seven fields, or six ending in "x" give -1.
    if (f.size() == 6) {
      try {
        value5 = TextToInt32(f[5]);
      } catch (const EConvertError&) {
        value5 = -1;
      }
    }
    gameDoc_.OnChongGuan(seat, value2, cards, amounts, value5);
  });
  Register("[sg_ZhuInfo]", [this](const TMsgFields& f, uint32_t) {
    int32_t seat = FieldToInt32(f, 1);
    int32_t count = FieldToInt32(f, 2);
    gameDoc_.OnZhuInfo(seat, count, FieldToInt32(f, 3));
  });
  Register("[sg_Jackpot_Money]", [this](const TMsgFields& f, uint32_t) {
    bool flag = FieldFlagAsText(f, 1);
    // The document takes the flag first, but in the message the amount comes first, in field 0,
    // and the flag follows in field 1.
    gameDoc_.OnJackpotMoney(flag, FieldToInt64(f, 0));
  });
  Register("[sg_TimeBank_Total]", [this](const TMsgFields& f, uint32_t) {
    gameDoc_.OnTimeBankTotal(FieldToInt32(f, 0));
  });
  Register("[sg_TimeBank_Cur]", [this](const TMsgFields& f, uint32_t) {
    int32_t seat = FieldToInt32(f, 0);
    int32_t millis = FieldToInt32(f, 1);
    gameDoc_.OnTimeBankCur(seat, millis, FieldFlagAsText(f, 2));
  });
  Register("[sg_TimeBank_OtherInfo]", [this](const TMsgFields& f, uint32_t) {
    TTimeBankOtherArray pairs;
    // Pairs start at field 0. With five fields the loop takes (0, 1) and (2, 3) and leaves the
    // unpaired field 4 out. Written as i + 1 < size, the test also holds for an empty message,
    // where size - 1 would wrap.
    for (size_t i = 0; i + 1 < f.size(); i += 2) pairs.emplace_back(TextToInt32(f[i]), TextToInt32(f[i + 1]));
    gameDoc_.OnTimeBankOtherInfo(pairs);
  });
}
