/*
 * Keeps the tab order as a vector of groups sorted by number, each holding its sprites in visiting
 * order, plus a set for quick membership tests. Add and Remove change both together, so a sprite
 * is in the set exactly when it is in one group, and no group stays empty. NextOf relies on that
 * to take the first sprite without further checks.
 */
#include "sprites/TabFocusEngine.h"

#include <algorithm>

int VTabFocusEngine::Add(AbstractSprite* sprite, int32_t group, int position) {
  // Removing first turns a repeated Add into a move. It may also erase a group, so it must come
  // before the search below, and position counts the sprites left after the removal.
  Remove(sprite);
  registered_.insert(sprite);
  auto it = std::find_if(groups_.begin(), groups_.end(),
                         [group](const TTabFocusGroupSprite& g) { return g.Group >= group; });
  // The search stops at the first group not below the wanted one, so inserting there keeps the
  // numbers ascending: with groups 1 and 5, group 3 goes in before 5.
  if (it == groups_.end() || it->Group != group) {
    it = groups_.insert(it, TTabFocusGroupSprite{group, {}});
  }
  auto& sprites = it->Sprites;
  if (position < 0 || position >= static_cast<int>(sprites.size())) {
    sprites.push_back(sprite);
    return static_cast<int>(sprites.size()) - 1;
  }
  sprites.insert(sprites.begin() + position, sprite);
  return position;
}

void VTabFocusEngine::Remove(AbstractSprite* sprite) {
  if (groups_.empty() || registered_.erase(sprite) == 0) return;
  for (auto g = groups_.begin(); g != groups_.end(); ++g) {
    auto it = std::find(g->Sprites.begin(), g->Sprites.end(), sprite);
    if (it == g->Sprites.end()) continue;
    g->Sprites.erase(it);
    // Erasing the group invalidates g, so the loop must end here.
    if (g->Sprites.empty()) groups_.erase(g);
    return;
  }
}

AbstractSprite* VTabFocusEngine::NextOf(AbstractSprite* current) const {
  if (groups_.empty()) return nullptr;
  // Tab order flattened: every registered sprite once, groups ascending.
  std::vector<AbstractSprite*> order;
  for (const auto& g : groups_) order.insert(order.end(), g.Sprites.begin(), g.Sprites.end());
  auto at = current ? std::find(order.begin(), order.end(), current) : order.end();
  if (at == order.end()) return order.front();
  const size_t start = static_cast<size_t>(at - order.begin());
  for (size_t step = 1; step < order.size(); ++step) {
    // With three sprites and current at index 2, the steps visit 0 and then 1; current itself is
    // never offered.
    AbstractSprite* candidate = order[(start + step) % order.size()];
    if (canFocus_ && canFocus_(candidate)) return candidate;
  }
  return nullptr;
}
