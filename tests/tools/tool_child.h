#pragma once
// A command-line tool run as a child process that a test can watch, signal
// and wait for: its arguments passed as they are (no shell), its output
// kept in a file, and optionally a file-size limit (the stand-in for a full
// disk) or core dumps allowed.
#include <sys/resource.h>
#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace rs::test {

struct ChildOptions {
  std::vector<std::string> environment;  // NAME=VALUE added to the test's own
  std::filesystem::path output;          // stdout and stderr go here (required)
  std::filesystem::path workingFolder;   // empty: the test's own
  std::optional<rlim_t> fileSizeLimit;   // RLIMIT_FSIZE in bytes; SIGXFSZ ignored, so writes fail with EFBIG
  bool coreDumps = false;                // RLIMIT_CORE unlimited
  std::vector<int> ignoredSignals;       // ignored in the child, as nohup ignores SIGHUP
};

struct ChildEnd {
  bool exited = false;  // else ended by a signal
  int exitCode = -1;
  int signal = 0;
  bool dumpedCore = false;
};

class ToolChild {
 public:
  // Starts `program` with `arguments`; SIGINT, SIGTERM and SIGHUP have
  // their default action in the child, whatever the test runner set,
  // unless options.ignoredSignals names them.
  ToolChild(const std::string& program, const std::vector<std::string>& arguments, const ChildOptions& options);
  // Kills (SIGKILL) and reaps a child still running.
  ~ToolChild();
  ToolChild(const ToolChild&) = delete;
  ToolChild& operator=(const ToolChild&) = delete;

  void signal(int signal) const;
  // Not ended yet (a child that ended but is not reaped counts as ended).
  bool running() const;
  // Whether `condition` came true while the child was still running,
  // checked every few milliseconds for up to `timeout`.
  bool runningWhen(const std::function<bool()>& condition, std::chrono::milliseconds timeout);
  ChildEnd wait();
  std::string output() const;

 private:
  pid_t pid_ = -1;
  std::filesystem::path output_;
  std::optional<ChildEnd> end_;
};

}  // namespace rs::test
