// Report engine speed: layout alone, PDF alone and both, on a synthetic
// report shaped like the deboning traceability summary: 10,000 main rows of
// one process over 30 production dates (new page per date, header repeated),
// nine fields per row, three sums per date and for the report, and a child
// list of 500 entry rows in 20 descriptions (kept together, with sums) in the
// process header, under a page header with a logo, a title, five filter
// lines, a grey box and rules.
//
//   reporting_bench --benchmark_counters_tabular=true
//
// Counters: pages/s (per benchmark iteration), pages, PDF size, the row
// sets' size in memory, and the heap growth while the PDF is built (glibc's
// allocator statistics, sampled after every page and at the end).
#include <benchmark/benchmark.h>

#include <malloc.h>

#include <memory>
#include <string>
#include <vector>

#include "db/row_set.h"
#include "reporting/document.h"
#include "reporting/layout.h"
#include "reporting/pdf_writer.h"

namespace rs::reporting {
namespace {

// The row counts and group counts below fix the expected shape of the run: 10,000 rows over 30
// dates leave 333 or 334 rows on each date, and 500 entries over 20 descriptions leave 25 rows
// each. Changing one shifts every counter, so results compare only between runs with the same four
// values.
constexpr int kMainRows = 10000;
constexpr int kDates = 30;
constexpr int kEntryRows = 500;
constexpr int kDescriptions = 20;

db::Column column(const char* name, db::FieldType type) {
  db::Column c;
  c.name = name;
  c.type = type;
  return c;
}

// Rows are generated from the index alone, with no random source, so each run lays out the same
// report. The cells are positional: their order and types must follow the column list, with dates
// held as a double count of days.
db::RowSet mainRows() {
  using T = db::FieldType;
  db::RowSet rows({column("SIF", T::Text), column("CODIGO_RASTREABILIDADE", T::Text), column("VOLUME", T::Double),
                   column("PESO", T::Double), column("DATA_PRODUCAO", T::DateTime), column("CODIGO_PRODUTO", T::Int64),
                   column("DESCRICAO_PRODUTO", T::Text), column("CONSERVACAO", T::Text), column("DESTINO", T::Text),
                   column("PROCESSO", T::Text), column("NOME_USUARIO", T::Text), column("QUANTIDADE", T::Double),
                   column("OP", T::Int64)});
  rows.reserveRows(kMainRows);
  const double firstDay = TDateTime::fromDate(2025, 3, 1).days();
  const char* products[] = {"ALCATRA COMPLETA", "CONTRA FILÉ", "PICANHA", "MÚSCULO DIANTEIRO", "ACÉM", "COSTELA"};
  for (int i = 0; i < kMainRows; ++i) {
    // Multiplying before dividing keeps the integer result useful: rows 0 to 333 give date 0 and
    // row 334 gives 10020 / 10000 = 1. The dates therefore come out in ascending order, which the
    // date group needs, since each of its groups must be one unbroken run of rows.
    const int date = i * kDates / kMainRows;
    // PROCESSO is the same in each row, so the process group opens once. Product code, name and
    // suffix repeat with periods 600, 6 and 50; as 600 is a multiple of both others, a code is
    // always paired with the same description.
    rows.appendRow({std::string("Serviço de Inspeção Federal - SIF 1234 - Frigorífico Central"),
                    std::to_string(20250301000000LL + i * 7919LL), double(1 + i % 40), 12.5 * (1 + i % 97),
                    firstDay + date, int64_t{1000 + i % 600}, std::string(products[i % 6]) + " " + std::to_string(i % 50),
                    std::string(i % 3 ? "RESFRIADO" : "CONGELADO"), std::string(i % 5 ? "MI" : "EXPORTAÇÃO"),
                    std::string("Rastreabilidade - Síntese de Desossa (Produção)"), std::string("OPERADOR"),
                    double(2 + i % 11), int64_t{500000 + i % 37}});
  }
  return rows;
}

db::RowSet entryRows() {
  using T = db::FieldType;
  db::RowSet rows({column("DESCRICAO", T::Text), column("TIPO", T::Text), column("SIF", T::Text),
                   column("DATA_ABATE", T::DateTime), column("PROCEDENCIA", T::Text), column("OP", T::Int64),
                   column("TOTAL", T::Double), column("PESO", T::Double)});
  // i * 20 / 500 puts rows 0 to 24 in description 0, 25 to 49 in description 1 and so on, already
  // grouped for the child list. The slaughter day is 1 + i % 28, which stays within February 2025.
  for (int i = 0; i < kEntryRows; ++i)
    rows.appendRow({std::string("DESCRIÇÃO ") + std::to_string(i * kDescriptions / kEntryRows),
                    std::string("ABATE NORMAL"), std::string("1234"),
                    TDateTime::fromDate(2025, 2, 1 + i % 28).days(), std::string("FAZENDA SÃO JOÃO"),
                    int64_t{500000 + i % 37}, double(10 + i % 9), 1234.567 + i});
  return rows;
}

TextFont font(double size, FontStyle style = FontStyle::Regular) { return {style, size}; }

// Sets the three members that the text elements share; T is any element type with box, font and
// align. Content, such as a caption, field name or system value, is left to the caller.
template <class T>
T text(Box box, TextFont f, Align align = Align::Left) {
  T t;
  t.box = box;
  t.font = f;
  t.align = align;
  return t;
}

Label label(const char* s, Box box, TextFont f, Align align = Align::Left) {
  Label l = text<Label>(box, f, align);
  l.text = s;
  return l;
}

DbText field(const char* name, Box box, TextFont f, Align align = Align::Left, const char* format = "") {
  DbText d = text<DbText>(box, f, align);
  d.field = name;
  d.displayFormat = format;
  return d;
}

// `reset` is the name of the group at which the sum starts again, so it has to match the first
// argument of addGroup ("descricao", "data"), not the field name.
Sum sum(const char* name, Box box, TextFont f, const char* format, const char* reset) {
  Sum s = text<Sum>(box, f, Align::Right);
  s.field = name;
  s.displayFormat = format;
  s.resetGroup = reset;
  return s;
}

// A box of zero height makes the line horizontal. It starts at the left edge; a caller that needs
// it elsewhere moves box.left afterwards. The default width equals that of the grey band over the
// main columns.
Line rule(double top, double width = 185.209) {
  Line l;
  l.box = {0, top, width, 0};
  return l;
}

// Owns the report together with all it refers to. The sections hold the addresses of `main` and
// `entries`, and the beforeLayout callback captures `this`, so an instance must stay where it was
// built: a copy or move would still point at the old one. The row sets are declared before the
// report and so are destroyed after it.
struct Bench {
  db::RowSet main = mainRows();
  db::RowSet entries = entryRows();
  std::shared_ptr<Bitmap> logo;
  Report report;

