/*
 * Cuts message text into lines and keeps two generations of them, the current message and the one
 * before.
 */
#include "protocol/ProtocolData.h"
#include "foundation/Errors.h"

#include <stdexcept>

namespace {

const std::string& lineAt(const std::vector<std::string>& lines, int index) {
  // The negative test comes first, because the cast would turn -1 into a huge size.
  if (index < 0 || size_t(index) >= lines.size())
    RaiseListIndexError(index);
  return lines[size_t(index)];
}

}  // namespace

std::vector<std::string> SplitTextLines(std::string_view text) {
  std::vector<std::string> lines;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find_first_of("\r\n", start);
    if (end == std::string_view::npos) {
      lines.emplace_back(text.substr(start));
      break;
    }
    lines.emplace_back(text.substr(start, end - start));
    // CR LF counts as one break: "a\r\n\r\nb" gives "a", "" and "b".
    start = end + (text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n' ? 2 : 1);
  }
  return lines;
}

void VProtocolData::UpdateLines(std::vector<std::string> lines, uint32_t tick) {
  // The current lines must move out before the new ones are assigned. A first update leaves the
  // old lines empty, so HasOld stays false.
  oldLines_ = lines_ ? std::move(*lines_) : std::vector<std::string>{};
  oldTick_ = tick_;
  lines_ = std::move(lines);
  tick_ = tick;
}

const std::string& VProtocolData::GetLine(int index) const {
  // Stands in while no message is held, so every index is out of range.
  static const std::vector<std::string> none;
  return lineAt(lines_ ? *lines_ : none, index);
}

const std::string& VProtocolData::GetOldLine(int index) const { return lineAt(oldLines_, index); }
