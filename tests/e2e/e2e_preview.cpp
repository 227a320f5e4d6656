// The preview end to end: a DLL, loaded by the test host as the ERP loads
// the module, that runs the real deboning report on an embedded database
// and opens it from a report parameter window through the real output step
// (ImprimeOuVisualiza): "&Visualiza" shows TCF_Preview7, "&Imprime" the
// system's print dialog. What the preview does goes to a log file that the
// test script reads: the controls' screen rectangles (to click on them) and
// the view after each command.
//
// Settings come from the environment: RS_E2E_DB (the database file),
// RS_E2E_USER and RASTREABILIDADE_PASSWORD, RS_E2E_FROM and RS_E2E_TO (the
// production dates, yyyy-mm-dd). With RS_E2E_RENDER_DIR the DLL first draws
// page RS_E2E_RENDER_PAGE with the GDI renderer into a 96-dpi bitmap
// (gdi.ppm), writes the same page as PDF (page.pdf) and the text boxes of
// the page in pixels (boxes.txt), for the renderer comparison.
#include <windows.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "base/errors.h"
#include "e2e_log.h"
#include "base/format_settings.h"
#include "base/text_encoding.h"
#include "framework/preview7.h"
#include "framework/print_form7.h"
#include "reporting/pdf_writer.h"
#include "reporting/win32/gdi_renderer.h"
#include "reports/report_document.h"
#include "reports/report_output.h"
#include "reports/report_run.h"
#include "reports/report_workbook.h"
#include "session/database_routines.h"
#include "session/global_library.h"
#include "ui/application.h"

