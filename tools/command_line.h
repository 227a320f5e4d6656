#pragma once
// A small command-line reader for the module's tools: positional arguments
// and --name value / --flag options. Bad usage raises UsageError, which the
// tools report with exit code 2.
#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "base/errors.h"

namespace rs::tools {

class UsageError : public rs::Error {
 public:
  using rs::Error::Error;
};

class CommandLine {
 public:
  // `valueOptions` take a value ("--user U"); `flags` take none. `arguments`
  // are the program's arguments after its name, as programArguments gives.
  CommandLine(const std::vector<std::string>& arguments, const std::set<std::string>& valueOptions,
              const std::set<std::string>& flags);
  CommandLine(int argc, char** argv, const std::set<std::string>& valueOptions, const std::set<std::string>& flags)
      : CommandLine(programArguments(argc, argv), valueOptions, flags) {}

  // The arguments after the program's name, as UTF-8: argv as it is on
  // POSIX; on Windows the process's UTF-16 command line (argv there is in
  // the ANSI code page, which cannot hold every file name).
  static std::vector<std::string> programArguments(int argc, char** argv);

  const std::vector<std::string>& positional() const { return positional_; }
  std::optional<std::string> value(const std::string& option) const;
  bool flag(const std::string& option) const { return flags_.count(option) != 0; }
  // The option's value, else the environment variable's, else UsageError.
  std::string required(const std::string& option, const char* environmentVariable = nullptr) const;

 private:
  std::vector<std::string> positional_;
  std::map<std::string, std::string> values_;
  std::set<std::string> flags_;
};

// The value of a whole-number option: blanks around it, an optional sign
// and decimal digits, nothing else (no hexadecimal, no fraction), within
// [min, max]. Otherwise UsageError naming the option and the value.
int64_t wholeNumber(const std::string& option, const std::string& text, int64_t min = INT64_MIN,
                    int64_t max = INT64_MAX);

// The value of a decimal-number option: as a whole number, or with '.' and
// decimals, or an exponent. Otherwise UsageError naming the option.
double decimalNumber(const std::string& option, const std::string& text);

// A comma- or newline-separated list of whole numbers (empty items are
// skipped), each checked as wholeNumber does.
std::vector<int64_t> wholeNumberList(const std::string& option, const std::string& text, int64_t min = INT64_MIN,
                                     int64_t max = INT64_MAX);

}  // namespace rs::tools
