#pragma once
// The practice server: a local peer for the client on 127.0.0.1 only. Its main-server
// listener accepts any user through the two-stage logon and lists its practice halls; each
// hall listener logs the user on the same way and then plays its script (or just finishes
// the hall's start). Its web services (single sign-on, signed-page keys, the server API)
// listen beside them. Ports are chosen when it starts (0: any free port) and written into
// the program folder's "Y_LocalCfg.vol" with every web address emptied but the four of the
// web services, so the client started there talks to this server and waits for nothing
// on the network.
//
// Every link runs on a thread of its own; Stop ends them all at once.

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <list>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/TcpListener.h"
#include "tools/practice-server/PracticeHall.h"
#include "tools/practice-server/PracticeLink.h"
#include "tools/practice-server/PracticeScript.h"
#include "tools/practice-server/PracticeWeb.h"

struct TPracticeHall {
  std::string Name;  // GBK
  int32_t BaseBet = 5;
  int32_t Capacity = 100;
  int32_t Tables = 25;
  int32_t Online = 20;
};

// The halls a server made without any lists: nine, two of them sharing the lowest bet and
// one without a capacity, so the server list shows two pages and its edge cases.
std::vector<TPracticeHall> DefaultPracticeHalls();
// What "[s_BankMoney]" tells every user after the logon (GBK).
std::string PracticeBankText();

struct TPracticeOptions {
  uint16_t MainPort = 0;  // 0: any free port
  std::vector<TPracticeHall> Halls;  // empty: DefaultPracticeHalls()
  TScript HallScript;  // played on every hall link after its logon
  // Without a script: the practice hall (its start and its answers) instead of just
  // finishing the hall's start.
  bool PracticeHall = false;
  // In the practice hall: a joined table clears the own seat once the table has asked for
  // its desk colour, so the client goes back to the hall.
  bool TableSendsOut = false;
  // In the practice hall: a join plays the guided hand of the practice table
  // (PracticeTable.h) instead of sending the table's first messages; afterwards the hall
  // answers again.
  bool GuidedTable = false;
  // In the practice hall: right after its start, the league's match messages and the guild
  // notice (PracticeHallLeague).
  bool LeagueMessages = false;
  // The guided hand with what happens around the game (chat, pet, substitute, guild) before
  // its first trick.
  bool TableExtras = false;
  uint32_t ReadTimeoutMs = 30000;  // a logon step the client does not take in this time ends the link
  TPracticeLog Log;  // nullptr: nothing is logged
  // Each text a client sent (deciphered), with its link's label ("main#1", "hall#2"); on
  // the link's thread. The enciphered logon is passed with its fields masked.
  std::function<void(std::string_view label, std::string_view text)> OnReceived;
  // Users the main server refuses: "[s_Error]" after their plain logon, then the link closes.
  std::vector<std::string> RefusedUsers = {"refused"};
  // Users the main server sends on to its second listener ("[sh_ServerTransferIP]", then the
  // link closes); there they log on as any user does.
  std::vector<std::string> TransferredUsers = {"moved"};
  // What the web services answer; their log is Log when they have none.
  TPracticeWebOptions Web;
};

// How the last hall script ended.
struct TScriptOutcome {
  bool Passed = false;
  std::string Failure;  // "line N: <line>" of the expectation not met, and why
};

class TPracticeServer {
 public:
  explicit TPracticeServer(TPracticeOptions options);
  ~TPracticeServer();
  TPracticeServer(const TPracticeServer&) = delete;
  TPracticeServer& operator=(const TPracticeServer&) = delete;

  // Listens on every port; false with error set when a listener cannot be opened.
  bool Start(std::string& error);
  void Stop();

  uint16_t MainPort() const { return main_.Port(); }
  // The second main-server listener, where transferred users arrive.
  uint16_t TransferPort() const { return transfer_.Port(); }
  uint16_t HallPort(size_t hall) const { return halls_.at(hall)->Port(); }
  const std::vector<TPracticeHall>& Halls() const { return options_.Halls; }
  TPracticeWeb& Web() { return *web_; }

  // Writes HostAddress 127.0.0.1, HostPort, the web services' four addresses
  // (AutoLoginWebURL, LoginWebURL, MatchApiUrl, AreaMatchApiUrl) and every other web
  // address empty into folder's "Y_LocalCfg.vol" (the other keys stay). Throws like the
  // settings writer.
  void WriteLocalSettings(const std::filesystem::path& folder) const;

  // Waits up to timeoutMs for count logons to have finished on the main listener.
  bool WaitForMainLogons(int count, uint32_t timeoutMs);
  // Ends every hall link now, as a server that goes away would; how many there were.
  int DropHallLinks();
  // Waits up to timeoutMs for the next hall script (after those already reported) to end.
  std::optional<TScriptOutcome> WaitForScript(uint32_t timeoutMs);

 private:
  enum class TLinkKind { Main, Transfer, Hall };
  void acceptLoop(TcpListener& listener, TLinkKind kind, size_t hall = 0);
  void serveMain(TPracticeLink& link, TLinkKind kind);
  void serveHall(TPracticeLink& link, size_t hall);
  void playPracticeHall(TPracticeLink& link, const std::string& userName, size_t hall);
  // The two-stage logon; the user's name, or nothing when the link ended on the way.
  std::optional<std::string> logon(TPracticeLink& link, TLinkKind kind);
  // extra: placeholder values before those of the script itself.
  TScriptOutcome playScript(TPracticeLink& link, const std::string& userName, const TScript& script,
                            const std::map<std::string, std::string>& extra = {});
  void log(std::string_view line) const;

  TPracticeOptions options_;
  TcpListener main_;
  TcpListener transfer_;
  std::unique_ptr<TPracticeWeb> web_;
  std::vector<std::unique_ptr<TcpListener>> halls_;
  std::vector<std::thread> acceptThreads_;

  std::mutex mutex_;
  std::condition_variable changed_;
  std::atomic<bool> stopping_{false};
  std::list<std::thread> linkThreads_;
  std::vector<TPracticeLink*> links_;
  int mainLogons_ = 0;
  std::vector<TScriptOutcome> outcomes_;
  size_t outcomesTaken_ = 0;
};

// The keys of the client's settings that name web addresses, emptied by WriteLocalSettings.
const std::vector<std::string>& PracticeWebAddressKeys();

// Writes host and port as the main server into folder's "Y_LocalCfg.vol" (the other keys
// stay); with clearWebAddresses also every web address emptied. Throws like the settings
// writer, also for a host that is no plain host name or address.
void WriteMainServerSettings(const std::filesystem::path& folder, std::string_view host, uint16_t port,
                             bool clearWebAddresses);
