#pragma once
// One stored business message: its lines (line 0 the bracketed name, then one line per
// field) and arrival tick, with the lines and tick of the message of the same name before it.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The text split at each CR LF, CR or LF; a break at the very end adds no empty line.
std::vector<std::string> SplitTextLines(std::string_view text);

class VProtocolData {
 public:
  VProtocolData() = default;  // holds no lines yet
  VProtocolData(std::vector<std::string> lines, uint32_t tick) : lines_(std::move(lines)), tick_(tick) {}

  // The current lines and tick become the previous ones.
  void Update(std::string_view text, uint32_t tick) { UpdateLines(SplitTextLines(text), tick); }
  void UpdateLines(std::vector<std::string> lines, uint32_t tick);

  // The number of current lines; -1 while it holds none.
  int GetCount() const { return lines_ ? int(lines_->size()) : -1; }
  // Index outside the lines: std::out_of_range.
  const std::string& GetLine(int index) const;
  const std::string& GetOldLine(int index) const;
  bool HasOld() const { return !oldLines_.empty(); }
  void ClearOld() { oldLines_.clear(); }

  uint32_t Tick() const { return tick_; }
  uint32_t OldTick() const { return oldTick_; }
  int GetOldCount() const { return int(oldLines_.size()); }

 private:
  std::optional<std::vector<std::string>> lines_;
  uint32_t tick_ = 0;
  std::vector<std::string> oldLines_;
  uint32_t oldTick_ = 0;
};
