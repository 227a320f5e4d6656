#pragma once
// The module's session data module: the main connection on which every
// statement of the module runs, the set-up each new server session gets
// (role, regional parameters, current company), and the notification log.
// One instance, Global_Library, lives from the library's load to LibExit.
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "db/connection.h"

namespace rs::session {

class TGlobal_Library {
 public:
  // Where the role password comes from; readRolePassword by default.
  using RolePasswordSource = std::function<std::string()>;

  explicit TGlobal_Library(RolePasswordSource rolePassword = {});
  ~TGlobal_Library();
  TGlobal_Library(const TGlobal_Library&) = delete;
  TGlobal_Library& operator=(const TGlobal_Library&) = delete;

  // A second connection meant for worker threads; the module never opens it.
  db::Connection SQLconectionThreads;
  // The main connection ("OracleConnection"): no credentials built in, opens
  // itself when a statement runs, runs DBXConnectionAfterConnect on every
  // connect, every statement commits on its own.
  db::Connection DBXConnection;

  // Makes `codigo_empresa` the session's current company. Errors reach the
  // caller; the company then stays as it was.
  void SetEmpresa(double codigo_empresa);

  // Appends `msg` to the day's notification file `Nome`yymmdd.txt (or
  // Notificacoes_yymmdd.txt when Nome is empty) in the folder "LogPDV" beside
  // the host's executable. A message holding "INICIO" is written as it is;
  // one holding "FIM" (and not "INICIO") as it is followed by an empty line;
  // any other gets the local date and time and " - " in front. A Nome that
  // holds a path separator, a drive colon or ".." is refused (rs::Error), so
  // a log never lands outside its folder. A folder that cannot be created
  // means nothing is written, silently; other I/O errors raise rs::IoError.
  void SaveLog(const std::string& msg, const std::string& Nome);

  // The log folder; by default "LogPDV" beside the running executable. Tests
  // point it elsewhere.
  void setLogFolder(std::filesystem::path folder) { logFolder_ = std::move(folder); }
  std::filesystem::path logFolder() const;

  // The creation handler: keeps SQLconectionThreads closed.
  void FormCreate();
  // The per-connect set-up, in order: the role, the regional parameters, the
  // current company from "DEFAULT COMPANY" (0 when absent or not a number).
  // A failing step stops the set-up there and raises its error.
  void DBXConnectionAfterConnect(db::Connection& Sender);

 private:
  RolePasswordSource rolePassword_;
  std::filesystem::path logFolder_;
};

// The module-wide instance: created by the load sequence, destroyed by
// LibExit (or by the unload sequence when the host skipped LibExit); null
// before and after. A plain pointer that only those sequences set, so that
// no static destructor of the C++ runtime ever destroys it behind their back.
extern TGlobal_Library* Global_Library;

// The statement of SetEmpresa and of the set-up's company step.
inline constexpr const char* kSetEmpresaSql = "BEGIN VORNA.PKG_VORNA.SET_EMPRESA(:empresa); END;";

}  // namespace rs::session