  Bench() {
    logo = std::make_shared<Bitmap>();
    logo->width = 300;
    logo->height = 100;
    logo->rgb.resize(300 * 100 * 3);
    // Fills the 90,000 bytes with a repeatable pattern instead of one flat colour. It repeats
    // every 251 bytes, which does not line up with the 3-byte pixels or the 900-byte rows; the
    // values stay below 251 and fit a byte.
    for (size_t i = 0; i < logo->rgb.size(); ++i) logo->rgb[i] = static_cast<uint8_t>(i * 7 % 251);

    Band& ph = report.pageHeader;
    ph.height = 39.952;
    Image img;
    // The name is the key by which beforeLayout finds this element again. The bitmap is not set
    // here, only just before a layout.
    img.name = "logo";
    img.box = {2.117, 2.117, 47.89, 16.14};
    ph.add(img);
    ph.add(field("PROCESSO", {53.446, 3.44, 131.234, 0}, font(14, FontStyle::Bold)));
    const char* filters[] = {"Linha de Produção: <Todas>", "Data Produção: 01/03/2025 A 31/03/2025",
                             "Ordem Produção: <Todas>", "Destino: <Todos>",
                             "Tipo Peça:  Traseiro /  Ponta de Agulha /  Dianteiro"};
    // Five lines spaced 3.969 apart, from 19.315 for the first to 19.315 + 4 * 3.969 = 35.191 for
    // the last, which stays inside the header's height of 39.952. Their boxes give only the
    // corner; the extent is left to autoSize.
    for (int i = 0; i < 5; ++i) {
      Label l = label(filters[i], {2.117, 19.315 + 3.969 * i, 0, 0}, font(9));
      l.autoSize = true;
      ph.add(l);
    }
    Shape box;
    box.box = {174.361, 32.808, 10.583, 6.35};
    box.fill = Rgb::hex(0xEEEEEE);
    ph.add(box);
    ph.add(label("R20", {175.684, 33.602, 7.112, 0}, font(11, FontStyle::Bold), Align::Right));
    ph.add(rule(39.688));

    Band& pf = report.pageFooter;
    pf.height = 23.813;
    pf.add(rule(13.229, 56.886));
    pf.add(label("Inspetor da Rastreabilidade", {10.054, 13.229, 36.777, 0}, font(8, FontStyle::Italic),
                 Align::Center));
    Line r2 = rule(13.229, 56.886);
    // rule() starts at 0, so the second signature line is shifted to the right: it runs from
    // 125.413 to 182.299.
    r2.box.left = 125.413;
    pf.add(r2);
    pf.add(label("Supervisor da Rastreabilidade", {134.144, 13.229, 39.158, 0}, font(8, FontStyle::Italic),
                 Align::Center));
    pf.add(rule(19.315));
    Label vorna = label("Vorna - Sistemas Corporativos", {0, 19.844, 0, 0}, font(9));
    vorna.autoSize = true;
    pf.add(vorna);
    pf.add(label("Usuario:", {46.831, 19.844, 13.494, 0}, font(9), Align::Right));
    DbText user = field("NOME_USUARIO", {60.854, 19.844, 0, 0}, font(9));
    user.autoSize = true;
    pf.add(user);
    Label issued = label("Emissão:", {131.234, 19.844, 0, 0}, font(9));
    issued.autoSize = true;
    pf.add(issued);
    SystemVariable today = text<SystemVariable>({144.992, 19.844, 14.288, 0}, font(9));
    today.value = SystemValue::CurrentDate;
    pf.add(today);
    Label pageLabel = label("Pag.:", {170.392, 19.844, 0, 0}, font(9));
    pageLabel.autoSize = true;
    pf.add(pageLabel);
    pf.add(text<SystemVariable>({179.123, 19.844, 1.852, 0}, font(9), Align::Right));

    // The entries list.
    auto child = std::make_shared<Section>();
    // A plain pointer to the Bench member: the section does not own its rows.
    child->data = &entries;
    const TextFont titleFont = font(8, FontStyle::BoldItalic);
    child->title.height = 7.938;
    Shape strip;
    strip.box = {0, 0, 184.6, 7.938};
    strip.fill = Rgb::hex(0xEFEFEF);
    child->title.add(strip);
    child->title.add(label("Entradas", {0.265, 3.439, 20, 0}, titleFont));
    child->title.add(label("Peças", {63.5, 3.439, 17.198, 0}, titleFont, Align::Right));
    child->title.add(label("Peso", {82.286, 3.439, 17.198, 0}, titleFont, Align::Right));
    child->title.add(label("Data Abate", {100.542, 3.439, 18, 0}, titleFont));
    child->title.add(label("O.P.", {119.856, 3.439, 18, 0}, titleFont));
    child->title.add(label("Procedência", {140.229, 3.439, 30, 0}, titleFont));
    child->title.add(label("SIF", {175.948, 3.439, 8, 0}, titleFont));
    // The first argument names the group for the sums, the second is the field whose value forms
    // it. One group is 3.704 + 25 * 4.233 + 6.35 = 115.879 tall, so keeping it together can leave
    // a good part of a page blank and adds to the page count.
    Group& g3 = child->addGroup("descricao", "DESCRICAO");
    g3.keepTogether = true;
    g3.header.height = 3.704;
    DbText desc = field("DESCRICAO", {0.265, 0, 0, 0}, titleFont);
    desc.autoSize = true;
    g3.header.add(desc);
    child->detail.height = 4.233;
    child->detail.add(field("TIPO", {0, 0, 63.236, 0}, font(8)));
    child->detail.add(field("TOTAL", {63.5, 0, 17.198, 0}, font(8), Align::Right, "#,0;-#,0"));
    child->detail.add(field("PESO", {82.286, 0, 17.198, 0}, font(8), Align::Right, "#,0.000;-#,0.000"));
    child->detail.add(field("DATA_ABATE", {100.542, 0, 16.669, 0}, font(8)));
    child->detail.add(field("OP", {119.592, 0, 16.669, 0}, font(8)));
    child->detail.add(field("PROCEDENCIA", {140.229, 0, 34.66, 0}, font(8)));
    child->detail.add(field("SIF", {175.948, 0, 8.202, 0}, font(8)));
    g3.footer.height = 6.35;
    g3.footer.add(rule(0.263, 184.68));
    // Restarted for each description. The first group covers rows 0 to 24, whose 10 + i % 9 pieces
    // add up to 250 + 93 = 343.
    g3.footer.add(sum("TOTAL", {63.5, 1.323, 17.198, 0}, font(7, FontStyle::Bold), "#,0;-#,0", "descricao"));
    g3.footer.add(sum("PESO", {82.286, 1.323, 17.198, 0}, font(7, FontStyle::Bold), "#,0.000;-#,0.000", "descricao"));
    child->summary.height = 5.027;
    child->summary.add(rule(0, 184.68));
    child->summary.add(sum("TOTAL", {63.5, 1.323, 17.198, 0}, font(7, FontStyle::Bold), "#,0;-#,0", ""));
    child->summary.add(sum("PESO", {82.286, 1.323, 17.198, 0}, font(7, FontStyle::Bold), "#,0.000;-#,0.000", ""));

    Section& m = report.main;
    m.data = &main;
    Group& g1 = m.addGroup("processo", "PROCESSO");
    g1.newPage = true;
    g1.header.height = 8.996;
    g1.header.add(field("SIF", {0, 0.794, 183.357, 0}, font(8, FontStyle::Italic)));
    SubReport sub;
    // The box only marks the list's place in the band: 5.027 + 3.969 is the header's 8.996, while
    // the 20 groups alone come to about 2,318. The header has to grow with its child list.
    sub.box = {0, 5.027, 184.6, 3.969};
    sub.section = child;
    g1.header.add(sub);

    // Added after the process group, so the dates nest inside the process. The 333 or more detail
    // lines of a date are over 1,050 tall, which is why the header with the column titles is
    // reprinted on the pages that follow.
    Group& g2 = m.addGroup("data", "DATA_PRODUCAO");
    g2.newPage = true;
    g2.reprintHeader = true;
    g2.header.height = 17.463;
    g2.header.add(label("Desossa/Embalagem:", {1.058, 4.498, 33.602, 0}, titleFont, Align::Right));
    g2.header.add(field("DATA_PRODUCAO", {36.777, 4.498, 32.279, 0}, titleFont, Align::Left, "dd/mm/yyyy"));
    Shape band;
    // Covers the lower part of the header exactly: 9.525 + 7.938 = 17.463. The column titles are
    // added after it and lie within it.
    band.box = {0, 9.525, 185.209, 7.938};
    band.fill = Rgb::hex(0xEFEFEF);
    g2.header.add(band);
    const TextFont colFont = font(7, FontStyle::BoldItalic);
    g2.header.add(label("Produto", {0, 12.964, 9.26, 0}, colFont));
    g2.header.add(label("Descrição", {11.113, 12.964, 46.038, 0}, colFont));
    // The only column title on two lines: this half sits at 9.8, above the other at 12.964, with
    // the same left edge and width.
    g2.header.add(label("Código de", {59.002, 9.8, 26.459, 0}, colFont, Align::Center));
    g2.header.add(label("Rastreabilidade", {59.002, 12.964, 26.459, 0}, colFont, Align::Center));
    g2.header.add(label("Peças", {86.519, 12.964, 7.144, 0}, colFont));
    g2.header.add(label("Volume (cx)", {94.986, 12.964, 13.758, 0}, colFont));
    g2.header.add(label("Peso", {109.802, 12.964, 14.552, 0}, colFont, Align::Right));
    g2.header.add(label("O.P.", {125.677, 12.964, 14.023, 0}, colFont, Align::Right));
    g2.header.add(label("Conservação", {141.023, 12.964, 19.844, 0}, colFont));
    g2.header.add(label("Destino", {166.423, 12.964, 17.463, 0}, colFont));

    m.detail.height = 3.175;
    m.detail.add(field("CODIGO_PRODUTO", {0, 0, 9.26, 0}, font(7), Align::Right));
    m.detail.add(field("DESCRICAO_PRODUTO", {11.113, 0, 46.038, 0}, font(7)));
    // The column is text but holds a 14-digit number, one digit for each 0 in the first part of
    // the format. Row 0, 20250301000000, reads 2025-03/01/00-00-0-0. The doubled backslashes reach
    // the format as single ones, which make the separators literal.
    m.detail.add(field("CODIGO_RASTREABILIDADE", {59.002, 0, 26.459, 0}, font(6), Align::Center,
                       "0000\\-00\\/00\\/00\\-00\\-0\\-0;0;"));
    m.detail.add(field("QUANTIDADE", {86.519, 0, 7.144, 0}, font(7), Align::Right, "#,0;-#,0"));
    m.detail.add(field("VOLUME", {94.986, 0, 13.758, 0}, font(7), Align::Right, "#,0;-#,0"));
    m.detail.add(field("PESO", {109.802, 0, 14.552, 0}, font(7), Align::Right, "#,0.000;-#,0.000"));
    m.detail.add(field("OP", {125.677, 0, 14.023, 0}, font(7), Align::Right));
    m.detail.add(field("CONSERVACAO", {141.023, 0, 19.844, 0}, font(7)));
    m.detail.add(field("DESTINO", {166.423, 0, 17.463, 0}, font(7)));

    g2.footer.height = 5.821;
    g2.footer.add(rule(0));
    const TextFont sumFont = font(6, FontStyle::Bold);
    // The sums reuse the left edges and widths of the detail fields, so each total stands under
    // its column; move them together.
    g2.footer.add(sum("QUANTIDADE", {86.519, 1.323, 7.144, 0}, sumFont, "#,0;-#,0", "data"));
    g2.footer.add(sum("VOLUME", {94.986, 1.323, 13.758, 0}, sumFont, "#,0;-#,0", "data"));
    g2.footer.add(sum("PESO", {109.802, 1.323, 14.552, 0}, sumFont, "#,0.000;-#,0.000", "data"));
    m.summary.height = 13.229;
    m.summary.add(rule(0.529));
    m.summary.add(sum("QUANTIDADE", {86.563, 1.588, 7.144, 0}, sumFont, "#,0;-#,0", ""));
    m.summary.add(sum("VOLUME", {95.03, 1.588, 13.758, 0}, sumFont, "#,0;-#,0", ""));
    m.summary.add(sum("PESO", {110.111, 1.588, 14.552, 0}, sumFont, "#,0.000;-#,0.000", ""));

    // Attaches the logo as a layout starts, sharing the bitmap through its pointer without copying
    // pixels. The result of findElement is used without a check, so an Image named "logo" must
    // remain in the report.
    report.beforeLayout = [this](Report& r) { findElement<Image>(r, "logo")->bitmap = logo; };
  }

