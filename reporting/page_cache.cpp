#include "reporting/page_cache.h"

#include <algorithm>
#include <string>

#include "base/errors.h"

namespace rs::reporting {

namespace {

// Collects the pages of one layout run.
class RunSink : public PageSink {
 public:
  void addPage(const Page& page, const ImageStore& images) override {
    auto p = std::make_shared<LaidOutPage>();
    p->page = page;
    p->images = images;
    pages.push_back(std::move(p));
  }
  std::vector<std::shared_ptr<const LaidOutPage>> pages;
};

}  // namespace

PageCache::PageCache(LayoutRange layout, std::size_t capacity, int run)
    : layout_(std::move(layout)), capacity_(std::max<std::size_t>(capacity, 1)), run_(std::max(run, 1)) {}

int PageCache::batch() const { return capacity_ < static_cast<std::size_t>(run_) ? static_cast<int>(capacity_) : run_; }

int PageCache::pageCount() {
  if (pageCount_ < 0) fill(1, batch());
  return pageCount_;
}

std::shared_ptr<const LaidOutPage> PageCache::page(int number) {
  const int count = pageCount();
  if (number < 1 || number > count)
    throw Error("Page " + std::to_string(number) + " does not exist (the report has " + std::to_string(count) +
                " pages)");
  auto it = entries_.find(number);
  if (it == entries_.end()) {
    // The run goes the way the reader goes: the pages after this one when
    // paging forwards, the pages before it when paging backwards.
    // A run never holds more pages than the cache, so the page asked for
    // is not pushed out by its own run.
    const bool backwards = number < lastAsked_;
    const int first = backwards ? std::max(1, number - batch() + 1) : number;
    fill(first, std::min(count, first + batch() - 1));
    it = entries_.find(number);
    if (it == entries_.end()) throw Error("The report did not produce page " + std::to_string(number));
  }
  lastAsked_ = number;
  order_.splice(order_.begin(), order_, it->second.position);
  return it->second.page;
}

void PageCache::clear() {
  entries_.clear();
  order_.clear();
  pageCount_ = -1;
  lastAsked_ = 0;
}

void PageCache::fill(int first, int last) {
  RunSink sink;
  ++layoutRuns_;
  const bool count = pageCount_ < 0;
  const int pages = layout_(sink, first, last, count);
  if (count) pageCount_ = pages;
  for (auto& p : sink.pages) {
    const int number = p->page.number;
    put(number, std::move(p));
  }
}

void PageCache::put(int number, std::shared_ptr<const LaidOutPage> p) {
  auto it = entries_.find(number);
  if (it != entries_.end()) {
    it->second.page = std::move(p);
    order_.splice(order_.begin(), order_, it->second.position);
    return;
  }
  order_.push_front(number);
  entries_.emplace(number, Entry{std::move(p), order_.begin()});
  while (entries_.size() > capacity_) {
    entries_.erase(order_.back());
    order_.pop_back();
  }
}

PageCache::LayoutRange layoutRangeOf(Report& report, LayoutOptions options) {
  return [&report, options](PageSink& sink, int first, int last, bool countPages) {
    LayoutOptions o = options;
    o.firstPage = first;
    o.lastPage = last;
    o.stopAfterLastPage = !countPages;
    return layoutReport(report, sink, o);
  };
}

}  // namespace rs::reporting
