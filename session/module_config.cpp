#include "session/module_config.h"

#include <cstdlib>
#include <fstream>

#include "base/path_text.h"
#include "base/text_encoding.h"
#include "db/oracle_names.h"

namespace rs::session {

namespace {

std::filesystem::path& storedFile() {
  static std::filesystem::path file;
  return file;
}

std::string trim(const std::string& s) {
  size_t b = s.find_first_not_of(" \t\r\n");
  if (b == std::string::npos) return {};
  size_t e = s.find_last_not_of(" \t\r\n");
  return s.substr(b, e - b + 1);
}

}  // namespace

void setConfigurationFile(std::filesystem::path iniFile) { storedFile() = std::move(iniFile); }
const std::filesystem::path& configurationFile() { return storedFile(); }

std::string readIniValue(const std::filesystem::path& file, const std::string& section, const std::string& key) {
  std::error_code ec;
  if (file.empty() || !std::filesystem::exists(file, ec)) return {};
  std::ifstream in(file, std::ios::binary);
  if (!in || !std::filesystem::is_regular_file(file, ec)) throw ConfigurationError("Cannot read the module's configuration file '" + pathToUtf8(file) + "'");
  std::string line, current;
  bool first = true;
  while (std::getline(in, line)) {
    if (first && line.starts_with("\xEF\xBB\xBF")) line.erase(0, 3);  // UTF-8 mark
    first = false;
    line = trim(line);
    if (line.empty() || line[0] == ';' || line[0] == '#') continue;
    if (line.front() == '[' && line.back() == ']') {
      current = trim(line.substr(1, line.size() - 2));
      continue;
    }
    size_t eq = line.find('=');
    if (eq == std::string::npos) continue;
    if (equalsIgnoreAsciiCase(current, section) && equalsIgnoreAsciiCase(trim(line.substr(0, eq)), key))
      return trim(line.substr(eq + 1));
  }
  if (in.bad()) throw ConfigurationError("Cannot read the module's configuration file '" + pathToUtf8(file) + "'");
  return {};
}

std::string readRolePassword() {
  std::string value;
  std::string origin;
  if (const char* env = std::getenv(kRolePasswordVariable); env && *env) {
    value = env;
    origin = std::string("the environment variable ") + kRolePasswordVariable;
  } else {
    value = readIniValue(configurationFile(), "Database", "RolePassword");
    origin = "[Database] RolePassword in '" + pathToUtf8(configurationFile()) + "'";
  }
  if (value.empty()) {
    // Name only what was looked at: a program without the module's INI
    // file (the command-line tools) reads the environment variable alone.
    if (configurationFile().empty())
      throw ConfigurationError(std::string("No role password is configured: set the environment variable ") +
                               kRolePasswordVariable);
    throw ConfigurationError(std::string("No role password is configured: set [Database] RolePassword in '") +
                             pathToUtf8(configurationFile()) + "' or the environment variable " +
                             kRolePasswordVariable);
  }
  if (!db::isValidRolePassword(value))
    throw ConfigurationError("The role password in " + origin + " is not valid: it must " + db::kRolePasswordRule);
  return value;
}

}  // namespace rs::session
