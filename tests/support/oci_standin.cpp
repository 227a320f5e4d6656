#include "support/oci_standin.h"

#include <cstdlib>

namespace rs::test {

std::string ociStandInLibrary() { return RS_OCI_STANDIN_LIBRARY; }

void useOciStandIn(const std::string& connectIdentifier, const std::string& databaseFile) {
  setenv("RASTREABILIDADE_OCI_LIBRARY", RS_OCI_STANDIN_LIBRARY, 1);
  // Entries "identifier=file" separated by ';'; this identifier's replaced.
  const char* old = std::getenv("RS_OCI_STANDIN_DATABASES");
  std::string kept;
  const std::string all = old ? old : "";
  size_t start = 0;
  while (start < all.size()) {
    size_t end = all.find(';', start);
    if (end == std::string::npos) end = all.size();
    const std::string entry = all.substr(start, end - start);
    if (!entry.empty() && entry.rfind(connectIdentifier + "=", 0) != 0) kept += entry + ";";
    start = end + 1;
  }
  kept += connectIdentifier + "=" + databaseFile;
  setenv("RS_OCI_STANDIN_DATABASES", kept.c_str(), 1);
}

}  // namespace rs::test
