#pragma once
// What the embedded server keeps per session: the things an Oracle session
// keeps in its own memory (enabled role, package variables, NLS settings).
#include <optional>
#include <string>

#include "base/date_time.h"

namespace rs::db::embedded {

struct SessionState {
  std::string userName;  // upper case, as USER returns it
  bool roleEnabled = false;
  // VORNA.PKG_VORNA's package variable: the company of SET_EMPRESA.
  std::optional<double> company;
  // The session's NLS_DATE_FORMAT; SET_NLS_PARAMETERS sets 'DD/MM/YYYY'.
  std::string nlsDateFormat = "DD-MON-RR";
  // The server clock: fixed, or the local clock shifted by an offset.
  std::optional<TDateTime> fixedClock;
  double clockOffsetDays = 0.0;

  TDateTime sysdate() const;  // to the second
};

}  // namespace rs::db::embedded
