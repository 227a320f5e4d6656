// The headless backend's page painter: the page's primitives through the
// portable canvas (texts at their start and top, lines, fills), so that
// tests read what the viewer shows and where.
#include <cmath>

#include "framework/page_viewer.h"

namespace rs::framework {

void paintPageContent(ui::Canvas& canvas, const PageDrawing& d) {
  auto x = [&](double mm) { return static_cast<int>(std::lround(d.originX + mm * d.pixelsPerMm)); };
  auto y = [&](double mm) { return static_cast<int>(std::lround(d.originY + mm * d.pixelsPerMm)); };
  for (const reporting::SearchHit& h : d.marks)
    canvas.fillRect(ui::Rect{x(h.left), y(h.top), x(h.left + h.width), y(h.top + h.height)},
                    ui::Color::rgb(255, 230, 0));
  const ui::Rect clip = canvas.clientRect();
  for (const reporting::Primitive& item : d.page.page.items) {
    if (const auto* t = std::get_if<reporting::TextRun>(&item)) {
      canvas.textOut(x(t->textLeft()), y(t->top), t->text, ui::colors::black, clip);
    } else if (const auto* l = std::get_if<reporting::LineRun>(&item)) {
      canvas.line({x(l->x1), y(l->y1)}, {x(l->x2), y(l->y2)}, ui::Color::rgb(l->color.r, l->color.g, l->color.b));
    } else if (const auto* r = std::get_if<reporting::RectRun>(&item)) {
      canvas.fillRect(ui::Rect{x(r->left), y(r->top), x(r->left + r->width), y(r->top + r->height)},
                      ui::Color::rgb(r->fill.r, r->fill.g, r->fill.b));
    }
  }
}

}  // namespace rs::framework
