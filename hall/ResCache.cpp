/*
 * Holds byte strings by name in a hash map and drops those that fall outside its limits. Put and
 * Get stamp the entry they make or find with a tick and a running number and then call Trim, which
 * sorts the entries by last use and removes the surplus. A pointer from Find is therefore good
 * only until its entry is trimmed or removed.
 */
#include "hall/ResCache.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "platform/Tick.h"

TResCache::TResCache(uint32_t maxCount, uint32_t maxBytes, uint32_t maxAgeMs)
    : maxBytes_(maxBytes), maxCount_(maxCount), maxAgeMs_(maxAgeMs) {}

uint32_t TResCache::now() const { return tickSource_ ? tickSource_() : GetTickCount32(); }

void TResCache::touch(TResInfo& info) {
  info.LastUse = now();
  info.UseNumber = ++uses_;
}

void TResCache::Put(const std::string& name, const void* data, size_t length) {
  std::unique_ptr<TResInfo>& slot = entries_[name];
  if (!slot) {
    slot = std::make_unique<TResInfo>();
    slot->Name = name;
  }
  slot->Data.assign(static_cast<const char*>(data), length);
  touch(*slot);
  Trim();
}

bool TResCache::Get(const std::string& name, void* buffer, uint32_t& size) {
  const auto it = entries_.find(name);
  if (it == entries_.end()) {
    Trim();
    return false;
  }
  TResInfo& info = *it->second;
  touch(info);
  bool result = true;
  if (buffer != nullptr && size < info.Data.size()) {
    result = false;
  } else {
    if (buffer != nullptr) std::memcpy(buffer, info.Data.data(), info.Data.size());
    // Set before Trim, which removes even this newest entry when the count limit is 0.
    size = static_cast<uint32_t>(info.Data.size());
  }
  Trim();
  return result;
}

bool TResCache::Has(const std::string& name, uint32_t& size) { return Get(name, nullptr, size); }

void TResCache::Remove(const std::string& name) { entries_.erase(name); }

const TResInfo* TResCache::Find(const std::string& name) const {
  const auto it = entries_.find(name);
  return it == entries_.end() ? nullptr : it->second.get();
}

void TResCache::Trim() {
  const uint32_t tick = now();
  struct Aged {
    uint32_t age;
    uint64_t use;
    const std::string* name;
  };
  // Ages, not ticks: the tick wraps, and an age taken across the wrap is still right.
  std::vector<Aged> order;
  order.reserve(entries_.size());
  for (const auto& [name, info] : entries_) order.push_back({TickElapsed(tick, info->LastUse), info->UseNumber, &name});
  std::sort(order.begin(), order.end(), [](const Aged& a, const Aged& b) {
    return a.age != b.age ? a.age < b.age : a.use > b.use;
  });
  uint32_t keptCount = 0;
  uint64_t keptBytes = 0;
  std::vector<std::string> gone;
  for (const Aged& entry : order) {
    // With a limit of 100 bytes and entries of 60, 50 and 10 from newest to oldest, the first two
    // stay, since 60 is still within the limit, and the third goes, since 110 is not.
    if (keptCount >= maxCount_ || keptBytes > maxBytes_ || entry.age > maxAgeMs_) {
      // The name is copied because entry.name points at the map's own key, which the erase below
      // destroys.
      gone.push_back(*entry.name);
      continue;
    }
    ++keptCount;
    keptBytes += entries_.at(*entry.name)->Data.size();
  }
  for (const std::string& name : gone) entries_.erase(name);
}

TResCache& PhotoCache() {
  static TResCache cache(kPhotoCacheMaxCount, kPhotoCacheMaxBytes, kPhotoCacheMaxAgeMs);
  return cache;
}
