#include "module/report_windows.h"

#include <cmath>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "base/clock.h"
#include "session/database_routines.h"
#include "ui/application.h"
#include "ui/background_work.h"

namespace rs::module {

namespace {

using Window = reports::TF_RRastreabilidadeSinteseDesossa;

// The windows shown without waiting, behind a plain pointer like every
// module-wide object: only the unload sequence destroys them.
std::vector<std::unique_ptr<Window>>* windowsWithoutWaiting = nullptr;
// Those an unload let go of while in use; never freed.
std::vector<std::unique_ptr<Window>>* windowsAbandoned = nullptr;

// Windows the user closed (hidden, not destroyed) are destroyed when the
// next window opens, with their native windows and their last run's data:
// a host that opens and closes windows all day keeps a flat handle count.
// Not while a loop of the module runs: a closed window's code may be below
// on the stack (its picker, its print job, a message box of its command).
void destroyClosedWindows(std::vector<std::unique_ptr<Window>>& windows) {
  if (ui::application().modalStateRunning() || ui::backgroundWorkRunning()) return;
  std::erase_if(windows, [](const std::unique_ptr<Window>& w) { return !w->showing(); });
}

int64_t wholeSeconds(TDateTime t) { return static_cast<int64_t>(std::floor(t.days() * kSecondsPerDay + 1e-4)); }

}  // namespace

bool relogioServidorAceito(TDateTime servidor, TDateTime local) {
  constexpr int64_t kTolerance = 3 * 3600;  // 0.125 day
  const int64_t difference = wholeSeconds(servidor) - wholeSeconds(local);
  return difference <= kTolerance && difference >= -kTolerance;
}

void abreRastreabilidadeSinteseDesossa(const reports::ConnectionSource& connection, bool modal) {
  ui::application().checkThread();
  if (windowsWithoutWaiting) destroyClosedWindows(*windowsWithoutWaiting);
  auto window = ui::createForm<Window>(connection);
  if (!modal) {
    if (!windowsWithoutWaiting) windowsWithoutWaiting = new std::vector<std::unique_ptr<Window>>();
    Window& shown = *window;
    windowsWithoutWaiting->push_back(std::move(window));
    shown.show();
    return;
  }
  const TDateTime servidor = session::GetDataHoraServidor(connection());
  if (!relogioServidorAceito(servidor, localNow())) {
    ui::showWarning(kRelogioMuitoDiferente);
    return;
  }
  window->showModal();
}

std::vector<Window*> reportWindows() {
  std::vector<Window*> out;
  if (windowsWithoutWaiting)
    for (const auto& w : *windowsWithoutWaiting) out.push_back(w.get());
  return out;
}

void destroyReportWindows() noexcept {
  auto* windows = std::exchange(windowsWithoutWaiting, nullptr);
  if (!windows) return;
  // Newest first: the reverse of their creation.
  while (!windows->empty()) windows->pop_back();
  delete windows;
}

void abandonReportWindows() noexcept {
  auto* windows = std::exchange(windowsWithoutWaiting, nullptr);
  if (!windows) return;
  if (!windowsAbandoned) {
    windowsAbandoned = windows;
    return;
  }
  for (auto& w : *windows) windowsAbandoned->push_back(std::move(w));
  delete windows;
}

}  // namespace rs::module
