#pragma once
// Tab order: sprites registered in numbered groups, visited group by group in ascending
// number and inside a group in registration order.

#include <cstdint>
#include <functional>
#include <unordered_set>
#include <vector>

#include "foundation/unitInter.h"

class AbstractSprite;

class ITabFocusEngine {
 public:
  // Registers the sprite once, in the group, at position (appended when out of range);
  // answers the position used.
  virtual int Add(AbstractSprite* sprite, int32_t group, int position) = 0;
  virtual int AddLast(AbstractSprite* sprite, int32_t group) = 0;
  virtual void Remove(AbstractSprite* sprite) = 0;

 protected:
  ~ITabFocusEngine() = default;
};

struct TTabFocusGroupSprite {
  int32_t Group = 0;
  std::vector<AbstractSprite*> Sprites;
};

class VTabFocusEngine : public VObject, public ITabFocusEngine {
 public:
  using CanFocusTest = std::function<bool(AbstractSprite*)>;

  explicit VTabFocusEngine(CanFocusTest canFocus) : canFocus_(std::move(canFocus)) {}

  int Add(AbstractSprite* sprite, int32_t group, int position) override;
  int AddLast(AbstractSprite* sprite, int32_t group) override { return Add(sprite, group, -1); }
  void Remove(AbstractSprite* sprite) override;

  // The next sprite after current that passes the test, wrapping round; null when no
  // other one does. For an unregistered current, the first sprite of the first group.
  AbstractSprite* NextOf(AbstractSprite* current) const;

  bool IsRegistered(AbstractSprite* sprite) const { return registered_.count(sprite) != 0; }
  const std::vector<TTabFocusGroupSprite>& Groups() const { return groups_; }

 private:
  std::vector<TTabFocusGroupSprite> groups_;
  std::unordered_set<AbstractSprite*> registered_;
  CanFocusTest canFocus_;
};
