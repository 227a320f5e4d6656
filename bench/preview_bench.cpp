// The preview on a 1,000-page report: time to the first page after the run
// (generate: paginate the report for its count and lay out the first
// pages), time per page turn and per jump, time per zoom change, and the
// resident memory after visiting every page, against a 100-page report.
//
//   preview_bench --benchmark_counters_tabular=true
//
// The report is the real document (reports::buildRelatorioDocument) over
// synthetic row sets: two processes, ten production dates, 60,000 rows.
// GDI drawing is not part of these figures (Linux build): the page's
// primitives are what the screen draws.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdio>
#include <memory>
#include <string>

#include "db/row_set.h"
#include "reporting/page_viewer_model.h"
#include "reports/report_document.h"

namespace {

using namespace rs;

db::Column column(const char* name, db::FieldType type) {
  db::Column c;
  c.name = name;
  c.type = type;
  return c;
}

struct Fixture {
  db::RowSet main, entries;
  reports::ReportState state;
  reports::LogoCache logo;
  std::unique_ptr<reporting::Report> report;
};

std::unique_ptr<Fixture> makeReport(int rows) {
  using T = db::FieldType;
  auto f = std::make_unique<Fixture>();
  f->main = db::RowSet({column("SIF", T::Text), column("CODIGO_RASTREABILIDADE", T::Text), column("VOLUME", T::Double),
                        column("PESO", T::Double), column("MEDIA_VOLUME", T::Double), column("MEDIA_PECAS", T::Double),
                        column("DATA_PRODUCAO", T::DateTime), column("CODIGO_PRODUTO", T::Int64),
                        column("DESCRICAO_PRODUTO", T::Text), column("CONSERVACAO", T::Text), column("DESTINO", T::Text),
                        column("TIPO_PROCESSO", T::Int64), column("PROCESSO", T::Text), column("NOME_USUARIO", T::Text),
                        column("QUANTIDADE", T::Double), column("OP", T::Int64)});
  const double firstDay = TDateTime::fromDate(2025, 3, 1).days();
  const char* products[] = {"ALCATRA COMPLETA", "CONTRA FILÉ", "PICANHA", "MÚSCULO DIANTEIRO", "ACÉM", "COSTELA"};
  for (int i = 0; i < rows; ++i) {
    const int process = i * 2 / rows;
    const int date = i * 10 / rows;
    f->main.appendRow({std::string("SIF 1234"), std::to_string(20250301000000LL + i * 7919LL), double(1 + i % 40),
                       12.5 * (1 + i % 97), 1.0, 2.0, firstDay + date, int64_t{1000 + i % 600},
                       std::string(products[i % 6]) + " " + std::to_string(i % 50),
                       std::string(i % 3 ? "RESFRIADO" : "CONGELADO"), std::string(i % 5 ? "MI" : "EXPORTAÇÃO"),
                       int64_t{process}, std::string(process ? "Miúdos" : "Desossa"), std::string("OPERADOR"),
                       double(2 + i % 11), int64_t{500000 + i % 37}});
  }
  f->entries = db::RowSet({column("DESCRICAO", T::Text), column("ORDEM", T::Int64), column("TIPO", T::Text),
                           column("SIF", T::Text), column("DATA_ABATE", T::DateTime), column("PROCEDENCIA", T::Text),
                           column("CLASSIFICADO_ABATE", T::Text), column("CLASSIFICACAO_RASTREABILIDADE", T::Text),
                           column("OP", T::Int64), column("TOTAL", T::Double), column("PESO", T::Double)});
  for (int i = 0; i < 20; ++i)
    f->entries.appendRow({std::string("TRASEIRO"), int64_t{i}, std::string("ABATE NORMAL"), std::string("1234"),
                          TDateTime::fromDate(2025, 2, 1 + i).days(), std::string("FAZENDA SÃO JOÃO"), std::string("S"),
                          std::string("A"), int64_t{500000 + i}, double(10 + i), 1234.5 + i});
  f->report = reports::buildRelatorioDocument(f->state, f->main, f->entries, f->logo);
  return f;
}

// About sixty detail lines fit on a page.
constexpr int kRowsFor1000Pages = 58000;

Fixture& thousandPages() {
  static std::unique_ptr<Fixture> f = makeReport(kRowsFor1000Pages);
  return *f;
}

reporting::PageViewerModel viewerOf(Fixture& f) {
  reporting::PageViewerModel m;
  reporting::LayoutOptions o;
  o.clock = [] { return TDateTime::fromDate(2025, 3, 14); };
  m.attach(reporting::layoutRangeOf(*f.report, o));
  m.setViewSize(1000, 700);
  return m;
}

long residentKb() {
  long pages = 0, resident = 0;
  if (FILE* f = std::fopen("/proc/self/statm", "r")) {
    if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2) resident = 0;
    std::fclose(f);
  }
  return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

void BM_FirstPageAfterTheRun(benchmark::State& state) {
  Fixture& f = thousandPages();
  reporting::PageViewerModel m = viewerOf(f);
  for (auto _ : state) {
    m.generate();
    benchmark::DoNotOptimize(m.currentPageContent());
  }
  state.counters["pages"] = m.pageCount();
}
BENCHMARK(BM_FirstPageAfterTheRun)->Unit(benchmark::kMillisecond);

// Paging forwards through the whole report, one turn per iteration.
void BM_PageTurn(benchmark::State& state) {
  Fixture& f = thousandPages();
  reporting::PageViewerModel m = viewerOf(f);
  m.generate();
  for (auto _ : state) {
    if (m.currentPage() == m.pageCount()) m.firstPage();
    m.nextPage();
    benchmark::DoNotOptimize(m.currentPageContent());
  }
}
BENCHMARK(BM_PageTurn)->Unit(benchmark::kMillisecond);

// A jump to a page far from the one in view, never cached: the cost of a
// page grows with its number (pagination from the start up to it).
void BM_PageJump(benchmark::State& state) {
  Fixture& f = thousandPages();
  reporting::PageViewerModel m = viewerOf(f);
  m.generate();
  const int count = m.pageCount();
  int i = 0;
  for (auto _ : state) {
    m.goToPage(static_cast<int>((static_cast<long>(++i) * 337) % count) + 1);
    benchmark::DoNotOptimize(m.currentPageContent());
  }
}
BENCHMARK(BM_PageJump)->Unit(benchmark::kMillisecond);

// The worst jump: to the last page.
void BM_JumpToTheLastPage(benchmark::State& state) {
  Fixture& f = thousandPages();
  reporting::PageViewerModel m = viewerOf(f);
  m.generate();
  for (auto _ : state) {
    state.PauseTiming();
    m.generate();  // forgets the cached pages
    state.ResumeTiming();
    m.lastPage();
    benchmark::DoNotOptimize(m.currentPageContent());
  }
}
BENCHMARK(BM_JumpToTheLastPage)->Unit(benchmark::kMillisecond);

void BM_ZoomChange(benchmark::State& state) {
  Fixture& f = thousandPages();
  reporting::PageViewerModel m = viewerOf(f);
  m.generate();
  m.goToPage(500);
  const int percents[] = {10, 25, 50, 75, 100, 150};
  size_t i = 0;
  for (auto _ : state) {
    if (i % 8 == 6)
      m.setZoomSetting(reporting::ZoomSetting::PageWidth);
    else if (i % 8 == 7)
      m.setZoomSetting(reporting::ZoomSetting::WholePage);
    else
      m.setZoomPercentage(percents[i % 8]);
    ++i;
    benchmark::DoNotOptimize(m.currentPageContent());
    benchmark::DoNotOptimize(m.pageRect());
  }
}
BENCHMARK(BM_ZoomChange)->Unit(benchmark::kMicrosecond);

// Resident memory after visiting every page, for 100 and 1,000 pages: the
// cache keeps a bounded number of pages, so it does not grow with them.
void BM_MemoryAfterVisitingEveryPage(benchmark::State& state) {
  auto f = makeReport(static_cast<int>(state.range(0)));
  const long before = residentKb();
  long after = 0;
  int pages = 0;
  for (auto _ : state) {
    reporting::PageViewerModel m = viewerOf(*f);
    m.generate();
    pages = m.pageCount();
    for (int p = 1; p <= pages; ++p) {
      m.goToPage(p);
      benchmark::DoNotOptimize(m.currentPageContent());
    }
    after = residentKb();
    state.counters["cached_pages"] = static_cast<double>(m.cache()->size());
  }
  state.counters["pages"] = pages;
  state.counters["rss_kb_growth"] = static_cast<double>(after - before);
  state.counters["rss_kb"] = static_cast<double>(after);
}
BENCHMARK(BM_MemoryAfterVisitingEveryPage)->Arg(5800)->Arg(kRowsFor1000Pages)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
