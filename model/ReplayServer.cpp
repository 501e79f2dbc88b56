/*
 * Collects the messages of a live game as time-stamped text lines, stores the finished game in the
 * replay file, and later feeds the received lines back to a message sink at an adjustable speed.
 * The recorder starts on sg_QiJu_ID, needs BuildPrelude before a game can be saved, and saves on
 * sg_Win_Balance or, with chips known, when the own seat is left. The player splits a loaded
 * record into timed messages, and PlayTick sends those its clock has passed. Both work on one file
 * path, and playback suspends the recorder so that replayed messages are not recorded again.
 */
#include "model/ReplayServer.h"

#include <algorithm>
#include <charconv>
#include <chrono>
#include <limits>

#include "foundation/LocalCfg.h"
#include "foundation/NumberText.h"
#include "platform/DebugOutput.h"
#include "platform/TextCodec.h"
#include "platform/Tick.h"

namespace {

constexpr std::string_view kCrLf = "\r\n";
// Playback finds its messages by this marker, spaces included; lines written with kSentMarker stay
// in the stored text but are not played.
constexpr std::string_view kReceivedMarker = " Received: ";
constexpr std::string_view kSentMarker = " Send    : ";
constexpr std::string_view kPreludeMarker = " Received: 003D";
constexpr int64_t kNoDateTime = 946684800;  // 2000-01-01 00:00:00

void logLine(std::string_view text) { DebugOutput("Replay: " + std::string(text)); }

bool contains(std::string_view text, std::string_view part) { return text.find(part) != std::string_view::npos; }

bool containsNoCase(std::string_view text, std::string_view part) {
  if (part.size() > text.size()) return false;
  for (size_t i = 0; i + part.size() <= text.size(); ++i)
    if (GbkEqualsNoCase(text.substr(i, part.size()), part)) return true;
  return false;
}

// A failed read leaves value as it was, so a caller may keep its earlier state.
template <typename T>
bool parseInteger(std::string_view text, T& value) {
  const std::optional<T> read = ParseInteger<T>(text);
  if (read) value = *read;
  return read.has_value();
}

bool parseDecimal(std::string_view text, double& value) {
  const std::optional<double> read = ParseDouble(text);
  if (read) value = *read;
  return read.has_value();
}

std::string toText(int64_t value) {
  // The longest 64-bit value, -9223372036854775808, takes 20 characters, so to_chars cannot run
  // out of room.
  char buf[24];
  auto [ptr, ec] = std::to_chars(buf, buf + sizeof buf, value);
  (void)ec;
  return std::string(buf, ptr);
}

int32_t saturate32(int64_t value) {
  return static_cast<int32_t>(std::clamp<int64_t>(value, std::numeric_limits<int32_t>::min(),
                                                  std::numeric_limits<int32_t>::max()));
}

// Out-of-range numbers stick at the nearest limit instead of wrapping: 300 becomes 127, where a
// plain cast would give 44.
int8_t saturate8(int64_t value) {
  return static_cast<int8_t>(std::clamp<int64_t>(value, std::numeric_limits<int8_t>::min(),
                                                 std::numeric_limits<int8_t>::max()));
}

// from must not be empty: the search would then match at start again and again without advancing.
std::string replaceAll(std::string_view text, std::string_view from, std::string_view to) {
  std::string out;
  size_t start = 0;
  for (;;) {
    size_t at = text.find(from, start);
    if (at == std::string_view::npos) break;
    out.append(text.substr(start, at - start));
    out.append(to);
    start = at + from.size();
  }
  out.append(text.substr(start));
  return out;
}

// Every occurrence of name that starts on a character of text gets "@" in front; the
// second byte of a double-byte character never starts a match.
std::string markName(std::string_view text, std::string_view name) {
  // An empty name would match at each position without moving i, so the text is returned
  // unchanged.
  if (name.empty()) return std::string(text);
  std::string out;
  size_t i = 0;
  while (i < text.size()) {
    if (text.substr(i, name.size()) == name) {
      out += '@';
      out.append(name);
      i += name.size();
      continue;
    }
    const size_t n = GbkCharLength(text, i);
    out.append(text.substr(i, n));
    i += n;
  }
  return out;
}

// The first field follows name directly and the separator stands only between fields, so an empty
// field still holds its place and later fields keep their index when the line is split again.
std::string joinFields(std::string_view name, std::initializer_list<std::string_view> fields) {
  std::string out(name);
  bool first = true;
  for (std::string_view f : fields) {
    if (!first) out += kReplayShownCr;
    out += f;
    first = false;
  }
  return out;
}

// The bytes are compared unsigned; as signed chars, the bytes of GBK characters from 0x80 up would
// count as below a blank and be cut off.
std::string_view trimmed(std::string_view text) {
  while (!text.empty() && static_cast<uint8_t>(text.front()) <= ' ') text.remove_prefix(1);
  while (!text.empty() && static_cast<uint8_t>(text.back()) <= ' ') text.remove_suffix(1);
  return text;
}

// The caller must have checked that at lies within text. Testing the characters first refuses
// signs and blanks, so "-1" is no month.
bool readDigits(std::string_view text, size_t at, size_t count, int& value) {
  value = 0;
  const std::string_view digits = text.substr(at, count);
  for (char c : digits)
    if (c < '0' || c > '9') return false;
  const std::optional<int32_t> read = ParseInt32(digits);
  if (read) value = *read;
  return read.has_value();
}

// Names the playback never feeds: they belong to the live session, not to the game.
constexpr std::array<std::string_view, 16> kSkippedNames = {
    "sh_Logon",      "sh_Player_Info",      "sh_Friend_List", "sh_BadMan_List", "sh_Manager_List", "sh_SI",
    "sh_Player_Region", "sh_ServerTransferIP", "s_BankMoney",  "sh_Server_Finish", "s_Delay",       "sg_Pai_Pu",
    "sg_Svr_Replace", "s_Error",            "s_Visualize_Effect", "sg_IsCanShareReplay"};
constexpr std::array<std::string_view, 5> kSkippedParts = {"Consortia", "Pet", "Mission", "_Res_", "_Photo_"};
constexpr std::array<std::string_view, 2> kSkippedPartsNoCase = {"_SpeedMode_", "_Carnival_"};

// The first list must match the whole name, case included; the parts match anywhere in it, so a
// new message whose name happens to contain "Pet" would be dropped from playback too.
bool isSkipped(std::string_view name) {
  if (std::find(kSkippedNames.begin(), kSkippedNames.end(), name) != kSkippedNames.end()) return true;
  for (std::string_view part : kSkippedParts)
    if (contains(name, part)) return true;
  for (std::string_view part : kSkippedPartsNoCase)
    if (containsNoCase(name, part)) return true;
  return false;
}

// The record of the player on a seat (0-3), associator flag included; false for an
// empty seat.
bool seatUser(const TPaiShiData_Base& table, int32_t seat, TtagUser& user) {
  const TPlayer_Base* player = table.GetPlayerByIndex(seat);
  if (!player || player->IsEmpty()) return false;
  user = player->GetUser();
  user.IsAssociator = player->GetAssociator();
  return true;
}

}  // namespace

