#pragma once
// The report windows the host opens (Ex_F_RRastreabilidadeSinteseDesossa):
// a new window on every call, shown modally after the server-clock check
// and destroyed before the call returns, or shown without waiting and kept,
// hidden when the user closes it, until the next window opens or the
// library is unloaded.
#include <string_view>
#include <vector>

#include "base/date_time.h"
#include "reports/rastreabilidade_window.h"

namespace rs::module {

inline constexpr std::string_view kRelogioMuitoDiferente =
    "Data/hora do servidor é muito diferente do computador local.";

// Whether the server's clock is close enough to the local one to open the
// window: at most 0.125 day (3 hours) apart, either way. The server's clock
// is read to the second, so the local one is taken to the second too, and
// the two are compared in whole seconds: a difference of exactly 3 hours is
// accepted whatever the floating-point rounding of the two readings.
bool relogioServidorAceito(TDateTime servidor, TDateTime local);

// The export's work. `modal`: compares the clocks (the server's through
// `connection`, the local one through rs::localNow), then shows the window
// modally or, when they differ too much, the warning box alone. Otherwise
// shows the window without waiting and keeps it; the windows shown without
// waiting that the user has closed since are destroyed then (unless a
// loop of the module runs). Errors reach the caller; the window of a
// failed call is destroyed.
void abreRastreabilidadeSinteseDesossa(const reports::ConnectionSource& connection, bool modal);

// The windows shown without waiting that are still alive, oldest first.
std::vector<reports::TF_RRastreabilidadeSinteseDesossa*> reportWindows();

// Destroys the windows shown without waiting (the unload sequence).
void destroyReportWindows() noexcept;
// Lets go of them without destroying them: an unload while one of them is
// running its report, whose frames are still on the stack.
void abandonReportWindows() noexcept;

}  // namespace rs::module
