#include "module_library.h"

#include <stdexcept>

#include "host_log.h"

namespace rs::demo_host {

namespace {

// The message of the module exception raised on this thread during the
// current call. One call at a time runs on the user-interface thread, but a
// modal call runs the host's other handlers inside it: each call keeps and
// restores the outer call's state (see guarded).
thread_local bool failed = false;
thread_local std::string failure;

LONG CALLBACK moduleExceptionHandler(EXCEPTION_POINTERS* info) {
  const EXCEPTION_RECORD* r = info->ExceptionRecord;
  if (r->ExceptionCode != RS_MODULE_EXCEPTION_CODE) return EXCEPTION_CONTINUE_SEARCH;
  failed = true;
  const char* message = r->NumberParameters >= 1 ? reinterpret_cast<const char*>(r->ExceptionInformation[0]) : nullptr;
  failure = message && *message ? message : "(the module gave no message)";
  // The exception is continuable: the export returns to its caller.
  return EXCEPTION_CONTINUE_EXECUTION;
}

template <typename Fn>
Fn findExport(HMODULE module, const char* name) {
  FARPROC p = GetProcAddress(module, name);
  if (!p) throw std::runtime_error(std::string("the library has no export ") + name);
  return reinterpret_cast<Fn>(reinterpret_cast<void*>(p));
}

// The module's messages are in the ANSI code page; the host logs UTF-8.
std::string fromAnsi(const std::string& text) {
  if (text.empty()) return {};
  int n = MultiByteToWideChar(CP_ACP, 0, text.data(), int(text.size()), nullptr, 0);
  std::wstring w(size_t(n), L'\0');
  MultiByteToWideChar(CP_ACP, 0, text.data(), int(text.size()), w.data(), n);
  return utf8(w);
}

}  // namespace

ModuleLibrary::ModuleLibrary(const std::wstring& path) : path_(path) {
  module_ = LoadLibraryW(path.c_str());
  if (!module_) throw std::runtime_error("LoadLibrary failed, error " + std::to_string(GetLastError()));
  try {
    dbSyncXE_ = findExport<DBSyncXEFn>(module_, "DBSyncXE");
    setEmpresa_ = findExport<SetEmpresaFn>(module_, "SetEmpresa");
    openReport_ = findExport<OpenReportFn>(module_, "Ex_F_RRastreabilidadeSinteseDesossa");
    libExit_ = findExport<LibExitFn>(module_, "LibExit");
    lastError_ = findExport<LastErrorFn>(module_, "RastreabilidadeLastError");
  } catch (...) {
    FreeLibrary(module_);
    throw;
  }
  exceptionHandler_ = AddVectoredExceptionHandler(1, moduleExceptionHandler);
}

ModuleLibrary::~ModuleLibrary() {
  unload();
  if (exceptionHandler_) RemoveVectoredExceptionHandler(exceptionHandler_);
}

template <typename Call>
std::optional<std::string> ModuleLibrary::guarded(Call&& call) {
  if (!module_) return "the library is not loaded";
  const bool outerFailed = failed;
  std::string outerFailure = std::move(failure);
  failed = false;
  failure.clear();
  call();
  std::optional<std::string> result;
  if (failed) {
    result = fromAnsi(failure);
  } else if (const char* last = lastError_(); last && *last) {
    // No exception reached the host, yet the module kept a message.
    result = fromAnsi(last);
  }
  failed = outerFailed;
  failure = std::move(outerFailure);
  return result;
}

std::optional<std::string> ModuleLibrary::dbSyncXE(const std::string& connectionText) {
  return guarded([&] { dbSyncXE_(nullptr, nullptr, connectionText.c_str()); });
}

std::optional<std::string> ModuleLibrary::setEmpresa(double codigoEmpresa) {
  return guarded([&] { setEmpresa_(codigoEmpresa); });
}

std::optional<std::string> ModuleLibrary::openReport(bool modal) {
  return guarded([&] { openReport_(nullptr, modal); });
}

std::optional<std::string> ModuleLibrary::libExit() {
  return guarded([&] { libExit_(); });
}

bool ModuleLibrary::unload() {
  if (!module_) return true;
  const BOOL freed = FreeLibrary(module_);
  module_ = nullptr;
  return freed != FALSE;
}

std::string ModuleLibrary::version() const {
  DWORD ignored = 0;
  const DWORD size = GetFileVersionInfoSizeW(path_.c_str(), &ignored);
  if (size == 0) return "no version resource (error " + std::to_string(GetLastError()) + ")";
  std::string block(size, '\0');
  if (!GetFileVersionInfoW(path_.c_str(), 0, size, block.data())) return "version resource unreadable";
  auto text = [&](const wchar_t* name) -> std::string {
    void* value = nullptr;
    UINT length = 0;
    const std::wstring key = std::wstring(L"\\StringFileInfo\\041604B0\\") + name;
    if (!VerQueryValueW(block.data(), key.c_str(), &value, &length) || length == 0) return "?";
    return utf8(static_cast<const wchar_t*>(value));
  };
  return text(L"FileVersion") + " (" + text(L"OriginalFilename") + ", " + text(L"ProductName") + ")";
}

}  // namespace rs::demo_host
