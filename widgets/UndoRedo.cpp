/*
 * Keeps snapshots oldest first in a deque, with Position as the cursor that Undo and Redo move
 * before they read. Push appends at the very end, so redoable snapshots stay in the history unless
 * TruncateRedo has run first.
 */
#include "widgets/UndoRedo.h"

#include <algorithm>

void TUndoRedo::trim() {
  while (States.size() > Depth) {
    States.pop_front();
    // Position moves down with the shifted indexes: at depth 3, a fourth Push gives size 4 and
    // Position 4, then both become 3.
    if (Position > 0) --Position;
  }
}

void TUndoRedo::SetDepth(size_t depth) {
  Depth = depth;
  trim();
}

void TUndoRedo::Clear() {
  States.clear();
  Position = 0;
}

void TUndoRedo::Push(TStateDataRef state) {
  States.push_back(std::move(state));
  Position = States.size();
  trim();
}

TStateDataRef TUndoRedo::Undo() {
  if (!CanUndo()) return nullptr;
  --Position;
  return States[Position];
}

TStateDataRef TUndoRedo::DropLast() {
  if (States.empty()) return nullptr;
  TStateDataRef last = std::move(States.back());
  States.pop_back();
  Position = std::min(Position, States.size());
  return last;
}

void TUndoRedo::TruncateRedo() {
  if (Position + 1 < States.size()) States.resize(Position + 1);
}

TStateDataRef TUndoRedo::Redo() {
  if (!CanRedo()) return nullptr;
  ++Position;
  return States[Position];
}
