#pragma once
// Which errors mean that the server session is gone: killed by a DBA, its
// connection broken, or closed by the driver because it could no longer
// be trusted. Nothing more runs on such a session; the connection must be
// opened again (the host's reconnect), and a window shows the server's
// message as it is, never as a cancelled run.
#include <exception>
#include <string_view>

#include "db/database_error.h"

namespace rs::db {

// Raised by a driver for a statement it refuses because its session was
// closed after a fault (the server's code, when one caused it, is kept).
class SessionLostError : public DatabaseError {
 public:
  using DatabaseError::DatabaseError;
};

// Oracle codes of a session the server no longer has or that the client
// lost contact with: ORA-00028 (killed), ORA-01012 (not logged on),
// ORA-03113 (end-of-file on communication channel), ORA-03114 (not
// connected), ORA-03135 (connection lost contact), and the like.
bool isSessionLostCode(std::string_view code);
bool isSessionLost(const DatabaseError& e);
// False for an empty pointer and for any other kind of exception.
bool isSessionLost(const std::exception_ptr& e);

}  // namespace rs::db