namespace {

using namespace rs;

using e2e::Log;

std::string env(const char* name, const char* fallback = "") {
  const char* v = std::getenv(name);
  return v && *v ? v : fallback;
}

TDateTime isoDate(const std::string& s) {
  int y = 0, m = 0, d = 0;
  if (std::sscanf(s.c_str(), "%d-%d-%d", &y, &m, &d) != 3) throw Error("bad date '" + s + "'");
  return TDateTime::fromDate(y, m, d);
}

void logRect(const Log& log, const ui::Control& c) {
  const ui::Rect r = c.screenRect();
  log.line("LAYOUT " + c.name() + " " + std::to_string(r.left) + " " + std::to_string(r.top) + " " +
           std::to_string(r.width()) + " " + std::to_string(r.height()));
}

void logView(const Log& log, framework::TCF_Preview7& p, const char* why) {
  auto& v = p.ppViewer1->model();
  log.line(std::string("VIEW ") + why + " page=" + std::to_string(v.currentPage()) + " of=" +
           std::to_string(v.pageCount()) + " box=" + p.NumEdit1->text() + " vpos=" + std::to_string(v.verticalPosition()) +
           " bottom=" + std::to_string(v.verticalRange() - v.visibleHeight()) + " zoom=" +
           std::to_string(v.effectivePercent()) + " entry=" + p.AdrockComboBox1->text() + " status=" +
           p.L_Status->caption() + " focus=" + (p.activeControl() ? p.activeControl()->name() : "-"));
}

// The log's hooks on a preview window, chained before its own handlers run
// on (the window's handlers first, then the log line).
void watchPreview(const Log& log, framework::TCF_Preview7& p) {
  auto enter = p.NumEdit1->OnEnter;
  p.NumEdit1->OnEnter = [&log, &p, enter](ui::Component& s) {
    const bool first = !p.Executed();
    enter(s);
    if (first) {
      for (const auto& c : p.controls()) logRect(log, *c);
      logView(log, p, "generated");
    }
  };
  auto key = p.NumEdit1->OnKeyDown;
  p.NumEdit1->OnKeyDown = [&log, &p, key](ui::Component& s, ui::KeyCode& k, ui::Shift sh) {
    const ui::KeyCode code = k;
    key(s, k, sh);
    logView(log, p, ("key" + std::to_string(code)).c_str());
  };
  auto zoom = p.AdrockComboBox1->OnChange;
  p.AdrockComboBox1->OnChange = [&log, &p, zoom](ui::Component& s) {
    zoom(s);
    logView(log, p, "zoom");
  };
  for (ui::FlatButton* b : {p.SpeedButton3, p.SpeedButton4, p.SpeedButton5, p.SpeedButton6}) {
    auto click = b->OnClick;
    b->OnClick = [&log, &p, click](ui::Component& s) {
      click(s);
      logView(log, p, s.name().c_str());
    };
  }
  auto show = p.OnShow;
  p.OnShow = [&log, show](ui::Component& s) {
    show(s);
    log.line("PREVIEW SHOWN");
  };
}

// The renderer comparison's files: the page by GDI at 96 dpi, by the PDF
// writer, and its text boxes.
void renderForComparison(const Log& log, reporting::Report& report, const std::string& dir, int page,
                         const reporting::LayoutOptions& base) {
  reporting::LayoutOptions o = base;
  o.firstPage = o.lastPage = page;
  reporting::PageList pages = reporting::layoutReport(report, o);
  if (pages.pages.empty()) throw Error("no page " + std::to_string(page));
  reporting::LaidOutPage laid{pages.pages[0], pages.images};
  const double s = 96 / 25.4;
  const int w = static_cast<int>(std::lround(laid.page.widthMm * s));
  const int h = static_cast<int>(std::lround(laid.page.heightMm * s));

  BITMAPINFO bi{};
  bi.bmiHeader.biSize = sizeof bi.bmiHeader;
  bi.bmiHeader.biWidth = w;
  bi.bmiHeader.biHeight = -h;  // top-down
  bi.bmiHeader.biPlanes = 1;
  bi.bmiHeader.biBitCount = 32;
  bi.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  HDC dc = CreateCompatibleDC(nullptr);
  HBITMAP bmp = CreateDIBSection(dc, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
  HGDIOBJ old = SelectObject(dc, bmp);
  RECT all{0, 0, w, h};
  FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
  reporting::win32::DeviceTransform t;
  reporting::win32::drawPage(dc, laid, t);
  GdiFlush();

  const std::wstring wdir = utf8ToWide(dir);
  if (FILE* f = _wfopen((wdir + L"\\gdi.ppm").c_str(), L"wb")) {
    std::fprintf(f, "P6\n%d %d\n255\n", w, h);
    const auto* px = static_cast<const unsigned char*>(bits);
    for (int i = 0; i < w * h; ++i) {
      const unsigned char rgb[3] = {px[i * 4 + 2], px[i * 4 + 1], px[i * 4]};
      std::fwrite(rgb, 1, 3, f);
    }
    std::fclose(f);
  }
  SelectObject(dc, old);
  DeleteObject(bmp);
  DeleteDC(dc);

  if (FILE* f = _wfopen((wdir + L"\\boxes.txt").c_str(), L"wb")) {
    for (const reporting::Primitive& item : laid.page.items) {
      const auto* r = std::get_if<reporting::TextRun>(&item);
      if (!r || r->text.find_first_not_of(' ') == std::string::npos) continue;
      std::fprintf(f, "%.2f %.2f %.2f %.2f %.2f\t%s\n", r->textLeft() * s, r->top * s, (r->textLeft() + r->textWidth) * s,
                   (r->top + r->height) * s, r->baseline() * s, r->text.c_str());
    }
    std::fclose(f);
  }
  reporting::writePdfFile(report, dir + "\\page.pdf", o);
  log.line("RENDERED " + std::to_string(w) + "x" + std::to_string(h));
}

class ReportWindow : public framework::TCF_Print_Form7 {
 public:
  ReportWindow(const Log& log, reporting::Report& report, reporting::PdfOptions pdf, reports::WorkbookWriter workbook)
      : TCF_Print_Form7("F_TestePreview"), log_(log), report_(report), pdf_(std::move(pdf)), workbook_(std::move(workbook)) {
    setCaption("Rastreabilidade Sintese da Desossa");
    B_Visualiza->OnClick = [this](ui::Component& s) { Executa(s); };
    B_Imprime->OnClick = [this](ui::Component& s) { Executa(s); };
    OnShow = [this](ui::Component&) {
      ensurePeer();
      for (const auto& c : controls()) logRect(log_, *c);
      log_.line("WINDOW SHOWN");
    };
  }

  void Executa(ui::Component& sender) {
    B_VisualizaClick(sender);
    const bool print = &sender == B_Imprime;
    log_.line(std::string("RUN ") + (print ? "imprime" : "visualiza"));
    reports::ImprimeOuVisualiza(print ? reports::kImprime : reports::kVisualiza, report_, pdf_, workbook_,
                                [this](framework::TCF_Preview7& p) { watchPreview(log_, p); });
    log_.line(std::string("DONE ") + (print ? "imprime" : "visualiza"));
  }

 private:
  const Log& log_;
  reporting::Report& report_;
  reporting::PdfOptions pdf_;
  reports::WorkbookWriter workbook_;
};

}  // namespace

extern "C" __declspec(dllexport) int RsE2E_ShowTestForm(const wchar_t* logPath, HWND) {
  Log log(logPath);
  int rc = 1;
  try {
    FormatSettings& fs = moduleFormatSettings();
    fs.decimalSeparator = ',';
    fs.thousandSeparator = '.';
    fs.dateSeparator = '/';
    fs.shortDateFormat = "dd/mm/yyyy";
    userFormatSettings() = fs;  // as the command-line tool's on the test's Linux side
    ui::application().ensureOwnerWindow();
    {
      session::TGlobal_Library library;
      db::Connection& connection = library.DBXConnection;
      connection.setDatabase("embedded:" + env("RS_E2E_DB"));
      connection.setUserName(env("RS_E2E_USER", "demo"));
      connection.setPassword(env("RASTREABILIDADE_PASSWORD"));
      connection.setParam("DEFAULT COMPANY", "1");

      reports::ReportState state;
      state.dtDataInicio = isoDate(env("RS_E2E_FROM"));
      state.dtDataFim = isoDate(env("RS_E2E_TO"));
      state.dtDataAbateInicio = state.dtDataAbateFim = state.dtDataFim;
      state.filtrarDataProducao = 1;
      reports::ReportData data = reports::runReport(connection, state);
      reports::LogoCache logo;
      logo.GetLogotipo = [&connection] { return session::GetLogotipo(connection); };
      auto report = reports::buildRelatorioDocument(state, data.cds_Relatorio, data.cds_RelEntradas, logo);
      log.line("ROWS " + std::to_string(data.cds_Relatorio.rowCount()));

      reporting::LayoutOptions layout;
      layout.format = userFormatSettings();
      if (const std::string dir = env("RS_E2E_RENDER_DIR"); !dir.empty())
        renderForComparison(log, *report, dir, std::atoi(env("RS_E2E_RENDER_PAGE", "1").c_str()), layout);

      const TDateTime emissao = session::GetDataHoraServidor(connection);
      auto window = ui::createForm<ReportWindow>(
          log, *report, reports::relatorioPdfOptions(emissao), [&](reporting::OutputFile& file) {
            reports::ReportWorkbookOptions options;
            options.emissao = emissao;
            reports::writeReportWorkbook(data, state, file, options);
          });
      const ui::ModalResult result = window->showModal();
      log.line("MODAL " + std::to_string(int(result)));
    }
    ui::application().shutdown();
    rc = 0;
  } catch (const std::exception& e) {
    log.line(std::string("ERROR ") + e.what());
  } catch (...) {
    log.line("ERROR unknown");
  }
  return rc;
}
