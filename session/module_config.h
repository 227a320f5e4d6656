#pragma once
// The module's configuration: one value, the password of the server role
// VORNA_USER. It is read from an INI file beside the library, named after it
// ("rastreabilidade.ini" for "rastreabilidade.dll"):
//
//   [Database]
//   RolePassword=...
//
// The environment variable RASTREABILIDADE_ROLE_PASSWORD, when set, takes
// precedence. The value is never logged or shown.
#include <filesystem>
#include <functional>
#include <string>

#include "base/errors.h"

namespace rs::session {

inline constexpr const char* kRolePasswordVariable = "RASTREABILIDADE_ROLE_PASSWORD";

class ConfigurationError : public rs::Error {
 public:
  using rs::Error::Error;
};

// Where the module's INI file is; set by the load sequence from the
// library's own path. Empty: no file, only the environment variable.
void setConfigurationFile(std::filesystem::path iniFile);
const std::filesystem::path& configurationFile();

// Reads the role password (environment first, then the INI file) and checks
// it as SET ROLE takes it unquoted (db::isValidRolePassword). Throws
// ConfigurationError, whose message never contains the value.
std::string readRolePassword();

// A value of an INI file: `section` and `key` compared without regard to
// case; empty when absent. Throws ConfigurationError when the file exists but
// cannot be read.
std::string readIniValue(const std::filesystem::path& file, const std::string& section, const std::string& key);

}  // namespace rs::session
