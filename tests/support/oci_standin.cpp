#include "support/oci_standin.h"

#include <cstdlib>

#include "tests/oci_standin/database_map.h"

namespace rs::test {

std::string ociStandInLibrary() { return RS_OCI_STANDIN_LIBRARY; }

void useOciStandIn(const std::string& connectIdentifier, const std::string& databaseFile) {
  setenv("RASTREABILIDADE_OCI_LIBRARY", RS_OCI_STANDIN_LIBRARY, 1);
  // This identifier's earlier entry is replaced.
  const char* old = std::getenv(oci_standin::kDatabaseMapVariable);
  oci_standin::DatabaseMap map = oci_standin::parseDatabaseMap(old ? old : "");
  std::erase_if(map, [&](const auto& entry) { return entry.first == connectIdentifier; });
  map.emplace_back(connectIdentifier, databaseFile);
  setenv(oci_standin::kDatabaseMapVariable, oci_standin::formatDatabaseMap(map).c_str(), 1);
}

}  // namespace rs::test
