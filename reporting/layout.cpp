#include "reporting/layout.h"

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "base/clock.h"
#include "base/errors.h"
#include "db/row_set.h"
#include "reporting/display_format.h"

namespace rs::reporting {
namespace {

// Tolerance of the fit tests: measures are sums of decimal millimetres.
constexpr double kEps = 1e-6;

// A text is cut to its box only when it is wider by more than this: boxes
// were sized on screen, where a text a hair wider than its box still shows
// whole (a quarter millimetre is about one pixel at 96 dpi).
constexpr double kClipTolerance = 0.25;

// ---------------------------------------------------------------------------
// The document with names resolved: field columns, display formats parsed,
// sums numbered, child reports compiled. Built after beforeLayout ran.

struct CSection;

struct CElement {
  const Element* src = nullptr;
  int column = -1;      // DbText, Sum: column of the section's rows
  DisplayFormat format;  // DbText, Sum, SystemVariable
  int sumSlot = -1;     // Sum: its accumulator in the section's run
  std::unique_ptr<CSection> child;  // SubReport
};

struct CBand {
  double height = 0;
  bool empty = true;
  std::vector<CElement> elements;
  int subReport = -1;  // index in elements
};

struct CGroup {
  const Group* src = nullptr;
  int column = -1;
  CBand header, footer;
};

struct CSum {
  int column = -1;
  int resetLevel = -1;  // group index; -1: the start of the section
};

struct CSection {
  const db::RowSet* rows = nullptr;
  size_t rowCount = 0;
  CBand title, detail, summary;
  std::vector<CGroup> groups;
  std::vector<CSum> sums;
};

class Compiler {
 public:
  std::unique_ptr<CSection> section(const Section& s) {
    auto c = std::make_unique<CSection>();
    c->rows = s.data;
    c->rowCount = s.data ? s.data->rowCount() : 0;
    for (const Group& g : s.groups) {
      CGroup& cg = c->groups.emplace_back();
      cg.src = &g;
      if (c->rows) cg.column = static_cast<int>(c->rows->columnIndex(g.breakField));
    }
    // Bands after the groups: sums look their reset group up by name.
    c->title = band(s.title, *c, s);
    for (size_t i = 0; i < s.groups.size(); ++i) {
      c->groups[i].header = band(s.groups[i].header, *c, s);
      c->groups[i].footer = band(s.groups[i].footer, *c, s);
    }
    c->detail = band(s.detail, *c, s);
    c->summary = band(s.summary, *c, s);
    return c;
  }

  // A band of `owner` (the page header and footer belong to the main section).
  CBand band(const Band& b, CSection& owner, const Section& src) {
    CBand c;
    c.height = b.height;
    c.empty = b.isEmpty();
    c.elements.reserve(b.elements.size());
    for (const Element& e : b.elements) {
      CElement& ce = c.elements.emplace_back();
      ce.src = &e;
      if (auto* t = std::get_if<DbText>(&e)) {
        ce.column = columnOf(owner, t->field);
        ce.format = DisplayFormat(t->displayFormat);
      } else if (auto* s = std::get_if<Sum>(&e)) {
        ce.column = columnOf(owner, s->field);
        ce.format = DisplayFormat(s->displayFormat);
        ce.sumSlot = static_cast<int>(owner.sums.size());
        owner.sums.push_back({ce.column, resetLevelOf(src, s->resetGroup)});
      } else if (auto* v = std::get_if<SystemVariable>(&e)) {
        ce.format = DisplayFormat(v->displayFormat);
      } else if (auto* sub = std::get_if<SubReport>(&e)) {
        if (c.subReport >= 0) throw Error("A band holds more than one sub-report");
        c.subReport = static_cast<int>(c.elements.size() - 1);
        if (sub->section) ce.child = section(*sub->section);
      }
    }
    return c;
  }

