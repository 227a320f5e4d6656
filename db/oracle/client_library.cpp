#include "db/oracle/client_library.h"

#include <cstdlib>
#include <mutex>
#include <new>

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
// The system's text for an error code, in UTF-8.
std::string systemMessage(DWORD code) {
  wchar_t* buffer = nullptr;
  const DWORD n = FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM |
                                     FORMAT_MESSAGE_IGNORE_INSERTS,
                                 nullptr, code, 0, reinterpret_cast<LPWSTR>(&buffer), 0, nullptr);
  std::string text = n && buffer ? wideToUtf8(std::wstring_view(buffer, n)) : std::string();
  if (buffer) LocalFree(buffer);
  return text;
}

void* openLibrary(const std::string& file, std::string& reason) {
  // A file named with its folder brings the libraries beside it (the
  // client's own DLLs) into its search. No system error dialog for a
  // broken file: this runs inside the host's process.
  const std::wstring wide = utf8ToWide(file);
  const bool hasFolder = wide.find_first_of(L"\\/") != std::wstring::npos;
  DWORD oldMode = 0;
  const bool modeSet = SetThreadErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX, &oldMode) != 0;
  HMODULE h = LoadLibraryExW(wide.c_str(), nullptr, hasFolder ? LOAD_WITH_ALTERED_SEARCH_PATH : 0);
  const DWORD code = h ? 0 : GetLastError();
  if (modeSet) SetThreadErrorMode(oldMode, nullptr);
  if (!h) reason = windowsLoadFailureReason(code, systemMessage(code), file, sizeof(void*) == 8 ? 64 : 32);
  return reinterpret_cast<void*>(h);
}

void closeLibrary(void* handle) { FreeLibrary(reinterpret_cast<HMODULE>(handle)); }

void* symbolOf(void* handle, const char* name) {
  return reinterpret_cast<void*>(GetProcAddress(reinterpret_cast<HMODULE>(handle), name));
}
#else
void* openLibrary(const std::string& file, std::string& reason) {
  dlerror();
  void* h = dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!h) {
    const char* why = dlerror();
    reason = why ? why : "not found";
  }
  return h;
}

void closeLibrary(void* handle) { dlclose(handle); }

void* symbolOf(void* handle, const char* name) { return dlsym(handle, name); }
#endif

#ifdef _WIN32
// The variable as the system keeps it, in UTF-16: getenv would give it in
// the code page, and a folder with accents would not be found.
std::string configuredLibrary() {
  const std::wstring name = utf8ToWide(kClientLibraryVariable);
  const DWORD size = GetEnvironmentVariableW(name.c_str(), nullptr, 0);
  if (size == 0) return "";
  std::wstring value(size, L'\0');
  const DWORD written = GetEnvironmentVariableW(name.c_str(), value.data(), size);
  if (written == 0 || written >= size) return "";
  value.resize(written);
  return wideToUtf8(value);
}
#else
std::string configuredLibrary() {
  const char* setting = std::getenv(kClientLibraryVariable);
  return setting ? setting : "";
}
#endif

std::string joined(const std::vector<std::string>& names) {
  std::string out;
  for (const std::string& n : names) out += (out.empty() ? "" : ", ") + n;
  return out;
}

// The process's hold on its client. Never destroyed by the run-time's own
// teardown: at process exit, and on Windows under the loader lock, the
// client must not be unloaded, so only releaseClientLibrary() lets go.
struct Hold {
  std::mutex mutex;
  std::shared_ptr<ClientLibrary> library;
};
Hold& hold() {
  // Built in static storage and never destroyed (no heap block either, so
  // a module unloaded with nothing loaded leaves nothing behind).
  alignas(Hold) static unsigned char storage[sizeof(Hold)];
  static Hold* h = new (storage) Hold;
  return *h;
}

}  // namespace

std::shared_ptr<ClientLibrary> ClientLibrary::tryLoad(const std::string& file, std::string& reason) {
  void* handle = openLibrary(file, reason);
  if (!handle) return nullptr;
  oci::Functions api{};
  const std::vector<std::string> missing =
      oci::resolve([handle](const char* name) { return symbolOf(handle, name); }, api);
  if (!missing.empty()) {
    closeLibrary(handle);
    reason = "not a usable Oracle client: it lacks " + joined(missing) +
             " (an Oracle Client or Instant Client 11.2 or later has them all)";
    return nullptr;
  }
  oci::sword v[5] = {};
  api.ClientVersion(&v[0], &v[1], &v[2], &v[3], &v[4]);
  const ClientVersion version{v[0], v[1], v[2], v[3], v[4]};
  reason = versionRefusal(version, file);
  if (!reason.empty()) {
    // Only its version function ran: nothing of the client was started.
    closeLibrary(handle);
    return nullptr;
  }
  return std::shared_ptr<ClientLibrary>(new ClientLibrary(handle, file, api, version));
}

std::shared_ptr<ClientLibrary> ClientLibrary::acquire() {
  Hold& h = hold();
  std::lock_guard lock(h.mutex);
  if (h.library) return h.library;
  const std::string configured = configuredLibrary();
  std::vector<LoadAttempt> attempts;
  for (const std::string& file : clientLibraryNames(configured)) {
    std::string reason;
    if (auto library = tryLoad(file, reason)) {
      h.library = std::move(library);
      return h.library;
    }
    attempts.push_back({file, reason});
  }
  throw DatabaseError("", loadFailureMessage(attempts, !configured.empty()));
}

ClientLibrary::~ClientLibrary() { closeLibrary(handle_); }

void releaseClientLibrary() noexcept {
  std::shared_ptr<ClientLibrary> last;
  {
    Hold& h = hold();
    std::lock_guard lock(h.mutex);
    last = std::move(h.library);
  }
  // Unloaded here, outside the lock, when no session holds it any more.
}

}  // namespace rs::db::oracle