// A missing field reads as empty text, so callers can ask for any index without checking the
// count. The reference is only good while the message lives.
const std::string& TReplayMsgParts::Field(size_t index) const {
  static const std::string empty;
  return index < Fields.size() ? Fields[index] : empty;
}

// Takes the name from whichever bracket comes first and ignores what stands before it:
// "003D[sg_X]a\rb" gives the name sg_X and the fields "a" and "b". Without a bracket, or without
// its matching closer, the name and the fields stay empty.
TReplayMsgParts SplitReplayMessage(std::string_view text) {
  TReplayMsgParts msg;
  size_t open = text.find('[');
  char closer = ']';
  const size_t angle = text.find('<');
  if (open == std::string_view::npos || (angle != std::string_view::npos && angle < open)) {
    open = angle;
    closer = '>';
  }
  if (open == std::string_view::npos) return msg;
  const size_t close = text.find(closer, open + 1);
  if (close == std::string_view::npos) return msg;
  msg.Name = text.substr(open + 1, close - open - 1);
  std::string_view rest = text.substr(close + 1);
  // Nothing after the bracket means no fields at all, not one empty field; a trailing CR, however,
  // does add an empty last field.
  if (rest.empty()) return msg;
  size_t start = 0;
  for (;;) {
    const size_t end = rest.find('\r', start);
    if (end == std::string_view::npos) {
      msg.Fields.emplace_back(rest.substr(start));
      break;
    }
    msg.Fields.emplace_back(rest.substr(start, end - start));
    start = end + 1;
  }
  return msg;
}

