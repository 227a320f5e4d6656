/*
 * Checks three small helpers: placeholder replacement in messages, the exception classes' common
 * bases, and the replaceable local clock that lets other tests fix the current date.
 */
#include <gtest/gtest.h>

#include <string>

#include "base/clock.h"
#include "base/errors.h"

namespace rs {
namespace {

struct MessageCase {
  const char* pattern;
  // Initialising the aggregate with braces keeps the list's backing array alive as long as the
  // array of cases.
  std::initializer_list<std::string_view> args;
  const char* expected;
};

TEST(FormatMessage, ReplacesPlaceholdersInOrder) {
  const MessageCase cases[] = {
      {"Field '%s' not found", {"CODIGO"}, "Field 'CODIGO' not found"},
      {"%s of %s", {"1", "2"}, "1 of 2"},
      {"%s%s", {"a", "b"}, "ab"},
      {"no placeholder", {"x"}, "no placeholder"},
      {"", {}, ""},
      {"'%s'", {""}, "''"},
      {"%s", {"%s"}, "%s"},                    // arguments are not scanned again
      {"%s and %s", {"one"}, "one and %s"},    // a missing argument leaves the placeholder
      {"100% %s", {"done"}, "100% done"},      // a lone '%' is text
      {"%d %s", {"x"}, "%d x"},                // only %s is a placeholder
      {"ação %s", {"é"}, "ação é"},
  };
  for (const MessageCase& c : cases) EXPECT_EQ(formatMessage(c.pattern, c.args), c.expected) << c.pattern;
}

TEST(Errors, Hierarchy) {
  try {
    throw ConversionError("bad");
  } catch (const Error& e) {
    EXPECT_STREQ(e.what(), "bad");
  }
  // Callers that know nothing but the standard exceptions can still catch it.
  EXPECT_THROW(throw IoError("x"), std::runtime_error);
}

TEST(LocalClock, DefaultsToNowAndCanBeReplaced) {
  const double before = TDateTime::now().days();
  const double read = localNow().days();
  EXPECT_GE(read, before - 1.0 / kSecondsPerDay);
  EXPECT_LT(read - before, 5.0 / kSecondsPerDay);
  {
    ScopedLocalClock fixed([] { return TDateTime::fromDate(2024, 3, 5); });
    EXPECT_EQ(localNow(), TDateTime::fromDate(2024, 3, 5));
    {
      // Guards nest: the end of the inner scope has to bring back the outer fixed clock, not the
      // real time.
      ScopedLocalClock inner([] { return TDateTime(1.5); });
      EXPECT_EQ(localNow(), TDateTime(1.5));
    }
    EXPECT_EQ(localNow(), TDateTime::fromDate(2024, 3, 5));
  }
  EXPECT_LT(localNow().days() - before, 5.0 / kSecondsPerDay);
  // Day 45000 falls in 2023, so this shows that the real clock is back, not the 1.5 of the inner
  // guard.
  EXPECT_GT(localNow().days(), 45000.0);
}

}  // namespace
}  // namespace rs
