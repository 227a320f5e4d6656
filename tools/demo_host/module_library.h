#pragma once
// The report module as the ERP's client holds it: loaded with LoadLibrary,
// every export found by name, each call made on the user-interface thread.
// A call that fails raises the module's structured exception; the host
// catches it (a vectored handler that lets the continuable exception
// return) and hands its message back, as the client shows it to its user.
#include <windows.h>

#include <optional>
#include <string>

#include "module/rastreabilidade.h"

namespace rs::demo_host {

class ModuleLibrary {
 public:
  // Loads the library and finds its five exports; throws std::runtime_error
  // naming what is missing.
  explicit ModuleLibrary(const std::wstring& path);
  // Unloads the library if the host did not (Unload) already.
  ~ModuleLibrary();
  ModuleLibrary(const ModuleLibrary&) = delete;
  ModuleLibrary& operator=(const ModuleLibrary&) = delete;

  // Each returns the module's message when the call failed, nothing when
  // it succeeded.
  std::optional<std::string> dbSyncXE(const std::string& connectionText);
  std::optional<std::string> setEmpresa(double codigoEmpresa);
  std::optional<std::string> openReport(bool modal);
  std::optional<std::string> libExit();

  // FreeLibrary; true when the loader released it.
  bool unload();

  // The version resource of the loaded file: "1.4.0 (rastreabilidade.dll,
  // Rastreabilidade Sintese da Desossa)", or why it cannot be read.
  std::string version() const;

 private:
  template <typename Call>
  std::optional<std::string> guarded(Call&& call);

  using DBSyncXEFn = void RS_REGISTER_CALL (*)(void*, void*, const char*);
  using SetEmpresaFn = void RS_REGISTER_CALL (*)(double);
  using OpenReportFn = void RS_REGISTER_CALL (*)(void*, bool);
  using LibExitFn = void RS_REGISTER_CALL (*)();
  using LastErrorFn = const char* RS_REGISTER_CALL (*)();

  std::wstring path_;
  HMODULE module_ = nullptr;
  void* exceptionHandler_ = nullptr;
  DBSyncXEFn dbSyncXE_ = nullptr;
  SetEmpresaFn setEmpresa_ = nullptr;
  OpenReportFn openReport_ = nullptr;
  LibExitFn libExit_ = nullptr;
  LastErrorFn lastError_ = nullptr;
};

}  // namespace rs::demo_host
