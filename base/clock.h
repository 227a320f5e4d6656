#pragma once
// The local clock behind an interface, so that "today" can be fixed in tests.
#include <functional>

#include "base/date_time.h"

namespace rs {

using LocalClock = std::function<TDateTime()>;

// The clock the module reads for "now" on this computer; TDateTime::now by
// default. Tests replace it and restore it with ScopedLocalClock.
LocalClock& localClock();
inline TDateTime localNow() { return localClock()(); }

class ScopedLocalClock {
 public:
  explicit ScopedLocalClock(LocalClock clock) : saved_(localClock()) { localClock() = std::move(clock); }
  ~ScopedLocalClock() { localClock() = std::move(saved_); }
  ScopedLocalClock(const ScopedLocalClock&) = delete;
  ScopedLocalClock& operator=(const ScopedLocalClock&) = delete;

 private:
  LocalClock saved_;
};

}  // namespace rs
