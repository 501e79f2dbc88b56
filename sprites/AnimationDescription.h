#pragma once
// One line of text that describes an animation: its kind, its parameters and the values
// it applies one after another, one per frame time:
//   Kind "|" Key "=" Value { ";" Key "=" Value } ":" V1 { ";" Vn }
// "Indexing|FrameTime=33;TotalLoops=1:0;1;2" shows frames 0, 1 and 2, 33 ms each.

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// Splits text into items at delimiter and at every blank or control character outside
// double quotes. Blanks next to a delimiter are skipped, a quoted text is one item without
// its quotes (a doubled quote inside stands for one), and a delimiter at the very end adds
// an empty item. Double-byte characters are never split.
std::vector<std::string> SplitDelimitedText(std::string_view text, char delimiter);

class VAnimationDescription {
 public:
  VAnimationDescription() = default;
  // A text without a kind or a value part leaves the description empty; a missing or
  // non-numeric FrameTime or TotalLoops raises EConvertError.
  explicit VAnimationDescription(std::string_view text);

  // The parameter's text; empty when absent. Keys are matched without regard to case.
  std::string GetParam(std::string_view name) const;
  bool HasParam(std::string_view name) const;
  // Empty outside the list.
  std::string GetValue(int32_t index) const;

  const std::string& GetKind() const { return Kind; }
  const std::string& GetObjectName() const { return ObjectName; }
  int32_t GetFrameTime() const { return FrameTime; }
  int32_t GetTotalLoops() const { return TotalLoops; }
  int32_t GetValueCount() const { return ValueCount; }
  const std::vector<std::string>& GetValues() const { return Values; }
  const std::vector<std::pair<std::string, std::string>>& GetParameters() const { return Parameters; }

 private:
  // Keeps the first value of a key.
  void addParam(std::string key, std::string value);

  std::string Kind;
  std::string ObjectName;
  int32_t FrameTime = 0;
  int32_t TotalLoops = 0;
  int32_t ValueCount = 0;
  std::vector<std::string> Values;
  // In the order given.
  std::vector<std::pair<std::string, std::string>> Parameters;
};
