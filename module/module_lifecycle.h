#pragma once
// What the library does when it is loaded, on each call of its exports, and
// when it is released and unloaded. Portable: the exports (exports.cpp) are a
// thin adapter that calls these and turns exceptions into the boundary's
// error signal.
#include <filesystem>
#include <string>
#include <string_view>

namespace rs::module {

// Why LibExit is refused while a modal state of the module runs.
inline constexpr std::string_view kLibExitAguarda =
    "Uma janela do módulo está aberta (pesquisa, impressão, visualização ou mensagem); "
    "o módulo só pode ser encerrado (LibExit) depois que ela for fechada.";

// Load: the correlation tables, the session data module Global_Library with
// its connection closed, the single-pick and multi-select lookup dialogs
// (no native window yet), then the module's short date format "dd/mm/yyyy".
// `libraryPath` is the library's own file: its configuration file is the
// same name with ".ini".
void loadModule(const std::filesystem::path& libraryPath);

// DBSyncXE: makes sure the owner window of the module's windows exists, takes
// the connection parameters from the host's text (UTF-8) and (re)opens the
// session; the set-up runs after the connect.
void dbSyncXE(const std::string& connectionText);

// SetEmpresa: makes `codigoEmpresa` the session's current company.
void setEmpresa(double codigoEmpresa);

// Ex_F_RRastreabilidadeSinteseDesossa: opens a new report window, modally
// after the server-clock check or without waiting (see report_windows.h).
// Only in builds with the widget layer.
void exFRRastreabilidadeSinteseDesossa(bool modal);

// LibExit: destroys the lookup dialogs and Global_Library (which closes the
// session). Report windows shown without waiting, and the widget layer's
// owner window, stay until unload. Touches no database when no session was
// opened. A second call finds nothing left and does nothing. Refused
// (kLibExitAguarda) while a modal state of the module runs (a picker, the
// preview, a report window shown modally, a message box, the print or save
// dialog, the print job's loop): what it would free is under that loop.
void libExit();

// Why the unload sequence runs.
enum class UnloadReason {
  // The host unloads the library (FreeLibrary, dlclose): the module's own
  // statics and the C++ runtime are still intact.
  LibraryUnloaded,
  // The process is ending with the library still loaded: the C++ runtime may
  // already have destroyed statics of the module and of the libraries it
  // uses, so nothing is released; the system reclaims it all.
  ProcessExiting,
};

// Unload: frees whatever LibExit did not release, the report windows shown
// without waiting, the widget layer's owner window and the correlation
// tables.
// Safe to reach more than once and after LibExit: each module-wide object is
// released at most once, its reference cleared before it is destroyed.
// Reached from the host's code during a report run or a modal loop of the
// module (which the host must not do), it frees nothing that those use:
// the session, the dialogs and the windows are let go of, not destroyed.
void unloadModule(UnloadReason reason);

// Fails while a report window's run is going on: the host's code that its
// messages reach must not call the module (the session is in use, and
// LibExit would destroy it under the run).
void checkNoReportRunning();

// Whether the load sequence ran (and has not been undone by unload).
bool moduleLoaded();

}  // namespace rs::module
