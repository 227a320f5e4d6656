#include "reporting/page_dump.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>

namespace rs::reporting {
namespace {

std::string mm(double v) {
  if (std::fabs(v) < 0.005) v = 0;  // no "-0.00"
  char buf[32];
  const auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, 2);
  return std::string(buf, r.ptr);
}

std::string color(Rgb c) {
  char buf[8];
  std::snprintf(buf, sizeof buf, "#%02X%02X%02X", c.r, c.g, c.b);
  return buf;
}

const char* styleName(FontStyle s) {
  switch (s) {
    case FontStyle::Bold: return "bold";
    case FontStyle::Italic: return "italic";
    case FontStyle::BoldItalic: return "bolditalic";
    default: return "regular";
  }
}

const char* alignName(Align a) {
  switch (a) {
    case Align::Right: return "right";
    case Align::Center: return "center";
    default: return "left";
  }
}

std::string number(double v) {
  char buf[32];
  const auto r = std::to_chars(buf, buf + sizeof buf, v);
  return std::string(buf, r.ptr);
}

}  // namespace

std::string dumpPage(const Page& page) {
  std::string out = "page " + std::to_string(page.number) + " " + mm(page.widthMm) + "x" + mm(page.heightMm) + "\n";
  for (const Primitive& p : page.items) {
    if (auto* t = std::get_if<TextRun>(&p)) {
      out += "text " + mm(t->left) + " " + mm(t->top) + " " + mm(t->width) + "x" + mm(t->height) + " " +
             styleName(t->font.style) + " " + number(t->font.sizePt) + " " + alignName(t->align) + " \"" + t->text +
             "\"\n";
    } else if (auto* l = std::get_if<LineRun>(&p)) {
      out += "line " + mm(l->x1) + " " + mm(l->y1) + " " + mm(l->x2) + " " + mm(l->y2) + " " +
             number(l->thicknessPt) + "pt " + color(l->color) + "\n";
    } else if (auto* r = std::get_if<RectRun>(&p)) {
      out += "rect " + mm(r->left) + " " + mm(r->top) + " " + mm(r->width) + "x" + mm(r->height) + " " +
             color(r->fill) + "\n";
    } else if (auto* i = std::get_if<ImageRun>(&p)) {
      out += "image " + std::to_string(i->imageId) + " " + mm(i->left) + " " + mm(i->top) + " " + mm(i->width) +
             "x" + mm(i->height) + "\n";
    }
  }
  return out;
}

std::vector<std::string> pageLines(const Page& page) {
  std::vector<const TextRun*> runs;
  for (const Primitive& p : page.items)
    if (auto* t = std::get_if<TextRun>(&p)) runs.push_back(t);
  // Tops equal to the hundredth of a millimetre make one line.
  auto key = [](const TextRun* t) { return std::llround(t->top * 100); };
  std::stable_sort(runs.begin(), runs.end(), [&](const TextRun* a, const TextRun* b) {
    if (key(a) != key(b)) return key(a) < key(b);
    return a->left < b->left;
  });
  std::vector<std::string> lines;
  long long lineKey = 0;
  for (const TextRun* t : runs) {
    if (lines.empty() || key(t) != lineKey) {
      lines.emplace_back();
      lineKey = key(t);
    } else {
      lines.back() += " | ";
    }
    lines.back() += t->text;
  }
  return lines;
}

}  // namespace rs::reporting
