/*
 * Reads the wall clock, or a replacement source shared by the whole process, and writes dates as
 * zero-padded text. One mutex guards the source for both reading and swapping.
 */
#include "platform/LocalTime.h"

#include <charconv>
#include <chrono>
#include <ctime>
#include <mutex>

namespace {

std::mutex& sourceMutex() {
  static std::mutex m;
  return m;
}
std::function<LocalDateTime()>& source() {
  static std::function<LocalDateTime()> s;
  return s;
}

// Zero-padded to digits; the values come from the clock and are never negative.
void appendNumber(std::string& out, int value, int digits) {
  char text[16];
  auto end = std::to_chars(text, text + sizeof text, value).ptr;
  // With digits 2, 7 becomes "07"; 2024 with digits 4 is copied as it is, and a longer number is
  // not cut.
  auto length = static_cast<int>(end - text);
  if (length < digits) out.append(static_cast<size_t>(digits - length), '0');
  out.append(text, end);
}

}  // namespace

LocalDateTime CurrentLocalTime() {
  {
    std::lock_guard lock(sourceMutex());
    // Runs with the mutex held, so a source must not call CurrentLocalTime or SetLocalTimeSource.
    if (source()) return source()();
  }
  std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
  std::tm tm{};
  localtime_r(&now, &tm);
  // tm counts years from 1900 and months from 0.
  return {tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec};
}

std::function<LocalDateTime()> SetLocalTimeSource(std::function<LocalDateTime()> s) {
  std::lock_guard lock(sourceMutex());
  // After the swap, s holds the previous source, empty if none was set.
  std::swap(source(), s);
  return s;
}

std::string FormatLocalDate(const LocalDateTime& t, char separator) {
  std::string out;
  appendNumber(out, t.year, 4);
  out += separator;
  appendNumber(out, t.month, 2);
  out += separator;
  appendNumber(out, t.day, 2);
  return out;
}

std::string FormatLocalDateTime(const LocalDateTime& t) {
  std::string out = FormatLocalDate(t, '-');
  out += ' ';
  appendNumber(out, t.hour, 2);
  out += ':';
  appendNumber(out, t.minute, 2);
  out += ':';
  appendNumber(out, t.second, 2);
  return out;
}