// ---- Recording ----

TReceivedMsgs::TReceivedMsgs(std::filesystem::path fileName)
    : file_(std::string(kReplayGameCode), kReplayMaxKept, kReplayMaxUnkept, std::move(fileName)) {
  file_.SetCheckHeader(true);
}

// Emptying the own name as well lets the next sh_UI message decide anew who the local player is.
void TReceivedMsgs::ClearLiveLines() {
  ownUiLine_.clear();
  ownName_.clear();
  guildLine_.clear();
  afficheLine_.clear();
}

// The order matters: the live state is followed even between games, because the seat and the chips
// line can arrive before a game id, and the id is taken before the recording check, so the message
// that starts a recording is also its first line.
void TReceivedMsgs::AddLine(std::string_view text, bool received) {
  if (suspended_) return;
  const TReplayMsgParts msg = SplitReplayMessage(text);
  // The hall's own bookkeeping messages are no part of a game.
  if (received && (contains(msg.Name, "_hd") || msg.Name == "s_Ding_Balance")) return;
  updateLiveState(msg, text);
  if (msg.Name == "sg_QiJu_ID") takeGameId(msg);
  if (!recording_) return;
  if (!received) {
    if (msg.Name != "ch_Living") appendLine(kSentMarker, text);
    return;
  }
  addReceived(msg, text);
}

void TReceivedMsgs::updateLiveState(const TReplayMsgParts& msg, std::string_view text) {
  const std::string& name = msg.Name;
  int32_t seat = 0;
  if (name == "sg_ChouMa_Info") {
    // Kept ready for storing, with marker and shown CRs, since BuildPrelude only puts a time in
    // front. The other live lines stay as received because Stop hands them straight to the sink.
    chipsLine_ = std::string(kReceivedMarker) + replaceAll(text, "\r", kReplayShownCr);
  } else if (name == "sh_UI") {
    // The first sh_UI after ClearLiveLines names the local player; later ones are kept only when
    // they carry that name.
    if (ownName_.empty()) ownName_ = msg.Field(0);
    if (msg.Field(0) == ownName_) ownUiLine_ = text;
  } else if (name == "sh_Qiju_Join_Self" || name == "sg_Swap_Room") {
    if (parseInteger(msg.Field(2), seat)) ownSeat_ = seat;
  } else if (name == "sg_Exch_Seat") {
    int32_t from = 0;
    // Only a move away from the own seat counts: with ownSeat_ 2, the fields "2" and "3" make it
    // 3, while "1" and "3" belong to another player.
    if (parseInteger(msg.Field(1), from) && from == ownSeat_ && parseInteger(msg.Field(2), seat)) ownSeat_ = seat;
  } else if (name == "sh_Consortia_Info") {
    if (!ownName_.empty() && msg.Field(0) == ownName_) guildLine_ = text;
  } else if (name == "sh_Consortia_Affiche") {
    afficheLine_ = text;
  }
}

// Starts a recording, or gives the one under way a new id without dropping its lines. The id
// splits at underscores, so "a_b_c_1.5_e_7" gives id parts a, b and c, join value 1.5, part 5 e
// and part 6 7; anything after a sixth part is ignored.
void TReceivedMsgs::takeGameId(const TReplayMsgParts& msg) {
  const bool wasRecording = recording_;
  if (!recording_) {
    startTime_ = CurrentLocalTime();
    lines_.clear();
    prelude_.clear();
    recording_ = true;
  }
  // The id is taken whole or not at all, so a record never carries half of two ids.
  const std::string& id = msg.Field(1);
  std::array<std::string_view, 6> parts{};
  size_t start = 0;
  for (std::string_view& part : parts) {
    // A short id leaves the remaining parts empty, which the number check below then refuses.
    // Equality is allowed so that a trailing underscore yields an empty part.
    if (start > id.size()) break;
    size_t end = id.find('_', start);
    if (end == std::string::npos) end = id.size();
    part = std::string_view(id).substr(start, end - start);
    start = end + 1;
  }
  double part4 = 0;
  int32_t part6 = 0;
  if (!parseDecimal(parts[3], part4) || !parseInteger(parts[5], part6)) {
    // A game already under way keeps the id it has; a new one is not recorded.
    logLine("game id \"" + GbkToUtf8(id) + "\" has no number as its fourth or sixth part; it is not taken");
    // Ending the recording here also keeps AddLine from appending the refused id message.
    if (!wasRecording) Reset();
    return;
  }
  header_.IdPart1 = parts[0];
  header_.IdPart2 = parts[1];
  header_.IdPart3 = parts[2];
  header_.JoinValue = part4;
  header_.IdPart5 = parts[4];
  header_.IdPart6 = part6;
}

