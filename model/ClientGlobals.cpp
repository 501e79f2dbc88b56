/*
 * Builds the window caption from a count list shared through the clipboard, and picks the voice
 * folder for a region code. For the caption, the clipboard text is split into lines, checked for
 * owner and age, given this client's fresh count, written back and then summed. A foreign, missing
 * or expired list is replaced by a new one starting at the current tick. The folder choice depends
 * on what is on disk at the time of the call.
 */
#include "model/ClientGlobals.h"

#include <charconv>
#include <filesystem>
#include <optional>
#include <system_error>
#include <utility>
#include <vector>

#include "foundation/NumberText.h"
#include "net/DebugLog.h"
#include "foundation/Errors.h"
#include "platform/Clipboard.h"
#include "platform/Paths.h"
#include "platform/Tick.h"
#include "protocol/ProtocolData.h"

namespace {

const TtagMainServerData savedMainServerData;

std::string joinLines(const std::vector<std::string>& lines) {
  std::string text;
  for (size_t i = 0; i < lines.size(); ++i) {
    if (i > 0) text += "\r\n";
    text += lines[i];
  }
  return text;
}

// Name and value of a "name=value" line; a line without "=" has neither.
std::string_view lineName(std::string_view line) {
  size_t eq = line.find('=');
  return eq == std::string_view::npos ? std::string_view() : line.substr(0, eq);
}

std::string_view lineValue(std::string_view line) {
  size_t eq = line.find('=');
  return eq == std::string_view::npos ? std::string_view() : line.substr(eq + 1);
}

template <typename T>
T parseDecimal(std::string_view text) {
  if (std::optional<T> value = ParseInteger<T>(text)) return *value;
  RaiseNotAnInteger(text);
}

template <typename T>
std::string decimal(T value) {
  // 24 characters hold any 64-bit integer with its sign, so the conversion cannot run out of room
  // and ec needs no check.
  char buffer[24];
  auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
  return std::string(buffer, end);
}

// The list on the clipboard when it is ours and younger than its lifetime, else none.
std::vector<std::string> currentCaptionList(uint32_t nowTick) {
  std::optional<std::string> text = GetClipboardText();
  if (!text) return {};
  std::vector<std::string> lines = SplitTextLines(*text);
  if (lines.empty() || lineName(lines[0]) != kCaptionListName) return {};
  const int64_t started = parseDecimal<int64_t>(lineValue(lines[0]));
  // now - started < lifetime + 1, written so that no started value can overflow it; a list
  // "started later" than now (another tick origin, or a wrapped tick) is kept.
  if (started <= int64_t{nowTick} - (kCaptionListLifetime + 1)) return {};
  return lines;
}

bool isFolder(std::string_view clientName) {
  // The error_code overload does not throw on a file system error; such a path simply counts as no
  // folder.
  std::error_code ec;
  return std::filesystem::is_directory(ClientPath(clientName), ec);
}

bool isFile(std::string_view clientName) {
  std::error_code ec;
  return std::filesystem::exists(ClientPath(clientName), ec);
}

}  // namespace

void BuildInstanceCaption(int32_t Count, std::string& Caption) {
  BuildInstanceCaption(Count, Caption, GetTickCount32());
}

void BuildInstanceCaption(int32_t Count, std::string& Caption, uint32_t NowTick) {
  std::vector<std::string> lines = currentCaptionList(NowTick);
  if (lines.empty()) lines.push_back(std::string(kCaptionListName) + "=" + decimal(NowTick));

  for (size_t i = lines.size(); i-- > 1;) {
    if (lineName(lines[i]) == kCaptionGameTitle) lines.erase(lines.begin() + static_cast<ptrdiff_t>(i));
  }
  lines.push_back(std::string(kCaptionGameTitle) + "=" + decimal(Count));
  // Brings this game's line to index 1 and sends the line that stood there to the end: header, A,
  // B, own becomes header, own, B, A.
  std::swap(lines[1], lines.back());
  SetClipboardText(joinLines(lines));

  int64_t sum = 0;
  std::string games;
  for (size_t i = 1; i < lines.size(); ++i) {
    const std::string_view value = lineValue(lines[i]);
    sum += parseDecimal<int32_t>(value);
    games += std::string(lineName(lines[i])) + "(" + std::string(value) + ")";
  }
  // Counts of 2 here and 3 for a game X give "Korvath <Tarvo(5)--Korvath(2)X(3)>". Caption is
  // assigned only once every count has parsed, so a throw leaves it as it was.
  Caption = std::string(kCaptionGameTitle) + " <Tarvo(" + decimal(sum) + ")--" + games + ">";
}

void RegionSoundFolder(std::string_view RegionCode, std::string& Folder) {
  // Codes have an even number of characters; an empty or odd one selects the default folder.
  if (RegionCode.empty() || RegionCode.size() % 2 != 0) {
    Folder = kDefaultRegionFolder;
  } else if (!IsPlainName(RegionCode)) {
    WriteDebugLogC("Region code refused as a folder name: " + std::string(RegionCode));
    Folder = kDefaultRegionFolder;
  } else {
    Folder = std::string(RegionCode) + "\\";
  }
  // A folder missing on disk is still returned when RegionCfg.vol exists. Without that file the
  // result falls back to the default folder, or to an empty string if that is missing too.
  if (!isFolder("Sound\\" + Folder) && !isFile("RegionCfg.vol")) {
    Folder = isFolder("Sound\\00\\") ? std::string(kDefaultRegionFolder) : std::string();
  }
}

void ClearVisualize(TVisualizeInfo& Info) { Info = TVisualizeInfo{}; }

bool SameVisualize(const TVisualizeInfo& A, const TVisualizeInfo& B) { return A == B; }

void GetSavedMainServerData(TtagMainServerData& Data) { Data = savedMainServerData; }
