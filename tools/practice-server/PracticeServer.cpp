/*
 * Plays the server side of a session with a client on the same machine. Start opens the listeners
 * and gives each an accept thread; an accepted link gets a thread of its own, passes the two-stage
 * logon and is then sent the hall list or taken through a script or the practice hall. Link
 * threads share the link list, the logon count and the script outcomes under mutex_, and changed_
 * wakes callers waiting for the last two. Ports are known only after Start, so settings are
 * written after it; Stop cancels listeners and links, then joins their threads.
 */
#include "tools/practice-server/PracticeServer.h"

#include <algorithm>
#include <chrono>
#include <stdexcept>
#include <random>

#include "foundation/ProfileIniFile.h"
#include "net/GameMessageFormat.h"
#include "platform/TextCodec.h"
#include "platform/Secrets.h"
#include "protocol/ClientLogon.h"
#include "tools/practice-server/PracticeTable.h"

namespace {

constexpr size_t kMaxUserNameBytes = 64;
constexpr size_t kDigestLength = 32;

using Clock = std::chrono::steady_clock;

// Stops at 0 once the deadline has passed: without that, -5 cast to unsigned would become a wait
// of 4294967291 ms.
uint32_t remainingMs(Clock::time_point deadline) {
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
  return left <= 0 ? 0 : static_cast<uint32_t>(left);
}

bool isDigest(std::string_view text) {
  if (text.size() != kDigestLength) return false;
  for (char c : text)
    if (!((c >= '0' && c <= '9') || (c >= 'A' && c <= 'F'))) return false;
  return true;
}

// What the client's logon builders send: "[ch_Logon]" with name, word or digest, version,
// game code, machine serial and the logon number.
bool isLogonText(const TParsedGameMessage& message) {
  return message.Name == "[ch_Logon]" && message.Fields.size() == 6 && !message.Fields[0].empty() &&
         message.Fields[0].size() <= kMaxUserNameBytes;
}

TCipherState freshSession() {
  std::random_device device;
  TCipherState state;
  for (uint8_t& b : state) b = static_cast<uint8_t>(device());
  return state;
}

std::string decimal(int64_t value) { return std::to_string(value); }

bool listed(const std::vector<std::string>& names, std::string_view name) {
  return std::find(names.begin(), names.end(), name) != names.end();
}

}  // namespace

const std::vector<std::string>& PracticeWebAddressKeys() {
  static const std::vector<std::string> keys = {
      "BankURL", "ShopURL", "RegularURL", "GuideURL", "HostSeverURL", "ModelsURL", "HomePageURL", "CACURL",
      "ForumURL", "MatchURL", "BindEmailURL", "ConsortiaURL", "AreaMatchURL", "ZelvarLeagueURL", "LoginWebURL",
      "AutoLoginWebURL", "TouSuZiXunWebURL", "VemmoWebURL", "VemmoPlayURL", "VemmoGameDataURL",
      "VemmoShortcutShareURL", "VemmoGetShareIDURL", "CertificateKeyURL", "CertificateURL", "CheckCertificateURL",
      "MatchApiUrl", "AreaMatchApiUrl", "GameRoomAdURL", "SsoJumpURL", "ForgetPassword"};
  return keys;
}

std::vector<TPracticeHall> DefaultPracticeHalls() {
  std::vector<TPracticeHall> halls;
  const int32_t bets[] = {5, 5, 10, 20, 50, 100, 200, 500, 1000};
  const int32_t capacities[] = {100, 200, 100, 0, 300, 100, 100, 50, 100};
  const int32_t online[] = {20, 150, 8, 3, 260, 99, 12, 60, 1};
  // The three arrays are read by the same index, so each needs one entry per hall. Index 3 gives
  // the hall without a capacity, index 7 one with 60 users on a capacity of 50.
  for (int i = 0; i < 9; ++i)
    halls.push_back({Gbk("练习场") + std::to_string(i + 1), bets[i], capacities[i], 25, online[i]});
  return halls;
}

std::string PracticeBankText() { return Gbk("银行里存有 1000000 游戏币。"); }

TPracticeServer::TPracticeServer(TPracticeOptions options) : options_(std::move(options)) {
  if (options_.Halls.empty()) options_.Halls = DefaultPracticeHalls();
  if (!options_.Web.Log) options_.Web.Log = options_.Log;
  web_ = std::make_unique<TPracticeWeb>(options_.Web);
}

TPracticeServer::~TPracticeServer() { Stop(); }

// Called from accept and link threads without a lock, so the Log function must cope with calls at
// the same time.
void TPracticeServer::log(std::string_view line) const {
  if (options_.Log) options_.Log(line);
}