// Picks the result values out of the stream, appends the line and ends the game. Queue messages,
// live joins and chat with an empty second field are left out.
void TReceivedMsgs::addReceived(const TReplayMsgParts& msg, std::string_view text) {
  const std::string& name = msg.Name;
  if (name == "sh_Queue_Self" || name == "sh_Queue" || name == "sg_Qiju_Join") return;
  if (name == "sg_Chat" && msg.Field(1).empty()) return;
  int32_t seat = 0;
  if (name == "sg_Qiju_PlayerOut" && parseInteger(msg.Field(1), seat) && seat == ownSeat_) {
    // Leaving before the balance stores the game only if a chips line has been seen; the leaving
    // message itself is not recorded.
    if (!chipsLine_.empty()) SaveGame();
    Reset();
    table_ = nullptr;
    return;
  }
  int64_t value = 0;
  if (name == "sg_JiaoFen_Result") {
    if (parseInteger(msg.Field(1), seat)) bankerSeat_ = seat;
    if (parseInteger(msg.Field(3), value)) multiple_ = saturate8(value);
  } else if (name == "sg_Win_Fan") {
    if (parseInteger(msg.Field(7), value)) levelChange_ = saturate8(value);
  } else if (name == "sg_Win_MoneyChange" && ownPlayerSeated()) {
    // Field 0 is not a seat's amount, so seat 2 reads field 3. ownPlayerSeated has already bounded
    // ownSeat_, which keeps the cast from turning -1 into a huge index.
    if (parseInteger(msg.Field(static_cast<size_t>(ownSeat_) + 1), value)) moneyChange_ = saturate32(value);
  }
  // Appended before the balance check, so that a finished game's text includes its balance line.
  appendLine(kReceivedMarker, text);
  if (name == "sg_Win_Balance") {
    SaveGame();
    Reset();
  }
}

// The seat and name followed from the messages must agree with the table, and a player of that
// name must really sit there; otherwise the money change would be read for somebody else's seat.
bool TReceivedMsgs::ownPlayerSeated() const {
  if (!table_ || ownSeat_ < 0 || ownSeat_ >= kReplaySeats || table_->GetMySeat() != ownSeat_) return false;
  if (!GbkEqualsNoCase(table_->GetMyName(), ownName_)) return false;
  TtagUser user;
  for (int32_t seat = 0; seat < kReplaySeats; ++seat)
    if (seatUser(*table_, seat, user) && user.Name == table_->GetMyName()) return true;
  return false;
}

void TReceivedMsgs::appendLine(std::string_view marker, std::string_view text) {
  // The line break goes between lines and not after the last one; the prelude ends with its own,
  // so SaveGame can join the two texts directly.
  if (!lines_.empty()) lines_ += kCrLf;
  lines_ += LogTimeStamp();
  lines_ += marker;
  // CR separates fields inside a message, while CR LF separates lines in the record. Showing CR as
  // other text keeps the two apart until send turns it back.
  lines_ += replaceAll(text, "\r", kReplayShownCr);
}