 private:
  static int columnOf(const CSection& s, const std::string& field) {
    return s.rows ? static_cast<int>(s.rows->columnIndex(field)) : -1;
  }
  static int resetLevelOf(const Section& s, const std::string& group) {
    if (group.empty()) return -1;
    for (size_t i = 0; i < s.groups.size(); ++i)
      if (s.groups[i].name == group) return static_cast<int>(i);
    throw Error(formatMessage("Group '%s' not found", {group}));
  }
};

// ---------------------------------------------------------------------------

// One printing of a section: its sums.
struct SectionRun {
  const CSection* section;
  std::vector<double> sums;
};

// A group whose header has printed and whose footer has not yet.
struct OpenGroup {
  const CBand* header;
  SectionRun* run;
  size_t row;
  double x0;
  bool reprint;
};

// Thrown at a page break once the last page asked for is complete.
struct StopLayout {};

class Engine {
 public:
  Engine(const Report& report, PageSink& sink, const LayoutOptions& options)
      : report_(report), sink_(sink), options_(options) {
    Compiler compiler;
    main_ = compiler.section(report.main);
    pageHeader_ = compiler.band(report.pageHeader, *main_, report.main);
    pageFooter_ = compiler.band(report.pageFooter, *main_, report.main);
    page_.widthMm = report.page.widthMm;
    page_.heightMm = report.page.heightMm;
    bodyBottom_ = report.page.heightMm - report.page.marginBottom - pageFooter_.height;
  }

  int run() {
    if (main_->rowCount == 0) {  // one blank page
      page_.number = 1;
      if (inRange(1)) sink_.addPage(page_, images_);
      return 1;
    }
    SectionRun run{main_.get(), std::vector<double>(main_->sums.size())};
    mainRun_ = &run;
    try {
      startPage();
      runSection(*main_, run, report_.page.marginLeft);
      finishPage();
    } catch (const StopLayout&) {
      return 0;
    }
    return pageNumber_;
  }

 private:
  // ----- pages

  bool inRange(int page) const { return page >= options_.firstPage && page <= options_.lastPage; }

  void startPage() {
    ++pageNumber_;
    drawing_ = inRange(pageNumber_);
    page_.number = pageNumber_;
    page_.items.clear();
    today_ = (options_.clock ? options_.clock() : localNow()).dateOnly();
    pageRow_ = mainRow_;
    y_ = report_.page.marginTop;
    emitBand(pageHeader_, *mainRun_, pageRow_, report_.page.marginLeft, y_);
    y_ += pageHeader_.height;
    for (const OpenGroup& g : open_) {
      if (!g.reprint) continue;
      emitBand(*g.header, *g.run, g.row, g.x0, y_);
      y_ += g.header->height;
    }
    bodyUsed_ = false;
  }

  void finishPage() {
    emitBand(pageFooter_, *mainRun_, pageRow_, report_.page.marginLeft, bodyBottom_);
    if (drawing_) sink_.addPage(page_, images_);
  }

  void newPage() {
    finishPage();
    if (options_.stopAfterLastPage && pageNumber_ >= options_.lastPage) throw StopLayout{};
    startPage();
  }

  // Room for bands on a page that holds only the page header and the
  // repeated headers of the groups open now.
  double freshPageRoom() const {
    double top = report_.page.marginTop + pageHeader_.height;
    for (const OpenGroup& g : open_)
      if (g.reprint) top += g.header->height;
    return bodyBottom_ - top;
  }

  bool fits(double height) const { return y_ + height <= bodyBottom_ + kEps; }

  // ----- sections, groups, bands

  void runSection(const CSection& s, SectionRun& run, double x0) {
    if (s.rowCount == 0) return;
    placeBand(s.title, run, 0, x0);
    runLevel(s, run, 0, 0, s.rowCount, x0);
    placeBand(s.summary, run, s.rowCount - 1, x0);
  }

  // Rows [begin, end) at group level `level` (groups.size(): the detail).
  void runLevel(const CSection& s, SectionRun& run, size_t level, size_t begin, size_t end, double x0) {
    const bool isMain = &s == main_.get();
    if (level == s.groups.size()) {
      for (size_t r = begin; r < end; ++r) {
        if (isMain) mainRow_ = r;
        for (size_t i = 0; i < s.sums.size(); ++i) run.sums[i] += valueOf(s, r, s.sums[i].column);
        placeBand(s.detail, run, r, x0);
      }
      return;
    }
    const CGroup& g = s.groups[level];
    for (size_t first = begin, last; first < end; first = last) {
      last = first + 1;
      while (last < end && s.rows->cell(last, g.column) == s.rows->cell(first, g.column)) ++last;
      if (isMain) mainRow_ = first;
      for (size_t i = 0; i < s.sums.size(); ++i)
        if (s.sums[i].resetLevel == static_cast<int>(level)) run.sums[i] = 0;
      // This level is the outermost one that changes at `first` unless
      // `first` also begins the enclosing range; then the enclosing level
      // (or the section's start) has decided the page already.
      if (first != begin && bodyUsed_ && anyNewPage(s, level)) newPage();
      if (g.src->keepTogether && bodyUsed_) {
        const double h = groupHeight(s, level, first, last);
        if (!fits(h) && h <= freshPageRoom() + kEps) newPage();
      }
      placeBand(g.header, run, first, x0);
      open_.push_back({&g.header, &run, first, x0, g.src->reprintHeader});
      runLevel(s, run, level + 1, first, last, x0);
      placeBand(g.footer, run, last - 1, x0);
      open_.pop_back();
    }
  }

