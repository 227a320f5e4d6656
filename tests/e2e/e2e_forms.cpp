// The window that the end-to-end test drives, in a DLL loaded by the test
// host the way the ERP loads the module: a report parameter window with an
// edit, a memo, a numeric edit and a grid, and a report handler that takes a
// while (letting messages through), fails on its second run and succeeds
// otherwise. Every event of interest goes to a log file that the test
// script reads; the controls' screen rectangles go there too, so that the
// script knows where to click.
#include <windows.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <thread>

#include "base/errors.h"
#include "e2e_log.h"
#include "base/format_settings.h"
#include "framework/num_edit.h"
#include "framework/print_form7.h"
#include "ui/application.h"
#include "ui/edit.h"
#include "ui/grid.h"
#include "ui/label.h"

namespace {

using namespace rs;

using e2e::Log;

// Control characters made visible, so that a line break in a text shows.
std::string visible(const std::string& s) {
  std::string out;
  for (char c : s) {
    if (c == '\r')
      out += "\\r";
    else if (c == '\n')
      out += "\\n";
    else
      out += c;
  }
  return out;
}

class TestWindow : public framework::TCF_Print_Form7 {
 public:
  TestWindow(const Log& log, HWND host) : TCF_Print_Form7("F_TesteE2E"), log_(log), host_(host) {
    setCaption("Teste E2E");
    setClientSize(520, 300);

    rows_ = db::RowSet({{"CODIGO", db::FieldType::Int32, {}}, {"DESCRICAO", db::FieldType::Text, {}},
                        {"PESO", db::FieldType::Double, {}}});
    rows_.appendRow({int64_t(1), std::string("Traseiro"), 120.5});
    rows_.appendRow({int64_t(2), std::string("Ponta de Agulha"), 33.25});
    rows_.appendRow({int64_t(3), std::string("Dianteiro"), 98.0});

    grdDados = add<ui::Grid>(nullptr, "grdDados");
    grdDados->setBounds(270, 48, 240, 120);
    grdDados->setRowSet(&rows_);
    grdDados->addFieldColumns();

    add<ui::Label>(nullptr, "lblTexto", "Texto")->setBounds(8, 52, 60, 13);
    edtTexto = add<ui::Edit>(nullptr, "edtTexto");
    edtTexto->setBounds(80, 48, 170, 21);
    add<ui::Label>(nullptr, "lblObs", "Observação")->setBounds(8, 82, 70, 13);
    edtObs = add<ui::Memo>(nullptr, "edtObs");
    edtObs->setBounds(80, 78, 170, 60);
    add<ui::Label>(nullptr, "lblValor", "Valor")->setBounds(8, 152, 60, 13);
    NumEdit1 = add<framework::TNumEdit>(nullptr, "NumEdit1");
    NumEdit1->setBounds(80, 148, 100, 21);
    NumEdit1->setCtl3D(false);

    for (ui::Control* c : std::initializer_list<ui::Control*>{grdDados, edtTexto, edtObs, NumEdit1}) {
      c->OnEnter = [this](ui::Component& s) { log_.line("ENTER " + s.name()); };
      c->OnExit = [this](ui::Component& s) {
        log_.line("EXIT " + s.name());
        if (&s == edtObs) log_.line("MEMO " + visible(edtObs->text()));
      };
    }
    grdDados->OnCurrentChanged = [this](ui::Component&) { log_.line("GRIDCOL " + std::to_string(grdDados->currentColumn())); };
    OnShow = [this](ui::Component&) { logLayout(); };
    setActiveControl(edtTexto);

    B_Visualiza->OnClick = [this](ui::Component& s) { Executa(s); };
    B_Imprime->OnClick = [this](ui::Component& s) { Executa(s); };
  }

  void logLayout() {
    ensurePeer();
    for (const auto& c : controls()) {
      ui::Rect r = c->screenRect();
      log_.line("LAYOUT " + c->name() + " " + std::to_string(r.left) + " " + std::to_string(r.top) + " " +
                std::to_string(r.width()) + " " + std::to_string(r.height()));
    }
  }

