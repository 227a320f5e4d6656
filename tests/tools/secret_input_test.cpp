// What the tools do with a password given on the command line: its value is
// overwritten in the process's own argument strings (what ps and
// /proc/PID/cmdline show), whichever way it was written, and nothing else.
#include "tools/secret_input.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct Arguments {
  explicit Arguments(std::vector<std::string> texts) : storage(std::move(texts)) {
    for (auto& t : storage) pointers.push_back(t.data());
  }
  std::vector<std::string> storage;
  std::vector<char*> pointers;
};

TEST(WipeOptionValue, OverwritesOnlyThePasswordsValue) {
  struct Case {
    std::vector<std::string> given, expected;
  };
  const std::vector<Case> cases = {
      {{"tool", "--user", "u", "--password", "segredo", "--pdf", "x.pdf"},
       {"tool", "--user", "u", "--password", "*******", "--pdf", "x.pdf"}},
      {{"tool", "--password=segredo", "--pdf", "x.pdf"}, {"tool", "--password=*******", "--pdf", "x.pdf"}},
      // The last argument: no value follows, nothing to wipe.
      {{"tool", "--pdf", "x.pdf", "--password"}, {"tool", "--pdf", "x.pdf", "--password"}},
      // Other options that merely start alike are left alone.
      {{"tool", "--password-file", "p", "--passwordx=1"}, {"tool", "--password-file", "p", "--passwordx=1"}},
      // The program's own name is never an option.
      {{"--password", "x"}, {"--password", "x"}},
  };
  for (const Case& c : cases) {
    Arguments args(c.given);
    rs::tools::wipeOptionValue(int(args.pointers.size()), args.pointers.data(), "--password");
    std::vector<std::string> after;
    for (char* p : args.pointers) after.emplace_back(p);
    EXPECT_EQ(after, c.expected) << c.given[1];
  }
}

}  // namespace
