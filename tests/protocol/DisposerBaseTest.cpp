/*
 * Tests what disposers build on: converting message fields, parsing a user record, and registering
 * handlers with a dispatcher. The first half calls the conversion functions and the static parsers
 * directly on lists of fields. The second half creates small disposers through CreateDisposer,
 * sends messages with the Disposers fixture and compares the lines the handlers recorded. Messages
 * are handled when DispatchMessages runs, so a test sends first and then calls drained(). The
 * region folder rule is shared state outside the tests, and the test that installs one has to
 * remove it again.
 */
#include "protocol/DisposerBase.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "net/GameMessageFormat.h"
#include "platform/MessageLoop.h"
#include "platform/TextCodec.h"
#include "tests/support/LogFolder.h"

namespace {

using Fields = std::vector<std::string>;

// A number may have leading blanks and one sign; trailing blanks, fractions, hex and doubled signs
// raise. The edges are tested from both sides: 2147483648 is one too many for 32 bits but parses
// as 64, and 9223372036854775808 is one too many for both.
TEST(DisposerFields, Conversions) {
  struct Case {
    std::string text;
    std::optional<int64_t> value;  // none: EConvertError
    // Read just for rows that have a value; the rows without one must fail in both widths.
    bool fitsIn32;
  };
  const std::vector<Case> cases = {
      {"0", 0, true},
      {"-5", -5, true},
      {"+7", 7, true},
      {"  12", 12, true},
      {"2147483647", 2147483647, true},
      {"-2147483648", -2147483648LL, true},
      {"2147483648", 2147483648LL, false},
      {"9223372036854775807", INT64_MAX, false},
      {"-9223372036854775808", INT64_MIN, false},
      {"9223372036854775808", std::nullopt, false},
      {"", std::nullopt, false},
      {"abc", std::nullopt, false},
      {"12 ", std::nullopt, false},
      {"1.5", std::nullopt, false},
      {"0x10", std::nullopt, false},
      {"+-1", std::nullopt, false},
      {"--1", std::nullopt, false},
      {"-", std::nullopt, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("'" + c.text + "'");
    if (!c.value) {
      EXPECT_THROW(TextToInt64(c.text), EConvertError);
      EXPECT_THROW(TextToInt32(c.text), EConvertError);
      // Leaves before the comparisons below, which read the optional and need it to hold a value.
      continue;
    }
    EXPECT_EQ(TextToInt64(c.text), *c.value);
    if (c.fitsIn32) EXPECT_EQ(TextToInt32(c.text), *c.value);
    else EXPECT_THROW(TextToInt32(c.text), EConvertError);
  }
  // The table has already shown that "abc" raises, so this block checks just the wording of the
  // message.
  try {
    TextToInt32("abc");
  } catch (const EConvertError& e) {
    EXPECT_STREQ(e.what(), "'abc' is not a valid integer value");
  }

  // The two flag readers disagree on purpose-made fields: as a number, anything but zero is true,
  // so "-3" and "01" count, and "yes" raises. As text, "1" is true while "01" and "yes" are false
  // and nothing raises.
  const Fields fields = {"0", "1", "-3", "yes", "01"};
  EXPECT_FALSE(FieldFlagAsNumber(fields, 0));
  EXPECT_TRUE(FieldFlagAsNumber(fields, 1));
  EXPECT_TRUE(FieldFlagAsNumber(fields, 2));
  EXPECT_TRUE(FieldFlagAsNumber(fields, 4));
  EXPECT_THROW(FieldFlagAsNumber(fields, 3), EConvertError);
  EXPECT_TRUE(FieldFlagAsText(fields, 1));
  EXPECT_FALSE(FieldFlagAsText(fields, 4));  // "01" is not "1"
  EXPECT_FALSE(FieldFlagAsText(fields, 3));
  // Five fields have the indexes 0 to 4, so 5 is the first one missing. A missing field is a
  // different exception from an unreadable one.
  EXPECT_THROW(FieldAt(fields, 5), std::out_of_range);
  EXPECT_THROW(FieldFlagAsText(fields, 5), std::out_of_range);
  try {
    FieldAt(fields, 8);
  } catch (const std::out_of_range& e) {
    EXPECT_STREQ(e.what(), "List index out of bounds (8)");
  }
}

// Reading stops at the first empty piece: "3;;5" gives just 3 and ";5" gives nothing, while one
// closing semicolon does no harm. Card lists behave differently, as GameDisposerTest.cpp expects
// "5;;18" to give both cards.
TEST(DisposerFields, IntLists) {
  struct Case {
    std::string text;
    TDiamondType list;
  };
  for (const Case& c : {Case{"3;5", {3, 5}}, Case{"3;5;", {3, 5}}, Case{"", {}}, Case{"3;;5", {3}},
                        Case{";5", {}}, Case{"-1", {-1}}, Case{"7;8;9", {7, 8, 9}}})
    EXPECT_EQ(ParseIntList(c.text), c.list) << c.text;
  EXPECT_THROW(ParseIntList("3;x;5"), EConvertError);
}

// A start index at or past the end gives an empty result instead of raising. The line break goes
// between fields and not after the last: "a", "", "" joins to "a" and two breaks.
TEST(DisposerFields, FieldsFromAndJoins) {
  struct Case {
    Fields fields;
    size_t first;
    TStringArray from;
    std::string joined;
  };
  const std::vector<Case> cases = {
      {{"a"}, 1, {}, ""},
      {{"a", "b"}, 2, {}, ""},
      {{"a", "b"}, 5, {}, ""},
      {{"a", "b", "c"}, 0, {"a", "b", "c"}, "a\r\nb\r\nc"},
      {{"a", "b", "c"}, 1, {"b", "c"}, "b\r\nc"},
      {{"a", "", ""}, 0, {"a", "", ""}, "a\r\n\r\n"},
      {{}, 0, {}, ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(TDisposerBase::FieldsFrom(c.fields, c.first), c.from);
    EXPECT_EQ(TDisposerBase::JoinFields(c.fields, c.first), c.joined);
  }
  EXPECT_EQ(TDisposerBase::JoinFieldsOrError({"a", "b"}), "a\r\nb");
  // The fallback text depends on the joined text being empty, so a message with no fields and one
  // with a single empty field are treated alike.
  EXPECT_EQ(TDisposerBase::JoinFieldsOrError({}), Gbk("未知的错误！"));
  EXPECT_EQ(TDisposerBase::JoinFieldsOrError({""}), Gbk("未知的错误！"));
}

// Returns the first count fields of one full record, and count must not exceed 14. By index: 0
// name, 1 money, 2 sex, 3 to 7 the look, 8 to 11 experience, its maximum, grade and diamonds, 12
// region code, 13 region text.
Fields userFields(size_t count) {
  const Fields all = {"bob", "-9000000000", "1", "11", "12", "13", "14", "15", "50", "200", "7", "3;5", "21", "Nord"};
  return Fields(all.begin(), all.begin() + std::ptrdiff_t(count));
}

// Optional parts are taken in whole blocks. With 11 fields three of the four grade values are
// there, yet the default grade is kept; with 13 the region code is there without its text, and the
// folder stays at 00.
TEST(DisposerUser, ShortAndFullRecords) {
  struct Case {
    size_t count;
    bool withGrade;
    std::string folder, text;
  };
  const std::vector<Case> cases = {
      {8, false, "00\\", ""},
      {11, false, "00\\", ""},
      {12, true, "00\\", ""},
      {13, true, "00\\", ""},
      {14, true, "21\\", "Nord"},
  };
  TGradeInfo noGrade;
  // A record without the grade block still ends up with a maximum of 1 rather than 0.
  noGrade.ExperienceMax = 1;
  TGradeInfo grade;
  grade.Experience = 50;
  grade.ExperienceMax = 200;
  grade.Grade = 7;
  grade.Diamonds = {3, 5};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.count);
    TtagUser user = TDisposerBase::ParseUser(userFields(c.count));
    EXPECT_EQ(user.Name, "bob");
    EXPECT_EQ(user.Money, -9000000000LL);
    EXPECT_EQ(user.Sex, kSexMan);
    EXPECT_EQ(user.Visualize, (TVisualizeInfo{11, 12, 13, 14, 15}));
    EXPECT_EQ(user.Grade, c.withGrade ? grade : noGrade);
    EXPECT_EQ(user.RegionFolder, c.folder);
    EXPECT_EQ(user.RegionText, c.text);
    EXPECT_EQ(user.Consortia, TConsortiaInfo{});
    EXPECT_FALSE(user.IsAssociator);
    EXPECT_TRUE(user.ExtraText.empty() && user.ExtraValue == 0 && user.BindText.empty());
  }
  // Eight fields are the least a record may have; with seven the last look number is missing.
  EXPECT_THROW(TDisposerBase::ParseUser(userFields(7)), std::out_of_range);
}

// The sex field is cut to eight bits instead of being range-checked: 257 becomes 1 and -1 becomes
// 255. A bad number elsewhere raises for the whole record, even inside the optional grade block,
// as "3;x" at index 11 does.
TEST(DisposerUser, FieldConversions) {
  struct Case {
    size_t index;
    std::string value;
    uint8_t sex;  // when it parses
    bool raises;
  };
  for (const Case& c : {Case{2, "257", 1, false}, Case{2, "-1", 255, false}, Case{2, "0", 0, false},
                        Case{1, "lots", 0, true}, Case{5, "", 0, true}, Case{11, "3;x", 0, true}}) {
    Fields fields = userFields(14);
    fields[c.index] = c.value;
    SCOPED_TRACE(std::to_string(c.index) + "=" + c.value);
    if (c.raises) {
      EXPECT_THROW(TDisposerBase::ParseUser(fields), EConvertError);
      continue;
    }
    EXPECT_EQ(TDisposerBase::ParseUser(fields).Sex, c.sex);
  }
}

TEST(DisposerUser, TheRegionFieldGoesThroughTheInstalledRule) {
  struct Case {
    std::string code, folder;
  };
  // Without an installed rule: even-length plain codes only.
  for (const Case& c : {Case{"21", "21\\"}, Case{"", "00\\"}, Case{"213", "00\\"}, Case{"..", "00\\"},
                        Case{"a/", "00\\"},
                        // a double-byte character whose second byte is 0x5C is no "\\"
                        Case{"\xD5\x5C", "\xD5\x5C\\"}}) {
    Fields fields = userFields(14);
    fields[12] = c.code;
    EXPECT_EQ(TDisposerBase::ParseUser(fields).RegionFolder, c.folder) << c.code;
  }
  // Collects the codes the rule is asked about, so that the number of calls can be checked too.
  std::vector<std::string> asked;
  // The rule stays installed until it is replaced, and this one refers to the local list asked.
  SetRegionFolderRule([&](std::string_view code, std::string& folder) {
    asked.emplace_back(code);
    folder = "rule(" + std::string(code) + ")";
  });
  EXPECT_EQ(TDisposerBase::ParseUser(userFields(14)).RegionFolder, "rule(21)");
  EXPECT_EQ(TDisposerBase::ParseUser(userFields(13)).RegionFolder, "00\\");  // no region field: not asked
  EXPECT_EQ(asked, std::vector<std::string>{"21"});
  // Must run before the test ends: a later record would otherwise call a rule that refers to a
  // destroyed list. The next line shows that the built-in rule is back.
  SetRegionFolderRule(nullptr);
  EXPECT_EQ(TDisposerBase::ParseUser(userFields(14)).RegionFolder, "21\\");
}

// A disposer with one name of each registration class; its document records what arrives.
class TestDisposer : public TDisposerBase {
 public:
  using TDisposerBase::TDisposerBase;
  // Set after creation, because the handlers look at it when they run and not when they are
  // registered. While it is null, note() drops the line.
  std::vector<std::string>* calls = nullptr;
  std::string tag = "hall";
  std::vector<std::string> extraBarriers;

