#pragma once
// Text renderers of laid-out pages, for tests and diagnostics.
#include <string>
#include <vector>

#include "reporting/page.h"

namespace rs::reporting {

// Every primitive of the page, one per line, in drawing order, with its
// geometry in millimetres (two decimals):
//   page 1 210.00x297.00
//   text 12.70 16.14 47.89x4.41 bold 14 left "Título"
//   line 12.70 52.39 197.91 52.39 0.75pt #000000
//   rect 187.06 45.51 10.58x6.35 #EEEEEE
//   image 0 14.82 14.82 47.89x16.14
std::string dumpPage(const Page& page);

// The page's text as a reader sees it: runs whose boxes share a top make one
// line, in left-to-right order, joined by " | "; lines top to bottom.
std::vector<std::string> pageLines(const Page& page);

// A sink that dumps each page as it arrives.
class DumpSink : public PageSink {
 public:
  void addPage(const Page& page, const ImageStore&) override { text += dumpPage(page); }
  std::string text;
};

}  // namespace rs::reporting