// Writes the messages that set up the table, as if received at the start time: the seated players,
// the own join, the joins by seat, then the chips. It must run after the game id is taken, which
// clears the prelude and sets the start time, and before SaveGame, which refuses an empty one.
void TReceivedMsgs::BuildPrelude() {
  if (!table_) return;
  const std::string stamp = FormatLocalDateTime(startTime_) + std::string(kPreludeMarker);
  std::string out;
  auto line = [&](const std::string& body) {
    out += stamp;
    out += body;
    out += kCrLf;
  };
  TtagUser user;
  for (int32_t seat = 0; seat < kReplaySeats; ++seat) {
    if (!seatUser(*table_, seat, user) || user.Name.empty()) continue;
    const int sex = user.Sex == kSexMan ? 1 : user.Sex == kSexWoman ? 0 : -1;
    std::string regionDigits;
    // Only the digits of the folder name are passed on, in their order; a folder without digits
    // gives an empty field.
    for (char c : user.RegionFolder)
      if (c >= '0' && c <= '9') regionDigits += c;
    const TVisualizeInfo& v = user.Visualize;
    line(joinFields("[sh_UI]", {user.Name, toText(user.Money), toText(sex), toText(v.Head), toText(v.FrontHair),
                                toText(v.BackHair), toText(v.Body), toText(v.Decoration),
                                toText(user.Grade.Experience), toText(user.Grade.ExperienceMax),
                                toText(user.Grade.Grade), "", regionDigits, user.RegionText, user.Name}));
    if (!trimmed(user.Consortia.Name).empty())
      line(joinFields("[sh_Consortia_Info]", {user.Name, user.Consortia.Name, toText(user.Consortia.Grade),
                                              toText(user.Consortia.Value)}));
    if (user.IsAssociator) line(joinFields("[s_Associator_Info]", {user.Name}));
  }
  line(joinFields("[sh_Qiju_Join_Self]", {header_.IdPart5, table_->GetMyName(), toText(ownSeat_), "1"}));
  for (int32_t seat = 0; seat < kReplaySeats; ++seat) {
    if (!seatUser(*table_, seat, user) || user.Name.empty()) continue;
    line(joinFields("[sg_Qiju_Join]", {header_.IdPart5, user.Name, toText(seat), "1"}));
  }
  if (!chipsLine_.empty()) {
    // chipsLine_ already carries its marker, so it gets only the time and not the prelude stamp.
    out += FormatLocalDateTime(startTime_);
    out += ' ';
    out += chipsLine_;
    out += kCrLf;
  }
  prelude_ = std::move(out);
}

void TReceivedMsgs::SaveGame() {
  // Spectators and a seat that differs from the table's store nothing, so a record is made only
  // from the player's own view.
  if (suspended_ || !table_ || table_->GetMySeat() != ownSeat_ || table_->IsMeLookOn()) return;
  if (!recording_ || prelude_.empty()) return;
  // The record holds the seat in one unsigned byte; a larger or negative one would be stored as a
  // different seat.
  if (ownSeat_ < 0 || ownSeat_ > std::numeric_limits<uint8_t>::max()) return;
  TReplayRecordHeader h = header_;
  h.GameCode = kReplayGameCode;
  h.ClientVersion = kReplayClientVersion;
  h.RecorderName = table_->GetMyName();
  h.Seat = static_cast<uint8_t>(ownSeat_);
  // The table's value replaces the fourth id part in the stored header. It counts in the writer
  // identity, so it decides whether the game is already present.
  h.JoinValue = table_->GetValue16();
  h.MoneyChange = moneyChange_;
  // With no bidding result bankerSeat_ is -1, which cannot equal the own seat here because
  // negative seats were turned away above.
  h.WonBidding = bankerSeat_ == ownSeat_;
  h.Kept = kept_;
  h.Multiple = multiple_;
  h.LevelChange = levelChange_;
  h.Value104 = 0;
  h.Value111 = 0;
  h.Value112 = 0;
  h.SeatCount = static_cast<int16_t>(std::clamp<int32_t>(table_->SeatCount(), 0, kReplaySeats));
  if (!file_.AppendRecord(prelude_ + lines_, h)) logLine("the game could not be stored in the replay file");
}

// Clears what belongs to one game. The own seat, the table, the chips line and the live lines
// survive, since they are followed across games.
void TReceivedMsgs::Reset() {
  lines_.clear();
  prelude_.clear();
  header_ = TReplayRecordHeader{};
  recording_ = false;
  moneyChange_ = 0;
  kept_ = false;
  bankerSeat_ = -1;
  multiple_ = 0;
  levelChange_ = 0;
}

// ---- Playback ----