  static bool anyNewPage(const CSection& s, size_t level) {
    for (size_t k = level; k < s.groups.size(); ++k)
      if (s.groups[k].src->newPage) return true;
    return false;
  }

  static double valueOf(const CSection& s, size_t row, int column) {
    const db::Cell& c = s.rows->cell(row, static_cast<size_t>(column));
    if (auto* d = std::get_if<double>(&c)) return *d;
    if (auto* i = std::get_if<int64_t>(&c)) return static_cast<double>(*i);
    if (std::holds_alternative<std::monostate>(c)) return 0;
    return s.rows->field(row, static_cast<size_t>(column)).asFloat();
  }

  void placeBand(const CBand& b, SectionRun& run, size_t row, double x0) {
    if (b.empty) return;
    if (!fits(b.height) && bodyUsed_) newPage();
    const double top = y_;
    emitBand(b, run, row, x0, top);
    bodyUsed_ = true;
    if (b.subReport < 0) {
      y_ = top + b.height;
      return;
    }
    const CElement& sub = b.elements[static_cast<size_t>(b.subReport)];
    const Box& box = std::get<SubReport>(*sub.src).box;
    const int startPage = pageNumber_;
    y_ = top + box.top;
    if (sub.child) {
      SectionRun childRun{sub.child.get(), std::vector<double>(sub.child->sums.size())};
      runSection(*sub.child, childRun, x0 + box.left);
    }
    double bandEnd = y_ + std::max(0.0, b.height - (box.top + box.height));
    if (pageNumber_ == startPage) bandEnd = std::max(bandEnd, top + b.height);
    y_ = bandEnd;
  }

  // ----- natural heights (no page breaks), for keep-together

  double groupHeight(const CSection& s, size_t level, size_t first, size_t last) const {
    const CGroup& g = s.groups[level];
    return naturalHeight(g.header) + levelHeight(s, level + 1, first, last) + naturalHeight(g.footer);
  }

  double levelHeight(const CSection& s, size_t level, size_t begin, size_t end) const {
    if (level == s.groups.size()) return static_cast<double>(end - begin) * naturalHeight(s.detail);
    const int column = s.groups[level].column;
    double h = 0;
    for (size_t first = begin, last; first < end; first = last) {
      last = first + 1;
      while (last < end && s.rows->cell(last, column) == s.rows->cell(first, column)) ++last;
      h += groupHeight(s, level, first, last);
    }
    return h;
  }

  double naturalHeight(const CBand& b) const {
    if (b.empty) return 0;
    if (b.subReport < 0) return b.height;
    const CElement& sub = b.elements[static_cast<size_t>(b.subReport)];
    const Box& box = std::get<SubReport>(*sub.src).box;
    double child = 0;
    if (sub.child && sub.child->rowCount > 0) {
      const CSection& c = *sub.child;
      child = naturalHeight(c.title) + levelHeight(c, 0, 0, c.rowCount) + naturalHeight(c.summary);
    }
    return std::max(b.height, box.top + child + std::max(0.0, b.height - (box.top + box.height)));
  }

  // ----- primitives