  // The report run: the first takes a while and lets messages through, the
  // second fails, the others end at once.
  void Executa(ui::Component& sender) {
    B_VisualizaClick(sender);
    int run = ++runs_;
    log_.line("RUN " + std::to_string(run) + " START " + sender.name());
    if (run == 1) {
      ui::WaitCursor wait;
      log_.line(std::string("HOST_ENABLED ") + (IsWindowEnabled(host_) ? "1" : "0"));
      auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(2500);
      while (std::chrono::steady_clock::now() < until) {
        ui::application().processMessages();
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
      }
    } else if (run == 2) {
      log_.line("RUN 2 FAIL");
      throw rs::Error("Falha simulada no relatório");
    }
    log_.line("RUN " + std::to_string(run) + " END");
  }

  void logFinal() {
    log_.line("FINAL edtTexto=" + visible(edtTexto->text()) + " memo=" + visible(edtObs->text()) + " num=" +
              NumEdit1->text() + " display=" + NumEdit1->DisplayText() + " runs=" + std::to_string(runs_) +
              " gridcol=" + std::to_string(grdDados->currentColumn()));
  }

  ui::Grid* grdDados;
  ui::Edit* edtTexto;
  ui::Memo* edtObs;
  framework::TNumEdit* NumEdit1;

 private:
  const Log& log_;
  HWND host_;
  db::RowSet rows_;
  int runs_ = 0;
};

}  // namespace

// Shows the test window modally; returns 0 when it closed normally.
extern "C" __declspec(dllexport) int RsE2E_ShowTestForm(const wchar_t* logPath, HWND host) {
  Log log(logPath);
  int rc = 1;
  // Nothing may leave a DLL entry as a C++ exception.
  try {
    rs::FormatSettings& fs = rs::moduleFormatSettings();
    fs.decimalSeparator = ',';
    fs.thousandSeparator = '.';
    rs::ui::application().ensureOwnerWindow();
    {
      auto window = rs::ui::createForm<TestWindow>(log, host);
      rs::ui::ModalResult result = window->showModal();
      window->logFinal();
      log.line("MODAL " + std::to_string(int(result)));
    }
    rs::ui::application().shutdown();
    rc = 0;
  } catch (const std::exception& e) {
    log.line(std::string("ERROR ") + e.what());
  } catch (...) {
    log.line("ERROR unknown");
  }
  return rc;
}

namespace {

// The window of the guest test: a report parameter window with one edit,
// shown modally over the host's active main window. It notes who owns it
// and where it is once it has the focus, and what is active after it.
class GuestWindow : public framework::TCF_Print_Form7 {
 public:
  GuestWindow(const Log& log, HWND host) : TCF_Print_Form7("F_Convidada"), log_(log), host_(host) {
    setCaption("Janela do modulo");
    add<ui::Label>(nullptr, "lblTexto", "Texto")->setBounds(8, 52, 60, 13);
    edtTexto = add<ui::Edit>(nullptr, "edtTexto");
    edtTexto->setBounds(80, 48, 170, 21);
    setActiveControl(edtTexto);
    edtTexto->OnEnter = [this](ui::Component&) {
      if (noted_) return;
      noted_ = true;
      HWND me = GetActiveWindow();
      RECT r{};
      GetWindowRect(me, &r);
      log_.line(std::string("GUEST_ACTIVE owner_is_host=") + (GetWindow(me, GW_OWNER) == host_ ? "1" : "0") +
                " host_enabled=" + (IsWindowEnabled(host_) ? "1" : "0"));
      log_.line("LAYOUT form " + std::to_string(r.left) + " " + std::to_string(r.top) + " " + std::to_string(r.right - r.left) +
                " " + std::to_string(r.bottom - r.top));
    };
  }
  ui::Edit* edtTexto;

 private:
  const Log& log_;
  HWND host_;
  bool noted_ = false;
};

}  // namespace

// Shows the guest window modally; returns 0 when it closed normally.
extern "C" __declspec(dllexport) int RsE2E_ShowGuestForm(const wchar_t* logPath, HWND host) {
  Log log(logPath);
  int rc = 1;
  try {
    rs::ui::application().ensureOwnerWindow();
    {
      auto window = rs::ui::createForm<GuestWindow>(log, host);
      rs::ui::ModalResult result = window->showModal();
      log.line("GUEST_CLOSED result=" + std::to_string(int(result)) + " text=" + window->edtTexto->text() +
               " active_is_host=" + (GetActiveWindow() == host ? "1" : "0") + " host_enabled=" +
               (IsWindowEnabled(host) ? "1" : "0"));
    }
    rs::ui::application().shutdown();
    rc = 0;
  } catch (const std::exception& e) {
    log.line(std::string("ERROR ") + e.what());
  } catch (...) {
    log.line("ERROR unknown");
  }
  return rc;
}
