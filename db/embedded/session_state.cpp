#include "db/embedded/session_state.h"

#include <cmath>

#include "base/clock.h"

namespace rs::db::embedded {

TDateTime SessionState::sysdate() const {
  double days = fixedClock ? fixedClock->days() : localNow().days() + clockOffsetDays;
  return TDateTime(std::floor(days * kSecondsPerDay + 1e-6) / kSecondsPerDay);
}

}  // namespace rs::db::embedded