// Every listener is open before the first accept thread starts. A failure thus leaves no accept
// thread behind, and halls_ no longer changes once link threads read its ports for the hall list
// without a lock.
bool TPracticeServer::Start(std::string& error) {
  if (!main_.Listen(options_.MainPort, error)) return false;
  if (!web_->Start(error)) return false;
  if (!transfer_.Listen(0, error)) return false;
  for (size_t i = 0; i < options_.Halls.size(); ++i) {
    halls_.push_back(std::make_unique<TcpListener>());
    if (!halls_.back()->Listen(0, error)) return false;
  }
  log("main server on 127.0.0.1:" + decimal(main_.Port()));
  log("second main server on 127.0.0.1:" + decimal(transfer_.Port()));
  acceptThreads_.emplace_back([this] { acceptLoop(main_, TLinkKind::Main); });
  acceptThreads_.emplace_back([this] { acceptLoop(transfer_, TLinkKind::Transfer); });
  for (size_t i = 0; i < halls_.size(); ++i) {
    log("hall " + options_.Halls[i].Name + " on 127.0.0.1:" + decimal(halls_[i]->Port()));
    acceptThreads_.emplace_back([this, i] { acceptLoop(*halls_[i], TLinkKind::Hall, i); });
  }
  return true;
}

void TPracticeServer::Stop() {
  // The first call does the work and a later one returns at once. The flag is never reset, so a
  // stopped server cannot be started again.
  if (stopping_.exchange(true)) return;
  main_.Cancel();
  transfer_.Cancel();
  web_->Stop();
  for (auto& hall : halls_) hall->Cancel();
  // Joined before the links are collected: while an accept thread runs, it could still add a link
  // thread.
  for (auto& thread : acceptThreads_) thread.join();
  std::list<std::thread> links;
  {
    std::lock_guard lock(mutex_);
    for (TPracticeLink* link : links_) link->Cancel();
    links.swap(linkThreads_);
  }
  // Joined without the lock, since each link thread needs mutex_ to take itself off links_ before
  // it ends.
  for (auto& thread : links) thread.join();
}

void TPracticeServer::acceptLoop(TcpListener& listener, TLinkKind kind, size_t hall) {
  const bool isHall = kind == TLinkKind::Hall;
  int serial = 0;
  while (!stopping_.load()) {
    std::unique_ptr<TcpSocket> peer;
    std::string error;
    const TcpResult result = listener.Accept(peer, UINT32_MAX, error);
    if (result == TcpResult::Cancelled) return;
    if (result != TcpResult::Ok) {
      log("accept failed: " + error);
      return;
    }
    const char* name = kind == TLinkKind::Hall ? "hall" : kind == TLinkKind::Transfer ? "transfer" : "main";
    // The number counts per listener, so two halls can both have a "hall#1". DropHallLinks finds
    // its links by the "hall" at the front.
    const std::string label = std::string(name) + "#" + decimal(++serial);
    std::lock_guard lock(mutex_);
    if (stopping_.load()) return;
    linkThreads_.emplace_back([this, isHall, kind, hall, label, socket = std::move(peer)]() mutable {
      TPracticeLink link(std::move(socket), label, options_.Log, options_.OnReceived);
      {
        std::lock_guard lock(mutex_);
        // Test and entry happen under one lock, so Stop either finds the link in links_ and
        // cancels it, or this thread sees the flag and leaves. Otherwise a link entered just after
        // Stop's pass could keep it waiting for a logon to time out.
        if (stopping_.load()) return;
        links_.push_back(&link);
      }
      link.Log("connected");
      if (isHall) serveHall(link, hall);
      else serveMain(link, kind);
      link.Log("closed");
      // The link lives on this thread's stack, so its pointer must be gone before the function
      // returns; the lock keeps Stop and DropHallLinks from using it meanwhile.
      std::lock_guard lock(mutex_);
      std::erase(links_, &link);
    });
  }
}

