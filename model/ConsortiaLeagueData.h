#pragma once
// Keyed item lists of the guild league, owned by the hall's task-prop manager: items with
// an id, a name and texts, added or updated by id or by name and sorted by one text.

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/unitInter.h"

class TDataBase : public VObject {
 public:
  TDataBase* SetId(int32_t id) {
    Id = id;
    return this;
  }
  void SetName(std::string_view name) { Name = name; }
  void SetText2(std::string_view text) { Text2 = text; }
  void SetValue(int32_t value) { Value = value; }

  int32_t Id = 0;
  std::string Name;
  std::string Text2;
  int32_t ListIndex = 0;  // the position at which the list took the item
  int32_t Value = 1;
};

class TConsortiaLeagueData : public TDataBase {
 public:
  void SetTextA(std::string_view text) { TextA = text; }
  void SetTextB(std::string_view text) { TextB = text; }
  void SetTextC(std::string_view text) { TextC = text; }

  std::string TextA;
  std::string TextB;
  std::string TextC;
};

class TDataBaseList : public VObject {
 public:
  ~TDataBaseList() override = default;

  int Count() const { return static_cast<int>(items_.size()); }
  // nullptr for an index outside the list.
  TDataBase* GetItem(int index) const;

  // Copies item's name, second text, value and id into the stored item at index (nothing
  // for an index outside the list).
  virtual void Update(int index, const TDataBase& item);
  virtual void SetItemId(TDataBase& item, int32_t id);
  // When an item with item's id (or name, byte for byte) is stored, it is updated from
  // item, added is false and item is handed back; otherwise the list takes item, sets its
  // list index to its position, added is true and nullptr comes back.
  virtual std::unique_ptr<TDataBase> AddOrUpdateById(std::unique_ptr<TDataBase> item, bool& added);
  virtual std::unique_ptr<TDataBase> AddOrUpdateByName(std::unique_ptr<TDataBase> item, bool& added);
  virtual void Clear();

  // 1 by name, 2 by text B, 3 by text A, ascending as byte strings (an item without the
  // league texts sorts as empty); any other kind leaves the order. Under the process-wide
  // sort lock, unless the list holds fewer than 2 items.
  void Sort(int kind);

 protected:
  std::unique_ptr<TDataBase> addOrUpdate(std::unique_ptr<TDataBase> item, bool& added, bool byId);

  std::vector<std::unique_ptr<TDataBase>> items_;
};

class TConsortianLeagueCaseData : public TDataBaseList {
 public:
  // The base's copy, then item's three texts when both are league items.
  void Update(int index, const TDataBase& item) override;
  void SetItemId(TDataBase& item, int32_t id) override { item.SetId(id); }
};

// The lock every Sort takes; exposed so its users can see it is the only one.
std::mutex& ConsortiaLeagueSortLock();

// "name,text A,text B[,...]": a new item; nullptr for an empty text. Missing parts stay
// empty and anything after the third comma is dropped.
std::unique_ptr<TConsortiaLeagueData> ParseConsortiaLeagueData(std::string_view text);
