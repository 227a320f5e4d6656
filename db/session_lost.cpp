#include "db/session_lost.h"

#include <algorithm>
#include <array>

namespace rs::db {

namespace {

constexpr std::array<std::string_view, 18> kLostCodes = {
    "ORA-00022",  // invalid session ID
    "ORA-00028",  // your session has been killed
    "ORA-00031",  // session marked for kill
    "ORA-00603",  // server session terminated by fatal error
    "ORA-01012",  // not logged on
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
    "ORA-12583",  // TNS: no reader
    "ORA-28511",  // lost RPC connection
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
