#pragma once
// The Oracle client library, loaded once per process at the first connect
// and kept while the module is loaded.
//
// The client does not survive being unloaded inside a running program: its
// cleanup leaves threads and memory behind that later run into code no
// longer mapped. So closing the last session does not unload it; only the
// module's own unload does, through releaseClientLibrary(), and at process
// exit nothing unloads it (the system reclaims it with the process).
#include <memory>
#include <string>

#include "db/oracle/client_loading.h"
#include "db/oracle/oci_api.h"

namespace rs::db::oracle {

class ClientLibrary {
 public:
  // The process's client: the one loaded before, or the first file of
  // clientLibraryNames() that loads, has every function the driver calls
  // and is version 11.2 or later. A file that fails one of these checks is
  // released again at once (it has run no client code) and the next is
  // tried. Throws DatabaseError naming every file tried and why each
  // failed (the system's own reason included).
  static std::shared_ptr<ClientLibrary> acquire();

  ~ClientLibrary();
  ClientLibrary(const ClientLibrary&) = delete;
  ClientLibrary& operator=(const ClientLibrary&) = delete;

  const std::string& path() const { return path_; }
  const oci::Functions& api() const { return api_; }
  const ClientVersion& version() const { return version_; }

 private:
  ClientLibrary(void* handle, std::string path, const oci::Functions& api, const ClientVersion& version)
      : handle_(handle), path_(std::move(path)), api_(api), version_(version) {}
  // Loads and checks one file; null with `reason` set when it cannot serve.
  static std::shared_ptr<ClientLibrary> tryLoad(const std::string& file, std::string& reason);

  void* handle_;
  std::string path_;
  oci::Functions api_;
  ClientVersion version_;
};

// Gives up the process's hold on the client; the library is unloaded as
// soon as no open session uses it any more, and the next acquire() loads it
// afresh. Safe to call when nothing was loaded, and more than once.
//
// For the module's unload and for tests, nothing else:
// - call it from the module's unload when the module itself is being
//   unloaded from a running process, after its sessions are closed;
// - never on Windows from DllMain (FreeLibrary under the loader lock may
//   deadlock): there the module leaves the client loaded, and a module
//   loaded again later finds it already mapped;
// - not at process exit. On Linux an ELF destructor cannot tell dlclose
//   from exit; calling it then is harmless, since during exit the system
//   holds every library until its own finalisation and a dlclose only
//   lowers a count.
void releaseClientLibrary() noexcept;

}  // namespace rs::db::oracle
