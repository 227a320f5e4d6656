#pragma once
// What the driver tries when it looks for the Oracle client, which client
// versions it accepts, and how it says why a load failed. Plain functions,
// compiled and tested on every platform (the Windows wording included).
#include <string>
#include <vector>

namespace rs::db::oracle {

// The environment variable that names the client library file.
inline constexpr const char* kClientLibraryVariable = "RASTREABILIDADE_OCI_LIBRARY";

// The files to try, in order. A configured name is tried alone: the site
// asked for that file, and quietly taking another would hide its mistake.
// Otherwise: oci.dll on Windows; elsewhere libclntsh.so (a full client or
// an Instant Client with its development link) and then the versioned names
// an Instant Client installs without that link, newest first.
std::vector<std::string> clientLibraryNames(const std::string& configured);

// The client's own version, as OCIClientVersion reports it.
struct ClientVersion {
  int major = 0;
  int minor = 0;
  int update = 0;
  int patch = 0;
  int portUpdate = 0;
};
std::string versionText(const ClientVersion& v);  // "19.24.0.0.0"

// The driver binds and fetches 8-byte integers (SQLT_INT of 8 bytes),
// which clients before 11.2 do not take. Empty when `v` is good enough;
// otherwise the reason, naming the file and both versions.
std::string versionRefusal(const ClientVersion& v, const std::string& file);

// One file tried and why it could not serve.
struct LoadAttempt {
  std::string file;
  std::string reason;
};

// The whole message of a failed search: every file tried with its reason,
// then what to do about it.
std::string loadFailureMessage(const std::vector<LoadAttempt>& attempts, bool configured);

// Why Windows could not load `file`: the system's text for `code` (from
// FormatMessage, its "%1" replaced by the file), and for the codes a site
// meets, what it means here. ERROR_BAD_EXE_FORMAT (193) is a client built
// for the other processor width than this module (`moduleBits` 32 or 64):
// a 32-bit host needs the 32-bit client even on a 64-bit Windows.
std::string windowsLoadFailureReason(unsigned long code, const std::string& systemText, const std::string& file,
                                     int moduleBits);

}  // namespace rs::db::oracle
