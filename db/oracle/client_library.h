#pragma once
// The Oracle client library, loaded at run time and released with its owner.
#include <memory>
#include <string>

namespace rs::db::oracle {

class ClientLibrary {
 public:
  // Loads the library from RASTREABILIDADE_OCI_LIBRARY or the system's
  // default name; throws DatabaseError naming where it looked when it fails.
  static std::shared_ptr<ClientLibrary> load();
  ~ClientLibrary();
  ClientLibrary(const ClientLibrary&) = delete;
  ClientLibrary& operator=(const ClientLibrary&) = delete;

  void* symbol(const char* name) const;  // null when absent
  const std::string& path() const { return path_; }

 private:
  ClientLibrary(void* handle, std::string path) : handle_(handle), path_(std::move(path)) {}
  void* handle_;
  std::string path_;
};

}  // namespace rs::db::oracle
