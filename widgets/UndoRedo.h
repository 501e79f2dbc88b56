#pragma once
// A generic undo history of state snapshots. Each snapshot knows how to capture the state
// of what it belongs to and how to put it back; the history only orders them.

#include <cstddef>
#include <deque>
#include <memory>

class IStateData {
 public:
  virtual ~IStateData() = default;
  // Takes the current state of the owner into the snapshot.
  virtual void Capture() = 0;
  // Puts the snapshot back into the owner.
  virtual void Restore() = 0;
};

using TStateDataRef = std::shared_ptr<IStateData>;

class IUndoRedo {
 public:
  virtual ~IUndoRedo() = default;
  virtual size_t Count() const = 0;
  virtual bool CanRedo() const = 0;
  virtual bool CanUndo() const = 0;
  virtual size_t GetDepth() const = 0;
  // Lowering the depth drops the oldest snapshots as Push does.
  virtual void SetDepth(size_t depth) = 0;
  virtual void Clear() = 0;
  // Appends the snapshot and puts the position after it.
  virtual void Push(TStateDataRef state) = 0;
  // Null when nothing can be undone.
  virtual TStateDataRef Undo() = 0;
  // Removes the newest snapshot and gives it (null when empty).
  virtual TStateDataRef DropLast() = 0;
  // Drops the snapshots after the current one.
  virtual void TruncateRedo() = 0;
  // Null when nothing can be redone.
  virtual TStateDataRef Redo() = 0;
};

class TUndoRedo final : public IUndoRedo {
 public:
  explicit TUndoRedo(size_t depth) : Depth(depth) {}

  size_t Count() const override { return States.size(); }
  bool CanRedo() const override { return Position + 1 < States.size(); }
  bool CanUndo() const override { return Position > 0; }
  size_t GetDepth() const override { return Depth; }
  void SetDepth(size_t depth) override;
  void Clear() override;
  void Push(TStateDataRef state) override;
  TStateDataRef Undo() override;
  TStateDataRef DropLast() override;
  void TruncateRedo() override;
  TStateDataRef Redo() override;

  size_t GetPosition() const { return Position; }

 private:
  void trim();

  std::deque<TStateDataRef> States;
  size_t Position = 0;
  size_t Depth;
};
