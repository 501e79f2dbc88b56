#pragma once
// The raised types that every layer shares, with one helper for each text they carry.
// A unit's own failures (a package, a stream, a resource list) keep their own types in
// that unit; what is raised the same way everywhere lives here.

#include <concepts>
#include <stdexcept>
#include <string>
#include <string_view>

// Text that does not read as the number, date or flag asked for. It is an invalid
// argument, so a caller that catches std::invalid_argument sees it as well.
class EConvertError : public std::invalid_argument {
 public:
  using std::invalid_argument::invalid_argument;
};

// A division by a count that is zero (a grid without rows or columns).
class EDivByZero : public std::runtime_error {
 public:
  EDivByZero() : std::runtime_error("Division by zero") {}
};

// "'text' is not a valid integer value".
std::string NotAnIntegerText(std::string_view text);
// "'text' is not a valid boolean value".
std::string NotABooleanText(std::string_view text);
// "'text' is not a valid date and time".
std::string NotADateTimeText(std::string_view text);

[[noreturn]] void RaiseNotAnInteger(std::string_view text);

// "List index out of bounds (index)": the text of every list's index error.
std::string ListIndexErrorText(std::string_view indexDigits);
[[noreturn]] void RaiseListIndexErrorText(std::string_view indexDigits);

// Raises std::out_of_range with the list index error's text for index.
template <std::integral T>
[[noreturn]] void RaiseListIndexError(T index) {
  RaiseListIndexErrorText(std::to_string(index));
}