int64_t ReplayLineTime(std::string_view line) {
  // "yyyy-mm-dd hh:mm:ss"
  if (line.size() < 19 || line[4] != '-' || line[7] != '-' || line[10] != ' ' || line[13] != ':' ||
      line[16] != ':')
    return kNoDateTime;
  int year, month, day, hour, minute, second;
  if (!readDigits(line, 0, 4, year) || !readDigits(line, 5, 2, month) || !readDigits(line, 8, 2, day) ||
      !readDigits(line, 11, 2, hour) || !readDigits(line, 14, 2, minute) || !readDigits(line, 17, 2, second))
    return kNoDateTime;
  const std::chrono::year_month_day date{std::chrono::year{year}, std::chrono::month{static_cast<unsigned>(month)},
                                         std::chrono::day{static_cast<unsigned>(day)}};
  // Refuses dates such as February 30 before the conversion to days, and also a leap second of 60.
  if (!date.ok() || hour > 23 || minute > 59 || second > 59) return kNoDateTime;
  const int64_t days = std::chrono::sys_days(date).time_since_epoch().count();
  // The local time is counted as if it were UTC, which is enough because playback compares such
  // times only with each other. "2000-01-02 00:00:10" gives 10958 days * 86400 + 10 = 946771210.
  return days * 86400 + hour * 3600 + minute * 60 + second;
}

// Keeps the received lines in file order, each with the time at its start. A line whose time
// cannot be read is still kept, with the fallback time, and so is due at once during playback.
TReplayMsgArray SplitReplayGameText(std::string_view gameText) {
  TReplayMsgArray messages;
  size_t start = 0;
  while (start <= gameText.size()) {
    size_t end = gameText.find(kCrLf, start);
    if (end == std::string_view::npos) end = gameText.size();
    const std::string_view line = gameText.substr(start, end - start);
    // At the last line this moves start past the end of the text, which ends the loop.
    start = end + kCrLf.size();
    const size_t marker = line.find(kReceivedMarker);
    if (marker == std::string_view::npos) continue;
    const std::string_view text = trimmed(line.substr(marker + kReceivedMarker.size()));
    if (text.empty()) continue;
    messages.push_back(TReplayMsg{ReplayLineTime(line), std::string(text)});
  }
  return messages;
}

TReplayReadFileEx::TReplayReadFileEx(std::filesystem::path fileName, std::unique_ptr<IIntervalTimer> timer)
    : TReplayReadFile(std::string(kReplayGameCode), kReplayMaxKept, kReplayMaxUnkept, std::move(fileName)),
      timer_(std::move(timer)) {}

TReplayReadFileEx::~TReplayReadFileEx() {
  // No tick may reach a player that is being freed.
  if (timer_) timer_->Stop();
}

// The messages are rebuilt even when nothing was found, so they match the current game text. A
// seat of -1 makes Stop fall back on the recorder's seat until a join message sets one.
bool TReplayReadFileEx::LoadGame(const TReplayRecordHeader& header) {
  const bool found = TReplayReadFile::LoadGame(header);
  Messages() = SplitReplayGameText(GameText());
  speedIndex_ = 0;
  viewerSeat_ = -1;
  if (found && Messages().empty()) logLine("the stored game holds nothing to play; it is skipped");
  return found;
}

bool TReplayReadFileEx::CanPlay() { return onMessage_ && !Messages().empty(); }

void TReplayReadFileEx::startTimer() {
  // Taking the tick anew keeps the time spent paused out of the playback clock.
  lastTick_ = tickSource_ ? tickSource_() : GetTickCount32();
  if (timer_) timer_->Start(kReplayTimerIntervalMs, [this] { PlayTick(); });
}

// From the stopped state it rewinds and starts a new run; from a pause it only restarts the timer,
// keeping clock, position and speed, and does not call the start callback again.
void TReplayReadFileEx::Play() {
  if (state_ == TReplayState::Playing) return;
  if (state_ == TReplayState::Stopped) {
    if (Messages().empty()) return;
    ++run_;
    clock_ = static_cast<double>(Messages().front().Time);
    speedIndex_ = 0;
    next_ = 0;
    started_ = false;
    joinInjected_ = false;
    stopDone_ = false;
    state_ = TReplayState::Playing;
    startTimer();
    if (onStart_) onStart_();
    return;
  }
  state_ = TReplayState::Playing;
  startTimer();
}

