#include "db/oracle/oracle_driver.h"

#include "db/oracle/client_library.h"
#include "db/oracle/oracle_session.h"

namespace rs::db::oracle {

std::unique_ptr<DriverSession> openSession(const ConnectParams& params) {
  // The client stays loaded after the session closes (see client_library.h).
  return std::make_unique<OracleSession>(ClientLibrary::acquire(), params);
}

}  // namespace rs::db::oracle

namespace rs::db::oracle {

void releaseClient() noexcept { releaseClientLibrary(); }

}  // namespace rs::db::oracle
