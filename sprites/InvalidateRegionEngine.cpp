#include "sprites/InvalidateRegionEngine.h"

bool VInvalidateRegionEngine::TryGetRect(TPaintId id, TRect& rect) {
  auto it = Ids.find(id);
  if (it == Ids.end() || it->second.LastFrame != Frame - 1) return false;
  rect = it->second.Last;
  return true;
}

void VInvalidateRegionEngine::AddRect(TPaintId id, const TRect& rect) {
  auto [it, added] = Ids.try_emplace(id);
  TIdRects& e = it->second;
  if (added) e.LastFrame = Frame - 2;  // not drawn in the last frame, whatever the count
  if (!added && e.NowFrame == Frame) {
    e.Now = e.Now.United(rect);
    return;
  }
  e.Now = rect;
  e.NowFrame = Frame;
}

void VInvalidateRegionEngine::Compute() {
  Recorded = 0;
  for (auto it = Ids.begin(); it != Ids.end();) {
    TIdRects& e = it->second;
    const bool before = e.LastFrame == Frame - 1, now = e.NowFrame == Frame;
    if (!now) {
      // Not painted this frame: hidden, freed, renewed or gone off the screen.
      if (before) Dirty.push_back(e.Last);
      it = Ids.erase(it);
      continue;
    }
    if (!before) {
      Dirty.push_back(e.Now);  // a new sprite, or one whose paint id changed
    } else if (!(e.Last == e.Now)) {
      Dirty.push_back(e.Last);
      Dirty.push_back(e.Now);
    }
    e.Last = e.Now;
    e.LastFrame = Frame;
    ++Recorded;
    ++it;
  }
  ++Frame;
}

bool VInvalidateRegionEngine::GetDirty(int index, TRect& rect) {
  if (index < 0 || index >= DirtyCount()) return false;
  rect = Dirty[static_cast<size_t>(index)];
  return true;
}
