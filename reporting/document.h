#pragma once
// The report document: page set-up, bands, groups and elements, as plain
// data that the layout (reporting/layout.h) turns into pages. It knows no
// report in particular; a report builds one of these in code.
//
// Measures are millimetres. An element's box is relative to its band: from
// the band's left edge (the page's left margin, or the left of the sub-report
// the band belongs to) and from the band's top. Font sizes are points.
//
// Printing order of a section (the main report, or a child report):
//   title (once, at the start of the section)
//   for each value of the outermost group: its header, then the next group
//     in the same way, ..., the detail band once per row, ..., its footer
//   summary (once, after the last row)
// and on every page of the report: the page header at the top margin and
// the page footer at the bottom margin.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "base/bitmap.h"
#include "reporting/font_metrics.h"

namespace rs::db {
class RowSet;
}

namespace rs::reporting {

struct Rgb {
  uint8_t r = 0, g = 0, b = 0;
  static constexpr Rgb hex(uint32_t rrggbb) {
    return {static_cast<uint8_t>(rrggbb >> 16), static_cast<uint8_t>(rrggbb >> 8), static_cast<uint8_t>(rrggbb)};
  }
  friend bool operator==(const Rgb&, const Rgb&) = default;
};

struct Box {
  double left = 0, top = 0, width = 0, height = 0;
};

// The Arial family: style and size.
struct TextFont {
  FontStyle style = FontStyle::Regular;
  double sizePt = 10;
  friend bool operator==(const TextFont&, const TextFont&) = default;
};

// Text elements share these. A text is one line. Its box height may be left
// 0: the line height of the font is taken. A text wider than its box by more
// than a quarter millimetre shows the whole characters that fit, on the side
// its alignment keeps (see fitText); a box never cuts less. With autoSize the
// box takes the width of its text around the edge that its alignment keeps
// (the left edge, the right edge, or the centre), within the page's
// printable column.
struct TextElement {
  std::string name;
  Box box;
  TextFont font;
  Align align = Align::Left;
  bool autoSize = false;
};

// Fixed text; a before-layout handler may change it.
struct Label : TextElement {
  std::string text;
};

// A field of the section's current row, through a display format
// (reporting/display_format.h). In the page header and footer: the main
// report's row current when the page began.
struct DbText : TextElement {
  std::string field;
  std::string displayFormat;
};

// The sum of a numeric field over the detail rows laid out since the start
// of the group named `resetGroup` (of the same section), or since the start
// of the section when `resetGroup` is empty: the whole report, or one
// printing of a child report. A null counts 0.
struct Sum : TextElement {
  std::string field;
  std::string displayFormat;
  std::string resetGroup;
};

enum class SystemValue : uint8_t {
  PageNumber,   // 1 for the first page
  CurrentDate,  // the layout's clock when the page is made; displayFormat or the short date
};

// Sized to its text unless autoSize is turned off: a page number or a date
// takes as much room as it needs.
struct SystemVariable : TextElement {
  SystemVariable() { autoSize = true; }
  SystemValue value = SystemValue::PageNumber;
  std::string displayFormat;
};

// A picture stretched to fill its box (the aspect ratio is not kept).
// Nothing is drawn while `bitmap` is null or empty. However many pages show
// it, a renderer receives it once (see ImageStore).
struct Image {
  std::string name;
  Box box;
  std::shared_ptr<const Bitmap> bitmap;
};

// A filled rectangle without an outline.
struct Shape {
  std::string name;
  Box box;
  Rgb fill;
};

// A horizontal rule along the top of its box, `box.width` long.
struct Line {
  std::string name;
  Box box;
  double thicknessPt = 0.75;
  Rgb color;
};

struct Section;

// A child report printed inside its band. It starts `box.top` below the
// band's top, `box.left` from its left; its bands are as wide as the child
// wants (their elements are placed from box.left). The band grows with it,
// and it continues on as many pages as it needs: each further page gets the
// page header and footer and the repeated headers of the groups around it.
// The band ends where the child ends plus the room that the band had below
// the sub-report's box (box.top + box.height), and is never shorter than
// its own height. Each time the band prints, the child reads its rows from
// the first to the last; with no rows it prints nothing.
struct SubReport {
  std::string name;
  Box box;
  std::shared_ptr<Section> section;
};

using Element = std::variant<Label, DbText, Sum, SystemVariable, Image, Shape, Line, SubReport>;

// A band with no height and no elements is absent. Only a group header
// (or the title) should hold a sub-report, and at most one.
struct Band {
  double height = 0;
  std::vector<Element> elements;

  // Adds an element; the reference is valid until the next add.
  template <class T>
  T& add(T element) {
    return std::get<T>(elements.emplace_back(std::move(element)));
  }
  bool isEmpty() const { return height <= 0 && elements.empty(); }
};

// A group: rows with the same value of `breakField` (consecutive rows; the
// data comes sorted). An outer group's new value also starts every inner
// group.
struct Group {
  std::string name;
  std::string breakField;
  // Each new value starts on a new page (not the first, which starts where
  // the section starts). When several groups start at the same row, the page
  // breaks once.
  bool newPage = false;
  // On each further page of the group, its header is printed again below
  // the page header (a repeated header shows its static elements; a
  // sub-report is not printed again).
  bool reprintHeader = false;
  // When the whole group (header, rows, footer) does not fit in the rest of
  // the page but fits on an empty one, it starts on a new page.
  bool keepTogether = false;
  Band header;
  Band footer;
};

struct Section {
  const db::RowSet* data = nullptr;  // not owned; no rows when null
  Band title;
  std::vector<Group> groups;  // outermost first
  Band detail;
  Band summary;

  Group& addGroup(std::string name, std::string breakField) {
    Group& g = groups.emplace_back();
    g.name = std::move(name);
    g.breakField = std::move(breakField);
    return g;
  }
};

struct PageSetup {
  double widthMm = 210, heightMm = 297;  // A4 portrait
  double marginLeft = 12.7, marginTop = 12.7, marginRight = 12.7, marginBottom = 12.7;
  double printableWidth() const { return widthMm - marginLeft - marginRight; }
};

struct Report {
  std::string name = "Report";
  PageSetup page;
  Band pageHeader;
  Band pageFooter;
  Section main;
  // Runs at the start of every layout (preview, print, file), before any
  // field is resolved: the place to set label texts and pictures.
  std::function<void(Report&)> beforeLayout;
};

// The element of type T named `name` anywhere in the report (page bands,
// every band of the main section and of child reports); null if none.
// Defined for every element type.
template <class T>
T* findElement(Report& report, std::string_view name);

}  // namespace rs::reporting
