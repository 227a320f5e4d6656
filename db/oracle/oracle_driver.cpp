#include "db/oracle/oracle_driver.h"

#include "db/oracle/client_library.h"
#include "db/oracle/oracle_session.h"

namespace rs::db::oracle {

std::unique_ptr<DriverSession> openSession(const ConnectParams& params) {
  // The session keeps the library loaded for as long as it lives; a failed
  // connect releases it again.
  return std::make_unique<OracleSession>(ClientLibrary::load(), params);
}

}  // namespace rs::db::oracle
