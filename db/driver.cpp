#include "db/driver.h"

#include "db/embedded/embedded_driver.h"
#include "db/oracle/oracle_driver.h"

namespace rs::db {

std::unique_ptr<DriverSession> openDriverSession(const ConnectParams& params) {
  static constexpr std::string_view kEmbeddedPrefix = "embedded:";
  if (params.database.starts_with(kEmbeddedPrefix)) {
    ConnectParams p = params;
    p.database = params.database.substr(kEmbeddedPrefix.size());
    return embedded::openSession(p);
  }
  return oracle::openSession(params);
}

}  // namespace rs::db