void TReplayReadFileEx::Pause() {
  if (state_ != TReplayState::Playing) return;
  if (timer_) timer_->Stop();
  state_ = TReplayState::Paused;
}

// Ends a run once: the flag holds back further calls until Play starts anew, unless Force is set.
// The sink is told that the viewer leaves the seat and then gets the live lines again, which
// undoes what the replay displayed; without Force this happens only with restoreOnStop_.
void TReplayReadFileEx::Stop(bool Force) {
  if (stopDone_ && !Force) return;
  stopDone_ = true;
  // A changed run number makes a PlayTick that is still in its sending loop return instead of
  // going on.
  ++run_;
  if (timer_) timer_->Stop();
  started_ = false;
  if (onMessage_ && (Force || restoreOnStop_)) {
    const int32_t seat = viewerSeat_ == -1 ? LoadedHeader().Seat : viewerSeat_;
    onMessage_("003D[sg_Qiju_PlayerOut]" + LoadedHeader().IdPart5 + "\r" + toText(seat));
    for (const std::string* live : {&ownUiLine_, &guildLine_, &afficheLine_})
      if (!live->empty()) onMessage_(*live);
  }
  state_ = TReplayState::Stopped;
  if (onEnd_) onEnd_();
}

void TReplayReadFileEx::SpeedUp() {
  if (speedIndex_ + 1 < kReplaySpeeds.size()) ++speedIndex_;
  // Restarting the timer also takes a new tick, so time already passed since the last one is not
  // counted at the new speed.
  if (state_ == TReplayState::Playing) startTimer();
}

void TReplayReadFileEx::SlowDown() {
  if (speedIndex_ > 0) --speedIndex_;
  if (state_ == TReplayState::Playing) startTimer();
}

void TReplayReadFileEx::SetLiveLines(std::string_view ownUiLine, std::string_view guildLine,
                                     std::string_view afficheLine) {
  ownUiLine_ = ownUiLine;
  guildLine_ = guildLine;
  afficheLine_ = afficheLine;
  // Without a live own line (a shared replay never logs on) the name set before stays:
  // an empty viewer would take every recorded game for a foreign one.
  const std::string name = SplitReplayMessage(ownUiLine).Field(0);
  if (!name.empty()) viewerName_ = name;
}

// Moves the clock by the time really passed and sends the messages that lie strictly before it, so
// several may go out in one tick.
void TReplayReadFileEx::PlayTick() {
  if (state_ != TReplayState::Playing || !onMessage_) return;
  const uint32_t now = tickSource_ ? tickSource_() : GetTickCount32();
  const uint32_t elapsed = TickElapsed(now, lastTick_);
  lastTick_ = now;
  // Scaling by elapsed time makes up for late ticks: one that comes after two intervals advances
  // the clock by twice SecondsPerInterval.
  clock_ += kReplaySpeeds[speedIndex_].SecondsPerInterval * elapsed / kReplayTimerIntervalMs;
  const uint64_t run = run_;
  while (next_ < Messages().size() && static_cast<double>(Messages()[next_].Time) < clock_) {
    // A copy, because the sink may load another game and replace the list. The index moves on
    // first, since playMessage looks at the message after this one.
    const TReplayMsg msg = Messages()[next_++];
    playMessage(msg);
    // The sink may have stopped, restarted or reloaded the playback.
    if (run != run_ || state_ != TReplayState::Playing) return;
  }
  if (next_ >= Messages().size()) Stop(false);
}

void TReplayReadFileEx::send(std::string text) {
  const size_t lt = text.find('<');
  // Angle brackets are turned into square ones only when a closed pair exists; then the whole text
  // is converted, fields included.
  if (lt != std::string::npos && text.find('>', lt) != std::string::npos) {
    std::replace(text.begin(), text.end(), '<', '[');
    std::replace(text.begin(), text.end(), '>', ']');
  }
  if (onMessage_) onMessage_(replaceAll(text, kReplayShownCr, "\r"));
}

