// The library's exports: a thin adapter over module_lifecycle. Each export
// catches every exception, keeps its message for the calling thread, and on
// Windows then signals the failure to the host as a structured exception,
// raised after every C++ object of the call has been destroyed. The load
// and unload hooks are in library_hooks.cpp.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <string>

#include "base/errors.h"
#include "base/floating_point_guard.h"
#include "base/text_encoding.h"
#include "module/module_lifecycle.h"
#include "module/rastreabilidade.h"

#ifdef _WIN32
#include <windows.h>
#endif

#if defined(_WIN32)
#define RS_EXPORT __declspec(dllexport)
#else
#define RS_EXPORT __attribute__((visibility("default")))
#endif

namespace {

// The calling thread's last error, in the ANSI code page. A plain buffer:
// a thread_local with a destructor would keep the library from unloading.
constexpr size_t kLastErrorSize = 4096;
thread_local char lastError[kLastErrorSize];

void keepError(const char* message) noexcept {
  if (!message || !*message) message = "Unknown error";
  size_t n = 0;
  while (message[n] && n + 1 < kLastErrorSize) ++n;
  std::memcpy(lastError, message, n);
  lastError[n] = '\0';
}

template <typename Fn>
bool guarded(Fn&& fn) noexcept {
  rs::FloatingPointGuard fpu;  // the host may run with exceptions unmasked
  lastError[0] = '\0';
  try {
    if (!rs::module::moduleLoaded()) throw rs::Error("The module did not load correctly");
    rs::module::checkNoReportRunning();
    fn();
    // The last call to end is this one: a call the host's code made, and
    // that failed, while this one waited (its timer under a modal window)
    // does not make this one look failed.
    lastError[0] = '\0';
    return true;
  } catch (const std::exception& e) {
    try {
      keepError(rs::utf8ToAnsi(e.what()).c_str());
    } catch (...) {
      keepError(e.what());
    }
  } catch (...) {
    keepError("Unknown error");
  }
  return false;
}

void signalFailure() noexcept {
#ifdef _WIN32
  ULONG_PTR args[1] = {reinterpret_cast<ULONG_PTR>(lastError)};
  RaiseException(RS_MODULE_EXCEPTION_CODE, 0, 1, args);
#endif
}

}  // namespace

extern "C" {

RS_EXPORT void RS_REGISTER_CALL DBSyncXE(void*, void*, const char* connectionText) {
  bool ok = guarded([&] {
    if (!connectionText) throw rs::Error("DBSyncXE: no connection text");
    rs::module::dbSyncXE(rs::ansiToUtf8(connectionText));
  });
  if (!ok) signalFailure();
}

RS_EXPORT void RS_REGISTER_CALL SetEmpresa(double codigoEmpresa) {
  bool ok = guarded([&] { rs::module::setEmpresa(codigoEmpresa); });
  if (!ok) signalFailure();
}

RS_EXPORT void RS_REGISTER_CALL Ex_F_RRastreabilidadeSinteseDesossa(void*, uint8_t modal) {
  bool ok = guarded([&] {
#if RS_MODULE_HAS_UI
    rs::module::exFRRastreabilidadeSinteseDesossa(modal != 0);
#else
    throw rs::Error(std::string("This build of the module opens no window (asked for one ") +
                    (modal != 0 ? "shown modally)" : "shown without waiting)"));
#endif
  });
  if (!ok) signalFailure();
}

RS_EXPORT void RS_REGISTER_CALL LibExit(void) {
  bool ok = guarded([] { rs::module::libExit(); });
  if (!ok) signalFailure();
}

RS_EXPORT const char* RS_REGISTER_CALL RastreabilidadeLastError(void) { return lastError; }

}  // extern "C"
