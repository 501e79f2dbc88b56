/*
 * Checks the exact wording and the exception type of the conversion, division and list-index
 * errors. The text functions are compared directly, while the raising functions run through a
 * helper that catches one chosen type and hands back its message.
 */
#include "foundation/Errors.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <stdexcept>
#include <string>

namespace {

// E is named by the caller and F is deduced. Catching by const reference also takes types derived
// from E, so asking for a base class proves the inheritance. An exception of another type passes
// through and fails the test.
template <typename E, typename F>
std::string messageOf(F raise) {
  try {
    raise();
  } catch (const E& e) {
    return e.what();
  }
  return "(nothing raised)";
}

TEST(Errors, TextsAndTypes) {
  EXPECT_EQ(NotAnIntegerText("x1"), "'x1' is not a valid integer value");
  EXPECT_EQ(NotAnIntegerText(""), "'' is not a valid integer value");
  EXPECT_EQ(NotABooleanText("maybe"), "'maybe' is not a valid boolean value");
  EXPECT_EQ(NotADateTimeText("2000"), "'2000' is not a valid date and time");
  // A conversion error is an invalid argument: older handlers of std::invalid_argument see it.
  EXPECT_EQ(messageOf<std::invalid_argument>([] { RaiseNotAnInteger("abc"); }), "'abc' is not a valid integer value");
  EXPECT_EQ(messageOf<EConvertError>([] { RaiseNotAnInteger("abc"); }), "'abc' is not a valid integer value");
  EXPECT_EQ(messageOf<std::runtime_error>([] { throw EDivByZero(); }), "Division by zero");
}

TEST(Errors, ListIndexTextForEveryIndexType) {
  EXPECT_EQ(messageOf<std::out_of_range>([] { RaiseListIndexError(-1); }), "List index out of bounds (-1)");
  EXPECT_EQ(messageOf<std::out_of_range>([] { RaiseListIndexError(size_t{8}); }), "List index out of bounds (8)");
  // This index lies below the 32-bit minimum of -2147483648, so it shows that the text is built
  // from the full 64-bit value.
  EXPECT_EQ(messageOf<std::out_of_range>([] { RaiseListIndexError(int64_t{-9000000000}); }),
            "List index out of bounds (-9000000000)");
  EXPECT_EQ(ListIndexErrorText("3"), "List index out of bounds (3)");
}

}  // namespace
