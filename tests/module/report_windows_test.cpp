// The report window export in the process, on the headless backend and an
// embedded database: the clock check of the modal showing at its limits,
// windows shown without waiting living on past LibExit until unload.
#include "module/report_windows.h"

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <stdlib.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "base/clock.h"
#include "base/text_encoding.h"
#include "framework/report_printer.h"
#include "lookup/lookup_dialogs.h"
#include "module/rastreabilidade.h"
#include "module/module_lifecycle.h"
#include "session/database_routines.h"
#include "session/global_library.h"
#include "session/module_config.h"
#include "support/test_database.h"
#include "ui/application.h"
#include "ui/headless/screen.h"
#include "ui/headless/user.h"

namespace rs::module {
namespace {

using namespace ui::headless;
constexpr const char* kWindowName = "F_RRastreabilidadeSinteseDesossa";
constexpr double kSecond = 1.0 / kSecondsPerDay;

// The last export's message, which the module hands over in the ANSI code
// page, as UTF-8.
std::string lastError() { return ansiToUtf8(RastreabilidadeLastError()); }

TDateTime at(int year, int month, int day, int hour, int minute, int second, int millisecond = 0) {
  return TDateTime::fromParts(DateParts{year, month, day, hour, minute, second, millisecond});
}

TEST(ServerClockCheck, AcceptsAtMostThreeHoursEitherWay) {
  const TDateTime local = at(2026, 12, 15, 12, 0, 0);
  struct Case {
    TDateTime servidor;
    TDateTime local;
    bool aceito;
  } cases[] = {
      {local, local, true},
      {at(2026, 12, 15, 15, 0, 0), local, true},   // exactly 0.125 day ahead
      {at(2026, 12, 15, 9, 0, 0), local, true},    // exactly 0.125 day behind
      {at(2026, 12, 15, 15, 0, 1), local, false},  // one second more, either way
      {at(2026, 12, 15, 8, 59, 59), local, false},
      // The server reads to the second: a local reading later within the
      // same second is the same second.
      {at(2026, 12, 15, 9, 0, 0), at(2026, 12, 15, 12, 0, 0, 999), true},
      {at(2026, 12, 15, 15, 0, 0), at(2026, 12, 15, 11, 59, 59, 999), false},
      // Across midnight and a day apart.
      {at(2026, 12, 16, 1, 30, 0), at(2026, 12, 15, 22, 30, 0), true},
      {at(2026, 12, 16, 12, 0, 0), local, false},
      {at(2026, 12, 14, 12, 0, 0), local, false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(relogioServidorAceito(c.servidor, c.local), c.aceito)
        << "server " << c.servidor.days() << " local " << c.local.days();
}

class ReportWindowExport : public ::testing::Test {
 protected:
  void SetUp() override {
    resetScreen();
    setenv(session::kRolePasswordVariable, test::kTestRolePassword, 1);
    // The server's clock is read when a session connects.
    db_.admin().setServerClock(kServidor, 0);
    loadModule({});
    dbSyncXE(connectionText());
  }
  void TearDown() override {
    libExit();
    unloadModule(UnloadReason::LibraryUnloaded);
    unsetenv(session::kRolePasswordVariable);
    resetScreen();
  }

  size_t events(const std::string& what) {
    const auto& e = screen().windowEvents;
    return static_cast<size_t>(std::count(e.begin(), e.end(), what + " " + kWindowName));
  }

  std::string connectionText() const {
    return "SERVER NAME=" + db_.connectIdentifier() + "\r\nUSER NAME=" + test::kTestUser +
           "\r\nPASSWORD=" + test::kTestPassword + "\r\nDEFAULT COMPANY=1";
  }

  const TDateTime kServidor = at(2026, 12, 15, 12, 0, 0);
  test::TestDatabase db_;
};

TEST_F(ReportWindowExport, ModalOpensWithinThreeHoursAndWarnsBeyond) {
  const TDateTime servidor = kServidor;
  struct Case {
    const char* what;
    double localMinusServer;  // in days
    bool opens;
  } cases[] = {
      {"local exactly 3 hours ahead", 0.125, true},
      {"local exactly 3 hours behind", -0.125, true},
      {"local 3 hours and a second ahead", 0.125 + kSecond, false},
      {"local 3 hours and a second behind", -0.125 - kSecond, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    resetScreen();
    ScopedLocalClock local([&] { return TDateTime(servidor.days() + c.localMinusServer); });
    std::string shownModally;
    if (c.opens) whenModalShows([&](ui::Form& f) {
        shownModally = f.name();
        click(*static_cast<reports::TF_RRastreabilidadeSinteseDesossa&>(f).B_Sair);
      });
    exFRRastreabilidadeSinteseDesossa(true);
    EXPECT_EQ(pendingModalActions(), 0u);
    if (c.opens) {
      EXPECT_EQ(shownModally, kWindowName);
      EXPECT_TRUE(screen().messages.empty());
      EXPECT_EQ(events("destroy"), 1u);  // before the call returned
    } else {
      EXPECT_EQ(events("show"), 0u);
      ASSERT_EQ(screen().messages.size(), 1u);
      EXPECT_EQ(screen().messages[0].kind, ui::MessageKind::Warning);
      EXPECT_EQ(screen().messages[0].text, kRelogioMuitoDiferente);
    }
    EXPECT_TRUE(reportWindows().empty());
  }
}

// The modal showing's clock query fails (a cancel request left armed on the
// session, the session killed on the server): nothing shows, not even a
// box; the window made for the call never got a native window and is not
// kept (nor leaked, which the address-sanitizer build sees); the server's
// message reaches the host through the entry point. The session's next
// statement then runs.
TEST_F(ReportWindowExport, AModalCallWhoseClockQueryFailsShowsNothingAndTellsTheHost) {
  struct Case {
    const char* what;
    std::function<void()> breakTheQuery;
    const char* code;
  } cases[] = {
      {"a cancel request armed", [] { session::Global_Library->DBXConnection.cancel(); }, "ORA-01013"},
      {"the session killed", [this] { db_.admin().killSessions(); }, "ORA-00028"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    resetScreen();
    c.breakTheQuery();
    Ex_F_RRastreabilidadeSinteseDesossa(nullptr, 1);  // no modal action scripted: none may show
    const std::string error = RastreabilidadeLastError();
    EXPECT_EQ(error.rfind(c.code, 0), 0u) << error;
    EXPECT_EQ(events("show"), 0u);
    EXPECT_TRUE(screen().messages.empty());
    EXPECT_TRUE(reportWindows().empty());
    EXPECT_TRUE(ui::application().modalForms().empty());
    if (std::string(c.code) == "ORA-00028") dbSyncXE(connectionText());
    EXPECT_NO_THROW(session::GetDataHoraServidor(session::Global_Library->DBXConnection));
  }
}

TEST_F(ReportWindowExport, WindowsWithoutWaitingLiveUntilUnload) {
  // Far off clocks do not matter: only the modal showing compares them.
  ScopedLocalClock local([] { return at(2026, 12, 20, 12, 0, 0); });

  exFRRastreabilidadeSinteseDesossa(false);
  exFRRastreabilidadeSinteseDesossa(false);
  EXPECT_EQ(events("show"), 2u);
  EXPECT_TRUE(screen().messages.empty());

  const std::vector<reports::TF_RRastreabilidadeSinteseDesossa*> windows = reportWindows();
  ASSERT_EQ(windows.size(), 2u);
  EXPECT_NE(windows[0], windows[1]);

  // Closing hides; LibExit leaves the windows and their owner alone.
  closeBox(*windows[0]);
  EXPECT_FALSE(windows[0]->showing());
  EXPECT_EQ(events("hide"), 1u);
  libExit();
  EXPECT_EQ(reportWindows().size(), 2u);
  EXPECT_EQ(events("destroy"), 0u);
  EXPECT_TRUE(screen().ownerWindow);

  // The window left on screen outlives the session: a command says so in
  // the error box instead of reaching a session that is gone.
  click(*windows[1]->B_Visualiza);
  ASSERT_EQ(screen().messages.size(), 1u);
  EXPECT_EQ(screen().messages[0].kind, ui::MessageKind::Error);
  EXPECT_NE(screen().messages[0].text.find("LibExit"), std::string::npos) << screen().messages[0].text;
  EXPECT_TRUE(windows[1]->showing());

  unloadModule(UnloadReason::LibraryUnloaded);
  EXPECT_EQ(events("destroy"), 2u);
  EXPECT_FALSE(screen().ownerWindow);
}

// A host that opens windows without waiting and the user closes them all
// day: each closed one is destroyed, native window and last run's data,
// when the next window opens; the ones on screen stay. Not while a loop of
// the module runs (here a picker of the open window), where a closed
// window's code could be below on the stack.
TEST_F(ReportWindowExport, ClosedWindowsAreDestroyedWhenTheNextOneOpens) {
  exFRRastreabilidadeSinteseDesossa(false);
  auto* kept = reportWindows().at(0);
  for (int cycle = 1; cycle <= 3; ++cycle) {
    exFRRastreabilidadeSinteseDesossa(false);
    ASSERT_EQ(reportWindows().size(), 2u) << "cycle " << cycle;
    closeBox(*reportWindows().back());
  }
  EXPECT_EQ(events("show"), 4u);
  EXPECT_EQ(events("destroy"), 2u);  // the third closed window waits for the next open
  EXPECT_EQ(reportWindows().front(), kept);
  EXPECT_TRUE(kept->showing());

  whenModalShows([&](ui::Form& picker) {
    exFRRastreabilidadeSinteseDesossa(false);  // the host's timer
    pressKey(picker, ui::vk::Escape);
  });
  click(*kept->b_pesquisaDestino);
  EXPECT_EQ(events("destroy"), 2u);
  EXPECT_EQ(reportWindows().size(), 3u);
  exFRRastreabilidadeSinteseDesossa(true);  // the modal call frees them too
  EXPECT_EQ(reportWindows().size(), 2u);
}

// The messages a run lets through may reach the host's code: calls of the
// module from there are refused until the run ends, since its session is in
// use (and LibExit would destroy it under the run).
TEST_F(ReportWindowExport, CallsDuringARunAreRefused) {
  exFRRastreabilidadeSinteseDesossa(false);
  auto& window = *reportWindows().at(0);
  bool refused = false;
  whileBusy([&] {
    try {
      checkNoReportRunning();
    } catch (const std::exception& e) {
      refused = std::string(e.what()).find("report is being run") != std::string::npos;
    }
  });
  whenModalShows([](ui::Form& preview) { pressKey(preview, ui::vk::Escape); });
  click(*window.B_Visualiza);
  EXPECT_TRUE(refused);
  EXPECT_EQ(pendingModalActions(), 0u) << "the preview did not show";
  EXPECT_NO_THROW(checkNoReportRunning());
}

// The same, through the exported entry points the host calls: each call
// made from the host's code during a run fails with the message, and the
// run goes on to its preview with the session and the dialogs intact.
TEST_F(ReportWindowExport, ExportsCalledDuringARunAreRefusedThroughTheEntryPoints) {
  exFRRastreabilidadeSinteseDesossa(false);
  auto& window = *reportWindows().at(0);
  std::vector<std::string> errors;
  whileBusy([&] {
    SetEmpresa(2);
    errors.push_back(RastreabilidadeLastError());
    DBSyncXE(nullptr, nullptr, connectionText().c_str());
    errors.push_back(RastreabilidadeLastError());
    Ex_F_RRastreabilidadeSinteseDesossa(nullptr, 0);
    errors.push_back(RastreabilidadeLastError());
    LibExit();
    errors.push_back(RastreabilidadeLastError());
  });
  whenModalShows([](ui::Form& preview) { pressKey(preview, ui::vk::Escape); });
  click(*window.B_Visualiza);
  EXPECT_EQ(pendingModalActions(), 0u) << "the preview did not show";
  EXPECT_TRUE(screen().messages.empty());
  ASSERT_EQ(errors.size(), 4u);
  for (const std::string& e : errors) EXPECT_NE(e.find("report is being run"), std::string::npos) << e;
  EXPECT_TRUE(session::Global_Library);
  EXPECT_TRUE(lookup::F_PesquisaGlobal7Report);
  EXPECT_EQ(reportWindows().size(), 1u);
  SetEmpresa(2);
  EXPECT_STREQ(RastreabilidadeLastError(), "");
}

// LibExit from the host's code while a picker shows would free the dialog
// under its own modal loop: it is refused until the picker has closed.
TEST_F(ReportWindowExport, LibExitWhileAPickerShowsIsRefusedUntilItCloses) {
  exFRRastreabilidadeSinteseDesossa(false);
  auto& window = *reportWindows().at(0);
  std::string error;
  whenModalShows([&](ui::Form& picker) {
    LibExit();
    error = lastError();
    EXPECT_EQ(&picker, lookup::F_PesquisaGlobal7Report);
    pressKey(picker, ui::vk::Escape);
  });
  click(*window.b_pesquisaDestino);
  EXPECT_EQ(pendingModalActions(), 0u) << "the picker did not show";
  EXPECT_EQ(error, kLibExitAguarda);
  EXPECT_TRUE(screen().messages.empty());
  ASSERT_TRUE(lookup::F_PesquisaGlobal7Report);
  LibExit();
  EXPECT_STREQ(RastreabilidadeLastError(), "");
  EXPECT_FALSE(lookup::F_PesquisaGlobal7Report);
}

// The same while a picker's error box shows: its statement failed before
// the dialog went modal, and the dialog is still in use below the box.
TEST_F(ReportWindowExport, LibExitWhileAPickersErrorBoxShowsIsRefused) {
  exFRRastreabilidadeSinteseDesossa(false);
  auto& window = *reportWindows().at(0);
  db_.admin().killSessions();
  std::string error = "LibExit never ran";
  whileMessageBoxShows([&] {
    LibExit();
    error = lastError();
  });
  click(*window.b_pesquisaDestino);
  ASSERT_EQ(screen().messages.size(), 1u);
  EXPECT_EQ(screen().messages[0].text.rfind("ORA-00028", 0), 0u) << screen().messages[0].text;
  EXPECT_EQ(error, kLibExitAguarda);
  ASSERT_TRUE(lookup::F_PesquisaGlobal7Report);
  LibExit();
  EXPECT_STREQ(RastreabilidadeLastError(), "");
  EXPECT_FALSE(lookup::F_PesquisaGlobal7Report);
}

// A printer that counts the pages it was sent.
class CountingPrinter : public reporting::PrinterDevice {
 public:
  explicit CountingPrinter(int& pages) : pages_(pages) {}
  void startDoc(const std::string&) override {}
  void printPage(const reporting::LaidOutPage&) override { ++pages_; }
  void endDoc() override {}
  void abortDoc() noexcept override {}

 private:
  int& pages_;
};

// The system's print dialog (and the save dialog it leads to) and the print
// job's loop are modal states of the module too: LibExit from the host's
// code under them (its timer) is refused, and the job's loop shuts the
// host's windows out as the module's other waits do.
TEST_F(ReportWindowExport, LibExitUnderThePrintDialogOrThePrintJobIsRefused) {
  exFRRastreabilidadeSinteseDesossa(false);
  auto& window = *reportWindows().at(0);
  std::vector<std::string> errors;
  bool hostEnabledWhilePrinting = true;
  int pages = 0;
  const auto hostTimer = [&] {
    LibExit();
    errors.push_back(lastError());
  };
  framework::printDialogRunner() = [&](int, reporting::PrintSettings&,
                                       std::unique_ptr<reporting::PrinterDevice>& device) {
    hostTimer();  // under the dialog's own loop
    whileBusy([&] {  // under the job's loop, once the first page is sent
      hostEnabledWhilePrinting = screen().hostEnabled;
      hostTimer();
    });
    device = std::make_unique<CountingPrinter>(pages);
    return true;
  };
  click(*window.B_Imprime);
  framework::printDialogRunner() = framework::showSystemPrintDialog;
  EXPECT_GT(pages, 0);
  EXPECT_TRUE(screen().messages.empty());
  EXPECT_EQ(errors, (std::vector<std::string>(2, std::string(kLibExitAguarda))));
  EXPECT_FALSE(hostEnabledWhilePrinting);
  EXPECT_TRUE(screen().hostEnabled);
  ASSERT_TRUE(session::Global_Library);
  LibExit();
  EXPECT_STREQ(RastreabilidadeLastError(), "");
  EXPECT_FALSE(session::Global_Library);
}

// A call the host's code makes, and that fails, while a modal call waits
// (its timer under the window) does not make the modal call look failed
// when it returns: the last call to end succeeded.
TEST_F(ReportWindowExport, AModalCallLeavesNoErrorOfTheCallsRefusedUnderIt) {
  ScopedLocalClock local([this] { return kServidor; });
  std::string refusal;
  whenModalShows([&](ui::Form& window) {
    LibExit();
    refusal = lastError();
    click(*static_cast<reports::TF_RRastreabilidadeSinteseDesossa&>(window).B_Sair);
  });
  Ex_F_RRastreabilidadeSinteseDesossa(nullptr, 1);
  EXPECT_EQ(refusal, kLibExitAguarda);
  EXPECT_STREQ(RastreabilidadeLastError(), "");
}

// An unload from the host's code under the print dialog lets go of the
// session and the window, as under the module's own modal windows.
TEST_F(ReportWindowExport, AnUnloadUnderThePrintDialogLeavesTheWindow) {
  exFRRastreabilidadeSinteseDesossa(false);
  auto* window = reportWindows().at(0);
  framework::printDialogRunner() = [&](int, reporting::PrintSettings&, std::unique_ptr<reporting::PrinterDevice>&) {
    unloadModule(UnloadReason::LibraryUnloaded);
    return false;
  };
  click(*window->B_Imprime);
  framework::printDialogRunner() = framework::showSystemPrintDialog;
  EXPECT_FALSE(moduleLoaded());
  EXPECT_TRUE(reportWindows().empty());
  EXPECT_EQ(events("destroy"), 0u);
  EXPECT_TRUE(window->showing());
  window->hide();
}

// A host timer opens a second report window while the first one's picker
// shows, and the user clicks the pickers there: each is refused with the
// message, and the picker showing keeps its rows and its request, so its
// OK still returns what the user marked.
TEST_F(ReportWindowExport, ASecondWindowsPickersWhileOneShowsAreRefused) {
  ASSERT_EQ(sqlite3_exec(db_.admin().handle(),
                         "INSERT INTO VORNA_PEC__DESTINO_ABATE (ID_DESTINO_ABATE, SIGLA, DESCRICAO, TIPO_DESTINO, "
                         "ATIVO) VALUES (1, 'CHN', 'CHINA', 'D', 1), (2, 'UE', 'UNIÃO EUROPEIA', 'D', 1)",
                         nullptr, nullptr, nullptr),
            SQLITE_OK);
  exFRRastreabilidadeSinteseDesossa(false);
  auto& first = *reportWindows().at(0);
  whenModalShows([&](ui::Form& f) {
    auto& picker = static_cast<lookup::TF_PesquisaGlobal7Report&>(f);
    const std::string request = picker.parametrosPesquisa.Sql;
    const size_t rows = picker.rows().size();
    ASSERT_GT(rows, 0u);
    exFRRastreabilidadeSinteseDesossa(false);  // the host's timer
    auto& second = *reportWindows().at(1);
    click(*second.b_pesquisaDestino);
    click(*second.btnOrdemProducao);
    // A window the host opens modally over the picker: its own pickers
    // would reuse the dialog that shows.
    ScopedLocalClock local([this] { return kServidor; });
    whenModalShows([](ui::Form& modal) {
      auto& third = static_cast<reports::TF_RRastreabilidadeSinteseDesossa&>(modal);
      click(*third.btnOrdemProducao);
      click(*third.B_Sair);
    });
    exFRRastreabilidadeSinteseDesossa(true);
    EXPECT_EQ(picker.parametrosPesquisa.Sql, request);
    EXPECT_EQ(picker.rows().size(), rows);
    EXPECT_TRUE(picker.showing());
    clickCell(*picker.cxGrid1, 0, 0);
    click(*picker.bar.B_OK);
  });
  click(*first.b_pesquisaDestino);
  EXPECT_EQ(pendingModalActions(), 0u);
  ASSERT_EQ(screen().messages.size(), 3u);
  for (const auto& m : screen().messages) EXPECT_EQ(m.text, ui::kOutraJanelaModal) << m.text;
  EXPECT_EQ(first.edtDestinos->lines(), (std::vector<std::string>{"CHN"})) << "the picker's OK returned nothing";
}

// An unload reached from the host's code during a run frees nothing the
// run uses: the worker ends its statements on a live session and the
// window that ran it is still there (the memory is left to the process).
TEST_F(ReportWindowExport, AnUnloadDuringARunLeavesWhatTheRunUses) {
  exFRRastreabilidadeSinteseDesossa(false);
  auto* window = reportWindows().at(0);
  session::TGlobal_Library* library = session::Global_Library;
  bool unloaded = false;
  whileBusy([&] {
    unloadModule(UnloadReason::LibraryUnloaded);
    unloaded = true;
  });
  whenModalShows([](ui::Form& preview) { pressKey(preview, ui::vk::Escape); });
  click(*window->B_Visualiza);
  ASSERT_TRUE(unloaded);
  EXPECT_FALSE(moduleLoaded());
  EXPECT_FALSE(session::Global_Library);
  EXPECT_TRUE(reportWindows().empty());
  EXPECT_FALSE(window->executando());
  EXPECT_TRUE(window->pnlFiltros->enabled());
  EXPECT_GT(window->dados().cds_RelEntradas.columnCount(), 0u) << "the statements ran to their end";
  EXPECT_TRUE(library->DBXConnection.connected());
  window->hide();
}

// The same for an unload reached from the host's code while a picker shows:
// the dialog under its own modal loop, and the window whose click opened
// it, are let go of, not destroyed; the picker ends as the user ends it.
TEST_F(ReportWindowExport, AnUnloadWhileAPickerShowsLeavesTheDialogAndTheWindow) {
  exFRRastreabilidadeSinteseDesossa(false);
  auto* window = reportWindows().at(0);
  lookup::TF_PesquisaGlobal7Report* dialog = lookup::F_PesquisaGlobal7Report;
  bool unloaded = false;
  whenModalShows([&](ui::Form& picker) {
    unloadModule(UnloadReason::LibraryUnloaded);
    unloaded = true;
    EXPECT_EQ(&picker, dialog);
    pressKey(picker, ui::vk::Escape);
  });
  click(*window->b_pesquisaDestino);
  ASSERT_TRUE(unloaded);
  EXPECT_EQ(pendingModalActions(), 0u);
  EXPECT_TRUE(screen().messages.empty());
  EXPECT_FALSE(moduleLoaded());
  EXPECT_FALSE(lookup::F_PesquisaGlobal7Report);
  EXPECT_TRUE(reportWindows().empty());
  EXPECT_EQ(events("destroy"), 0u);
  EXPECT_FALSE(dialog->showing());
  EXPECT_TRUE(window->showing());
  window->hide();
}

// The host's road after a lost session: the window shows the server's
// message, and once the host's DBSyncXE has connected again the same window
// runs the report.
TEST_F(ReportWindowExport, AWindowWorksAgainAfterDBSyncXEReconnects) {
  exFRRastreabilidadeSinteseDesossa(false);
  auto& window = *reportWindows().at(0);
  db_.admin().killSessions();
  click(*window.B_Visualiza);
  ASSERT_EQ(screen().messages.size(), 1u);
  EXPECT_EQ(screen().messages[0].kind, ui::MessageKind::Error);
  EXPECT_EQ(screen().messages[0].text.rfind("ORA-00028", 0), 0u) << screen().messages[0].text;

  dbSyncXE(connectionText());
  whenModalShows([](ui::Form& preview) { pressKey(preview, ui::vk::Escape); });
  click(*window.B_Visualiza);
  EXPECT_EQ(pendingModalActions(), 0u) << "the preview did not show";
  EXPECT_EQ(screen().messages.size(), 1u);
}

}  // namespace
}  // namespace rs::module
