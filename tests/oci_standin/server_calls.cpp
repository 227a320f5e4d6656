#include "tests/oci_standin/server_calls.h"

#include <cstdlib>

#include "tests/oci_standin/database_map.h"

namespace rs::oci_standin {

namespace {

const db::DatabaseError kCancelled("ORA-01013", "user requested cancel of current operation");

bool connectionLost(const std::string& code) {
  // The codes after which the connection to the server is gone, not only
  // the session (the net errors of the Error Messages reference: end of
  // file on the channel, not connected, lost contact).
  return code == "ORA-03113" || code == "ORA-03114" || code == "ORA-03135";
}

}  // namespace

sb4 oracleCodeNumber(const std::string& code) {
  if (code.size() < 5 || code.compare(0, 4, "ORA-") != 0) return 0;
  return static_cast<sb4>(std::strtol(code.c_str() + 4, nullptr, 10));
}

void setError(Handle* err, sb4 code, const std::string& message) {
  ErrorRecord r{code, message};
  if (isHandle(err, kHtypeError))
    static_cast<ErrorHandle*>(err)->records.assign(1, std::move(r));
  else if (isHandle(err, kHtypeEnv))
    static_cast<EnvHandle*>(err)->records.assign(1, std::move(r));
}

void setError(Handle* err, const db::DatabaseError& e) {
  sb4 code = oracleCodeNumber(e.code());
  std::string message = e.what();
  if (code == 0) {
    // The engine said something with no Oracle code: what Oracle would
    // say here is not known.
    code = 3001;
    message = "ORA-03001: unimplemented feature (the stand-in's engine: " + message + ")";
  }
  setError(err, code, message);
}

db::DatabaseError unimplemented(const std::string& what) {
  return db::DatabaseError("ORA-03001", "unimplemented feature (the stand-in " + what + ")");
}

db::DatabaseError errorFromText(const std::string& message) {
  const size_t colon = message.find(": ");
  if (message.compare(0, 4, "ORA-") == 0 && colon != std::string::npos)
    return db::DatabaseError(message.substr(0, colon), message.substr(colon + 2));
  return db::DatabaseError("", message);
}

std::string databaseFor(const std::string& identifier) {
  const char* map = std::getenv(kDatabaseMapVariable);
  for (const auto& [known, file] : parseDatabaseMap(map ? map : ""))
    if (known == identifier) return file;
  // Error Messages reference, ORA-12154.
  throw db::DatabaseError("ORA-12154", "TNS:could not resolve the connect identifier specified");
}

SessionHandle& activeSession(SvcCtxHandle* svc) {
  if (!svc->server || !svc->server->attached || svc->server->status != kServerNormal)
    throw db::DatabaseError("ORA-03114", "not connected to ORACLE");
  if (!svc->session || !svc->session->server) throw db::DatabaseError("ORA-01012", "not logged on");
  return *svc->session;
}

void meetPendingBreak(SvcCtxHandle* svc) {
  // OCI Programmer's Guide, "Canceling Calls" / OCIBreak: a break stops the
  // call running on the connection; in blocking mode that call returns
  // ORA-01013. One that arrives while no call runs reaches the server
  // before the next call, which it stops instead.
  if (!svc || !svc->server || !svc->server->breakPending.exchange(false)) return;
  if (svc->session && svc->session->server) svc->session->server->clearCancel();
  throw kCancelled;
}

void noteFailure(SvcCtxHandle* svc, const db::DatabaseError& e) {
  if (!svc || !svc->server) return;
  // The break was met by this call.
  if (e.code() == "ORA-01013") svc->server->breakPending = false;
  // OCI_ATTR_SERVER_STATUS: OCI_SERVER_NOT_CONNECTED once the connection
  // is gone (OCI Programmer's Guide, Server Handle Attributes).
  if (connectionLost(e.code())) svc->server->status = kServerNotConnected;
}

}  // namespace rs::oci_standin
