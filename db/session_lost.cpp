#include "db/session_lost.h"

#include <algorithm>
#include <array>

namespace rs::db {

namespace {

// The server's and the network's codes after which the session is gone
// (the list ODPI-C's error handling treats as a dead session, src/dpiError.c,
// and ORA-12571). A client error that leaves the connection unusable without
// one of these codes is caught by the driver through the server handle's
// status instead.
constexpr std::array<std::string_view, 27> kLostCodes = {
    "ORA-00022",  // invalid session ID
    "ORA-00028",  // your session has been killed
    "ORA-00031",  // session marked for kill
    "ORA-00045",  // session terminated with no replay
    "ORA-00378",  // buffer pools cannot be created as specified
    "ORA-00602",  // internal programming exception
    "ORA-00603",  // server session terminated by fatal error
    "ORA-00609",  // could not attach to incoming connection
    "ORA-01012",  // not logged on
    "ORA-01041",  // internal error, hostdef extension doesn't exist
    "ORA-01043",  // user side memory corruption
    "ORA-01089",  // immediate shutdown in progress
    "ORA-01092",  // instance terminated, disconnection forced
    "ORA-02396",  // exceeded maximum idle time
    "ORA-03113",  // end-of-file on communication channel
    "ORA-03114",  // not connected to ORACLE
    "ORA-03122",  // attempt to close ORACLE-side window on user side
    "ORA-03135",  // connection lost contact
    "ORA-12153",  // TNS: not connected
    "ORA-12537",  // TNS: connection closed
    "ORA-12547",  // TNS: lost contact
    "ORA-12570",  // TNS: packet reader failure
    "ORA-12571",  // TNS: packet writer failure
    "ORA-12583",  // TNS: no reader
    "ORA-27146",  // post/wait initialization failed
    "ORA-28511",  // lost RPC connection
    "ORA-56600",  // an illegal OCI function call was issued
};

}  // namespace

bool isSessionLostCode(std::string_view code) {
  return std::find(kLostCodes.begin(), kLostCodes.end(), code) != kLostCodes.end();
}

bool isSessionLost(const DatabaseError& e) {
  return dynamic_cast<const SessionLostError*>(&e) != nullptr || isSessionLostCode(e.code());
}

bool isSessionLost(const std::exception_ptr& e) {
  if (!e) return false;
  try {
    std::rethrow_exception(e);
  } catch (const DatabaseError& d) {
    return isSessionLost(d);
  } catch (...) {
    return false;
  }
}

}  // namespace rs::db
