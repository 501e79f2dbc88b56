/*
 * Keeps an owning list of records that merges new entries into stored ones by id or name, and
 * sorts them by a chosen text. A record parsed from comma-separated text can be handed to the
 * list, which either takes it over or copies its fields into the match. Sorting in all lists
 * shares one lock.
 */
#include "model/ConsortiaLeagueData.h"

#include <algorithm>

namespace {

// Head := the text before the first separator, text := the rest after it; without one
// head is the whole text and text becomes empty.
std::string splitFirst(std::string_view& text, char separator) {
  const size_t at = text.find(separator);
  std::string head(text.substr(0, at));
  text = at == std::string_view::npos ? std::string_view() : text.substr(at + 1);
  return head;
}

const std::string& sortKey(const TDataBase& item, int kind) {
  // Static because the function returns a reference, which must outlive the call. Records of
  // another type get this empty key and so sort first for kinds 2 and 3.
  static const std::string empty;
  if (kind == 1) return item.Name;
  const auto* league = dynamic_cast<const TConsortiaLeagueData*>(&item);
  if (league == nullptr) return empty;
  return kind == 2 ? league->TextB : league->TextA;
}

}  // namespace

// The mutex is not recursive: a thread that already holds it must not call Sort.
std::mutex& ConsortiaLeagueSortLock() {
  static std::mutex lock;
  return lock;
}

TDataBase* TDataBaseList::GetItem(int index) const {
  if (index < 0 || index >= Count()) return nullptr;
  return items_[static_cast<size_t>(index)].get();
}

void TDataBaseList::Update(int index, const TDataBase& item) {
  TDataBase* stored = GetItem(index);
  if (stored == nullptr || stored == &item) return;
  // Fields are copied into the existing object, so pointers to it stay valid and its ListIndex is
  // kept.
  stored->Name = item.Name;
  stored->Text2 = item.Text2;
  stored->Value = item.Value;
  stored->Id = item.Id;
}

void TDataBaseList::SetItemId(TDataBase&, int32_t) {}

// A returned item was merged into the first match and still belongs to the caller. Null means the
// list took it, or that null was passed in; added tells the two apart.
std::unique_ptr<TDataBase> TDataBaseList::addOrUpdate(std::unique_ptr<TDataBase> item, bool& added, bool byId) {
  added = false;
  if (!item) return item;
  for (size_t i = 0; i < items_.size(); ++i) {
    const bool same = byId ? items_[i]->Id == item->Id : items_[i]->Name == item->Name;
    if (!same) continue;
    Update(static_cast<int>(i), *item);
    return item;
  }
  // Set before the move empties item. Sort does not renumber it, so it records the place at
  // insertion.
  item->ListIndex = Count();
  items_.push_back(std::move(item));
  added = true;
  return nullptr;
}

std::unique_ptr<TDataBase> TDataBaseList::AddOrUpdateById(std::unique_ptr<TDataBase> item, bool& added) {
  return addOrUpdate(std::move(item), added, true);
}

std::unique_ptr<TDataBase> TDataBaseList::AddOrUpdateByName(std::unique_ptr<TDataBase> item, bool& added) {
  return addOrUpdate(std::move(item), added, false);
}

void TDataBaseList::Clear() { items_.clear(); }

void TDataBaseList::Sort(int kind) {
  if (items_.size() < 2 || kind < 1 || kind > 3) return;
  std::lock_guard<std::mutex> guard(ConsortiaLeagueSortLock());
  // Stable, so records with equal keys keep their earlier order.
  std::stable_sort(items_.begin(), items_.end(), [kind](const auto& a, const auto& b) {
    return sortKey(*a, kind) < sortKey(*b, kind);
  });
}

void TConsortianLeagueCaseData::Update(int index, const TDataBase& item) {
  TDataBaseList::Update(index, item);
  auto* stored = dynamic_cast<TConsortiaLeagueData*>(GetItem(index));
  const auto* from = dynamic_cast<const TConsortiaLeagueData*>(&item);
  // The extra texts are copied only when both records have them; a bad index leaves stored null
  // and ends here too.
  if (stored == nullptr || from == nullptr || stored == from) return;
  stored->TextA = from->TextA;
  stored->TextB = from->TextB;
  stored->TextC = from->TextC;
}

std::unique_ptr<TConsortiaLeagueData> ParseConsortiaLeagueData(std::string_view text) {
  if (text.empty()) return nullptr;
  auto item = std::make_unique<TConsortiaLeagueData>();
  // The calls must follow the field order, as each cuts its field off text. "a,b" leaves TextB
  // empty, and anything after a third comma is dropped.
  item->Name = splitFirst(text, ',');
  item->TextA = splitFirst(text, ',');
  item->TextB = splitFirst(text, ',');
  return item;
}
