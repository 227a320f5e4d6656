#pragma once
// The stand-in's pieces that the exported functions share: error records,
// the connect identifiers it knows, and how a call that goes to the server
// is run (a round trip counted, a break met, a lost connection noted).
#include <string>

#include "db/database_error.h"
#include "tests/oci_standin/handles.h"
#include "tests/oci_standin/standin_state.h"

namespace rs::oci_standin {

// "ORA-00942" -> 942; 0 for a code of another form.
sb4 oracleCodeNumber(const std::string& code);

// Replaces the records of `err` (an error or environment handle) with one.
void setError(Handle* err, const db::DatabaseError& e);
void setError(Handle* err, sb4 code, const std::string& message);

// The error for what the stand-in does not do, where the documentation
// leaves Oracle's answer open or the engine cannot give it: loud, never a
// guess.
db::DatabaseError unimplemented(const std::string& what);

// An error from a full message text, "ORA-00001: unique constraint ...
// violated" (a fault a test asks for).
db::DatabaseError errorFromText(const std::string& message);

// The database file a connect identifier names in RS_OCI_STANDIN_DATABASES
// (database_map.h). Throws ORA-12154 for an identifier it does not list, as a
// client whose naming methods do not resolve it.
std::string databaseFor(const std::string& connectIdentifier);

// The session of a service context that has one begun; throws ORA-03114
// (no connection) or ORA-01012 (no session) otherwise.
SessionHandle& activeSession(SvcCtxHandle* svc);

// Meets a break that arrived before the call starts (ORA-01013).
void meetPendingBreak(SvcCtxHandle* svc);
// Notes what a failed call says about the connection.
void noteFailure(SvcCtxHandle* svc, const db::DatabaseError& e);

// Runs one call that goes to the server on `svc`'s connection: counts the
// round trip as `trip`, meets a break that arrived before it (ORA-01013),
// and notes a lost connection (ORA-03113, ORA-03114, ORA-03135) in the
// server handle's status.
template <typename Run>
auto serverCall(SvcCtxHandle* svc, Trip trip, Run&& run) -> decltype(run()) {
  state().count(trip);
  try {
    meetPendingBreak(svc);
    return run();
  } catch (const db::DatabaseError& e) {
    noteFailure(svc, e);
    throw;
  }
}

}  // namespace rs::oci_standin