  using TDisposerBase::Dispatcher;

 protected:
  // The three ways to register differ in which lock holds a message back. Register waits for the
  // generic lock, RegisterLockPass goes through it, and RegisterSecondLock goes through it as well
  // but waits for the second lock.
  void RegisterHandlers() override {
    Register("[sh_UI]", [this](const TMsgFields& f, uint32_t) {
      TtagUser user = ParseUser(f);  // throws before the document is called
      note("UserInfo " + user.Name);
    });
    Register("[sh_Chat]", [this](const TMsgFields& f, uint32_t) { note("Chat " + JoinFields(f, 0)); });
    RegisterLockPass("[s_Delay]", [this](const TMsgFields&, uint32_t) { note("Delay"); });
    RegisterSecondLock("[sh_Consortia_Affiche]", [this](const TMsgFields&, uint32_t) { note("Consortia"); });
    Register("[s_Group_Chat]", [this](const TMsgFields&, uint32_t) { note("GroupChat"); });
  }
  void RegisterBarriers() override {
    // The override adds to the base names; without this call they would be lost for this disposer.
    TDisposerBase::RegisterBarriers();
    for (const std::string& name : extraBarriers) AddBarrier(name);
  }

 private:
  void note(const std::string& what) {
    if (calls) calls->push_back(tag + " " + what);
  }
};

// Registers only "[s_Group_Chat]", as a table disposer does on the hall's dispatcher.
class TableDisposer : public TDisposerBase {
 public:
  TableDisposer(IMsgRegister& dispatcher, std::vector<std::string>& calls) : TDisposerBase(dispatcher), calls_(calls) {}

