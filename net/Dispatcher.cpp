#include "net/Dispatcher.h"

#include <optional>
#include <utility>

#include "foundation/Errors.h"
#include "foundation/LocalCfg.h"
#include "net/DebugLog.h"
#include "net/ExceptionReport.h"
#include "net/GameMessageFormat.h"
#include "platform/DebugOutput.h"
#include "platform/Tick.h"

namespace {

constexpr std::string_view kProxySuffix = ":proxy";
constexpr std::string_view kShownSeparator = "{/#13/}";

std::string& lastFailed() {
  static std::string name;
  return name;
}

// One less, unless the count is already 0: an unlock without its lock is a fault of the
// caller, and taking the count below 0 would let a later lock hold nothing back.
std::optional<int32_t> takeBack(std::atomic<int32_t>& count, std::string_view what) {
  int32_t now = count.load();
  while (now > 0)
    if (count.compare_exchange_weak(now, now - 1)) return now - 1;
  DebugOutput("TDispatcher." + std::string(what) + ": the count is already 0, ignored");
  return std::nullopt;
}

// The message as lines, name first, with the secret fields of the logon exchange masked
// as every log masks them.
std::vector<std::string> loggedLines(const TGameMsg& msg) {
  std::vector<std::string> lines;
  lines.reserve(msg.Fields.size() + 1);
  lines.push_back(msg.Name);
  std::string wire = BuildGameMessageBody(msg.Name, msg.Fields);
  std::string masked = MaskSecretFields(wire);
  if (masked == wire) {
    lines.insert(lines.end(), msg.Fields.begin(), msg.Fields.end());
  } else {
    TParsedGameMessage parsed = ParseGameMessage(masked);
    lines.insert(lines.end(), parsed.Fields.begin(), parsed.Fields.end());
  }
  return lines;
}

void writeBothLogs(const std::string& line) {
  WriteErrorLog(line);
  WriteDebugLogC(line);
}

}  // namespace

std::string LastFailedMessageName() { return lastFailed(); }

// The busy count raised while a handler runs; taken back when it ends, however it ends,
// unless the handler freed the dispatcher.
class TDispatcher::BusyRaise {
 public:
  explicit BusyRaise(TDispatcher& d) : dispatcher_(d), alive_(d.life_) { ++d.busy_; }
  ~BusyRaise() {
    if (!alive_.expired()) takeBack(dispatcher_.busy_, "handler");
  }
  BusyRaise(const BusyRaise&) = delete;
  BusyRaise& operator=(const BusyRaise&) = delete;

 private:
  TDispatcher& dispatcher_;
  std::weak_ptr<char> alive_;
};

TDispatcher::TDispatcher() {
  SetMessageHandler(kDispatchMessage, [this](WParam, LParam) { drain(); });
  Register("", {this, [](const TMsgFields&, uint32_t) {
                  throw EDispatchError("TDispatcher.DisposeNULLMsg: NULL Message !");
                }});
}

TDispatcher::~TDispatcher() {
  life_.reset();
  if (multiEvent_) multiEvent_->SetOwnerCallback({});
}

void TDispatcher::AddMessage(std::string_view text) {
  TParsedGameMessage parsed = ParseGameMessage(text);
  // Counted as it is queued: the count then always matches the queue, even when a
  // listener below replaces queued messages.
  if (barriers_.contains(parsed.Name)) ++queuedBarriers_;
  queue_.push_back(TGameMsg{std::move(parsed.Name), std::move(parsed.Fields), GetTickCount32()});

  if (multiEvent_) {
    std::weak_ptr<char> alive = life_;
    std::shared_ptr<TMultiEvent> event = multiEvent_;  // kept through Fire
    TGameMsg current = queue_.back();
    const TGameMsg* outer = current_;  // a listener may queue a message of its own
    Lock();
    struct Announcing {
      TDispatcher& d;
      std::weak_ptr<char>& alive;
      const TGameMsg* outer;
      ~Announcing() {
        if (alive.expired()) return;
        d.current_ = outer;
        d.Unlock();
      }
    } announcing{*this, alive, outer};
    current_ = &current;
    event->Fire();
    if (alive.expired()) return;
  }
  if (busy_ == 0) requestDrain();
}

bool TDispatcher::canDispatch(const std::string& name) const {
  if (busy_ > 0) return false;
  if (thirdNames_.contains(name)) return third_ == 0;
  if (secondNames_.contains(name)) return second_ == 0;
  if (generic_ == 0) return true;
  auto it = passGeneric_.find(name);
  return it != passGeneric_.end() && it->second && queuedBarriers_ == 0;
}

void TDispatcher::requestDrain() {
  if (busy_ == 0) PostMessage(kDispatchMessage, 0, 0);
}

void TDispatcher::drain() {
  std::weak_ptr<char> alive = life_;
  // The queue's length is read again at every step: handlers queue and replace messages.
  size_t i = 0;
  while (busy_ == 0 && i < queue_.size()) {
    // Nothing overtakes a queued barrier message; it is handled once it is at the head.
    if (i > 0 && barriers_.contains(queue_[i].Name)) return;
    if (!canDispatch(queue_[i].Name)) {
      ++i;
      continue;
    }
    TGameMsg msg = std::move(queue_[i]);
    queue_.erase(queue_.begin() + std::ptrdiff_t(i));
    handle(std::move(msg));
    if (alive.expired()) return;
  }
}