std::optional<std::string> TPracticeServer::logon(TPracticeLink& link, TLinkKind kind) {
  // One deadline covers the whole logon: with 30000 ms, a first text after 12000 ms leaves 18000
  // ms for the enciphered one, and skipped texts do not extend it.
  const auto deadline = Clock::now() + std::chrono::milliseconds(options_.ReadTimeoutMs);
  std::string text;
  // Stage 1: the plain logon names the user; any user is welcome.
  if (link.Read(text, remainingMs(deadline)) != TLinkRead::Message) return std::nullopt;
  const TParsedGameMessage first = ParseGameMessage(text);
  if (text.substr(0, kFlagLength) != kPlainFlag || !isLogonText(first)) {
    link.Log("refused: the first text is no logon");
    return std::nullopt;
  }
  const std::string userName = first.Fields[0];
  if (kind == TLinkKind::Main && listed(options_.RefusedUsers, userName)) {
    link.SendPlain("[s_Error]", {Gbk("用户名或密码错误！")});
    link.Log("refused " + userName + ", as it is told to");
    return std::nullopt;
  }
  // Limited to the main listener: on the second one the same name must get through, or the user
  // would be sent there again and again. A name in both lists was already refused above.
  if (kind == TLinkKind::Main && listed(options_.TransferredUsers, userName)) {
    link.SendPlain("[sh_ServerTransferIP]", {Gbk("练习服务器二"), "127.0.0.1", decimal(transfer_.Port()), "0"});
    link.Log("sent " + userName + " on to the second main server");
    return std::nullopt;
  }

  // Stage 2: fresh key bytes for this session, sent under the user name's state.
  TCipherState session = freshSession();
  if (!link.SendPlain("[sh_Logon_Validate]", {"0", LogonKeyList(userName, session)})) return std::nullopt;
  // Set only after the key list has gone out in plain, and before the next Read, which needs it
  // for the client's enciphered logon.
  link.SetSession(session);
  WipeSecret(text);

  // Stage 3: the enciphered logon; its digest is checked for its form only.
  for (;;) {
    if (link.Read(text, remainingMs(deadline)) != TLinkRead::Message) return std::nullopt;
    if (text.substr(0, kFlagLength) != kCipherFlag) {
      link.Log("not awaited before the enciphered logon; skipped");
      continue;
    }
    TParsedGameMessage second = ParseGameMessage(text);
    const bool good = isLogonText(second) && second.Fields[0] == userName && isDigest(second.Fields[1]);
    WipeSecret(text);
    // The web services check the single sign-on's sign against the digest of this logon.
    if (good) web_->RememberDigest(userName, second.Fields[1]);
    if (second.Fields.size() > 1) WipeSecret(second.Fields[1]);
    if (!good) {
      link.Log("refused: the enciphered logon is malformed or names another user");
      return std::nullopt;
    }
    link.Log("logged on " + userName);
    return userName;
  }
}

void TPracticeServer::serveMain(TPracticeLink& link, TLinkKind kind) {
  const std::optional<std::string> user = logon(link, kind);
  if (!user) return;
  bool sent = link.SendEnciphered("[sh_Logon]", {"0", *user, "0", "0", Gbk("欢迎来到练习服务器")}) &&
              link.SendEnciphered("[sh_Player_Info]", {*user, "1000000", "1", "1", "1", "1", "1", "1", "0", "1000",
                                                       "1", "0"});
  // Every further message the main server sends at logon, with practice values; the
  // blacklist comes twice with a name in common, as a server may send it.
  const std::vector<std::pair<std::string, std::vector<std::string>>> data = {
      {"[sh_Friend_List]", {Gbk("练习伙伴"), Gbk("陪练")}},
      {"[sh_BadMan_List]", {Gbk("捣蛋鬼")}},
      {"[sh_BadMan_List]", {Gbk("捣蛋鬼"), Gbk("逃跑者")}},
      {"[sh_Manager_List]", {Gbk("管理员")}},
      {"[s_Start]", {"0", "0", "0"}},
      {"[sh_Player_Region]", {"00", Gbk("练习区")}},
      {"[s_Associator_Info]", {*user}},
      {"[sh_Consortia_Info]", {*user, Gbk("练习公会"), "1", "0"}},
      {"[s_BankMoney]", {PracticeBankText()}},
      {"[sh_disable_vm]", {*user, "0"}},
      {"[s_RealName_Error]", {"0", ""}},
      {"[s_BindEmail]", {"", "0"}},
  };
  for (size_t i = 0; sent && i < data.size(); ++i) sent = link.SendEnciphered(data[i].first, data[i].second);
  for (size_t i = 0; sent && i < options_.Halls.size(); ++i) {
    const TPracticeHall& hall = options_.Halls[i];
    sent = link.SendEnciphered("[sh_SI]", {hall.Name, "127.0.0.1", decimal(halls_[i]->Port()), decimal(hall.BaseBet),
                                           decimal(hall.Capacity), decimal(hall.Online), decimal(hall.Tables), "1"});
  }
  if (sent) sent = link.SendEnciphered("[sh_Server_Finish]", {});
  if (!sent) return;
  {
    std::lock_guard lock(mutex_);
    // Counted only once the complete list has gone out. Links on the second main listener count
    // too; a refused or forwarded logon does not.
    ++mainLogons_;
  }
  changed_.notify_all();
  // The client closes the link once it has the list; until then what it sends is logged.
  std::string text;
  // Reads in slices of a second so that a quiet link still looks at stopping_; a timeout or a
  // message just goes round again.
  while (!stopping_.load()) {
    const TLinkRead result = link.Read(text, 1000);
    if (result == TLinkRead::Closed || result == TLinkRead::Broken) return;
  }
}

