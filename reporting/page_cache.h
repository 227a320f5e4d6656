#pragma once
// Laid-out pages on demand, for a viewer that shows a few pages of a report
// that may have thousands. The pages are vector primitives, so what is kept
// is the laid-out page, never a bitmap; at most `capacity` pages stay in
// memory, the one used longest ago leaving first.
//
// A miss lays out a small run of pages from the one asked for, in the
// direction the reader pages (the run's
// pages all go into the cache), since one layout call paginates the report
// from its start and drawing a few pages more costs little beside that.
// The first call also learns the page count, which every layout returns.
#include <cstddef>
#include <functional>
#include <list>
#include <memory>
#include <unordered_map>

#include "reporting/layout.h"
#include "reporting/page.h"

namespace rs::reporting {

// One laid-out page with the pictures its image ids refer to.
struct LaidOutPage {
  Page page;
  ImageStore images;
};

class PageCache {
 public:
  // Lays out pages first..last (1-based, inclusive) into the sink and
  // returns the report's page count; with `countPages` false it may stop
  // after `last` and return 0 (see LayoutOptions::stopAfterLastPage).
  // Errors of the layout reach the caller of page() or pageCount().
  using LayoutRange = std::function<int(PageSink& sink, int firstPage, int lastPage, bool countPages)>;

  explicit PageCache(LayoutRange layout, std::size_t capacity = 24, int run = 4);

  // The page count; runs a layout of the first run of pages if none ran yet.
  int pageCount();
  bool pageCountKnown() const { return pageCount_ >= 0; }
  // Page `number` (1..pageCount); throws rs::Error outside that range. The
  // page stays valid as long as the caller holds it, even after it left
  // the cache.
  std::shared_ptr<const LaidOutPage> page(int number);
  // Forgets every page and the count (the report is generated again).
  void clear();

  std::size_t size() const { return entries_.size(); }
  std::size_t capacity() const { return capacity_; }
  // Layout calls made so far (for tests and the benchmark).
  int layoutRuns() const { return layoutRuns_; }

 private:
  // Pages per layout run: the read-ahead, at most the capacity.
  int batch() const;
  void fill(int first, int last);
  void put(int number, std::shared_ptr<const LaidOutPage> p);

  LayoutRange layout_;
  std::size_t capacity_;
  int run_;
  int pageCount_ = -1;
  int layoutRuns_ = 0;
  int lastAsked_ = 0;
  // Most recently used first.
  std::list<int> order_;
  struct Entry {
    std::shared_ptr<const LaidOutPage> page;
    std::list<int>::iterator position;
  };
  std::unordered_map<int, Entry> entries_;
};

// The LayoutRange of a report: layoutReport over the range, with `options`
// for everything else. The report must outlive the function.
PageCache::LayoutRange layoutRangeOf(Report& report, LayoutOptions options = {});

}  // namespace rs::reporting