  void emitBand(const CBand& b, const SectionRun& run, size_t row, double x0, double y0) {
    if (!drawing_) return;
    for (const CElement& e : b.elements) {
      std::visit(
          [&](const auto& el) {
            using T = std::decay_t<decltype(el)>;
            if constexpr (std::is_same_v<T, Label>) {
              emitText(el, el.text, x0, y0);
            } else if constexpr (std::is_same_v<T, DbText>) {
              const CSection& s = *run.section;
              if (e.column >= 0 && row < s.rowCount)
                emitText(el, e.format.formatField(s.rows->field(row, static_cast<size_t>(e.column)), options_.format),
                         x0, y0);
            } else if constexpr (std::is_same_v<T, Sum>) {
              emitText(el, e.format.formatNumber(run.sums[static_cast<size_t>(e.sumSlot)], options_.format), x0, y0);
            } else if constexpr (std::is_same_v<T, SystemVariable>) {
              emitText(el, systemText(el, e.format), x0, y0);
            } else if constexpr (std::is_same_v<T, Image>) {
              if (el.bitmap && el.bitmap->width > 0 && el.bitmap->height > 0)
                page_.items.emplace_back(ImageRun{images_.idOf(el.bitmap), x0 + el.box.left, y0 + el.box.top,
                                                  el.box.width, el.box.height});
            } else if constexpr (std::is_same_v<T, Shape>) {
              page_.items.emplace_back(
                  RectRun{x0 + el.box.left, y0 + el.box.top, el.box.width, el.box.height, el.fill});
            } else if constexpr (std::is_same_v<T, Line>) {
              const double x = x0 + el.box.left, y = y0 + el.box.top;
              page_.items.emplace_back(LineRun{x, y, x + el.box.width, y, el.thicknessPt, el.color});
            }
            // SubReport: laid out by placeBand.
          },
          *e.src);
    }
  }

  std::string systemText(const SystemVariable& v, const DisplayFormat& format) const {
    if (v.value == SystemValue::PageNumber) return std::to_string(pageNumber_);
    return format.empty() ? dateToStr(today_, options_.format) : format.formatDate(today_, options_.format);
  }

  void emitText(const TextElement& el, std::string text, double x0, double y0) {
    if (text.empty()) return;
    TextRun run;
    run.left = x0 + el.box.left;
    run.top = y0 + el.box.top;
    run.height = el.box.height > 0 ? el.box.height : lineHeightMm(el.font.sizePt);
    run.font = el.font;
    run.align = el.align;
    run.width = el.box.width;
    double textWidth = textWidthMm(text, el.font.style, el.font.sizePt);
    if (el.autoSize) {
      // The box takes the text's width around the edge its alignment keeps,
      // within the page's printable column.
      if (el.align == Align::Right)
        run.left += run.width - textWidth;
      else if (el.align == Align::Center)
        run.left += (run.width - textWidth) / 2;
      run.width = textWidth;
      const double columnLeft = report_.page.marginLeft;
      const double columnRight = report_.page.widthMm - report_.page.marginRight;
      if (run.left < columnLeft) {
        run.width -= columnLeft - run.left;
        run.left = columnLeft;
      }
      run.width = std::max(0.0, std::min(run.width, columnRight - run.left));
    }
    if (textWidth > run.width + kClipTolerance)
      text = std::string(fitText(text, el.font.style, el.font.sizePt, run.width, el.align, textWidth));
    if (text.empty()) return;
    run.textWidth = textWidth;
    run.text = std::move(text);
    page_.items.emplace_back(std::move(run));
  }

  const Report& report_;
  PageSink& sink_;
  const LayoutOptions& options_;
  std::unique_ptr<CSection> main_;
  CBand pageHeader_, pageFooter_;
  SectionRun* mainRun_ = nullptr;

  Page page_;
  ImageStore images_;
  int pageNumber_ = 0;
  double y_ = 0;           // where the next band goes
  double bodyBottom_ = 0;  // where the page footer begins
  bool bodyUsed_ = false;  // a band other than the page header and repeated headers is on the page
  bool drawing_ = false;   // the page is in the range to draw
  size_t mainRow_ = 0;     // the main report's current row
  size_t pageRow_ = 0;     // the main report's row when the page began
  TDateTime today_;
  std::vector<OpenGroup> open_;
};

}  // namespace

int layoutReport(Report& report, PageSink& sink, const LayoutOptions& options) {
  if (report.beforeLayout) report.beforeLayout(report);
  Engine engine(report, sink, options);
  return engine.run();
}

PageList layoutReport(Report& report, const LayoutOptions& options) {
  PageList pages;
  layoutReport(report, pages, options);
  return pages;
}

}  // namespace rs::reporting