 protected:
  void RegisterHandlers() override {
    Register("[s_Group_Chat]", [this](const TMsgFields&, uint32_t) { calls_.push_back("table GroupChat"); });
  }

 private:
  std::vector<std::string>& calls_;
};

class Disposers : public ::testing::Test {
 protected:
  // The message queue is shared between tests, so it is emptied on both sides to keep leftovers
  // from reaching the next one.
  void SetUp() override { DispatchMessages(); }
  void TearDown() override { DispatchMessages(); }
  std::unique_ptr<TestDisposer> hall() {
    auto d = CreateDisposer<TestDisposer>(dispatcher);
    d->calls = &calls;
    return d;
  }
  void send(const std::string& name, const Fields& fields = {}) { dispatcher.AddMessage("0000" + BuildGameMessage(name, fields)); }
  std::vector<std::string> drained() {
    DispatchMessages();
    std::vector<std::string> out;
    // The swap also clears the record, so that the next call returns just what came after this
    // one.
    out.swap(calls);
    return out;
  }
  std::string errorLog() const { return logs.ErrorLog(); }

  TLogFolder logs;
  TDispatcher dispatcher;  // outlives the disposers of each test
  std::vector<std::string> calls;
};

TEST_F(Disposers, CreationRegistersTheMostDerivedHandlersAndBarriers) {
  auto d = hall();
  d->extraBarriers = {"[cg_Choose_Seat]"};
  // The extra name was set after CreateDisposer had already registered the barriers, so it takes
  // effect with this second registration.
  d->Reregister();
  // Holds the messages in the queue, where their barriers can be counted. Seven are sent and six
  // of them count.
  dispatcher.Lock();
  for (const char* name : {"[sh_UI]", "[sh_Consortia_Info]", "[s_Associator_Info]", "[sh_User_Leave]",
                           "[sh_Qiju_Join_Self]", "[cg_Choose_Seat]", "[sh_Chat]"})
    send(name);
  EXPECT_EQ(dispatcher.QueuedBarriers(), 6);  // each barrier name once, though registered twice
  dispatcher.Unlock();
  drained();
}

TEST_F(Disposers, LockClassesAndForwardedLocks) {
  auto d = hall();
  d->GenericLock();
  send("[sh_Chat]", {"hi"});
  send("[s_Delay]");
  send("[sh_Consortia_Affiche]");
  EXPECT_EQ(drained(), (Fields{"hall Delay", "hall Consortia"}));
  // Taken before the generic lock is released, so the two overlap and the release frees the held
  // chat but not the guild message sent next.
  d->SecondLock();
  d->GenericUnlock();
  send("[sh_Consortia_Affiche]");
  EXPECT_EQ(drained(), Fields{"hall Chat hi"});
  d->SecondUnlock();
  EXPECT_EQ(drained(), Fields{"hall Consortia"});
  // The full lock stops even the name that went through the generic lock.
  d->Lock();
  send("[s_Delay]");
  EXPECT_EQ(drained(), Fields{});
  EXPECT_EQ(dispatcher.BusyCount(), 1);
  d->Unlock();
  EXPECT_EQ(drained(), Fields{"hall Delay"});
}

TEST_F(Disposers, AShortUserRecordNeverReachesTheDocument) {
  auto d = hall();
  d->Lock();  // one drain for both
  send("[sh_UI]", userFields(7));
  send("[sh_UI]", userFields(8));  // handled after the next arrival
  d->Unlock();
  // The handler of the seven-field record raises and ends this drain, so the good record behind it
  // has to wait as well.
  EXPECT_EQ(drained(), Fields{});
  EXPECT_EQ(errorLog(), "2026-12-19 03:04:05 DisposeMessage Error :[sh_UI]bob\n-9000000000\n1\n11\n12\n13\n14\n\n");
  send("[sh_Chat]", {"a", "b"});
  // The waiting record is handled first, ahead of the chat whose arrival set the dispatcher going
  // again.
  EXPECT_EQ(drained(), (Fields{"hall UserInfo bob", "hall Chat a\r\nb"}));
}

TEST_F(Disposers, ATableDisposerTakesAndLeavesSharedNames) {
  auto h = hall();
  {
    // Registering a name again replaces the handler that was there, so the table answers in place
    // of the hall.
    auto table = CreateDisposer<TableDisposer>(dispatcher, calls);
    send("[s_Group_Chat]");
    EXPECT_EQ(drained(), Fields{"table GroupChat"});
  }
  // The table's registration went with it; the hall's had been replaced.
  send("[s_Group_Chat]");
  EXPECT_EQ(drained(), Fields{});
  EXPECT_NE(errorLog().find("no DisposeProc:[s_Group_Chat]"), std::string::npos);
  // The hall must register again to get the name back, since the table's departure does not
  // restore the replaced handler.
  h->Reregister();
  send("[s_Group_Chat]");
  send("[sh_Chat]", {"back"});
  EXPECT_EQ(drained(), (Fields{"hall GroupChat", "hall Chat back"}));

  // A hall disposer that goes leaves the table's registration of a shared name alone.
  auto table = CreateDisposer<TableDisposer>(dispatcher, calls);
  // The hall removes just the registrations that are still its own. Its chat name goes, so the
  // second message below gives no line.
  h.reset();
  send("[s_Group_Chat]");
  send("[sh_Chat]");
  EXPECT_EQ(drained(), Fields{"table GroupChat"});
}

TEST_F(Disposers, AHandlerMayFreeItsOwnDisposer) {
  auto d = hall();
  std::unique_ptr<TableDisposer> table;
  struct Freeing : TDisposerBase {
    // Points at the test's owning pointer, which lets the handler destroy the very object it
    // belongs to.
    std::unique_ptr<Freeing>* self = nullptr;
    using TDisposerBase::TDisposerBase;
    void RegisterHandlers() override {
      // After the reset this object is gone, so nothing may follow that touches it. The dispatcher
      // has to survive the return from such a handler.
      Register("[sh_Server_Finish]", [this](const TMsgFields&, uint32_t) { self->reset(); });
    }
  };
  std::unique_ptr<Freeing> freeing = CreateDisposer<Freeing>(dispatcher);
  freeing->self = &freeing;
  send("[sh_Server_Finish]");
  send("[sh_Chat]", {"after"});
  // The drain went on to the next message after the disposer had freed itself.
  EXPECT_EQ(drained(), Fields{"hall Chat after"});
  EXPECT_EQ(freeing, nullptr);
  send("[sh_Server_Finish]");
  drained();
  EXPECT_NE(errorLog().find("no DisposeProc:[sh_Server_Finish]"), std::string::npos);
}

}  // namespace