void TPracticeServer::serveHall(TPracticeLink& link, size_t hall) {
  const std::optional<std::string> user = logon(link, TLinkKind::Hall);
  if (!user) return;
  if (!link.SendEnciphered("[sh_Logon]", {"0", *user, "0", "0", Gbk("欢迎来到练习场")})) return;
  // A script takes precedence when the practice hall is switched on as well. Its outcome is logged
  // before it is moved into outcomes_, and the link then stays open until the client leaves or the
  // server stops.
  if (!options_.HallScript.Steps.empty()) {
    TScriptOutcome outcome = playScript(link, *user, options_.HallScript);
    log(outcome.Passed ? "script passed" : "script failed: " + outcome.Failure);
    {
      std::lock_guard lock(mutex_);
      outcomes_.push_back(std::move(outcome));
    }
    changed_.notify_all();
  } else if (options_.PracticeHall) {
    playPracticeHall(link, *user, hall);
    return;
  } else if (!link.SendEnciphered("[sh_Init_Finish]", {})) {
    return;
  }
  std::string text;
  while (!stopping_.load()) {
    const TLinkRead result = link.Read(text, 1000);
    if (result == TLinkRead::Closed || result == TLinkRead::Broken) return;
  }
}

TScriptOutcome TPracticeServer::playScript(TPracticeLink& link, const std::string& userName, const TScript& script,
                                           const std::map<std::string, std::string>& extra) {
  // Later entries win: these defaults, then extra, then the script's #set values, then the user's
  // name, which a script therefore cannot change. A guided hand joined in room "007" plays with
  // "007" instead of "1" unless its script sets room.
  std::map<std::string, std::string> values = {{"seat", "0"}, {"room", "1"}};
  for (const auto& [key, value] : extra) values[key] = value;
  for (const auto& [key, value] : script.Values) values[key] = value;
  values["name"] = userName;
  auto failed = [](const TScriptStep& step, std::string_view why) {
    return TScriptOutcome{false, "line " + std::to_string(step.LineNumber) + ": " + step.Line + " (" + std::string(why) + ")"};
  };
  for (const TScriptStep& step : script.Steps) {
    const std::string text = ExpandPlaceholders(step.Text, values);
    if (step.What == TScriptStep::Kind::Send) {
      if (!link.Send(text)) return failed(step, "could not be sent");
      continue;
    }
    // Starts anew for each expectation but not for texts that fail to match, so a client that
    // keeps sending other texts still runs into the timeout.
    const auto deadline = Clock::now() + std::chrono::milliseconds(step.TimeoutMs);
    for (;;) {
      std::string got;
      const TLinkRead result = link.Read(got, remainingMs(deadline));
      if (result == TLinkRead::Timeout) return failed(step, "not sent within " + std::to_string(step.TimeoutMs) + " ms");
      if (result != TLinkRead::Message) return failed(step, "the client left first");
      if (MatchesExpectation(text, got)) break;
      // Only a text with the awaited name is answered, with the step's replies in their order;
      // other texts are skipped and leave the expectation waiting.
      if (!step.Otherwise.empty() && ParseGameMessage(got).Name == ParseGameMessage(text).Name) {
        for (const std::string& reply : step.Otherwise) {
          if (!link.Send(ExpandAnswer(reply, values, got))) return failed(step, "its answer could not be sent");
        }
        link.Log("not the awaited text; answered");
        continue;
      }
      link.Log("not the awaited text; skipped");
    }
  }
  return TScriptOutcome{true, {}};
}

