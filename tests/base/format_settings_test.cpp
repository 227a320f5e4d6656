/*
 * Checks how dates and numbers become text and how text becomes a date under different regional
 * settings. The first part reads those settings from the POSIX locale database, using locales
 * compiled on demand and a child process per reading, and converts the short date patterns of
 * POSIX and Windows into one common notation. The second part feeds fixed FormatSettings objects
 * through formatDateTime, dateToStr, tryStrToDate and formatNumber. In the common notation '/' and
 * ':' stand for the configured separators, so a format and its separator have to be read together.
 */
#include "base/format_settings.h"

#include <gtest/gtest.h>

#include "test_print.h"

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <iomanip>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "base/clock.h"
#include "base/errors.h"
#include "base/locale_date_format.h"

#ifndef _WIN32
#include <sys/wait.h>
#include <unistd.h>
#endif

namespace rs {
namespace {

// Takes the separators in the order decimal, thousands, date, time. Four chars in a row are easily
// swapped without a compiler message.
FormatSettings settings(char decimal, char thousands, char dateSep, char timeSep,
                        std::string shortDate = "dd/mm/yyyy") {
  FormatSettings fs;
  fs.decimalSeparator = decimal;
  fs.thousandSeparator = thousands;
  fs.dateSeparator = dateSep;
  fs.timeSeparator = timeSep;
  fs.shortDateFormat = std::move(shortDate);
  return fs;
}

// The case tables below store pointers to these objects, so they need static storage to outlive
// the parameterised tests.
const FormatSettings kBrazil = settings(',', '.', '/', ':');
const FormatSettings kGermany = settings(',', '.', '.', ':');
const FormatSettings kIso = settings('.', ',', '-', ':', "yyyy/mm/dd");
const FormatSettings kUs = settings('.', ',', '/', ':', "m/d/yyyy");
// Uses '.' between hours and minutes, which shows that ':' in a format is replaced and not copied.
const FormatSettings kDotTime = settings(',', '.', '-', '.');

// ---- defaults -------------------------------------------------------------

TEST(FormatSettings, Defaults) {
  const FormatSettings fs;
  EXPECT_EQ(fs.decimalSeparator, ',');
  EXPECT_EQ(fs.thousandSeparator, '.');
  EXPECT_EQ(fs.dateSeparator, '/');
  EXPECT_EQ(fs.timeSeparator, ':');
  EXPECT_EQ(fs.shortDateFormat, "dd/mm/yyyy");
}

// The accessor returns a reference to one shared, modifiable object. A test that changed it would
// have to restore it, or the check of shortDateFormat here would depend on the order of the tests.
TEST(FormatSettings, ModuleSettingsAreOneObject) {
  FormatSettings& a = moduleFormatSettings();
  FormatSettings& b = moduleFormatSettings();
  EXPECT_EQ(&a, &b);
  EXPECT_EQ(a.shortDateFormat, "dd/mm/yyyy");
}

// ---- reading the system's settings (POSIX locale database) ---------------

#ifndef _WIN32
// Sets environment variables for the scope of a test and restores them.
class EnvGuard {
 public:
  // Starts from a known state: the listed variables are unset, so the developer's own locale
  // cannot influence a result.
  EnvGuard() {
    for (const char* n : kNames) {
      const char* v = std::getenv(n);
      // The value is copied before unsetenv, after which the pointer from getenv may no longer be
      // valid. An empty optional records that the variable was unset, which is different from set
      // but empty.
      saved_.push_back(v ? std::optional<std::string>(v) : std::nullopt);
      ::unsetenv(n);
    }
  }
  ~EnvGuard() {
    // saved_ was filled in the order of kNames, so the same index belongs to the same variable.
    for (std::size_t i = 0; i < std::size(kNames); ++i) {
      if (saved_[i])
        ::setenv(kNames[i], saved_[i]->c_str(), 1);
      else
        ::unsetenv(kNames[i]);
    }
  }
  // Restoring covers the variables in kNames alone; a test that sets another one has to add it
  // there.
  void set(const char* name, const std::string& value) { ::setenv(name, value.c_str(), 1); }