  // Estimates the memory of a row set: the cells themselves plus the heap buffers of long strings.
  // libstdc++ keeps up to 15 characters inside the string object, already counted in the cell; a
  // string of capacity 30 adds 31 bytes, with its terminator. Allocator overhead is not included.
  static size_t rowSetBytes(const db::RowSet& rows) {
    size_t bytes = rows.rowCount() * rows.columnCount() * sizeof(db::Cell);
    for (size_t r = 0; r < rows.rowCount(); ++r)
      for (size_t c = 0; c < rows.columnCount(); ++c)
        if (auto* s = std::get_if<std::string>(&rows.cell(r, c)); s && s->capacity() > 15) bytes += s->capacity() + 1;
    return bytes;
  }
};

LayoutOptions layoutOptions() {
  LayoutOptions o;
  // A fixed clock keeps the date in the page footer the same on any day the benchmark runs.
  o.clock = [] { return TDateTime::fromDate(2025, 4, 1); };
  return o;
}

PdfOptions pdfOptions() {
  PdfOptions o;
  // Fixed for the same reason, so that the PDF size does not depend on the day of the run.
  o.creationDate = TDateTime::fromDate(2025, 4, 1);
  return o;
}

// Counts what it is given and keeps no page. The totals run on for the life of the sink, so the
// benchmarks make a new one in each iteration.
class CountingSink : public PageSink {
 public:
  void addPage(const Page& page, const ImageStore&) override {
    ++pages;
    items += page.items.size();
  }
  int pages = 0;
  size_t items = 0;
};

// Pages laid out and dropped: the layout's own cost.
void BM_Layout(benchmark::State& state) {
  // Built before the loop, so generating the rows and assembling the report are not timed.
  Bench b;
  const LayoutOptions options = layoutOptions();
  int pages = 0;
  for (auto _ : state) {
    CountingSink sink;
    pages = layoutReport(b.report, sink, options);
    benchmark::DoNotOptimize(sink.items);
  }
  state.counters["pages"] = pages;
  // A rate counter is divided by the measured time, hence the multiplication by the iterations:
  // 100 pages in 20 iterations over 2 seconds would show as 1,000 pages/s.
  state.counters["pages/s"] = benchmark::Counter(double(pages) * double(state.iterations()), benchmark::Counter::kIsRate);
}

// Pages laid out earlier, written as PDF: the writer's own cost.
void BM_PdfFromPages(benchmark::State& state) {
  Bench b;
  // This form of layoutReport returns all pages, with the images they use kept beside them; both
  // must be handed to the writer. It runs once, outside the timing.
  const PageList pages = layoutReport(b.report, layoutOptions());
  size_t size = 0;
  for (auto _ : state) {
    PdfWriter writer(pdfOptions());
    for (const Page& p : pages.pages) writer.addPage(p, pages.images);
    size = writer.saveToMemory().size();
  }
  state.counters["pages"] = double(pages.pages.size());
  state.counters["pages/s"] =
      benchmark::Counter(double(pages.pages.size()) * double(state.iterations()), benchmark::Counter::kIsRate);
  state.counters["pdf_KB"] = double(size) / 1024;
}

// Heap in use now (glibc).
size_t heapInUse() { return mallinfo2().uordblks; }

// Samples the heap after each page on its way to the PDF writer.
class PeakSink : public PageSink {
 public:
  // Holds a reference only, so the next sink must outlive this one.
  explicit PeakSink(PageSink& next) : next_(next) {}
  void addPage(const Page& page, const ImageStore& images) override {
    // Forwarding comes first, so that the sample includes what the writer retained of this page.
    next_.addPage(page, images);
    peak = std::max(peak, heapInUse());
  }
  // An absolute heap figure, not a growth; the caller subtracts its own starting value.
  size_t peak = 0;

