#pragma once
// Action chains: a sequence of steps (animations, waits, moves) with calls hung between
// them. Every visible reaction of a screen runs as one. A cancelled chain completes at once
// but still makes, in order, every call it owed, so the data and the screen end as if it
// had run to its end; a controller skips animations by cancelling a chain instead of
// starting it.
//
// Ownership: the head owns the whole chain. Each step owns its completion items (calls and
// the steps that follow it) and frees them with itself, so freeing the head frees the chain.
// A step's Next is only a link to the step that follows, which its own completion list owns.
//
// A call may cancel or free the chain it belongs to: every step checks that it still lives
// after each call out of it.

#include <functional>
#include <memory>
#include <type_traits>
#include <utility>
#include <vector>

class TFunctor {
 public:
  TFunctor() = default;
  virtual ~TFunctor() = default;
  TFunctor(const TFunctor&) = delete;
  TFunctor& operator=(const TFunctor&) = delete;

  virtual void Invoke() = 0;
};

class TAction : public TFunctor {
 public:
  virtual bool IsDone() = 0;
  virtual void Cancel() = 0;
  virtual void AddCompletion(std::unique_ptr<TFunctor> item) = 0;
  virtual void AddFollower(std::unique_ptr<TAction> action) = 0;
  // Links the action as the step after the chain's last one, without taking it.
  virtual void Append(TAction* action) = 0;
};

class TAbstractAction : public TAction {
 public:
  TAbstractAction();
  ~TAbstractAction() override;

  // Starts the step; this one is done at once.
  void Invoke() override { Complete(); }
  // A chain is done when its last step is.
  bool IsDone() override;
  void Cancel() override { DoCancel(); }
  // Both land on the chain's last step, in the order they are added.
  void AddCompletion(std::unique_ptr<TFunctor> item) override;
  void AddFollower(std::unique_ptr<TAction> action) override;
  void Append(TAction* action) override;

  // Completes: runs the completion items present now, in order, each inside a guard that
  // discards what it throws. Nothing after done or cancelled.
  virtual void Complete();
  // Cancels: the steps it holds are cancelled, and its calls are made when it had not
  // completed. Every item is freed afterwards, also when one throws (which leaves the loop).
  virtual void DoCancel();

  // The next step runs after everything already in first's chain, after the items already on
  // its last step, and becomes the new last step. first takes it.
  static void Chain(TAction* first, std::unique_ptr<TAction> next);

  TAction* GetNext() const { return next_; }
  bool GetDone() const { return done_; }
  bool GetCancelled() const { return cancelled_; }
  int CompletionCount() const { return static_cast<int>(completions_.size()); }

 protected:
  // Expires when the step is freed; kept across calls out of it.
  std::weak_ptr<const void> LifeToken() const { return life_; }

 private:
  TAction* next_ = nullptr;
  std::vector<std::unique_ptr<TFunctor>> completions_;
  bool done_ = false;
  bool cancelled_ = false;
  std::shared_ptr<const void> life_;
};

class TAbstractFunctor : public TFunctor {
 public:
  void Invoke() final { Call(); }
  virtual void Call() = 0;

  static std::unique_ptr<TAbstractFunctor> Create(std::function<void()> method);
  // The arguments are copied now and passed in order; a call of more than ten does nothing.
  template <typename Method, typename... Args>
  static std::unique_ptr<TAbstractFunctor> CreateWithParams(Method method, Args... params);
};

class TPointersParamsFunctor : public TAbstractFunctor {
 public:
  static constexpr int MaxParams = 10;

  TPointersParamsFunctor(std::function<void()> boundCall, int paramCount)
      : call_(std::move(boundCall)), paramCount_(paramCount) {}
  void Call() override;
  int GetParamCount() const { return paramCount_; }

 private:
  std::function<void()> call_;
  int paramCount_;
};

template <typename Method, typename... Args>
std::unique_ptr<TAbstractFunctor> TAbstractFunctor::CreateWithParams(Method method,
                                                                     Args... params) {
  constexpr int count = static_cast<int>(sizeof...(Args));
  if constexpr (count > TPointersParamsFunctor::MaxParams) {
    return std::make_unique<TPointersParamsFunctor>(nullptr, count);
  } else {
    static_assert(std::is_invocable_v<Method&, Args&...>, "the method cannot take these arguments");
    return std::make_unique<TPointersParamsFunctor>(
        [method = std::move(method), ... params = std::move(params)]() mutable {
          method(params...);
        },
        count);
  }
}

// Runs chains one after another. It holds the chain that runs and hands each finished one
// back through OnChainDone; the owner frees it later, never inside that call (a call of the
// chain is still running then).
class TActionManager {
 public:
  using ChainDoneEvent = std::function<void(std::unique_ptr<TAbstractAction> chain)>;

  explicit TActionManager(ChainDoneEvent onChainDone);
  // Cancels the running chain, so every call it owed is made.
  ~TActionManager();
  TActionManager(const TActionManager&) = delete;
  TActionManager& operator=(const TActionManager&) = delete;

  // Queues the chain behind the running one (it starts when that one's last step
  // completes, or at once when that step is completing), or with skip cancels everything
  // queued, making every queued call at once.
  void Add(std::unique_ptr<TAbstractAction> chain, bool skip);
  void CancelAll();

  TAbstractAction* GetCurrent() const { return current_.get(); }
  int GetCounter() const { return counter_; }

 private:
  void chainDone(int number);

  std::unique_ptr<TAbstractAction> current_;
  int counter_ = 0;
  ChainDoneEvent onChainDone_;
  std::shared_ptr<const void> life_;
};
