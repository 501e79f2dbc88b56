#pragma once
// Picture data kept in memory by name, bounded by count, size and age: the photos the hall
// document is handed are kept here so that a card showing the same photo again finds it.
// GUI thread only.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>

struct TResInfo {
  std::string Name;
  uint32_t LastUse = 0;  // millisecond tick
  uint64_t UseNumber = 0;  // orders uses within one millisecond
  std::string Data;
};

class TResCache {
 public:
  TResCache(uint32_t maxCount, uint32_t maxBytes, uint32_t maxAgeMs);

  // Creates the entry when absent, replaces its bytes and renews its use, then trims.
  void Put(const std::string& name, const void* data, size_t length);
  void Put(const std::string& name, std::string_view data) { Put(name, data.data(), data.size()); }
  // False when absent. Otherwise the use is renewed; with a buffer, false when size is
  // below the data's length (size unchanged, nothing copied), else the bytes are copied;
  // size := the data's length. Trims afterwards in every case, an absent name too.
  bool Get(const std::string& name, void* buffer, uint32_t& size);
  // Get without a buffer: it renews the entry's use too.
  bool Has(const std::string& name, uint32_t& size);
  void Remove(const std::string& name);
  // Most recently used first, each entry stays while fewer than the maximum count and at
  // most the maximum bytes were kept before it and it was used within the maximum age. So
  // the entry that first carries the kept bytes over the maximum still stays.
  void Trim();

  size_t Count() const { return entries_.size(); }
  // Null when absent; does not renew the use.
  const TResInfo* Find(const std::string& name) const;
  // Where the millisecond tick comes from (GetTickCount32 unless a test sets another).
  void SetTickSource(std::function<uint32_t()> source) { tickSource_ = std::move(source); }

 private:
  uint32_t now() const;
  void touch(TResInfo& info);

  std::unordered_map<std::string, std::unique_ptr<TResInfo>> entries_;
  uint32_t maxBytes_;
  uint32_t maxCount_;
  uint32_t maxAgeMs_;
  uint64_t uses_ = 0;
  std::function<uint32_t()> tickSource_;
};

inline constexpr uint32_t kPhotoCacheMaxCount = 200;
inline constexpr uint32_t kPhotoCacheMaxBytes = 2097152;
inline constexpr uint32_t kPhotoCacheMaxAgeMs = 1800000;

// The program's one photo cache (200 entries, 2 MiB, 30 minutes), made on first use.
TResCache& PhotoCache();
