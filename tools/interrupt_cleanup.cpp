#include "tools/interrupt_cleanup.h"

#include <atomic>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstring>

#ifndef _WIN32
#include <unistd.h>
#endif

namespace rs::tools {

namespace {

#ifndef _WIN32

// A slot is claimed (0 -> 1) by one thread, filled, then published (1 -> 2);
// the handler unlinks published slots only, so it never reads a path being
// written. Lock-free atomics are async-signal-safe.
struct Slot {
  std::atomic<int> state{0};  // 0 free, 1 being filled, 2 published
  char path[PATH_MAX] = {};
};
static_assert(std::atomic<int>::is_always_lock_free);

Slot slots[TrackedTemporary::kMaxTracked];

constexpr int kSignals[] = {SIGINT, SIGTERM, SIGHUP};

extern "C" void removeTemporariesAndDie(int signal) {
  const int saved = errno;
  for (Slot& s : slots)
    if (s.state.load(std::memory_order_acquire) == 2) ::unlink(s.path);
  raiseWithDefaultAction(signal);
  errno = saved;
}

#endif

}  // namespace

#ifndef _WIN32
void raiseWithDefaultAction(int signal) {
  struct sigaction byDefault {};
  byDefault.sa_handler = SIG_DFL;
  sigemptyset(&byDefault.sa_mask);
  sigaction(signal, &byDefault, nullptr);
  raise(signal);
}
#endif

void installInterruptCleanup() {
#ifndef _WIN32
  for (int signal : kSignals) {
    struct sigaction current {};
    // A signal the caller's parent chose to ignore (nohup, a shell's
    // background job for SIGINT) stays ignored.
    if (sigaction(signal, nullptr, &current) == 0 && current.sa_handler == SIG_IGN) continue;
    struct sigaction action {};
    action.sa_handler = removeTemporariesAndDie;
    sigemptyset(&action.sa_mask);
    for (int other : kSignals) sigaddset(&action.sa_mask, other);  // one handler at a time
    sigaction(signal, &action, nullptr);
  }
#endif
}

TrackedTemporary::TrackedTemporary(const std::filesystem::path& path) {
#ifndef _WIN32
  const std::string& text = path.native();
  if (text.empty() || text.size() >= sizeof slots[0].path) return;
  for (int i = 0; i < kMaxTracked; ++i) {
    int expected = 0;
    if (!slots[i].state.compare_exchange_strong(expected, 1, std::memory_order_acquire)) continue;
    std::memcpy(slots[i].path, text.c_str(), text.size() + 1);
    slots[i].state.store(2, std::memory_order_release);
    slot_ = i;
    return;
  }
#else
  (void)path;
#endif
}

TrackedTemporary::~TrackedTemporary() {
#ifndef _WIN32
  if (slot_ >= 0) slots[slot_].state.store(0, std::memory_order_release);
#endif
}

}  // namespace rs::tools
