// The viewer's portable parts: the bounded page cache, the viewer model
// (pages, zoom, scrolling, search) and the glyph placement that the GDI
// renderer uses.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "base/errors.h"
#include "reporting/glyph_placement.h"
#include "reporting/layout.h"
#include "reporting/numbered_pages.h"
#include "reporting/page_viewer_model.h"

namespace rs::reporting {
namespace {

PageCache::LayoutRange rangeOf(Report& report) {
  return layoutRangeOf(report);
}

std::string firstText(const LaidOutPage& p) {
  for (const Primitive& item : p.page.items)
    if (auto* t = std::get_if<TextRun>(&item)) return t->text;
  return {};
}

TEST(PageCache, LaysOutPagesOnDemandAndKeepsAtMostItsCapacity) {
  auto doc = test::numberedPages(120);
  PageCache cache(rangeOf(*doc.report), 8, 4);
  EXPECT_EQ(cache.layoutRuns(), 0) << "nothing is laid out before it is asked for";
  EXPECT_EQ(cache.pageCount(), 120);
  EXPECT_EQ(cache.layoutRuns(), 1);
  EXPECT_EQ(cache.size(), 4u) << "the first run of pages came with the count";
  for (int n = 1; n <= 120; ++n) {
    auto p = cache.page(n);
    ASSERT_EQ(p->page.number, n);
    EXPECT_EQ(firstText(*p), "Linha " + std::to_string(n));
    EXPECT_LE(cache.size(), 8u);
  }
  // Paging forwards lays out a run of pages per miss, not one per page.
  EXPECT_LE(cache.layoutRuns(), 1 + 120 / 4);
  // A page held by the caller stays valid after it left the cache.
  auto held = cache.page(3);
  for (int n = 60; n <= 80; ++n) cache.page(n);
  EXPECT_EQ(firstText(*held), "Linha 3");
  const int runs = cache.layoutRuns();
  cache.page(80);
  EXPECT_EQ(cache.layoutRuns(), runs) << "a cached page is not laid out again";
}

// The page used longest ago leaves first, not the page laid out first: page
// 1, visited again after page 5's run, outlives page 9's run.
TEST(PageCache, ThePageUsedLongestAgoLeavesFirst) {
  auto doc = test::numberedPages(20);
  PageCache cache(rangeOf(*doc.report), 8, 4);
  for (int n : {1, 5, 1, 9}) cache.page(n);
  EXPECT_EQ(cache.size(), 8u);
  const int runs = cache.layoutRuns();
  EXPECT_EQ(firstText(*cache.page(1)), "Linha 1");
  EXPECT_EQ(cache.layoutRuns(), runs) << "page 1 was laid out again";
  cache.page(2);
  EXPECT_EQ(cache.layoutRuns(), runs + 1) << "page 2, untouched since its run, had left";
}

// A cache smaller than the read-ahead still hands out every page asked
// for, forwards and backwards, and keeps to its capacity.
TEST(PageCache, ACapacityBelowTheReadAheadKeepsThePageAskedFor) {
  auto doc = test::numberedPages(12);
  for (std::size_t capacity : {1u, 2u, 3u}) {
    SCOPED_TRACE(capacity);
    PageCache cache(rangeOf(*doc.report), capacity, 4);
    for (int n : {1, 2, 7, 12, 11, 3, 3}) {
      ASSERT_NO_THROW(cache.page(n)) << "page " << n;
      EXPECT_EQ(cache.page(n)->page.number, n);
      EXPECT_LE(cache.size(), capacity);
    }
  }
}

TEST(PageCache, PageOutsideTheReportIsAnError) {
  auto doc = test::numberedPages(3);
  PageCache cache(rangeOf(*doc.report));
  EXPECT_THROW(cache.page(0), Error);
  EXPECT_THROW(cache.page(4), Error);
  EXPECT_NO_THROW(cache.page(3));
}

class ViewerModel : public ::testing::Test {
 protected:
  void SetUp() override {
    model.attach(rangeOf(*doc.report));
    model.setViewSize(800, 600);
    model.OnPageChange = [this] { ++pageChanges; };
    model.generate();
  }
  test::NumberedPages doc = test::numberedPages(12);
  PageViewerModel model;
  int pageChanges = 0;
};

// A page whose layout fails leaves the viewer on the page it showed, which
// still draws; the failure reaches the caller of the move.
TEST(ViewerModelFailure, APageThatFailsToLayOutLeavesTheViewerWhereItWas) {
  auto doc = test::numberedPages(12);
  const PageCache::LayoutRange real = rangeOf(*doc.report);
  PageViewerModel model;
  // The layout fails from page 7 on, as a report whose data breaks there.
  model.attach(
      [real](PageSink& sink, int first, int last, bool count) {
        if (last >= 7 && !count) throw Error("layout failed");
        return real(sink, first, std::min(last, 6), count);
      },
      4);
  model.setViewSize(800, 600);
  model.generate();
  model.goToPage(3);
  EXPECT_THROW(model.goToPage(8), Error);
  EXPECT_EQ(model.currentPage(), 3);
  ASSERT_NO_THROW(model.currentPageContent());
  EXPECT_EQ(firstText(*model.currentPageContent()), "Linha 3");
}

TEST_F(ViewerModel, GenerateShowsTheTopOfPageOneWithTheCountInTheStatus) {
  EXPECT_EQ(model.pageCount(), 12);
  EXPECT_EQ(model.currentPage(), 1);
  EXPECT_EQ(model.verticalPosition(), 0);
  EXPECT_EQ(model.statusText(), "Página 1 de 12");
  EXPECT_EQ(pageChanges, 1);
}

TEST_F(ViewerModel, NavigationStaysInsideTheReportAndReportsEveryChange) {
  struct Step {
    std::function<void(PageViewerModel&)> go;
    int page;
  };
  const Step steps[] = {
      {[](auto& m) { m.nextPage(); }, 2},      {[](auto& m) { m.lastPage(); }, 12},
      {[](auto& m) { m.nextPage(); }, 12},     {[](auto& m) { m.priorPage(); }, 11},
      {[](auto& m) { m.goToPage(5); }, 5},     {[](auto& m) { m.goToPage(0); }, 1},
      {[](auto& m) { m.goToPage(-7); }, 1},    {[](auto& m) { m.goToPage(9999); }, 12},
      {[](auto& m) { m.firstPage(); }, 1},     {[](auto& m) { m.priorPage(); }, 1},
  };
  int expectedChanges = pageChanges;
  for (const Step& s : steps) {
    model.setVerticalPosition(200);
    s.go(model);
    ++expectedChanges;
    EXPECT_EQ(model.currentPage(), s.page);
    EXPECT_EQ(model.verticalPosition(), 0) << "a page is shown from its top";
    EXPECT_EQ(pageChanges, expectedChanges);
    EXPECT_EQ(model.statusText(), "Página " + std::to_string(s.page) + " de 12");
  }
}

TEST_F(ViewerModel, ZoomSettingsAndPercentages) {
  // Page width: 210 mm fill the view less the two 30-pixel gaps.
  EXPECT_DOUBLE_EQ(model.scale(), (800 - 60) / 210.0);
  EXPECT_EQ(model.pageRect().width(), 740);
  model.setZoomSetting(ZoomSetting::WholePage);
  EXPECT_DOUBLE_EQ(model.scale(), (600 - 60) / 297.0);
  EXPECT_EQ(model.verticalRange(), 600) << "the whole page and its gaps fit";
  EXPECT_EQ(model.pageRect().top, 30);
  model.setZoomPercentage(100);
  EXPECT_DOUBLE_EQ(model.scale(), 96 / 25.4) << "100% is the page's real size at 96 dpi";
  EXPECT_EQ(model.effectivePercent(), 100);
  model.setZoomPercentage(10);
  // A page narrower than the view is centred, in both directions.
  const PixelRect r = model.pageRect();
  EXPECT_EQ(r.left, (800 - r.width()) / 2);
  EXPECT_EQ(r.top, (600 - r.height()) / 2);
  model.setZoomPercentage(3);
  EXPECT_EQ(model.zoomPercentage(), PageViewerModel::kMinPercent);
}

TEST_F(ViewerModel, ScrollPositionsAreClampedToTheRange) {
  model.setZoomPercentage(150);
  const int bottom = model.verticalRange() - model.visibleHeight();
  ASSERT_GT(bottom, 0);
  model.setVerticalPosition(-5);
  EXPECT_EQ(model.verticalPosition(), 0);
  model.setVerticalPosition(bottom + 100);
  EXPECT_EQ(model.verticalPosition(), bottom);
  model.setHorizontalPosition(1 << 20);
  EXPECT_EQ(model.horizontalPosition(), model.horizontalRange() - model.visibleWidth());
  // Zooming out pulls the position back inside the smaller range.
  model.setZoomSetting(ZoomSetting::WholePage);
  EXPECT_EQ(model.verticalPosition(), 0);
  EXPECT_EQ(model.horizontalPosition(), 0);
}

TEST_F(ViewerModel, WheelScrollsAndWithCtrlZoomsThroughTheSteps) {
  model.setZoomPercentage(100);
  model.wheel(-120, false);
  EXPECT_EQ(model.verticalPosition(), 3 * PageViewerModel::kSmallStep);
  model.wheel(120, false);
  EXPECT_EQ(model.verticalPosition(), 0);
  model.wheel(120, true);
  EXPECT_EQ(model.zoomPercentage(), 125);
  model.wheel(-240, true);
  EXPECT_EQ(model.zoomPercentage(), 75);
  // From page width (about 93% here) one step in is the next step above.
  model.setZoomSetting(ZoomSetting::PageWidth);
  model.wheel(120, true);
  EXPECT_EQ(model.zoomPercentage(), 100);
}

TEST_F(ViewerModel, SearchFindsEveryHitIgnoringCaseAndWrapsWithNext) {
  model.goToPage(7);
  // "Marca" is on every fifth page: 5 and 10.
  EXPECT_EQ(model.find("MARCA"), 2);
  EXPECT_EQ(model.currentPage(), 10) << "the first hit on or after the page in view";
  EXPECT_TRUE(model.findNext());
  EXPECT_EQ(model.currentPage(), 5) << "next wraps to the first hit";
  EXPECT_EQ(model.hits()[0].page, 5);
  EXPECT_GT(model.hits()[0].width, 0);
  EXPECT_EQ(model.find("não existe"), 0);
  EXPECT_FALSE(model.findNext());
  EXPECT_EQ(model.currentPage(), 5);
  EXPECT_EQ(foldForSearch("ÇÃO Página ÁÉÍÓÚ×"), "ção página áéíóú×");
}

TEST(GlyphPlacement, TextsTakeExactlyTheirMeasuredWidthOnEveryDevice) {
  struct Case {
    const char* text;
    FontStyle style;
    double size;
  };
  const Case cases[] = {{"Rastreabilidade - Síntese de Desossa", FontStyle::Bold, 14},
                        {"Inspetor da Rastreabilidade", FontStyle::Italic, 8},
                        {"1.234.567,890", FontStyle::Regular, 7},
                        {"Produção: ação, peças € — “aspas”", FontStyle::BoldItalic, 9},
                        {"iiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiii", FontStyle::Regular, 6}};
  for (double dpi : {72.0, 96.0, 120.0, 300.0, 600.0}) {
    const double pxPerMm = dpi / 25.4;
    for (const Case& c : cases) {
      const PlacedText p = placeText(c.text, c.style, c.size, pxPerMm);
      const double exact = textWidthMm(c.text, c.style, c.size) * pxPerMm;
      int sum = 0;
      for (int a : p.advances) sum += a;
      EXPECT_EQ(sum, p.width);
      // No rounding error piles up: the whole run is within half a pixel.
      EXPECT_LE(std::abs(p.width - exact), 0.5) << c.text << " at " << dpi << " dpi";
      EXPECT_EQ(p.text.size(), p.advances.size());
    }
  }
  EXPECT_EQ(placeText("a€✓", FontStyle::Regular, 10, 4).text, u"a€?") << "outside Windows-1252: '?'";
}

}  // namespace
}  // namespace rs::reporting

namespace rs::reporting {
namespace {

TEST(LayoutRange, StoppingAfterTheLastPageGivesTheSamePagesWithoutACount) {
  auto doc = test::numberedPages(9);
  const PageList full = layoutReport(*doc.report);
  PageList part;
  LayoutOptions o;
  o.firstPage = 4;
  o.lastPage = 5;
  o.stopAfterLastPage = true;
  EXPECT_EQ(layoutReport(*doc.report, part, o), 0) << "the count is not known";
  ASSERT_EQ(part.pages.size(), 2u);
  for (int i = 0; i < 2; ++i) EXPECT_EQ(test::lines(part.pages[i]), test::lines(full.pages[3 + i]));
  o.stopAfterLastPage = false;
  PageList counted;
  EXPECT_EQ(layoutReport(*doc.report, counted, o), 9);
}

}  // namespace
}  // namespace rs::reporting
