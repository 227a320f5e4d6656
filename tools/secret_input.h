#pragma once
// Passwords for the command-line tools, kept off the command line where
// other users of the machine can read it (ps, /proc/PID/cmdline, the
// Windows task list): from the environment, else asked on the terminal
// without echo. A password still given as an option is taken, with a
// warning, and wiped from the process's arguments where the system allows.
#include <optional>
#include <string>

#include "tools/command_line.h"

namespace rs::tools {

// The terminal's answer to `prompt` (typed without echo, up to Enter), or
// nothing when the process has no terminal to ask on.
std::optional<std::string> askSecret(const std::string& prompt);

// The value of an environment variable as UTF-8, or nothing when unset or
// empty (on Windows read as UTF-16, whatever the code page).
std::optional<std::string> environmentText(const char* name);

// The secret for `option`: the option's value (with a warning on `warnings`
// that it can be seen by others), else `environmentVariable`, else the
// terminal's answer to `prompt`; otherwise UsageError naming both ways.
std::string secretOption(const CommandLine& cl, const std::string& option, const char* environmentVariable,
                         const std::string& prompt, std::ostream& warnings);

// Overwrites the value of `option` ("--password P" or "--password=P") in
// the process's own argument strings, so that the system's process list
// no longer shows it (POSIX; Windows keeps its own copy of the command line).
void wipeOptionValue(int argc, char** argv, const std::string& option);

}  // namespace rs::tools
