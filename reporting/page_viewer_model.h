#pragma once
// The state and rules of a report viewer, with no window code: which page
// is shown, the zoom, the scroll position in pixels, the page count and the
// status text, and the search of a text over all pages. A window shows what
// this model says and hands it the user's commands; tests drive it alone.
//
// Geometry, in the screen's device pixels: the view shows one page at a
// time, with a gap of kGap pixels at 96 dpi around it (more at a higher
// resolution); 100% shows the page at its real size on a screen of the
// model's resolution. The scrollable extent is the page plus its gaps; positions are
// clamped to 0 .. extent minus the visible size, and a page narrower than
// the view is centred.
//
// Pages come from a PageCache, so only the page in view is laid out and
// drawn, and memory stays flat whatever the page count.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "reporting/page_cache.h"

namespace rs::reporting {

enum class ZoomSetting : unsigned char { PageWidth, WholePage, Percentage };

struct PixelRect {
  int left = 0, top = 0, right = 0, bottom = 0;
  int width() const { return right - left; }
  int height() const { return bottom - top; }
  friend bool operator==(const PixelRect&, const PixelRect&) = default;
};

// A found text: the page and the text box in millimetres.
struct SearchHit {
  int page = 0;
  double left = 0, top = 0, width = 0, height = 0;
};

// Folds a UTF-8 text for a search that ignores letter case: ASCII letters
// and the accented letters of Latin-1 become lower case.
std::string foldForSearch(std::string_view utf8);

class PageViewerModel {
 public:
  // At 96 dpi; gap() and smallStep() give them at the model's resolution.
  static constexpr int kGap = 30;        // pixels of space around the page
  static constexpr int kSmallStep = 16;  // pixels of one small scroll step
  static constexpr int kMinPercent = 10, kMaxPercent = 400;

  explicit PageViewerModel(int dpi = 96);

  // The screen's resolution in dots per inch (the window's): the natural
  // size of a millimetre, the gap and the scroll step follow it. The zoom
  // setting and percentage stay; the scroll positions are clamped.
  void setDpi(int dpi);
  int dpi() const { return dpi_; }
  int gap() const;
  int smallStep() const;

  // Attaches the report: `layout` lays out a range of its pages (see
  // PageCache). Nothing is laid out before generate().
  void attach(PageCache::LayoutRange layout, std::size_t cacheCapacity = 24);
  bool attached() const { return layout_ != nullptr; }
  // Runs the report: forgets earlier pages, lays out the first pages (which
  // gives the page count) and shows page 1 at its top.
  void generate();
  bool generated() const { return generated_; }

  int pageCount() const { return pageCount_; }
  // The absolute page number in view (1 = first page); 0 before generate.
  int currentPage() const { return currentPage_; }
  // The page in view, laid out (null before generate).
  std::shared_ptr<const LaidOutPage> currentPageContent();

  // Navigation. A page number outside 1..pageCount goes to the nearest end.
  // Each of these reports a page change (also when the page stays) and
  // shows the top of the page.
  void firstPage();
  void priorPage();
  void nextPage();
  void lastPage();
  void goToPage(int number);

  // Zoom.
  void setZoomSetting(ZoomSetting z);  // PageWidth or WholePage
  void setZoomPercentage(int percent);  // clamped to kMinPercent..kMaxPercent
  ZoomSetting zoomSetting() const { return zoom_; }
  int zoomPercentage() const { return percent_; }
  // One zoom step in or out (the mouse wheel with Ctrl), from the zoom now
  // in effect.
  void zoomBy(int steps);
  // Pixels per millimetre at the zoom in effect.
  double scale() const;
  int effectivePercent() const;

  // The view: its size in pixels (the window's client area).
  void setViewSize(int width, int height);
  int visibleWidth() const { return viewWidth_; }
  int visibleHeight() const { return viewHeight_; }

  // Scrolling, in pixels.
  int verticalPosition() const { return vpos_; }
  int horizontalPosition() const { return hpos_; }
  int verticalRange() const;
  int horizontalRange() const;
  void setVerticalPosition(int y);
  void setHorizontalPosition(int x);
  // The mouse wheel: `delta` in wheel units (120 per notch), positive away
  // from the user; scrolls three small steps per notch, or zooms with Ctrl.
  void wheel(int delta, bool ctrl);

  // The page's rectangle in view coordinates (scroll applied).
  PixelRect pageRect() const;
  // The status text: "Página n de N" once the report has pages.
  const std::string& statusText() const { return status_; }

  // Search: finds `text` (letter case ignored) in the texts of every page,
  // goes to the first hit on or after the page in view, and returns the
  // number of hits. An empty text clears the hits.
  int find(const std::string& text);
  // Goes to the next hit, wrapping to the first; false when there is none.
  bool findNext();
  const std::vector<SearchHit>& hits() const { return hits_; }
  int currentHit() const { return currentHit_; }
  const std::string& searchText() const { return searchText_; }

  const PageCache* cache() const { return cache_.get(); }

  // Fired after each page change, each status change, and whenever the
  // view must be drawn again.
  std::function<void()> OnPageChange;
  std::function<void()> OnStatusChange;
  // The zoom changed (a setting, a percentage, Ctrl+wheel).
  std::function<void()> OnZoomChange;
  std::function<void()> OnInvalidate;

 private:
  void showPage(int number, bool top);
  void setStatus(std::string text);
  void clampPositions();
  void scrollHitIntoView(const SearchHit& hit);
  int pagePixelWidth() const;
  int pagePixelHeight() const;
  void invalidate() {
    if (OnInvalidate) OnInvalidate();
  }

  int dpi_;
  PageCache::LayoutRange layout_;
  std::unique_ptr<PageCache> cache_;
  bool generated_ = false;
  int pageCount_ = 0;
  int currentPage_ = 0;
  double pageWidthMm_ = 210, pageHeightMm_ = 297;
  ZoomSetting zoom_ = ZoomSetting::PageWidth;
  int percent_ = 100;
  int viewWidth_ = 0, viewHeight_ = 0;
  int vpos_ = 0, hpos_ = 0;
  std::string status_;
  std::string searchText_;
  std::vector<SearchHit> hits_;
  int currentHit_ = -1;
};

}  // namespace rs::reporting