// Adapts one recorded message to the viewer before sending it. If somebody else recorded the game,
// the viewer joins as an extra spectator, and a recorded player with the viewer's name is marked
// with "@" so that the two stay distinct.
void TReplayReadFileEx::playMessage(const TReplayMsg& msg) {
  const TReplayMsgParts parts = SplitReplayMessage(msg.Text);
  if (isSkipped(parts.Name)) return;
  const TReplayRecordHeader& header = LoadedHeader();
  const bool foreign = header.RecorderName != viewerName_;
  std::string text = msg.Text;
  std::string name = parts.Name;
  if (foreign && (name == "sh_UI" || name == "sg_Qiju_Join" || name == "s_Associator_Info"))
    text = markName(text, viewerName_);
  if (name == "sh_Qiju_Join_Self") {
    if (foreign) {
      // The seat is moved beyond the real ones, with a count of 0 treated as 4: recorder seat 2 at
      // a table of 4 gives 2 + 40 = 42.
      viewerSeat_ = header.Seat + (header.SeatCount == 0 ? 40 : 10 * header.SeatCount);
      const std::string seat = toText(viewerSeat_);
      send(std::string(kReceivedMarker) + joinFields("003D[sh_Qiju_Join_Self]", {header.IdPart5, viewerName_, seat, "1"}));
      // The recorded own join becomes the viewer's ordinary join, and name follows so that the
      // filter below judges the new text.
      text = std::string(kReceivedMarker) + joinFields("003D[sg_Qiju_Join]", {header.IdPart5, viewerName_, seat, "1"});
      name = "sg_Qiju_Join";
    } else {
      viewerSeat_ = header.Seat;
    }
  }
  if (name == "sg_QiJu_ID" || name == "sg_Begin_Play") started_ = true;
  const bool liveOnly = name == "sg_Qiju_PlayerOut" || name == "sg_Qiju_Join" || name == "sh_Consortia_Info" ||
                        name == "s_Associator_Info";
  // The prelude's joins and player details pass because the game has not started yet; the same
  // messages later in the game are dropped.
  if (!started_ || !liveOnly) send(std::move(text));
  // Sends the viewer's guild lines once per run, right before the own join is played; next_
  // already points at the message to come.
  if (!guildLine_.empty() && !joinInjected_ && next_ < Messages().size() &&
      contains(Messages()[next_].Text, "sh_Qiju_Join_Self")) {
    joinInjected_ = true;
    send(guildLine_);
    if (!afficheLine_.empty()) send(afficheLine_);
  }
}

// ---- The replay server ----

TReplayServer::TReplayServer(const std::filesystem::path& fileName, std::unique_ptr<IIntervalTimer> timer)
    : recorder_(fileName), player_(fileName, std::move(timer)) {
  // Suspension lasts through a pause, since only the end callback lifts it. The callbacks hold
  // this, so the server must stay at one address, which the owning pointer ensures.
  player_.SetOnStart([this] { recorder_.SetSuspended(true); });
  player_.SetOnEnd([this] {
    recorder_.SetSuspended(false);
    if (onPlayEnd_) onPlayEnd_(0);
  });
}

// Has to be called before a playback that should know the viewer's name and restore his lines; the
// recorder does not push them by itself.
void TReplayServer::HandOverLiveState() {
  player_.SetLiveLines(recorder_.OwnUiLine(), recorder_.GuildLine(), recorder_.AfficheLine());
}

namespace {

std::unique_ptr<TReplayServer>& server() {
  static std::unique_ptr<TReplayServer> instance;
  return instance;
}

}  // namespace

// Null while no server exists, for instance when replay writing is switched off in the
// configuration.
TReplayServer* ReplayServer() { return server().get(); }

void CreateReplayServer(std::unique_ptr<IIntervalTimer> timer) {
  // A second call keeps the existing server, and the timer passed in is then simply released.
  if (!LocalCfg.IsWriteReplayFile || server()) return;
  if (!timer) timer = CreateIntervalTimer();
  server() = std::make_unique<TReplayServer>(ReplayFilePath(kReplayGameCode), std::move(timer));
  SetReplayRecorder(&server()->Recorder());
}

void FreeReplayServer() {
  // The recorder is unregistered before the server that contains it is destroyed, so the
  // registration never points at a freed object.
  SetReplayRecorder(nullptr);
  server().reset();
}