void TPracticeServer::playPracticeHall(TPracticeLink& link, const std::string& userName, size_t hall) {
  TPracticeHallState state;
  state.TableSendsOut = options_.TableSendsOut;
  auto sendAll = [&](const std::vector<TPracticeMessage>& messages) {
    for (const TPracticeMessage& m : messages)
      if (!link.SendEnciphered(m.Name, m.Fields)) return false;
    return true;
  };
  if (!sendAll(PracticeHallStart(userName, options_.Halls.at(hall), state))) return;
  if (options_.LeagueMessages && !sendAll(PracticeHallLeague(userName))) return;
  std::string text;
  while (!stopping_.load()) {
    const TLinkRead result = link.Read(text, 1000);
    if (result == TLinkRead::Closed || result == TLinkRead::Broken) return;
    if (result != TLinkRead::Message) continue;
    const TParsedGameMessage m = ParseGameMessage(text);
    if (options_.GuidedTable && m.Name == "[ch_Qiju_Join]") {
      // Parsed once, at the first guided join on any link, and then only read, so link threads can
      // share them.
      static const TScript plain = ParseScript(PracticeGuidedHandScript());
      static const TScript extras = ParseScript(PracticeGuidedHandWithExtrasScript());
      const TScript& guided = options_.TableExtras ? extras : plain;
      const std::string room = m.Fields.empty() || m.Fields[0].empty() ? "001" : m.Fields[0];
      // Noted before the hand is played, because the hall answers the client's later texts from
      // this same state.
      state.TableRoom = room;
      state.TableSeat = std::to_string(TGuidedHand::kOwnSeat);
      const TScriptOutcome outcome = playScript(link, userName, guided, {{"room", room}});
      log(outcome.Passed ? "guided hand played" : "guided hand stopped: " + outcome.Failure);
      continue;
    }
    if (!sendAll(PracticeHallAnswer(text, userName, state))) return;
  }
}

// Each link is only cancelled here; its own thread then leaves and takes it off links_. That needs
// the lock held here, so the list does not change during the loop. The listeners stay open for a
// new logon.
int TPracticeServer::DropHallLinks() {
  std::lock_guard lock(mutex_);
  int dropped = 0;
  for (TPracticeLink* link : links_)
    if (link->Label().rfind("hall", 0) == 0) {
      link->Log("dropped, as it is told to");
      link->Cancel();
      ++dropped;
    }
  return dropped;
}

bool TPracticeServer::WaitForMainLogons(int count, uint32_t timeoutMs) {
  std::unique_lock lock(mutex_);
  // count is the total since the start, not since this call: after two logons, 2 returns at once
  // and 3 waits for one more.
  return changed_.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] { return mainLogons_ >= count; });
}

std::optional<TScriptOutcome> TPracticeServer::WaitForScript(uint32_t timeoutMs) {
  std::unique_lock lock(mutex_);
  if (!changed_.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] { return outcomes_.size() > outcomesTaken_; }))
    return std::nullopt;
  // outcomesTaken_ is the index of the next unreported outcome, so scripts that ended before the
  // call are handed out too, one per call and in the order they were recorded.
  return outcomes_[outcomesTaken_++];
}

void TPracticeServer::WriteLocalSettings(const std::filesystem::path& folder) const {
  // Must come first: it empties the web address keys, some of which are then written again below
  // with the port of the web services.
  WriteMainServerSettings(folder, "127.0.0.1", main_.Port(), true);
  const TPracticeWebAddresses web = PracticeWebAddresses(web_->Port());
  TProfileIniFile ini(folder / "Y_LocalCfg.vol");
  ini.WriteString("general", "AutoLoginWebURL", web.AutoLoginWebURL);
  ini.WriteString("general", "LoginWebURL", web.LoginWebURL);
  ini.WriteString("general", "MatchApiUrl", web.MatchApiUrl);
  ini.WriteString("general", "AreaMatchApiUrl", web.AreaMatchApiUrl);
  for (const auto& [key, address] : PracticePageAddresses(web_->Port())) ini.WriteString("general", key, address);
}

void WriteMainServerSettings(const std::filesystem::path& folder, std::string_view host, uint16_t port,
                             bool clearWebAddresses) {
  // Checked before the file is touched, so a bad host changes nothing. The permitted characters
  // cover host names, IPv4 and IPv6 addresses and shut out '=', brackets and line breaks, which
  // have a meaning in a settings file.
  const bool plain = !host.empty() && host.size() <= 253 && std::all_of(host.begin(), host.end(), [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' || c == '-' ||
           c == ':';
  });
  if (!plain) throw std::invalid_argument("not a host name or address: " + std::string(host));
  TProfileIniFile ini(folder / "Y_LocalCfg.vol");
  ini.WriteString("general", "HostAddress", host);
  ini.WriteString("general", "HostPort", decimal(port));
  if (!clearWebAddresses) return;
  // The other main servers a region may pick are this one too.
  ini.WriteString("general", "CNHostAddress", host);
  ini.WriteString("general", "CNCHostAddress", host);
  for (const std::string& key : PracticeWebAddressKeys()) ini.WriteString("general", key, "");
}
