#include "sprites/InvalidateRegionEngine.h"

#include <utility>

bool VInvalidateRegionEngine::TryGetRect(TPaintId id, TRect& rect) {
  auto it = Previous.find(id);
  if (it == Previous.end()) return false;
  rect = it->second;
  return true;
}

void VInvalidateRegionEngine::AddRect(TPaintId id, const TRect& rect) {
  auto [it, added] = Current.try_emplace(id, rect);
  if (added) return;
  it->second = it->second.United(rect);
}

void VInvalidateRegionEngine::Compute() {
  for (const auto& [id, r] : Current) {
    auto it = Previous.find(id);
    if (it == Previous.end()) {
      Dirty.push_back(r);  // a new sprite, or one whose paint id changed
      continue;
    }
    if (!(it->second == r)) {
      Dirty.push_back(it->second);
      Dirty.push_back(r);
    }
    Previous.erase(it);
  }
  // Ids not painted this frame: hidden, freed, renewed or gone off the screen.
  for (const auto& [id, r] : Previous) Dirty.push_back(r);
  Previous.clear();
  std::swap(Current, Previous);
}

bool VInvalidateRegionEngine::GetDirty(int index, TRect& rect) {
  if (index < 0 || index >= DirtyCount()) return false;
  rect = Dirty[static_cast<size_t>(index)];
  return true;
}
