#include "sprites/InvalidateRegionEngine.h"

#include <algorithm>

uint32_t VInvalidateRegionEngine::find(TPaintId id) const {
  if (Slots.empty()) return kNone;
  const size_t mask = Slots.size() - 1;
  for (size_t i = slotOf(id);; i = (i + 1) & mask) {
    const uint32_t e = Slots[i];
    if (e == kNone || Entries[e].Id == id) return e;
  }
}

size_t VInvalidateRegionEngine::slotHolding(uint32_t index) const {
  const size_t mask = Slots.size() - 1;
  size_t i = slotOf(Entries[index].Id);
  while (Slots[i] != index) i = (i + 1) & mask;
  return i;
}

void VInvalidateRegionEngine::insert(uint32_t index) {
  const size_t mask = Slots.size() - 1;
  size_t i = slotOf(Entries[index].Id);
  while (Slots[i] != kNone) i = (i + 1) & mask;
  Slots[i] = index;
}

void VInvalidateRegionEngine::eraseSlot(size_t slot) {
  // Later entries of the same run move back over the hole, unless their own slot lies
  // after it: every entry stays reachable from its slot without marks left behind.
  const size_t mask = Slots.size() - 1;
  for (size_t j = (slot + 1) & mask; Slots[j] != kNone; j = (j + 1) & mask) {
    const size_t home = slotOf(Entries[Slots[j]].Id);
    const bool between = slot <= j ? (slot < home && home <= j) : (slot < home || home <= j);
    if (between) continue;
    Slots[slot] = Slots[j];
    slot = j;
  }
  Slots[slot] = kNone;
}

void VInvalidateRegionEngine::rehash(size_t capacity) {
  Slots.assign(capacity, kNone);
  Shift = 32 - std::countr_zero(capacity);
  for (uint32_t e = 0; e < Entries.size(); ++e) insert(e);
}

bool VInvalidateRegionEngine::TryGetRect(TPaintId id, TRect& rect) {
  const uint32_t e = find(id);
  if (e == kNone || Entries[e].LastFrame != Frame - 1) return false;
  rect = Entries[e].Last;
  return true;
}

void VInvalidateRegionEngine::AddRect(TPaintId id, const TRect& rect) {
  uint32_t e = find(id);
  if (e == kNone) {
    e = static_cast<uint32_t>(Entries.size());
    TIdRects added;
    added.Id = id;
    added.LastFrame = Frame - 2;  // not drawn in the last frame, whatever the count
    Entries.push_back(added);
    // At most half the slots taken: a probe meets a free slot soon.
    if (Entries.size() * 2 > Slots.size())
      rehash(std::max<size_t>(16, std::bit_ceil(Entries.size() * 4)));
    else
      insert(e);
  } else if (Entries[e].NowFrame == Frame) {
    Entries[e].Now = Entries[e].Now.United(rect);
    return;
  }
  Entries[e].Now = rect;
  Entries[e].NowFrame = Frame;
}

void VInvalidateRegionEngine::Compute() {
  Recorded = 0;
  for (uint32_t e = 0; e < Entries.size();) {
    TIdRects& r = Entries[e];
    const bool before = r.LastFrame == Frame - 1, now = r.NowFrame == Frame;
    if (!now) {
      // Not painted this frame: hidden, freed, renewed or gone off the screen. The last
      // entry takes its place, and is looked at next.
      if (before) Dirty.push_back(r.Last);
      eraseSlot(slotHolding(e));
      const uint32_t last = static_cast<uint32_t>(Entries.size() - 1);
      if (e != last) {
        Slots[slotHolding(last)] = e;
        Entries[e] = Entries[last];
      }
      Entries.pop_back();
      continue;
    }
    if (!before) {
      Dirty.push_back(r.Now);  // a new sprite, or one whose paint id changed
    } else if (!(r.Last == r.Now)) {
      Dirty.push_back(r.Last);
      Dirty.push_back(r.Now);
    }
    r.Last = r.Now;
    r.LastFrame = Frame;
    ++Recorded;
    ++e;
  }
  ++Frame;
}

bool VInvalidateRegionEngine::GetDirty(int index, TRect& rect) {
  if (index < 0 || index >= DirtyCount()) return false;
  rect = Dirty[static_cast<size_t>(index)];
  return true;
}
