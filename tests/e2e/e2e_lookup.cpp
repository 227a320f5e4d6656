// The lookup dialogs end to end, in a DLL loaded by the test host the way
// the ERP loads the module: the module's own load sequence (which creates
// both dialogs), a session on an embedded demo database made here with the
// demo plant generator, then three requests as the report window and any
// other window would make them. The dialogs' answers, the controls' screen
// rectangles and the grids' rows and headers go to a log file that the
// test script reads and drives.
#include <windows.h>
#include <commctrl.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "base/date_time.h"
#include "e2e_log.h"
#include "db/embedded/embedded_database.h"
#include "lookup/lookup_dialogs.h"
#include "module/module_lifecycle.h"
#include "reports/report_statements.h"
#include "tools/demo_data.h"
#include "ui/application.h"
#include "ui/win32/win32_common.h"
#include "ui/win32/win32_form_peer.h"

namespace {

using namespace rs;

// Test credentials of the throw-away database: not secrets.
constexpr const char* kUser = "e2e";
constexpr const char* kPassword = "senha-e2e";
constexpr const char* kRolePassword = "E2EROLE2026";

using e2e::Log;

std::string rect(const RECT& r) {
  return std::to_string(r.left) + " " + std::to_string(r.top) + " " + std::to_string(r.right - r.left) + " " +
         std::to_string(r.bottom - r.top);
}

struct ListViewSearch {
  ui::Rect r;
  HWND found = nullptr;
};

BOOL CALLBACK matchListView(HWND h, LPARAM lp) {
  auto* s = reinterpret_cast<ListViewSearch*>(lp);
  wchar_t cls[64] = {};
  GetClassNameW(h, cls, 64);
  RECT rc{};
  GetWindowRect(h, &rc);
  if (std::wstring(cls) == WC_LISTVIEWW && rc.left == s->r.left && rc.top == s->r.top) s->found = h;
  return s->found == nullptr;
}

BOOL CALLBACK searchListViewIn(HWND top, LPARAM lp) {
  EnumChildWindows(top, matchListView, lp);
  return reinterpret_cast<ListViewSearch*>(lp)->found == nullptr;
}

// The list view of the thread whose screen rectangle is `r` (the grid's
// native window; the window may not be visible yet).
HWND listViewAt(const ui::Rect& r) {
  ListViewSearch search{r};
  EnumThreadWindows(GetCurrentThreadId(), searchListViewIn, reinterpret_cast<LPARAM>(&search));
  return search.found;
}

// The controls' rectangles, and for the grid its rows and column headers as
// <grid>.row<i> and <grid>.head<i>, so that the script can click them.
void logLayout(const Log& log, ui::Form& form, ui::Grid& grid) {
  form.ensurePeer();
  for (const auto& c : form.controls()) {
    const ui::Rect r = c->screenRect();
    if (r.width() <= 0) continue;
    log.line("LAYOUT " + c->name() + " " + std::to_string(r.left) + " " + std::to_string(r.top) + " " +
             std::to_string(r.width()) + " " + std::to_string(r.height()));
  }
  HWND list = listViewAt(grid.screenRect());
  for (int i = 0; i < grid.rowCount() && i < 12; ++i) {
    RECT rc{};
    ListView_GetItemRect(list, i, &rc, LVIR_BOUNDS);
    MapWindowPoints(list, nullptr, reinterpret_cast<POINT*>(&rc), 2);
    log.line("LAYOUT " + grid.name() + ".row" + std::to_string(i) + " " + rect(rc));
  }
  HWND header = ListView_GetHeader(list);
  for (int i = 0; i < grid.columnCount(); ++i) {
    RECT rc{};
    Header_GetItemRect(header, i, &rc);
    MapWindowPoints(header, nullptr, reinterpret_cast<POINT*>(&rc), 2);
    log.line("LAYOUT " + grid.name() + ".head" + std::to_string(i) + " " + rect(rc));
  }
}

BOOL CALLBACK collectWindow(HWND h, LPARAM lp) {
  reinterpret_cast<std::vector<HWND>*>(lp)->push_back(h);
  return TRUE;
}

// Every control of the dialog that draws itself (no panel that holds
// others), as PAINTED <tag>/CONTROL#<n> <w> <h> <window text>, the format
// of the demo host's window description: the window text is the name a
// screen reader or UI automation reads for it.
void logPaintedNames(const Log& log, ui::Form& form, const std::string& tag) {
  form.ensurePeer();
  std::vector<HWND> controls;
  EnumChildWindows(static_cast<ui::win32::Win32FormPeer*>(form.peer())->hwnd(), collectWindow,
                   reinterpret_cast<LPARAM>(&controls));
  int number = 0;
  for (HWND h : controls) {
    wchar_t cls[64] = {};
    GetClassNameW(h, cls, 64);
    if (std::wstring(cls) != ui::win32::kPaintedClass || GetWindow(h, GW_CHILD)) continue;
    if (!(GetWindowLongW(h, GWL_STYLE) & WS_VISIBLE)) continue;
    wchar_t text[256] = {};
    GetWindowTextW(h, text, 256);
    RECT rc{};
    GetWindowRect(h, &rc);
    log.line("PAINTED " + tag + "/CONTROL#" + std::to_string(++number) + " " + std::to_string(rc.right - rc.left) +
             " " + std::to_string(rc.bottom - rc.top) + " " + ui::win32::narrow(text));
  }
}

std::string joined(const std::optional<std::vector<std::string>>& keys) {
  if (!keys) return "<nothing>";
  std::string out;
  for (const std::string& k : *keys) out += (out.empty() ? "" : ",") + k;
  return out.empty() ? "<empty>" : out;
}

std::string cellText(const db::Cell& c) {
  if (const auto* s = std::get_if<std::string>(&c)) return *s;
  if (std::holds_alternative<std::monostate>(c)) return "<null>";
  return "<number>";
}

// Logs what the user did to a control, then runs the dialog's own handler.
void logClicks(const Log& log, ui::Control& c) {
  ui::NotifyEvent own = c.OnClick;
  c.OnClick = [&log, &c, own](ui::Component& sender) {
    log.line("CLICK " + c.name());
    if (own) own(sender);
  };
}

// Shows the dialogs' layout once each time they appear.
template <class Dialog>
void logWhenShown(const Log& log, Dialog& dialog, ui::Grid& grid, const std::string& tag) {
  ui::NotifyEvent own = dialog.OnShow;
  dialog.OnShow = [&log, &dialog, &grid, own, tag](ui::Component& sender) {
    if (own) own(sender);
    logLayout(log, dialog, grid);
    logPaintedNames(log, dialog, tag);
    log.line("SHOWN " + tag);
  };
}

void createDemoDatabase(const std::filesystem::path& file) {
  std::filesystem::remove(file);
  db::embedded::EmbeddedAdmin admin =
      db::embedded::EmbeddedAdmin::create({file.string(), kUser, kPassword, kRolePassword});
  tools::DemoOptions options;
  options.lots = 200;
  options.today = TDateTime::fromParts({2026, 12, 15, 0, 0, 0, 0});
  tools::generateDemoData(admin.handle(), options);
}

void run(const Log& log, const std::filesystem::path& folder) {
  const std::filesystem::path file = folder / "lookup-demo.db";
  createDemoDatabase(file);
  log.line("DATABASE ready");

  // The module's own sequences: load creates the dialogs (no window yet).
  _putenv_s("RASTREABILIDADE_ROLE_PASSWORD", kRolePassword);
  module::loadModule({});
  module::dbSyncXE("SERVER NAME=embedded:" + file.string() + "\r\nUSER NAME=" + kUser + "\r\nPASSWORD=" + kPassword +
                   "\r\nDEFAULT COMPANY=1");
  lookup::TF_PesquisaGlobal7Report& multi = *lookup::F_PesquisaGlobal7Report;
  lookup::TF_PesquisaGlobal7& single = *lookup::F_PesquisaGlobal7;
  log.line(std::string("WINDOWS_AFTER_LOAD ") + (multi.peer() || single.peer() ? "1" : "0"));

  // 1. The destination picker: state boxes, marks by mouse and space bar,
  //    header sort, invert, OK.
  logWhenShown(log, multi, *multi.cxGrid1, "destinos");
  for (ui::Control* c : {static_cast<ui::Control*>(multi.chkAtivos), static_cast<ui::Control*>(multi.chkInativos),
                         static_cast<ui::Control*>(multi.b_InverterSelecao)})
    logClicks(log, *c);
  multi.parametrosPesquisa.Sql = reports::destinoPickerSql();
  multi.parametrosPesquisa.utilizaMultiplasSelecao = true;
  log.line("RESULT1 " + joined(multi.Open()));

  // 2. The same picker again: a search typed in the box, a double click.
  multi.OnShow = nullptr;
  logWhenShown(log, multi, *multi.cxGrid1, "destinos2");
  multi.parametrosPesquisa.Sql = reports::destinoPickerSql();
  multi.parametrosPesquisa.utilizaMultiplasSelecao = true;
  log.line("RESULT2 " + joined(multi.Open()));

  // 3. The single pick with a hidden ROWID: header order, search, Enter.
  logWhenShown(log, single, *single.DBGrid1, "single");
  const db::Cell picked =
      single.Open("select d.rowid, d.sigla \"Destino\", d.descricao \"Descrição\" from vorna_pec.destino_abate d", 2,
                  3, 3, lookup::pgStyle::pgWordSearch, "Destino");
  log.line("RESULT3 " + cellText(picked));

  module::libExit();
  module::unloadModule(module::UnloadReason::LibraryUnloaded);
  log.line(std::string("RELEASED ") + (lookup::F_PesquisaGlobal7 || lookup::F_PesquisaGlobal7Report ? "0" : "1"));
}

}  // namespace

// Runs the three requests; returns 0 when they ran to the end.
extern "C" __declspec(dllexport) int RsE2E_ShowTestForm(const wchar_t* logPath, HWND) {
  Log log(logPath);
  try {
    run(log, std::filesystem::absolute(std::filesystem::path(logPath)).parent_path());
    return 0;
  } catch (const std::exception& e) {
    log.line(std::string("ERROR ") + e.what());
  } catch (...) {
    log.line("ERROR unknown");
  }
  return 1;
}