 private:
  PageSink& next_;
};

// The whole output: layout straight into the PDF, one page in memory.
void BM_LayoutAndPdf(benchmark::State& state) {
  Bench b;
  const LayoutOptions options = layoutOptions();
  int pages = 0;
  size_t size = 0, growth = 0;
  for (auto _ : state) {
    // Taken before the writer exists, so that its own memory counts as growth while the row sets
    // and the report, already built, do not.
    const size_t before = heapInUse();
    PdfWriter writer(pdfOptions());
    PeakSink sink(writer);
    pages = layoutReport(b.report, sink, options);
    size_t saved = 0;
    // The callback only adds up lengths. Collecting the bytes would put the finished file into the
    // heap figure, and writing them out would put disk time into the result.
    writer.save([&](const uint8_t*, size_t n) { saved += n; });
    size = saved;
    // The writer is still alive here, so the second sample covers what saving left allocated. With
    // 50 MiB before, a peak of 58 and 55 after saving, the growth is 8. Each iteration overwrites
    // it, so the counter shows the last one.
    growth = std::max(sink.peak, heapInUse()) - before;
  }
  state.counters["pages"] = pages;
  state.counters["pages/s"] = benchmark::Counter(double(pages) * double(state.iterations()), benchmark::Counter::kIsRate);
  state.counters["pdf_KB"] = double(size) / 1024;
  state.counters["heap_growth_KB"] = double(growth) / 1024;
  state.counters["rowsets_KB"] = double(Bench::rowSetBytes(b.main) + Bench::rowSetBytes(b.entries)) / 1024;
}

// What a preview needs: the page count (nothing drawn), then one page on
// demand (here the last, the most paginating before it).
void BM_PreviewPageCount(benchmark::State& state) {
  Bench b;
  LayoutOptions options = layoutOptions();
  // Puts the end of the page range before the first page, so no page is asked for; the return
  // value still gives the full count.
  options.lastPage = 0;
  int pages = 0;
  for (auto _ : state) {
    CountingSink sink;
    pages = layoutReport(b.report, sink, options);
  }
  state.counters["pages"] = pages;
}

void BM_PreviewLastPage(benchmark::State& state) {
  Bench b;
  LayoutOptions options = layoutOptions();
  CountingSink counter;
  // A full layout outside the timing, needed to learn the number of the last page. Pages are
  // numbered from 1, so the count is that number, and setting both ends of the range to it asks
  // for a single page.
  const int pages = layoutReport(b.report, counter, options);
  options.firstPage = options.lastPage = pages;
  size_t items = 0;
  for (auto _ : state) {
    CountingSink sink;
    layoutReport(b.report, sink, options);
    // Items of that one page, as the sink is new in each iteration.
    items = sink.items;
  }
  state.counters["items"] = double(items);
}

BENCHMARK(BM_Layout)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PreviewPageCount)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PreviewLastPage)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PdfFromPages)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LayoutAndPdf)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace rs::reporting
