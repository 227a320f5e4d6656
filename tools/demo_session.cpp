// rastreabilidade-demo-session: loads the built module library as the ERP's
// client does and runs a session through its exports, printing each step;
// then shows the shared database routines on a second session of the same
// user: the server clock and a filter list filled and read back.
//
//   rastreabilidade-demo-session <library> <database file> --user U [--password P]
//
// The role password reaches the module as it would at a site: through
// RASTREABILIDADE_ROLE_PASSWORD (or the INI file beside the library).
#include <dlfcn.h>

#include <iostream>

#include "base/format_settings.h"
#include "db/query.h"
#include "module/rastreabilidade.h"
#include "session/database_routines.h"
#include "session/global_library.h"
#include "tools/command_line.h"

namespace {

using rs::tools::CommandLine;
using rs::tools::UsageError;

template <typename Fn>
Fn lookup(void* lib, const char* name) {
  void* p = dlsym(lib, name);
  if (!p) throw rs::Error(std::string("the library has no export ") + name);
  return reinterpret_cast<Fn>(p);
}

int run(const CommandLine& cl) {
  if (cl.positional().size() != 2) throw UsageError("give the library and the database file");
  const std::string library = cl.positional()[0];
  const std::string database = cl.positional()[1];
  const std::string user = cl.required("--user");
  const std::string password = cl.required("--password", "RASTREABILIDADE_PASSWORD");

  std::cout << "1. loading " << library << "\n";
  void* lib = dlopen(library.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!lib) throw rs::Error(dlerror());
  auto dbSync = lookup<decltype(&DBSyncXE)>(lib, "DBSyncXE");
  auto setEmpresa = lookup<decltype(&SetEmpresa)>(lib, "SetEmpresa");
  auto libExit = lookup<decltype(&LibExit)>(lib, "LibExit");
  auto lastError = lookup<decltype(&RastreabilidadeLastError)>(lib, "RastreabilidadeLastError");
  auto check = [&](const char* step) {
    const std::string error = lastError();
    if (!error.empty()) throw rs::Error(std::string(step) + " failed: " + error);
    std::cout << "   ok\n";
  };

  const std::string text = "SERVER NAME=embedded:" + database + "\r\nUSER NAME=" + user + "\r\nPASSWORD=" + password +
                           "\r\nDEFAULT COMPANY=1\r\n";
  std::cout << "2. DBSyncXE: connecting to embedded:" << database << " as " << user << " with DEFAULT COMPANY=1\n";
  dbSync(nullptr, nullptr, text.c_str());
  check("DBSyncXE");
  std::cout << "3. SetEmpresa(2): changing the session's company\n";
  setEmpresa(2.0);
  check("SetEmpresa");
  std::cout << "4. SetEmpresa(1): back to company 1\n";
  setEmpresa(1.0);
  check("SetEmpresa");

  std::cout << "5. a second session of the same user, through the shared routines\n";
  rs::session::TGlobal_Library second;
  second.DBXConnection.setDatabase("embedded:" + database);
  second.DBXConnection.setUserName(user);
  second.DBXConnection.setPassword(password);
  second.DBXConnection.setParam("DEFAULT COMPANY", "1");
  const rs::TDateTime now = rs::session::GetDataHoraServidor(second.DBXConnection);
  std::cout << "   server clock: "
            << rs::formatDateTime("dd/mm/yyyy hh:nn:ss", now, rs::moduleFormatSettings()) << "\n";
  rs::session::LimpaClausulaIn(second.DBXConnection, 1);
  for (int order : {1001, 1002, 1003}) rs::session::InsereClausulaIn(second.DBXConnection, 1, rs::db::Value::integer(order));
  rs::session::InsereClausulaIn(second.DBXConnection, 3, rs::db::Value::ansiString("MI"));
  rs::db::Query q(second.DBXConnection);
  q.addLine("SELECT CHAVE, NUMERO, CARACTER FROM VORNA.CLAUSULA_IN ORDER BY CHAVE, NUMERO");
  q.open();
  std::cout << "   filter lists read back:\n";
  for (; !q.eof(); q.next())
    std::cout << "     key " << q.fieldByName("CHAVE").asString() << ": "
              << (q.fieldByName("NUMERO").isNull() ? q.fieldByName("CARACTER").asString()
                                                   : q.fieldByName("NUMERO").asString())
              << "\n";
  auto logo = rs::session::GetLogotipo(second.DBXConnection);
  std::cout << "   company logo: " << (logo ? std::to_string(logo->width) + " x " + std::to_string(logo->height) + " pixels" : std::string("none")) << "\n";

  std::cout << "6. LibExit\n";
  libExit();
  check("LibExit");
  dlclose(lib);
  std::cout << "session demo finished\n";
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  try {
    rs::moduleFormatSettings() = rs::readSystemFormatSettings();
    rs::moduleFormatSettings().shortDateFormat = "dd/mm/yyyy";  // the module's own, as at load
    return run(CommandLine(argc, argv, {"--user", "--password"}, {}));
  } catch (const UsageError& e) {
    std::cerr << "rastreabilidade-demo-session: " << e.what() << "\n";
    return 2;
  } catch (const std::exception& e) {
    std::cerr << "rastreabilidade-demo-session: " << e.what() << "\n";
    return 1;
  }
}
