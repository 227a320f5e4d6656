#include "session/global_library.h"

#include "base/format_settings.h"
#include "base/number_text.h"
#include "db/oracle_names.h"
#include "db/query.h"
#include "session/module_config.h"

namespace rs::session {

constinit TGlobal_Library* Global_Library = nullptr;

TGlobal_Library::TGlobal_Library(RolePasswordSource rolePassword)
    : SQLconectionThreads("SQLconectionThreads"),
      DBXConnection("OracleConnection"),
      rolePassword_(rolePassword ? std::move(rolePassword) : RolePasswordSource(readRolePassword)) {
  DBXConnection.afterConnect = [this](db::Connection& c) { DBXConnectionAfterConnect(c); };
  FormCreate();
}

TGlobal_Library::~TGlobal_Library() {
  DBXConnection.close();
  SQLconectionThreads.close();
}

void TGlobal_Library::FormCreate() { SQLconectionThreads.close(); }

void TGlobal_Library::DBXConnectionAfterConnect(db::Connection& Sender) {
  db::Query q(Sender);
  // Checked before it goes into the statement text: capital letters and
  // digits only, so it cannot change what the statement does.
  const std::string role = rolePassword_();
  if (!db::isValidRolePassword(role))
    throw ConfigurationError(std::string("The role password is not valid: it must ") + db::kRolePasswordRule);
  q.addLine("SET ROLE VORNA_USER IDENTIFIED BY " + role);
  q.execSQL();

  q.setSql({"BEGIN VORNA.SET_NLS_PARAMETERS; END;"});
  q.execSQL();

  q.setSql({kSetEmpresaSql});
  const std::string text = Sender.param("DEFAULT COMPANY");
  const double company = tryStrToFloat(text, moduleFormatSettings()).value_or(0.0);
  q.setFloat("empresa", company);
  q.execSQL();
}

void TGlobal_Library::SetEmpresa(double codigo_empresa) {
  db::Query q(DBXConnection);
  q.addLine(kSetEmpresaSql);
  q.setFloat("empresa", codigo_empresa);
  q.execSQL();
}

}  // namespace rs::session
