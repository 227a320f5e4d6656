#include "db/oracle/client_library.h"

#include <cstdlib>

#include "db/database_error.h"

#ifdef _WIN32
#include <windows.h>

#include "base/text_encoding.h"
#else
#include <dlfcn.h>
#endif

namespace rs::db::oracle {

namespace {
#ifdef _WIN32
constexpr const char* kDefaultName = "oci.dll";
#else
constexpr const char* kDefaultName = "libclntsh.so";
#endif
}  // namespace

std::shared_ptr<ClientLibrary> ClientLibrary::load() {
  const char* configured = std::getenv("RASTREABILIDADE_OCI_LIBRARY");
  const std::string path = configured && *configured ? configured : kDefaultName;
#ifdef _WIN32
  HMODULE h = LoadLibraryW(utf8ToWide(path).c_str());
  void* handle = reinterpret_cast<void*>(h);
#else
  void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
#endif
  if (!handle)
    throw DatabaseError("", "The Oracle client library could not be loaded: looked for '" + path +
                                "' on the system's library path (install the Oracle Instant Client, or name "
                                "the library in RASTREABILIDADE_OCI_LIBRARY)");
  return std::shared_ptr<ClientLibrary>(new ClientLibrary(handle, path));
}

ClientLibrary::~ClientLibrary() {
#ifdef _WIN32
  FreeLibrary(reinterpret_cast<HMODULE>(handle_));
#else
  dlclose(handle_);
#endif
}

void* ClientLibrary::symbol(const char* name) const {
#ifdef _WIN32
  return reinterpret_cast<void*>(GetProcAddress(reinterpret_cast<HMODULE>(handle_), name));
#else
  return dlsym(handle_, name);
#endif
}

}  // namespace rs::db::oracle
