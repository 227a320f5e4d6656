#pragma once
// Runs a shell command line for a test and keeps what it printed (stdout and
// stderr together) and its exit code (-1 when it could not run or did not
// exit normally).
#include <string>

namespace rs::test {

struct CommandResult {
  int exitCode = -1;
  std::string output;  // stdout and stderr
};

CommandResult runCommand(const std::string& command);

}  // namespace rs::test