 private:
  static constexpr const char* kNames[] = {"LC_ALL", "LC_NUMERIC", "LC_TIME", "LANG", "LOCPATH"};
  std::vector<std::optional<std::string>> saved_;
};

// Compiles a locale from the system's locale sources into a directory for
// LOCPATH, once per build tree. Returns the directory, or nothing when the
// locale cannot be made here.
std::optional<std::string> localeDir(const std::string& name) {
  namespace fs = std::filesystem;
#ifdef RS_BINARY_DIR
  const char* bin = RS_BINARY_DIR;  // the build tree, when the test build defines it
#else
  const char* bin = std::getenv("RS_BINARY_DIR");
#endif
  const fs::path dir = (bin ? fs::path(bin) / "tests" / "base" : fs::temp_directory_path()) / "rs_base_test_locales";
  const std::string full = name + ".UTF-8";
  std::error_code ec;
  // The LC_NUMERIC file serves as the mark of a finished locale. When it exists, the compile step
  // is skipped.
  if (!fs::exists(dir / full / "LC_NUMERIC", ec)) {
    // Made beside and renamed into place: test processes running at the
    // same time never read a half-made locale.
    fs::create_directories(dir, ec);
    // The process id keeps the working directories of parallel test processes apart.
    const fs::path made = dir / (full + ".making-" + std::to_string(::getpid()));
    const std::string cmd = "localedef -i " + name + " -f UTF-8 '" + made.string() + "' >/dev/null 2>&1";
    // The exit status is not used; the file check after the rename decides whether the locale is
    // available.
    std::system(cmd.c_str());
    // If another process was faster, the target is a directory with content and the rename fails.
    // The error goes into ec, the next line deletes the surplus copy, and the check after it finds
    // the other process's locale.
    fs::rename(made, dir / full, ec);
    fs::remove_all(made, ec);
    if (!fs::exists(dir / full / "LC_NUMERIC", ec)) return std::nullopt;
  }
  return dir.string();
}

// The C locale has '.' as decimal point, no thousands separator and a month-first date. Taking it
// literally would change the output on a machine with no locale configured, so the defaults have
// to win.
TEST(ReadSystemFormatSettings, CLocaleKeepsTheDefaults) {
  for (const char* name : {"C", "POSIX", "C.UTF-8"}) {
    EnvGuard env;
    env.set("LANG", name);
    const FormatSettings fs = readSystemFormatSettings();
    EXPECT_EQ(fs.decimalSeparator, ',') << name;
    EXPECT_EQ(fs.thousandSeparator, '.') << name;
    EXPECT_EQ(fs.dateSeparator, '/');
    EXPECT_EQ(fs.timeSeparator, ':');
    EXPECT_EQ(fs.shortDateFormat, "dd/mm/yyyy");
  }
}

TEST(ReadSystemFormatSettings, NoOrUnknownLocaleKeepsTheDefaults) {
  {
    EnvGuard env;
    const FormatSettings fs = readSystemFormatSettings();
    EXPECT_EQ(fs.decimalSeparator, ',');
    EXPECT_EQ(fs.thousandSeparator, '.');
  }
  {
    EnvGuard env;
    // No locale of this name can be loaded, and the reader must fall back to the defaults instead
    // of failing.
    env.set("LC_ALL", "xx_NOWHERE.UTF-8");
    const FormatSettings fs = readSystemFormatSettings();
    EXPECT_EQ(fs.decimalSeparator, ',');
    EXPECT_EQ(fs.thousandSeparator, '.');
  }
}

// Reads the system's settings in a child process with the given
// environment (LC_ALL, LC_NUMERIC, LC_TIME, LANG and LOCPATH unset first).
//
// Why a child: glibc's newlocale() builds its locale search path from
// LOCPATH (argz_create_sep, then argz_add_sep) and never frees it, on every
// call while LOCPATH is set. The leak is glibc's, but LeakSanitizer reports
// it in the sanitizer build, and no suppression catches it reliably: the
// frame is named __argz_add_sep with libc's debug symbols installed and
// argz_add_sep without them, nothing at all without symbolisation, and the
// fast unwinder stops inside libc, so no frame of ours is there to match.
// A child that ends with _exit takes the leak with it, unchecked, and the
// test process itself never calls newlocale with LOCPATH set.
FormatSettings readInChild(const std::vector<std::pair<std::string, std::string>>& env) {
  // fds[0] is the end the parent reads from and fds[1] the end the child writes to.
  int fds[2];
  if (pipe(fds) != 0) throw std::runtime_error("pipe");
  const pid_t pid = fork();
  if (pid < 0) throw std::runtime_error("fork");
  if (pid == 0) {
    close(fds[0]);
    // The child inherits the parent's environment, so the variables are cleared before the
    // requested ones are set.
    for (const char* n : {"LC_ALL", "LC_NUMERIC", "LC_TIME", "LANG", "LOCPATH"}) unsetenv(n);
    for (const auto& [name, value] : env) setenv(name.c_str(), value.c_str(), 1);
    const FormatSettings fs = readSystemFormatSettings();
    // The message is four separator characters followed by the short date, for example
    // ",./:dd/mm/yyyy". The braces matter: they build a string from a list of characters.
    const std::string out = std::string{fs.decimalSeparator, fs.thousandSeparator, fs.dateSeparator, fs.timeSeparator} +
                            fs.shortDateFormat;
    const bool written = write(fds[1], out.data(), out.size()) == static_cast<ssize_t>(out.size());
    // _exit also keeps the child from running on into the test runner's code and from flushing
    // output buffers copied from the parent.
    _exit(written ? 0 : 1);
  }
  // The parent has to close its copy of the write end, or the read loop would never see the end of
  // the data.
  close(fds[1]);
  std::string in;
  char buf[256];
  // A read may return part of the message, so the pieces are appended until read returns 0 at the
  // end or a negative value on error.
  for (ssize_t n; (n = read(fds[0], buf, sizeof buf)) > 0;) in.append(buf, static_cast<size_t>(n));
  close(fds[0]);
  int status = 0;
  // Collects the child's status, so that a crash or a failed write is told apart from a short
  // answer and no zombie process remains.
  waitpid(pid, &status, 0);
  // Fewer than four bytes would make the indexing below run past the separators. Exactly four is
  // accepted and means an empty short date.
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 || in.size() < 4) throw std::runtime_error("the child failed");
  FormatSettings fs;
  fs.decimalSeparator = in[0];
  fs.thousandSeparator = in[1];
  fs.dateSeparator = in[2];
  fs.timeSeparator = in[3];
  fs.shortDateFormat = in.substr(4);
  return fs;
}

struct LocaleCase {
  const char* name;
  char decimal, thousands;
  const char* shortDate;  // the locale's D_FMT in the module's terms
  char dateSeparator;
};
void PrintTo(const LocaleCase& c, std::ostream* os) { *os << c.name; }

class ReadSystemLocale : public ::testing::TestWithParam<LocaleCase> {};

TEST_P(ReadSystemLocale, SeparatorsAndShortDate) {
  const LocaleCase& c = GetParam();
  const auto dir = localeDir(c.name);
  // A machine without localedef or without the locale sources skips the case, since that says
  // nothing about the tested code.
  if (!dir) GTEST_SKIP() << "localedef cannot make " << c.name << " here";
  const std::string full = std::string(c.name) + ".UTF-8";
  // The full locale has to take effect through the strongest variable, LC_ALL, as well as through
  // the weakest, LANG.
  for (const char* var : {"LC_ALL", "LANG"}) {
    std::vector<std::pair<std::string, std::string>> env = {{"LOCPATH", *dir}, {var, full}};
    if (std::string(var) == "LANG") env.push_back({"LC_NUMERIC", ""});  // empty counts as unset
    const FormatSettings fs = readInChild(env);
    EXPECT_EQ(fs.decimalSeparator, c.decimal) << c.name << " via " << var;
    EXPECT_EQ(fs.thousandSeparator, c.thousands) << c.name << " via " << var;
    EXPECT_EQ(fs.shortDateFormat, c.shortDate) << c.name << " via " << var;
    EXPECT_EQ(fs.dateSeparator, c.dateSeparator) << c.name << " via " << var;
    EXPECT_EQ(fs.timeSeparator, ':');
  }
  // Each category follows its own variable...
  const FormatSettings numeric = readInChild({{"LOCPATH", *dir}, {"LC_NUMERIC", full}});
  // With LC_NUMERIC alone the numbers follow the locale while the date stays at the default; the
  // LC_TIME reading below is the mirror image.
  EXPECT_EQ(numeric.decimalSeparator, c.decimal);
  EXPECT_EQ(numeric.shortDateFormat, "dd/mm/yyyy");
  const FormatSettings time = readInChild({{"LOCPATH", *dir}, {"LC_TIME", full}});
  EXPECT_EQ(time.decimalSeparator, ',');
  EXPECT_EQ(time.shortDateFormat, c.shortDate);
  // ... and LC_ALL wins over both and LANG.
  const FormatSettings all =
      readInChild({{"LOCPATH", *dir}, {"LC_ALL", "C"}, {"LC_NUMERIC", full}, {"LC_TIME", full}, {"LANG", full}});
  // LC_ALL names the C locale, which keeps the defaults. For en_US a ',' here proves that the
  // other three variables were ignored.
  EXPECT_EQ(all.decimalSeparator, ',');
  EXPECT_EQ(all.thousandSeparator, '.');
  EXPECT_EQ(all.shortDateFormat, "dd/mm/yyyy");
}

// pt_BR equals the defaults and could pass without being read at all; the other rows differ in at
// least one field. A separator is a single char, so the multi-byte ones of fr_FR and de_CH have to
// be reduced to a plain blank and an apostrophe. The last argument names the tests after the
// locale, which works because the names consist of letters and an underscore.
INSTANTIATE_TEST_SUITE_P(Locales, ReadSystemLocale,
                         ::testing::Values(LocaleCase{"pt_BR", ',', '.', "dd/mm/yyyy", '/'},   //
                                           LocaleCase{"en_US", '.', ',', "mm/dd/yyyy", '/'},   // %m/%d/%Y
                                           LocaleCase{"fr_FR", ',', ' ', "dd/mm/yyyy", '/'},   // U+202F
                                           LocaleCase{"de_CH", '.', '\'', "dd/mm/yyyy", '.'}), // U+2019; %d.%m.%Y
                         [](const auto& info) { return std::string(info.param.name); });

// A date in the locale's short date: what the report engine prints for
// dates without a display format.
TEST(ReadSystemLocale, UsShortDatePutsTheMonthFirst) {
  const auto dir = localeDir("en_US");
  if (!dir) GTEST_SKIP() << "localedef cannot make en_US here";
  const FormatSettings us = readInChild({{"LOCPATH", *dir}, {"LANG", "en_US.UTF-8"}});
  // Day and month are both below 13, so a swapped order would still be a valid date and give
  // "09/03/2026".
  EXPECT_EQ(dateToStr(TDateTime::fromParts({2026, 3, 9}), us), "03/09/2026");
}
#endif

// ---- the locales' own short date patterns -----------------------------------

struct PatternCase {
  // The pattern in the notation of the platform; the two members after it are the expected result
  // in the common notation.
  const char* pattern;
  const char* format;  // nullptr: no usable short date
  char separator;
};
void PrintTo(const PatternCase& c, std::ostream* os) { *os << c.pattern; }

void expectShortDate(const std::optional<ShortDateFormat>& r, const PatternCase& c) {
  if (!c.format) {
    // The message is evaluated on failure alone, that is when r holds a value, so an empty r is
    // not dereferenced.
    EXPECT_FALSE(r) << r->format;
    return;
  }
  // ASSERT returns from this helper before the lines below read an empty optional.
  ASSERT_TRUE(r);
  EXPECT_EQ(r->format, c.format);
  EXPECT_EQ(r->separator, c.separator);
}

class PosixShortDate : public ::testing::TestWithParam<PatternCase> {};
TEST_P(PosixShortDate, Converts) {
  expectShortDate(shortDateFromPosix(GetParam().pattern), GetParam());
}
// %D and %F are expanded first, to %m/%d/%y and %Y-%m-%d. Weekdays are dropped, a month name
// becomes "mm", and text between two fields is kept while text after the last one is cut. Without
// a usable separator character, '/' is reported. A pattern gives no result unless it has day,
// month and year once each. The string literal is split before "dd" because a hex escape would
// otherwise swallow the letters as further digits.
INSTANTIATE_TEST_SUITE_P(
    Patterns, PosixShortDate,
    ::testing::Values(PatternCase{"%m/%d/%Y", "mm/dd/yyyy", '/'}, PatternCase{"%d/%m/%Y", "dd/mm/yyyy", '/'},
                      PatternCase{"%d.%m.%Y", "dd/mm/yyyy", '.'}, PatternCase{"%Y-%m-%d", "yyyy/mm/dd", '-'},
                      PatternCase{"%d/%m/%y", "dd/mm/yy", '/'}, PatternCase{"%D", "mm/dd/yy", '/'},
                      PatternCase{"%F", "yyyy/mm/dd", '-'}, PatternCase{"%e/%-m/%Y", "d/m/yyyy", '/'},
                      PatternCase{"%a %d %b %Y", "dd mm yyyy", '/'},  // a blank is no separator
                      PatternCase{"%Y\xE5\xB9\xB4%m\xE6\x9C\x88%d\xE6\x97\xA5", "yyyy\xE5\xB9\xB4mm\xE6\x9C\x88" "dd", '/'},
                      PatternCase{"%d/%m", nullptr, 0}, PatternCase{"%H:%M", nullptr, 0},
                      PatternCase{"%Ey", nullptr, 0}, PatternCase{"%d/%d/%Y", nullptr, 0}, PatternCase{"", nullptr, 0}));

class WindowsShortDate : public ::testing::TestWithParam<PatternCase> {};
TEST_P(WindowsShortDate, Converts) {
  expectShortDate(shortDateFromWindows(GetParam().pattern), GetParam());
}
// Windows writes the month as M and minutes as m, so case matters in the input although the result
// is lower case. "MMM" is reduced to "mm", the weekday "ddd" and the era "g" are dropped, and a
// quoted '.' still counts as the separator.
INSTANTIATE_TEST_SUITE_P(
    Patterns, WindowsShortDate,
    ::testing::Values(PatternCase{"M/d/yyyy", "m/d/yyyy", '/'}, PatternCase{"dd/MM/yyyy", "dd/mm/yyyy", '/'},
                      PatternCase{"dd.MM.yyyy", "dd/mm/yyyy", '.'}, PatternCase{"yyyy-MM-dd", "yyyy/mm/dd", '-'},
                      PatternCase{"d/M/yy", "d/m/yy", '/'}, PatternCase{"dd-MMM-yy", "dd/mm/yy", '-'},
                      PatternCase{"ddd dd/MM/yyyy", "dd/mm/yyyy", '/'}, PatternCase{"yyyy'.'MM'.'dd", "yyyy/mm/dd", '.'},
                      PatternCase{"dd/MM/yyyy g", "dd/mm/yyyy", '/'}, PatternCase{"dd/MM", nullptr, 0},
                      PatternCase{"HH:mm", nullptr, 0}, PatternCase{"", nullptr, 0}));

// ---- formatDateTime --------------------------------------------------------

struct FormatCase {
  const char* format;
  const FormatSettings* fs;
  DateParts when;
  const char* expected;
};
void PrintTo(const FormatCase& c, std::ostream* os) { *os << c.format << " " << c.expected; }

class FormatDateTime : public ::testing::TestWithParam<FormatCase> {};

TEST_P(FormatDateTime, Text) {
  const FormatCase& c = GetParam();
  // The settings are passed explicitly, so the result does not depend on the module's shared
  // object.
  EXPECT_EQ(formatDateTime(c.format, TDateTime::fromParts(c.when), *c.fs), c.expected);
}

// Day, month and the time fields all differ, so a mixed-up token changes the text. Being single
// digits up to the second, they also show whether a zero was padded.
const DateParts kMarch5{2024, 3, 5, 7, 8, 9, 10};
const DateParts kDec31{1999, 12, 31, 23, 59, 59, 0};

// 'm' is the month and 'n' the minute, in either letter case. With kGermany, "dd/mm/yyyy" gives
// "05.03.2024" because '/' becomes the configured separator, while the '-' of "dd-mm-yyyy" is
// copied. A change of letter ends a token, so "yyyymmdd" needs no separators. Letters and signs
// that are no token, such as 'T' and '[', are copied as well.
INSTANTIATE_TEST_SUITE_P(
    Tokens, FormatDateTime,
    ::testing::Values(FormatCase{"dd/mm/yyyy", &kBrazil, kMarch5, "05/03/2024"},
                      FormatCase{"d/m/yy", &kBrazil, kMarch5, "5/3/24"},
                      FormatCase{"dd/mm/yyyy hh:nn:ss", &kBrazil, kMarch5, "05/03/2024 07:08:09"},
                      FormatCase{"h:n:s", &kBrazil, kMarch5, "7:8:9"},
                      FormatCase{"dd/mm/yyyy", &kGermany, kMarch5, "05.03.2024"},           // '.' separator
                      FormatCase{"yyyy/mm/dd", &kIso, kMarch5, "2024-03-05"},               // '-' separator
                      FormatCase{"dd/mm/yyyy hh:nn", &kDotTime, kMarch5, "05-03-2024 07.08"},
                      FormatCase{"DD/MM/YYYY HH:NN:SS", &kBrazil, kDec31, "31/12/1999 23:59:59"},
                      FormatCase{"yyyymmdd", &kBrazil, kMarch5, "20240305"},
                      FormatCase{"dd-mm-yyyy", &kGermany, kMarch5, "05-03-2024"},  // '-' is a literal
                      FormatCase{"yy", &kBrazil, DateParts{2005, 1, 1, 0, 0, 0, 0}, "05"},
                      FormatCase{"yyyy", &kBrazil, DateParts{12, 1, 1, 0, 0, 0, 0}, "0012"},
                      FormatCase{"[dd] T", &kBrazil, kMarch5, "[05] T"},
                      FormatCase{"", &kBrazil, kMarch5, ""},
                      FormatCase{"dd/mm/yyyy", &kBrazil, DateParts{1899, 12, 29, 6, 0, 0, 0}, "29/12/1899"},
                      FormatCase{"dd/mm/yyyy", &kBrazil, DateParts{9999, 12, 31, 0, 0, 0, 0}, "31/12/9999"}));

TEST(FormatDateTime, RoundsToTheMillisecondFirst) {
  // 2024-03-05 23:59:59.9996 formats as the next day.
  EXPECT_EQ(formatDateTime("dd/mm/yyyy hh:nn:ss", TDateTime(45357.0 - 0.4 / 86400000.0), kBrazil),
            "06/03/2024 00:00:00");
}

TEST(FormatDateTime, InvalidValueThrows) {
  // Throws although the format asks for the day alone: NaN has no calendar date to take it from.
  EXPECT_THROW(formatDateTime("dd", TDateTime(std::nan("")), kBrazil), ConversionError);
}

TEST(DateToStr, UsesShortDateFormat) {
  const TDateTime t = TDateTime::fromParts(kMarch5);
  EXPECT_EQ(dateToStr(t, kBrazil), "05/03/2024");
  EXPECT_EQ(dateToStr(t, kGermany), "05.03.2024");
  EXPECT_EQ(dateToStr(t, kIso), "2024-03-05");
  // Single letters in the format mean no padding: "m/d/yyyy" gives "3/5/2024", not "03/05/2024".
  EXPECT_EQ(dateToStr(t, kUs), "3/5/2024");
}

// ---- tryStrToDate ------------------------------------------------------------

struct ParseCase {
  const char* text;
  const FormatSettings* fs;
  int year, month, day;  // year 0: must fail
};
void PrintTo(const ParseCase& c, std::ostream* os) {
  *os << test::escaped(c.text) << " sep " << c.fs->dateSeparator;
}

class TryStrToDate : public ::testing::TestWithParam<ParseCase> {};

TEST_P(TryStrToDate, Parses) {
  // Two-digit years depend on the current year: fix it at 2025.
  ScopedLocalClock clock([] { return TDateTime::fromDate(2025, 6, 15); });
  const ParseCase& c = GetParam();
  // A start value that no case expects. The default of 0 would not do, because 30/12/1899 is day 0
  // and a parser that never wrote out would pass that case.
  TDateTime out(-7.0);
  const bool ok = tryStrToDate(c.text, *c.fs, out);
  if (c.year == 0) {
    EXPECT_FALSE(ok) << c.text;
    EXPECT_EQ(out.days(), -7.0) << "out is untouched on failure";
  } else {
    // ASSERT, because out has no meaning to compare when parsing failed.
    ASSERT_TRUE(ok) << c.text;
    EXPECT_EQ(out, TDateTime::fromDate(c.year, c.month, c.day)) << c.text;
  }
}

// The window starts at 2025 - 50 = 1975: 75 stays 1975, while 74 would be 1974 and moves to 2074.
// Four digits are taken literally, so "0001" is year 1. Day and month have one or two digits and
// the year exactly two or four, which rules out "005", "202" and "5". Blanks are accepted around
// the text but not inside it. Field order and separator come from the settings, with no second
// try: "31/12/2024" fails under kUs because 31 is no month.
INSTANTIATE_TEST_SUITE_P(
    Texts, TryStrToDate,
    ::testing::Values(ParseCase{"05/03/2024", &kBrazil, 2024, 3, 5},
                      ParseCase{"5/3/2024", &kBrazil, 2024, 3, 5},
                      ParseCase{"  05/03/2024\t", &kBrazil, 2024, 3, 5},
                      ParseCase{"29/02/2024", &kBrazil, 2024, 2, 29},
                      ParseCase{"30/12/1899", &kBrazil, 1899, 12, 30},
                      ParseCase{"31/12/9999", &kBrazil, 9999, 12, 31},
                      ParseCase{"01/01/0001", &kBrazil, 1, 1, 1},
                      ParseCase{"05.03.2024", &kGermany, 2024, 3, 5},
                      ParseCase{"2024-03-05", &kIso, 2024, 3, 5},
                      ParseCase{"12/31/2024", &kUs, 2024, 12, 31},
                      // Two-digit years: the century window of 50 years before 2025.
                      ParseCase{"05/03/24", &kBrazil, 2024, 3, 5},
                      ParseCase{"05/03/00", &kBrazil, 2000, 3, 5},
                      ParseCase{"05/03/75", &kBrazil, 1975, 3, 5},
                      ParseCase{"05/03/74", &kBrazil, 2074, 3, 5},
                      ParseCase{"05/03/99", &kBrazil, 1999, 3, 5},
                      // Failures
                      ParseCase{"", &kBrazil, 0, 0, 0},
                      ParseCase{"   ", &kBrazil, 0, 0, 0},
                      ParseCase{"31/02/2024", &kBrazil, 0, 0, 0},
                      ParseCase{"29/02/2023", &kBrazil, 0, 0, 0},
                      ParseCase{"00/01/2024", &kBrazil, 0, 0, 0},
                      ParseCase{"01/13/2024", &kBrazil, 0, 0, 0},
                      ParseCase{"01/01/0000", &kBrazil, 0, 0, 0},
                      ParseCase{"05/03", &kBrazil, 0, 0, 0},
                      ParseCase{"05/03/", &kBrazil, 0, 0, 0},
                      ParseCase{"05/03/2024/", &kBrazil, 0, 0, 0},
                      ParseCase{"05/03/2024 10:00", &kBrazil, 0, 0, 0},
                      ParseCase{"005/03/2024", &kBrazil, 0, 0, 0},
                      ParseCase{"05/03/202", &kBrazil, 0, 0, 0},
                      ParseCase{"05/03/20245", &kBrazil, 0, 0, 0},
                      ParseCase{"05/03/5", &kBrazil, 0, 0, 0},
                      ParseCase{"05-03-2024", &kBrazil, 0, 0, 0},
                      ParseCase{"05.03.2024", &kBrazil, 0, 0, 0},
                      ParseCase{"05/03/2024", &kGermany, 0, 0, 0},
                      ParseCase{"+5/03/2024", &kBrazil, 0, 0, 0},
                      ParseCase{"5 /03/2024", &kBrazil, 0, 0, 0},
                      ParseCase{"a5/03/2024", &kBrazil, 0, 0, 0},
                      ParseCase{"2024-03-05", &kBrazil, 0, 0, 0},
                      ParseCase{"31/12/2024", &kUs, 0, 0, 0}));

// With the clock in 2060 the window starts at 2010. So 09 would be 2009, too early, and becomes
// 2109, while 10 and 99 stay in 2010 and 2099.
TEST(TryStrToDate, CenturyWindowFollowsTheClock) {
  TDateTime out;
  {
    ScopedLocalClock clock([] { return TDateTime::fromDate(2060, 1, 1); });
    // Window 2010..2109.
    ASSERT_TRUE(tryStrToDate("01/01/09", kBrazil, out));
    EXPECT_EQ(out, TDateTime::fromDate(2109, 1, 1));
    ASSERT_TRUE(tryStrToDate("01/01/10", kBrazil, out));
    EXPECT_EQ(out, TDateTime::fromDate(2010, 1, 1));
    ASSERT_TRUE(tryStrToDate("01/01/99", kBrazil, out));
    EXPECT_EQ(out, TDateTime::fromDate(2099, 1, 1));
  }
}

// Starts at 0001-01-01, which survives the trip because the year is written with four digits; "01"
// would be read through the century window. For the same reason no fixed clock is needed here.
TEST(TryStrToDate, RoundTripsWithDateToStr) {
  for (const FormatSettings* fs : {&kBrazil, &kGermany, &kIso, &kUs}) {
    for (int dayNo = -693593; dayNo <= 2958465; dayNo += 997) {
      TDateTime out;
      const std::string text = dateToStr(TDateTime(dayNo), *fs);
      ASSERT_TRUE(tryStrToDate(text, *fs, out)) << text;
      ASSERT_EQ(out.days(), dayNo) << text;
    }
  }
}

// ---- formatNumber ------------------------------------------------------------

struct NumberCase {
  double value;
  // May be negative, which counts as 0: 1.25 with -1 decimals gives "1".
  int decimals;
  bool thousands;
  const FormatSettings* fs;
  const char* expected;
};
// Shows the stored double in full, so that a failing 1.005 is seen to lie slightly below the half.
void PrintTo(const NumberCase& c, std::ostream* os) {
  *os << std::setprecision(17) << c.value << " d" << c.decimals << (c.thousands ? " t " : " ") << c.expected;
}

class FormatNumber : public ::testing::TestWithParam<NumberCase> {};

TEST_P(FormatNumber, Text) {
  const NumberCase& c = GetParam();
  EXPECT_EQ(formatNumber(c.value, c.decimals, c.thousands, *c.fs), c.expected)
      << c.value << " decimals " << c.decimals;
}

INSTANTIATE_TEST_SUITE_P(
    Values, FormatNumber,
    ::testing::Values(NumberCase{1234567.891, 2, true, &kBrazil, "1.234.567,89"},
                      NumberCase{1234567.891, 2, false, &kBrazil, "1234567,89"},
                      NumberCase{1234567.891, 2, true, &kIso, "1,234,567.89"},
                      NumberCase{1234.5, 2, false, &kBrazil, "1234,50"},
                      NumberCase{123, 0, true, &kBrazil, "123"},
                      NumberCase{1000, 0, true, &kBrazil, "1.000"},
                      NumberCase{999999.5, 0, true, &kBrazil, "1.000.000"},
                      NumberCase{999.995, 2, true, &kBrazil, "1.000,00"},
                      NumberCase{1e15, 0, true, &kBrazil, "1.000.000.000.000.000"},
                      NumberCase{0, 2, true, &kBrazil, "0,00"},
                      NumberCase{0, 0, true, &kBrazil, "0"},
                      // half away from zero, on the decimal digits
                      NumberCase{0.5, 0, false, &kBrazil, "1"},
                      NumberCase{1.5, 0, false, &kBrazil, "2"},
                      NumberCase{2.5, 0, false, &kBrazil, "3"},
                      NumberCase{-0.5, 0, false, &kBrazil, "-1"},
                      NumberCase{-2.5, 0, false, &kBrazil, "-3"},
                      NumberCase{0.125, 2, false, &kBrazil, "0,13"},
                      NumberCase{1.005, 2, false, &kBrazil, "1,01"},   // 1.00499999999999989...
                      NumberCase{2.675, 2, false, &kBrazil, "2,68"},   // 2.67499999999999982...
                      NumberCase{0.285, 2, false, &kBrazil, "0,29"},
                      NumberCase{0.1 + 0.2, 2, false, &kBrazil, "0,30"},
                      NumberCase{0.005, 2, false, &kBrazil, "0,01"},
                      NumberCase{0.0049, 2, false, &kBrazil, "0,00"},
                      NumberCase{12345.678, 1, true, &kIso, "12,345.7"},
                      NumberCase{-1234.5, 0, true, &kBrazil, "-1.235"},
                      NumberCase{-1234567.891, 3, true, &kBrazil, "-1.234.567,891"},
                      NumberCase{-12.3456, 2, false, &kBrazil, "-12,35"},
                      // no "-0"
                      NumberCase{-0.004, 2, false, &kBrazil, "0,00"},
                      NumberCase{-0.0, 2, false, &kBrazil, "0,00"},
                      NumberCase{-0.4, 0, true, &kBrazil, "0"},
                      NumberCase{-1e-20, 3, false, &kBrazil, "0,000"},
                      NumberCase{-0.005, 2, false, &kBrazil, "-0,01"},
                      // small and many decimals
                      NumberCase{1e-10, 3, false, &kBrazil, "0,000"},
                      NumberCase{0.1, 20, false, &kBrazil, "0,10000000000000000000"},
                      NumberCase{1.25, -1, false, &kBrazil, "1"},
                      // 15 significant digits, as the platform formats doubles
                      NumberCase{123456789012345678.0, 0, false, &kBrazil, "123456789012346000"},
                      NumberCase{std::nan(""), 2, false, &kBrazil, "NAN"},
                      NumberCase{INFINITY, 2, false, &kBrazil, "INF"},
                      NumberCase{-INFINITY, 2, false, &kBrazil, "-INF"}));

// A blank is treated like any other separator: groups of three are counted from the right, so
// 1234567 splits into 1, 234 and 567.
TEST(FormatNumber, SpaceThousandsSeparator) {
  const FormatSettings fr = settings(',', ' ', '/', ':');
  EXPECT_EQ(formatNumber(1234567.5, 1, true, fr), "1 234 567,5");
}

}  // namespace
}  // namespace rs
