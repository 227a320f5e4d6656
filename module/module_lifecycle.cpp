#include "module/module_lifecycle.h"

#include "base/format_settings.h"
#include "base/errors.h"
#include "base/text_encoding.h"
#include "integration/correlation_tables.h"
#include "module/connection_text.h"
#include "session/global_library.h"
#include "session/module_config.h"
#if RS_MODULE_HAS_UI
#include "lookup/lookup_dialogs.h"
#include "ui/application.h"
#endif

namespace rs::module {

namespace {
bool loaded = false;

session::TGlobal_Library& library() {
  if (!session::Global_Library) throw Error("The module has been released (LibExit); no call can be served");
  return *session::Global_Library;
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
  FormatSettings& fs = moduleFormatSettings();
  fs = readSystemFormatSettings();
  session::Global_Library = std::make_unique<session::TGlobal_Library>();
#if RS_MODULE_HAS_UI
  lookup::createDialogs(session::Global_Library->DBXConnection);  // no native window yet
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

void libExit() {
  // Each module-wide reference is cleared before its object is destroyed.
#if RS_MODULE_HAS_UI
  lookup::releaseDialogs();
#endif
  std::unique_ptr<session::TGlobal_Library> lib = std::move(session::Global_Library);
  lib.reset();
#if RS_MODULE_HAS_UI
  ui::application().shutdown();
#endif
}

void unloadModule() {
#ifdef _WIN32
  // The host unloaded the library without LibExit. Closing a database
  // session here would unload the Oracle client under the loader lock,
  // which Windows forbids; the process's end reclaims it instead.
  (void)session::Global_Library.release();
#if RS_MODULE_HAS_UI
  lookup::abandonDialogs();
#endif
#else
#if RS_MODULE_HAS_UI
  lookup::releaseDialogs();
#endif
  session::Global_Library.reset();
#endif
  integration::releaseCorrelationTables();
  loaded = false;
}

bool moduleLoaded() { return loaded; }

}  // namespace rs::module
