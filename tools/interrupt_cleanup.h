#pragma once
// Temporary files that an interrupted tool removes on its way out.
//
// A tool writes its outputs to temporary files and renames them into place
// at the end (reporting::OutputFile). Ctrl+C (SIGINT), a service stop or
// `kill` (SIGTERM) and a closed terminal (SIGHUP) would otherwise end it
// with those files left beside the targets. installInterruptCleanup() sets
// handlers for the three signals that unlink every temporary file tracked
// at that moment and then end the process by the same signal, with its
// default action (the parent sees the signal, as without the handlers).
// The handler only calls unlink, sigaction and raise on paths stored in
// advance in fixed buffers: nothing in it allocates or locks.
//
// Only for a tool's own process: a library loaded by a host never sets
// signal handlers. On Windows these are no-ops (a console's Ctrl+C ends
// the process through another route); a temporary file left there is
// removed as stale by a later run (reporting::removeStaleTemporaries).
#include <filesystem>

namespace rs::tools {

void installInterruptCleanup();

#ifndef _WIN32
// For a signal handler that has done its part: gives `signal` its default
// action again and raises it, so that it ends the process when the handler
// returns (the signal is blocked while the handler runs), as if no handler
// had caught it. Async-signal-safe.
void raiseWithDefaultAction(int signal);
#endif

// Keeps `path` in the list the handlers remove while this object lives.
// At most kMaxTracked paths at once (and each shorter than the buffer):
// beyond that a path is not tracked, which only loses the cleanup on a
// signal. Never give it a file that is not the tool's own temporary file.
class TrackedTemporary {
 public:
  static constexpr int kMaxTracked = 16;
  explicit TrackedTemporary(const std::filesystem::path& path);
  ~TrackedTemporary();
  TrackedTemporary(const TrackedTemporary&) = delete;
  TrackedTemporary& operator=(const TrackedTemporary&) = delete;

  bool tracked() const { return slot_ >= 0; }

 private:
  int slot_ = -1;
};

}  // namespace rs::tools
