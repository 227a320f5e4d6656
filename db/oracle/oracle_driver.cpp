#include "db/oracle/oracle_driver.h"

#include "db/database_error.h"
#include "db/oracle/client_library.h"

namespace rs::db::oracle {

std::unique_ptr<DriverSession> openSession(const ConnectParams&) {
  std::shared_ptr<ClientLibrary> client = ClientLibrary::load();
  // The OCI session layer is not part of this build yet.
  throw DatabaseError("", "The Oracle client library was found at '" + client->path() +
                              "', but this build has no Oracle session support yet; use an embedded: database");
}

}  // namespace rs::db::oracle
