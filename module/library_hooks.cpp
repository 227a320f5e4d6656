// The library's load and unload hooks (DllMain, or an ELF library's
// constructor and destructor): they run the module's load and unload
// sequences and let no exception out.
#include <cstdlib>
#include <filesystem>
#include <string>

#include "module/module_lifecycle.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <dlfcn.h>
#endif

namespace {

std::filesystem::path ownPath() {
#ifdef _WIN32
  HMODULE self = nullptr;
  GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                     reinterpret_cast<LPCWSTR>(&ownPath), &self);
  std::wstring buffer(MAX_PATH, L'\0');
  for (;;) {
    DWORD n = GetModuleFileNameW(self, buffer.data(), static_cast<DWORD>(buffer.size()));
    if (n == 0) return {};
    if (n < buffer.size()) return std::filesystem::path(buffer.substr(0, n));
    buffer.resize(buffer.size() * 2);
  }
#else
  Dl_info info{};
  if (dladdr(reinterpret_cast<void*>(&ownPath), &info) && info.dli_fname) return info.dli_fname;
  return {};
#endif
}

void onLoad() noexcept {
  try {
    rs::module::loadModule(ownPath());
  } catch (...) {
    // Left unloaded: every export then reports that the module did not load.
  }
}

void onUnload(rs::module::UnloadReason reason) noexcept {
  try {
    rs::module::unloadModule(reason);
  } catch (...) {
  }
}

#ifndef _WIN32
// Whether exit() has begun. An ELF library's unload handler runs in two
// situations that need opposite answers: on dlclose() before the C++
// runtime destroys the library's statics, and at exit() after it has
// destroyed them (the handlers registered with atexit run before the
// libraries' unload handlers). The load handler registers markExiting with
// atexit, which in a shared library is tied to that library: it runs
// during exit() before the unload handler, and on dlclose() only after it.
constinit bool processExiting = false;
void markExiting() noexcept { processExiting = true; }
#endif

}  // namespace

#ifdef _WIN32
extern "C" BOOL WINAPI DllMain(HINSTANCE, DWORD reason, LPVOID reserved) {
  if (reason == DLL_PROCESS_ATTACH) onLoad();
  // When the process is ending (reserved != null) other threads are gone
  // and the C runtime may be half torn down: leave memory to the system.
  if (reason == DLL_PROCESS_DETACH)
    onUnload(reserved == nullptr ? rs::module::UnloadReason::LibraryUnloaded
                                 : rs::module::UnloadReason::ProcessExiting);
  return TRUE;
}
#else
__attribute__((constructor)) static void rsLibraryLoad() {
  std::atexit(markExiting);
  onLoad();
}
__attribute__((destructor)) static void rsLibraryUnload() {
  onUnload(processExiting ? rs::module::UnloadReason::ProcessExiting : rs::module::UnloadReason::LibraryUnloaded);
}
#endif