void TDispatcher::handle(TGameMsg msg) {
  BusyRaise busy(*this);
  if (barriers_.contains(msg.Name)) takeBack(queuedBarriers_, "barrier");
  if (LocalCfg.IsWriteDebugLog) WriteDebugLogC("toDisposeMsg:" + JoinMessageLines(loggedLines(msg), kShownSeparator));

  auto it = handlers_.find(msg.Name);
  if (it == handlers_.end() || !it->second.Routine) {
    writeBothLogs(LogTimeStamp() + " DisposeMessage Error no DisposeProc:" + msg.Name);
    return;
  }
  // Copies: a handler may register its own name again, replacing what runs.
  TMsgRoutine routine = it->second.Routine;
  bool proxy = false;
  auto p = handlers_.find(msg.Name + std::string(kProxySuffix));
  if (p != handlers_.end() && p->second.Routine) {
    routine = p->second.Routine;
    proxy = true;
  }

  try {
    if (proxy) {
      msg.Fields.insert(msg.Fields.begin(), msg.Name);
      routine(msg.Fields, msg.Tick);
      msg.Fields.erase(msg.Fields.begin());
    } else {
      routine(msg.Fields, msg.Tick);
    }
  } catch (...) {
    lastFailed() = msg.Name;
    SetCrashReportLastFailedMessage(msg.Name);
    if (proxy && !msg.Fields.empty()) msg.Fields.erase(msg.Fields.begin());
    std::vector<std::string> lines = loggedLines(msg);
    std::string line = LogTimeStamp() + " DisposeMessage Error :" + msg.Name;
    for (size_t f = 1; f < lines.size(); ++f) line += lines[f] + "\n";
    writeBothLogs(line);
    throw;  // the message object's guard reports it
  }
}

void TDispatcher::lockUp(std::atomic<int32_t>& count, std::string_view line) {
  int32_t now = ++count;
  if (LocalCfg.IsWriteDebugLog) WriteDebugLogC(std::string(line) + std::to_string(now));
}

void TDispatcher::unlockDown(std::atomic<int32_t>& count, std::string_view line, std::string_view operation) {
  std::optional<int32_t> now = takeBack(count, operation);
  if (!now) return;
  if (LocalCfg.IsWriteDebugLog) WriteDebugLogC(std::string(line) + std::to_string(*now));
  if (*now == 0) requestDrain();
}

void TDispatcher::Register(std::string_view name, TMsgHandler handler) { RegisterEx(name, false, std::move(handler)); }

void TDispatcher::RegisterEx(std::string_view name, bool passGeneric, TMsgHandler handler) {
  std::string key(name);
  handlers_[key] = std::move(handler);
  passGeneric_[std::move(key)] = passGeneric;
}

bool TDispatcher::Unregister(std::string_view name, const void* object) {
  auto it = handlers_.find(std::string(name));
  if (it == handlers_.end() || it->second.Object != object) return false;
  handlers_.erase(it);
  return true;
}

void TDispatcher::Lock() { lockUp(busy_, "Locked  :"); }
void TDispatcher::Unlock() { unlockDown(busy_, "UnLocked:", "Unlock"); }
void TDispatcher::GenericLock() { lockUp(generic_, "Generic Locked :"); }
void TDispatcher::GenericUnlock() { unlockDown(generic_, "Generic UnLocked:", "GenericUnlock"); }
void TDispatcher::SecondLock() { lockUp(second_, "Second Locked  :"); }
void TDispatcher::SecondUnlock() { unlockDown(second_, "Second UnLocked:", "SecondUnlock"); }
// The third group writes the second group's lines.
void TDispatcher::ThirdLock() { lockUp(third_, "Second Locked  :"); }
void TDispatcher::ThirdUnlock() { unlockDown(third_, "Second UnLocked:", "ThirdUnlock"); }

std::shared_ptr<IMultiEvent> TDispatcher::GetMultiEvent() {
  if (!multiEvent_)
    multiEvent_ = std::make_shared<TMultiEvent>([this](const TGameMsgListener& listener) {
      if (current_ != nullptr) listener(*current_);
    });
  return multiEvent_;
}

void TDispatcher::AddBarrier(std::string_view name) {
  auto [it, added] = barriers_.emplace(name);
  if (!added) return;
  for (const TGameMsg& msg : queue_)
    if (msg.Name == *it) ++queuedBarriers_;
}

int TDispatcher::Count() const { return int(queue_.size()); }

namespace {
size_t checkedIndex(int index, size_t size) {
  if (index < 0 || size_t(index) >= size) RaiseListIndexError(index);
  return size_t(index);
}
}  // namespace

void TDispatcher::SetMsg(int index, TGameMsg msg) {
  TGameMsg& slot = queue_[checkedIndex(index, queue_.size())];
  // The queued-barrier count follows the queue, or a replaced barrier would hold the
  // pass-generic names for good.
  if (barriers_.contains(slot.Name)) takeBack(queuedBarriers_, "SetMsg");
  if (barriers_.contains(msg.Name)) ++queuedBarriers_;
  slot = std::move(msg);
}

TGameMsg TDispatcher::GetMsg(int index) const { return queue_[checkedIndex(index, queue_.size())]; }

void TDispatcher::AddSecondLockName(std::string_view name) {
  secondNames_.emplace(name);
  passGeneric_[std::string(name)] = true;
}

void TDispatcher::AddThirdLockName(std::string_view name) {
  thirdNames_.emplace(name);
  passGeneric_[std::string(name)] = true;
}
