#include "reporting/page_viewer_model.h"

#include <algorithm>
#include <cmath>

namespace rs::reporting {

namespace {

// The zoom steps of the mouse wheel with Ctrl.
constexpr int kZoomSteps[] = {10, 25, 50, 75, 100, 125, 150, 200, 300, 400};

// Collects the search hits of the pages a layout hands over.
class SearchSink : public PageSink {
 public:
  SearchSink(std::string needle, std::vector<SearchHit>& hits) : needle_(std::move(needle)), hits_(hits) {}
  void addPage(const Page& page, const ImageStore&) override {
    for (const Primitive& item : page.items) {
      const auto* t = std::get_if<TextRun>(&item);
      if (!t || foldForSearch(t->text).find(needle_) == std::string::npos) continue;
      hits_.push_back({page.number, t->textLeft(), t->top, t->textWidth, t->height});
    }
  }

 private:
  std::string needle_;
  std::vector<SearchHit>& hits_;
};

}  // namespace

std::string foldForSearch(std::string_view utf8) {
  std::string out(utf8);
  for (size_t i = 0; i < out.size(); ++i) {
    auto c = static_cast<unsigned char>(out[i]);
    if (c >= 'A' && c <= 'Z') {
      out[i] = static_cast<char>(c + 32);
    } else if (c == 0xC3 && i + 1 < out.size()) {
      // U+00C0..U+00DE (but not U+00D7, the multiplication sign) are the
      // capitals of U+00E0..U+00FE: one bit apart in the second byte.
      auto d = static_cast<unsigned char>(out[i + 1]);
      if (d >= 0x80 && d <= 0x9E && d != 0x97) out[i + 1] = static_cast<char>(d + 0x20);
      ++i;
    }
  }
  return out;
}

PageViewerModel::PageViewerModel(int dpi) : dpi_(dpi > 0 ? dpi : 96) {}

void PageViewerModel::setDpi(int dpi) {
  if (dpi <= 0 || dpi == dpi_) return;
  dpi_ = dpi;
  clampPositions();
  invalidate();
}

int PageViewerModel::gap() const { return (kGap * dpi_ + 48) / 96; }
int PageViewerModel::smallStep() const { return (kSmallStep * dpi_ + 48) / 96; }

void PageViewerModel::attach(PageCache::LayoutRange layout, std::size_t cacheCapacity) {
  layout_ = std::move(layout);
  cache_ = std::make_unique<PageCache>(layout_, cacheCapacity);
  generated_ = false;
  pageCount_ = 0;
  currentPage_ = 0;
  hits_.clear();
  currentHit_ = -1;
}

void PageViewerModel::generate() {
  if (!cache_) return;
  cache_->clear();
  hits_.clear();
  currentHit_ = -1;
  pageCount_ = cache_->pageCount();
  generated_ = true;
  currentPage_ = 0;
  showPage(1, true);
}

std::shared_ptr<const LaidOutPage> PageViewerModel::currentPageContent() {
  if (!generated_ || currentPage_ < 1) return nullptr;
  return cache_->page(currentPage_);
}

void PageViewerModel::showPage(int number, bool top) {
  if (!generated_) return;
  number = std::clamp(number, 1, std::max(pageCount_, 1));
  const bool changed = number != currentPage_;
  if (changed) {
    // Laid out before the viewer moves: a page that fails to lay out
    // leaves the viewer on the page it showed.
    const auto page = cache_->page(number);
    pageWidthMm_ = page->page.widthMm;
    pageHeightMm_ = page->page.heightMm;
  }
  currentPage_ = number;
  if (top) {
    vpos_ = 0;
    clampPositions();
  }
  setStatus("Página " + std::to_string(currentPage_) + " de " + std::to_string(pageCount_));
  if (OnPageChange) OnPageChange();
  invalidate();
}

void PageViewerModel::firstPage() { showPage(1, true); }
void PageViewerModel::priorPage() { showPage(currentPage_ - 1, true); }
void PageViewerModel::nextPage() { showPage(currentPage_ + 1, true); }
void PageViewerModel::lastPage() { showPage(pageCount_, true); }
void PageViewerModel::goToPage(int number) { showPage(number, true); }

void PageViewerModel::setZoomSetting(ZoomSetting z) {
  zoom_ = z;
  clampPositions();
  if (OnZoomChange) OnZoomChange();
  invalidate();
}

void PageViewerModel::setZoomPercentage(int percent) {
  percent_ = std::clamp(percent, kMinPercent, kMaxPercent);
  zoom_ = ZoomSetting::Percentage;
  clampPositions();
  if (OnZoomChange) OnZoomChange();
  invalidate();
}

int PageViewerModel::effectivePercent() const {
  return static_cast<int>(std::lround(scale() * 25.4 / dpi_ * 100));
}

void PageViewerModel::zoomBy(int steps) {
  const int now = effectivePercent();
  const int* begin = std::begin(kZoomSteps);
  const int* end = std::end(kZoomSteps);
  const int* at = std::lower_bound(begin, end, now);  // first step >= now
  int index;
  if (steps > 0)
    index = static_cast<int>((at != end && *at == now) ? at - begin + steps : at - begin + steps - 1);
  else
    index = static_cast<int>(at - begin + steps);
  index = std::clamp(index, 0, static_cast<int>(std::size(kZoomSteps)) - 1);
  setZoomPercentage(kZoomSteps[index]);
}

double PageViewerModel::scale() const {
  const double natural = dpi_ / 25.4;
  const double widthFit = std::max(1, viewWidth_ - 2 * gap()) / pageWidthMm_;
  const double heightFit = std::max(1, viewHeight_ - 2 * gap()) / pageHeightMm_;
  switch (zoom_) {
    case ZoomSetting::PageWidth: return widthFit;
    case ZoomSetting::WholePage: return std::min(widthFit, heightFit);
    default: return natural * percent_ / 100.0;
  }
}

int PageViewerModel::pagePixelWidth() const { return static_cast<int>(std::lround(pageWidthMm_ * scale())); }
int PageViewerModel::pagePixelHeight() const { return static_cast<int>(std::lround(pageHeightMm_ * scale())); }

void PageViewerModel::setViewSize(int width, int height) {
  if (width == viewWidth_ && height == viewHeight_) return;
  viewWidth_ = std::max(0, width);
  viewHeight_ = std::max(0, height);
  clampPositions();
  invalidate();
}

int PageViewerModel::verticalRange() const { return pagePixelHeight() + 2 * gap(); }
int PageViewerModel::horizontalRange() const { return pagePixelWidth() + 2 * gap(); }

void PageViewerModel::setVerticalPosition(int y) {
  const int before = vpos_;
  vpos_ = y;
  clampPositions();
  if (vpos_ != before) invalidate();
}

void PageViewerModel::setHorizontalPosition(int x) {
  const int before = hpos_;
  hpos_ = x;
  clampPositions();
  if (hpos_ != before) invalidate();
}

void PageViewerModel::clampPositions() {
  vpos_ = std::clamp(vpos_, 0, std::max(0, verticalRange() - viewHeight_));
  hpos_ = std::clamp(hpos_, 0, std::max(0, horizontalRange() - viewWidth_));
}

void PageViewerModel::wheel(int delta, bool ctrl) {
  const int notches = delta / 120 != 0 ? delta / 120 : (delta > 0 ? 1 : delta < 0 ? -1 : 0);
  if (ctrl)
    zoomBy(notches);
  else
    setVerticalPosition(vpos_ - notches * 3 * smallStep());
}

PixelRect PageViewerModel::pageRect() const {
  const int w = pagePixelWidth(), h = pagePixelHeight();
  // A page narrower than the view is centred; a wider one scrolls.
  const int left = horizontalRange() <= viewWidth_ ? (viewWidth_ - w) / 2 : gap() - hpos_;
  const int top = verticalRange() <= viewHeight_ ? (viewHeight_ - h) / 2 : gap() - vpos_;
  return {left, top, left + w, top + h};
}

void PageViewerModel::setStatus(std::string text) {
  if (text == status_) return;
  status_ = std::move(text);
  if (OnStatusChange) OnStatusChange();
}

int PageViewerModel::find(const std::string& text) {
  hits_.clear();
  currentHit_ = -1;
  searchText_ = text;
  if (text.empty() || !generated_) {
    invalidate();
    return 0;
  }
  // One layout pass over every page that keeps no page: memory stays flat.
  SearchSink sink(foldForSearch(text), hits_);
  layout_(sink, 1, pageCount_, false);
  if (hits_.empty()) {
    invalidate();
    return 0;
  }
  auto it = std::find_if(hits_.begin(), hits_.end(), [&](const SearchHit& h) { return h.page >= currentPage_; });
  currentHit_ = it == hits_.end() ? 0 : static_cast<int>(it - hits_.begin());
  scrollHitIntoView(hits_[static_cast<size_t>(currentHit_)]);
  return static_cast<int>(hits_.size());
}

bool PageViewerModel::findNext() {
  if (hits_.empty()) return false;
  currentHit_ = (currentHit_ + 1) % static_cast<int>(hits_.size());
  scrollHitIntoView(hits_[static_cast<size_t>(currentHit_)]);
  return true;
}

void PageViewerModel::scrollHitIntoView(const SearchHit& hit) {
  if (hit.page != currentPage_) showPage(hit.page, true);
  // The hit's top a third of the way down the view, when the page scrolls.
  const int y = gap() + static_cast<int>(std::lround(hit.top * scale()));
  setVerticalPosition(y - viewHeight_ / 3);
  const int x = gap() + static_cast<int>(std::lround(hit.left * scale()));
  if (x < hpos_ || x > hpos_ + viewWidth_ - gap()) setHorizontalPosition(x - gap());
  invalidate();
}

}  // namespace rs::reporting
