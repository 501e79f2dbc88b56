#pragma once
// The wall clock in local time, for time stamps and dated file names. Tests replace it.

#include <functional>
#include <string>

struct LocalDateTime {
  int year = 1970, month = 1, day = 1;
  int hour = 0, minute = 0, second = 0;
};

LocalDateTime CurrentLocalTime();

// While a source is set, CurrentLocalTime returns what it gives (nullptr: the real clock).
// The source it replaces comes back, so a caller can put it back.
std::function<LocalDateTime()> SetLocalTimeSource(std::function<LocalDateTime()> source);

// The client's one written form of a date and time: "yyyy-mm-dd hh:mm:ss".
std::string FormatLocalDateTime(const LocalDateTime& t);
// The date alone, "yyyy" separator "mm" separator "dd".
std::string FormatLocalDate(const LocalDateTime& t, char separator);
