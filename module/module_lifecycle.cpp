#include "module/module_lifecycle.h"

#include <utility>
#include <vector>

#include "base/format_settings.h"
#include "base/errors.h"
#include "base/text_encoding.h"
#include "db/oracle/oracle_driver.h"
#include "integration/correlation_tables.h"
#include "module/connection_text.h"
#include "session/global_library.h"
#include "session/module_config.h"
#if RS_MODULE_HAS_UI
#include "framework/preview7.h"
#include "framework/print_form7.h"
#include "lookup/lookup_dialogs.h"
#include "module/report_windows.h"
#include "ui/application.h"
#include "ui/background_work.h"
#endif

namespace rs::module {

// Module-wide objects live behind plain pointers that only the sequences
// below set and clear (Global_Library, the lookup dialogs, the report
// windows shown without waiting, the correlation tables): none is an
// object with a static destructor, so the C++ runtime never destroys one
// behind the sequences' back, whatever order it destroys statics in at exit.
// Every release step clears the reference before it destroys the object and
// does nothing when the reference is already clear, so each sequence may be
// reached twice (LibExit then unload, unload twice).
//
// Load order, and release in reverse:
//   load:    correlation tables -> configuration and regional settings ->
//            Global_Library -> lookup dialogs -> short date format
//   LibExit: lookup dialogs -> Global_Library (report windows stay, and
//            the widget layer with them)
//   unload:  what LibExit left -> report windows -> widget layer ->
//            correlation tables -> database client libraries
namespace {

constinit bool loaded = false;

// The sessions unloads let go of while they were in use (a run or a modal
// loop below them): never freed, and each stays referenced from here
// however many load and unload sequences the same copy of the module runs.
// The dialogs are kept the same way by the lookups' own abandonDialogs.
std::vector<session::TGlobal_Library*>& librariesLetGo() {
  static auto* libraries = new std::vector<session::TGlobal_Library*>();
  return *libraries;
}

// Lets go of the session and the dialogs without destroying them.
void letGoOfSessionObjects() {
  if (session::Global_Library) librariesLetGo().push_back(std::exchange(session::Global_Library, nullptr));
#if RS_MODULE_HAS_UI
  lookup::abandonDialogs();
#endif
}

// Whether a modal loop of the module runs on this thread (one of its
// windows, a message box, a system print or save dialog, the print job's
// loop): its messages can reach the host's code that called us, with the
// window or dialog that opened it below on the stack.
bool modalLoopRunning() {
#if RS_MODULE_HAS_UI
  return ui::application().modalStateRunning();
#else
  return false;
#endif
}

// Whether the module's own code is below the caller on this thread's stack:
// a report run's loop or one of the module's modal loops.
bool moduleLoopRunning() {
#if RS_MODULE_HAS_UI
  return ui::backgroundWorkRunning() || modalLoopRunning();
#else
  return false;
#endif
}

session::TGlobal_Library& library() {
  if (!session::Global_Library) throw Error("The module has been released (LibExit); no call can be served");
  return *session::Global_Library;
}

// The session objects LibExit releases, in this order.
void releaseSessionObjects() noexcept {
  // The lookup dialogs go first, the single-pick and then the multi-select
  // one: their queries are bound to Global_Library's connection.
#if RS_MODULE_HAS_UI
  lookup::releaseDialogs();
#endif
  delete std::exchange(session::Global_Library, nullptr);
}

// What only the unload sequence releases, after the session objects.
void releaseModuleObjects() noexcept {
  // Report windows opened without waiting are destroyed here, then the
  // owner window of every module window, before the tables and the client
  // libraries they might use.
#if RS_MODULE_HAS_UI
  destroyReportWindows();
  framework::previewWindowRunner() = nullptr;
  ui::application().shutdown();
#endif
  integration::releaseCorrelationTables();
  // Database client libraries last, once no session is left to use them.
  // Not on Windows: this runs under the loader lock there, where freeing a
  // library is forbidden; the Oracle client stays until the process ends.
#ifndef _WIN32
  db::oracle::releaseClient();
#endif
}

}  // namespace

void loadModule(const std::filesystem::path& libraryPath) {
  if (loaded) return;
  integration::buildCorrelationTables();
  if (!libraryPath.empty()) {
    std::filesystem::path ini = libraryPath;
    ini.replace_extension(".ini");
    session::setConfigurationFile(ini);
  }
  userFormatSettings() = readSystemFormatSettings();
  FormatSettings& fs = moduleFormatSettings();
  fs = userFormatSettings();
  if (!session::Global_Library) session::Global_Library = new session::TGlobal_Library();
#if RS_MODULE_HAS_UI
  // Right after Global_Library, whose connection their queries are bound
  // to; no native window yet.
  lookup::createDialogs(session::Global_Library->DBXConnection);
  // The parameter windows' Preview shows the module's preview window.
  framework::previewWindowRunner() = [](reporting::Report& report) {
    auto preview = ui::createForm<framework::TCF_Preview7>();
    preview->layoutOptions.format = userFormatSettings();
    preview->Execute(report);
  };
#endif
  fs.shortDateFormat = "dd/mm/yyyy";
  loaded = true;
}

void dbSyncXE(const std::string& connectionText) {
  session::TGlobal_Library& lib = library();
#if RS_MODULE_HAS_UI
  // The owner of every window the module opens; made here, not at load,
  // since no window may be created under the loader lock.
  ui::application().ensureOwnerWindow();
#endif
  const ConnectionText params = parseConnectionText(connectionText);
  db::Connection& c = lib.DBXConnection;
  c.setDatabase(params.serverName);
  c.setUserName(params.userName);
  c.setPassword(params.password);
  c.setParam("DEFAULT COMPANY", params.defaultCompany);
  c.open();
}

void setEmpresa(double codigoEmpresa) { library().SetEmpresa(codigoEmpresa); }

#if RS_MODULE_HAS_UI
void exFRRastreabilidadeSinteseDesossa(bool modal) {
  (void)library();  // fails at once after LibExit
  // The windows ask for the connection whenever they use it: those shown
  // without waiting outlive Global_Library.
  abreRastreabilidadeSinteseDesossa([]() -> db::Connection& { return library().DBXConnection; }, modal);
}
#endif

void libExit() {
  // The dialog showing, or the window running, or the one whose message
  // box shows, would be freed under its own loop.
  if (modalLoopRunning()) throw Error(std::string(kLibExitAguarda));
  releaseSessionObjects();
}

void unloadModule(UnloadReason reason) {
  loaded = false;
  if (reason == UnloadReason::ProcessExiting) return;
  if (moduleLoopRunning()) {
    // Unloaded from the host's code that one of our loops called: the run's
    // worker and the loops below use the session, the dialogs and the
    // windows. They are left in memory, not freed under them (see the host
    // contract: the library must not be unloaded from there).
    letGoOfSessionObjects();
#if RS_MODULE_HAS_UI
    abandonReportWindows();
#endif
    return;
  }
#ifdef _WIN32
  // The host unloaded the library without LibExit. Closing a database
  // session here would unload the Oracle client under the loader lock,
  // which Windows forbids; the process's end reclaims it instead.
  (void)std::exchange(session::Global_Library, nullptr);
#if RS_MODULE_HAS_UI
  lookup::abandonDialogs();
#endif
#else
  releaseSessionObjects();
#endif
  releaseModuleObjects();
}

void checkNoReportRunning() {
#if RS_MODULE_HAS_UI
  if (ui::backgroundWorkRunning())
    throw Error("A report is being run; the module takes no call until it ends");
#endif
}

bool moduleLoaded() { return loaded; }

}  // namespace rs::module
