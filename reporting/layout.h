#pragma once
// The layout: a report document (reporting/document.h) turned into pages of
// drawing primitives (reporting/page.h), one page at a time.
//
// Pagination rules, beyond those the document types describe:
// - A band is never split: one that does not fit in the rest of the page
//   goes to the next page (one taller than an empty page is placed anyway
//   and runs over the page footer). Only a band with a sub-report grows and
//   continues over pages.
// - The body of a page lies between the page header (at the top margin) and
//   the page footer (ending at the bottom margin).
// - A page that breaks inside a group repeats, below the page header, the
//   headers of the open groups that ask for it, outermost first, also those
//   of a child report's groups.
// - Data fields in the page header and footer show the main report's row
//   that was current when the page began.
// - An empty main row set gives one blank page.
#include <functional>
#include <limits>

#include "base/date_time.h"
#include "base/format_settings.h"
#include "reporting/document.h"
#include "reporting/page.h"

namespace rs::reporting {

struct LayoutOptions {
  // Separators and the short date format for fields, sums and the date.
  FormatSettings format;
  // "Now" for the current-date system variable; rs::localNow when empty.
  std::function<TDateTime()> clock;
  // Only pages firstPage..lastPage (1-based) are drawn and handed to the
  // sink; the others are paginated without producing any primitive, which
  // costs little, since pagination needs band heights and not texts. A
  // preview gets its page count with an empty range (lastPage 0) and draws a
  // page on demand with a range of one page, holding one page in memory.
  // Image ids number the pictures met on the drawn pages.
  int firstPage = 1;
  int lastPage = std::numeric_limits<int>::max();
  // Stop once lastPage is complete instead of paginating to the end; the
  // page count is then not known and layoutReport returns 0. A viewer that
  // knows the count already draws page n at the cost of n pages, not of
  // the whole report.
  bool stopAfterLastPage = false;
};

// Runs the report's beforeLayout handler, then lays the report out and hands
// each page to `sink` as soon as it is complete. Returns the page count (of
// the whole report, whatever range was drawn). Throws rs::Error for a
// document that names a field its row set lacks or a group its section
// lacks; the sink may then have received some pages.
int layoutReport(Report& report, PageSink& sink, const LayoutOptions& options = {});

// The same, keeping every page.
PageList layoutReport(Report& report, const LayoutOptions& options = {});

}  // namespace rs::reporting
