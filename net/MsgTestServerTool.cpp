/*
 * Reads saved logs back into message texts and writes such texts to disk. LoadFromFile supplies
 * the whole log, ReceivedLines reduces it to the received lines and their continuations, and
 * ParseLogLine turns one such line into text with real carriage returns. The methods share no
 * state; the size bound applies to loading and saving alike.
 */
#include "net/MsgTestServerTool.h"

#include <system_error>

#include "platform/SharedFile.h"

namespace {

constexpr std::string_view kReceivedLabel = "Received:";
constexpr std::string_view kShownCarriageReturn = "{/#13/}";
// "d" stands for any digit; every other character must match itself.
constexpr std::string_view kTimeStampForm = "dddd-dd-dd dd:dd:dd";

bool isLineBreak(char c) { return c == '\r' || c == '\n'; }

std::string pathText(const std::filesystem::path& path) { return path.string(); }

}  // namespace

void TMsgTestServerTool::ParseLogLine(std::string_view line, bool& isStart, std::string& text) {
  // One byte goes at each end, so a line ending in CR LF keeps its CR. The second emptiness test
  // matters for a line that was a single line break.
  if (!line.empty() && isLineBreak(line.front())) line.remove_prefix(1);
  if (!line.empty() && isLineBreak(line.back())) line.remove_suffix(1);
  const size_t label = line.find(kReceivedLabel);
  isStart = label != std::string_view::npos;
  if (isStart) line.remove_prefix(label + kReceivedLabel.size());
  text.clear();
  text.reserve(line.size());
  for (size_t at = 0; at < line.size();) {
    // substr shortens itself near the end of the line, so a cut-off marker just fails to match and
    // is copied as it stands. "a{/#13/}b" becomes "a", CR, "b".
    if (line.substr(at, kShownCarriageReturn.size()) == kShownCarriageReturn) {
      text += '\r';
      at += kShownCarriageReturn.size();
    } else {
      text += line[at++];
    }
  }
}

std::string TMsgTestServerTool::ExtractReceived(std::string_view line) {
  const size_t label = line.find(kReceivedLabel);
  if (label == std::string_view::npos) return {};
  // The label stays in the result, so a received line with no text after it is still not empty.
  // ReceivedLines relies on this to tell it from a line without the label.
  return std::string(line.substr(label));
}

std::string TMsgTestServerTool::LoadFromFile(const std::filesystem::path& fileName) {
  std::error_code ec;
  const uintmax_t size = std::filesystem::file_size(fileName, ec);
  // A size that cannot be read is no error here; the read below then reports what is wrong. The
  // bound is passed on to it as well, since the file can grow between the two calls.
  if (!ec && size > kMaxMessageLogBytes)
    throw EMessageLogTooLarge("The log " + pathText(fileName) + " holds " + std::to_string(size) +
                              " bytes, more than the " + std::to_string(kMaxMessageLogBytes) + " a log may hold");
  SharedFileText read = ReadSharedFile(fileName, kMaxMessageLogBytes);
  switch (read.status) {
    // The bytes are a member of a local, which a plain return would copy; the move spares copying
    // a large log.
    case SharedReadStatus::Ok: return std::move(read.bytes);
    case SharedReadStatus::Missing: throw EMessageLogError("Cannot open file \"" + pathText(fileName) + "\"");
    case SharedReadStatus::Failed: break;
  }
  throw EMessageLogError("Cannot read file \"" + pathText(fileName) + "\": " + read.error);
}

void TMsgTestServerTool::SaveToFile(std::string_view text, const std::filesystem::path& fileName) {
  // The writer never writes what the reader would refuse.
  if (text.size() > kMaxMessageLogBytes)
    throw EMessageLogError("The text is larger than a log may be (" + std::to_string(kMaxMessageLogBytes) + " bytes)");
  // The callback ignores the content it is handed and returns the new text, so the file is
  // replaced and not appended to.
  const std::optional<std::string> error =
      RewriteSharedFile(fileName, UINT64_MAX, [&](const std::optional<std::string>&) { return std::string(text); });
  if (error) throw EMessageLogError("Cannot create file \"" + pathText(fileName) + "\": " + *error);
}

// Checks the shape and not the date: "9999-99-99 99:99:99" passes. Text may follow the 19
// characters.
bool TMsgTestServerTool::StartsWithTimeStamp(std::string_view line) {
  if (line.size() < kTimeStampForm.size()) return false;
  for (size_t i = 0; i < kTimeStampForm.size(); ++i) {
    const char want = kTimeStampForm[i];
    const char c = line[i];
    if (want == 'd' ? (c < '0' || c > '9') : c != want) return false;
  }
  return true;
}

std::vector<std::string> TMsgTestServerTool::ReceivedLines(std::string_view logText) {
  std::vector<std::string> lines;
  bool keeping = false;  // the last stamped line was a received one
  size_t start = 0;
  while (start < logText.size()) {
    size_t end = logText.find('\n', start);
    if (end == std::string_view::npos) end = logText.size();
    std::string_view line = logText.substr(start, end - start);
    // For a last line without LF this moves start past the end and stops the loop. A log that ends
    // in LF gives no empty line after it.
    start = end + 1;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    std::string received = ExtractReceived(line);
    // This test comes before the time stamp test because a received line can carry a stamp too and
    // would otherwise end the keeping.
    if (!received.empty()) {
      lines.push_back(std::move(received));
      keeping = true;
    } else if (StartsWithTimeStamp(line)) {
      keeping = false;
    } else if (keeping) {
      // The rest of a received text that held a line feed.
      lines.emplace_back(line);
    }
  }
  return lines;
}
