#pragma once
// The embedded database: the stand-in for the ERP's Oracle server used by the
// demo, development and every test. SQLite underneath; the module's Oracle
// statements are accepted through the dialect layer, and the server-side
// objects the module relies on (the password-protected role, the session's
// company, the regional parameters, the session-private filter lists, the
// traceability-code function) are implemented here.
#include <memory>

#include "db/driver.h"

namespace rs::db::embedded {

// Opens a session on the database file params.database (must exist and be an
// embedded ERP database), checking the user name and password.
std::unique_ptr<DriverSession> openSession(const ConnectParams& params);

class EmbeddedSession;
// The same, as the embedded server's own session type, for a client that
// needs more of the server than the driver interface gives (the Oracle
// client stand-in: transactions, described results).
std::unique_ptr<EmbeddedSession> openServerSession(const ConnectParams& params);

}  // namespace rs::db::embedded
