#include "base/clock.h"

namespace rs {

LocalClock& localClock() {
  static LocalClock clock = &TDateTime::now;
  return clock;
}

}  // namespace rs
