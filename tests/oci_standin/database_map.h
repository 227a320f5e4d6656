#pragma once
// The stand-in's map of connect identifiers to embedded database files, as
// RS_OCI_STANDIN_DATABASES holds it: "identifier=file" entries separated by
// ';', each split at its last '=' (a connect descriptor may hold '=', a
// file name rarely does). Header-only: the stand-in reads it, the tests'
// support writes it.
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace rs::oci_standin {

inline constexpr const char* kDatabaseMapVariable = "RS_OCI_STANDIN_DATABASES";

using DatabaseMap = std::vector<std::pair<std::string, std::string>>;  // identifier, file

inline DatabaseMap parseDatabaseMap(std::string_view text) {
  DatabaseMap map;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find(';', start);
    if (end == std::string_view::npos) end = text.size();
    const std::string_view entry = text.substr(start, end - start);
    const size_t eq = entry.rfind('=');
    if (eq != std::string_view::npos) map.emplace_back(entry.substr(0, eq), entry.substr(eq + 1));
    start = end + 1;
  }
  return map;
}

inline std::string formatDatabaseMap(const DatabaseMap& map) {
  std::string text;
  for (const auto& [identifier, file] : map) text += (text.empty() ? "" : ";") + identifier + "=" + file;
  return text;
}

}  // namespace rs::oci_standin
