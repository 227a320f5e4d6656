#include "db/oracle/client_loading.h"

namespace rs::db::oracle {

namespace {

// Windows system error codes met when a library does not load.
constexpr unsigned long kModuleNotFound = 126;    // ERROR_MOD_NOT_FOUND
constexpr unsigned long kProcNotFound = 127;      // ERROR_PROC_NOT_FOUND
constexpr unsigned long kBadExeFormat = 193;      // ERROR_BAD_EXE_FORMAT
constexpr unsigned long kAccessDenied = 5;        // ERROR_ACCESS_DENIED
constexpr unsigned long kSideBySide = 14001;      // ERROR_SXS_CANT_GEN_ACTCTX

constexpr int kMinimumMajor = 11;
constexpr int kMinimumMinor = 2;

std::string trimmed(std::string s) {
  while (!s.empty() && (s.back() == '\n' || s.back() == '\r' || s.back() == ' ' || s.back() == '.')) s.pop_back();
  return s;
}

}  // namespace

std::vector<std::string> clientLibraryNames(const std::string& configured) {
  if (!configured.empty()) return {configured};
#ifdef _WIN32
  return {"oci.dll"};
#else
  return {"libclntsh.so",      "libclntsh.so.23.1", "libclntsh.so.21.1", "libclntsh.so.20.1",
          "libclntsh.so.19.1", "libclntsh.so.18.1", "libclntsh.so.12.1", "libclntsh.so.11.1"};
#endif
}

std::string versionText(const ClientVersion& v) {
  return std::to_string(v.major) + "." + std::to_string(v.minor) + "." + std::to_string(v.update) + "." +
         std::to_string(v.patch) + "." + std::to_string(v.portUpdate);
}

std::string versionRefusal(const ClientVersion& v, const std::string& file) {
  if (v.major > kMinimumMajor || (v.major == kMinimumMajor && v.minor >= kMinimumMinor)) return "";
  return "the Oracle client '" + file + "' is version " + versionText(v) + "; this module needs 11.2 or later " +
         "(it binds and fetches 8-byte integers, which older clients do not take)";
}

std::string loadFailureMessage(const std::vector<LoadAttempt>& attempts, bool configured) {
  std::string m = "The Oracle client library could not be loaded. Tried:";
  for (const LoadAttempt& a : attempts) m += "\n- '" + a.file + "': " + a.reason;
  m += "\n";
  if (configured) {
    m += std::string("The file comes from ") + kClientLibraryVariable +
         "; point it at the client library of an Oracle Client or Instant Client 11.2 or later, or unset it to "
         "search the system's library path.";
  } else {
#ifdef _WIN32
    m += "Install the Oracle Instant Client 11.2 or later of this program's width and put its folder on PATH, ";
#else
    m += "Install the Oracle Instant Client 11.2 or later and put its folder on the library path "
         "(LD_LIBRARY_PATH or ldconfig), ";
#endif
    m += std::string("or name the library file in ") + kClientLibraryVariable + ".";
  }
  return m;
}

std::string windowsLoadFailureReason(unsigned long code, const std::string& systemText, const std::string& file,
                                     int moduleBits) {
  std::string text = trimmed(systemText);
  for (size_t at = text.find("%1"); at != std::string::npos; at = text.find("%1", at + file.size()))
    text.replace(at, 2, file);
  if (text.empty()) text = "system error";
  std::string reason = text + " (error " + std::to_string(code) + ")";
  const int otherBits = moduleBits == 32 ? 64 : 32;
  switch (code) {
    case kBadExeFormat:
      reason += ": the file is not a " + std::to_string(moduleBits) + "-bit library. This module runs in a " +
                std::to_string(moduleBits) + "-bit program and can only use the " + std::to_string(moduleBits) +
                "-bit Oracle client; a " + std::to_string(otherBits) +
                "-bit client found first on PATH does not serve it (install the " + std::to_string(moduleBits) +
                "-bit Instant Client and put its folder first)";
      break;
    case kModuleNotFound:
      reason += ": the file, or a library it needs (such as the Visual C++ run-time the client was built "
                "with), was not found";
      break;
    case kProcNotFound:
      reason += ": a library the client needs is of another version than the client expects";
      break;
    case kAccessDenied:
      reason += ": this user may not read the file";
      break;
    case kSideBySide:
      reason += ": the Visual C++ run-time the client needs is not installed";
      break;
    default:
      break;
  }
  return reason;
}

}  // namespace rs::db::oracle
