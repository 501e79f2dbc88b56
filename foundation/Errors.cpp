/*
 * Builds the shared error texts and throws the exceptions that carry them; the text functions
 * stand apart from the raising ones, so a caller can have the wording without a throw.
 */
#include "foundation/Errors.h"

namespace {

std::string quoted(std::string_view text, std::string_view what) {
  std::string message;
  // The 3 extra characters are the two quotes and the blank after the second.
  message.reserve(text.size() + what.size() + 3);
  message.append("'").append(text).append("' ").append(what);
  return message;
}

}  // namespace

std::string NotAnIntegerText(std::string_view text) { return quoted(text, "is not a valid integer value"); }
std::string NotABooleanText(std::string_view text) { return quoted(text, "is not a valid boolean value"); }
std::string NotADateTimeText(std::string_view text) { return quoted(text, "is not a valid date and time"); }

void RaiseNotAnInteger(std::string_view text) { throw EConvertError(NotAnIntegerText(text)); }

std::string ListIndexErrorText(std::string_view indexDigits) {
  return "List index out of bounds (" + std::string(indexDigits) + ")";
}

void RaiseListIndexErrorText(std::string_view indexDigits) { throw std::out_of_range(ListIndexErrorText(indexDigits)); }
