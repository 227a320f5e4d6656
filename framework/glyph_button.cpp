#include "framework/glyph_button.h"

#include <algorithm>
#include <iterator>

#include "ui/form.h"

namespace rs::framework {

namespace {

// A solid triangle pointing left or right, `size` pixels high, its flat
// side at x.
void triangle(ui::Canvas& c, int x, int cy, int size, bool left, ui::Color color) {
  const int half = size / 2;
  for (int i = 0; i <= half; ++i) {
    const int col = left ? x - half + i : x + half - i;
    c.line({col, cy - i}, {col, cy + i + 1}, color);
  }
}

// A bar `thickness` pixels wide beside a triangle (first and last page).
void bar(ui::Canvas& c, int x, int cy, int size, int thickness, ui::Color color) {
  c.fillRect(ui::Rect{x, cy - size / 2, x + thickness, cy + size / 2 + 1}, color);
}

// A check box `size` pixels square centred on (cx, cy), ticked or empty;
// the tick's stroke is a sixth of the box.
void markBox(ui::Canvas& c, int cx, int cy, int size, bool ticked, ui::Color ink) {
  const int h = size / 2;
  c.fillRect(ui::Rect{cx - h, cy - h, cx + h + 1, cy + h + 1}, ui::colors::white);
  c.frameRect(ui::Rect{cx - h, cy - h, cx + h + 1, cy + h + 1}, ink);
  if (!ticked) return;
  const int stroke = std::max(2, size / 6), inset = std::max(2, size / 6);
  for (int d = 0; d < stroke; ++d) {
    c.line({cx - h + inset, cy + d - 1}, {cx - 1, cy + h - inset + d}, ink);
    c.line({cx - 1, cy + h - inset + d}, {cx + h - 1, cy - h + inset + d}, ink);
  }
}

}  // namespace

TGlyphButton::TGlyphButton(ui::Form& form, ui::Control* parent, std::string name, Glyph glyph, std::string caption)
    : ui::FlatButton(form, parent, std::move(name), std::move(caption)), glyph_(glyph) {}

void TGlyphButton::paint(ui::Canvas& canvas) {
  const ui::Rect r = canvas.clientRect();
  canvas.fillRect(r, color());
  if (enabled() && (hot() || pressed())) {
    const ui::Color topLeft = pressed() ? ui::colors::btnShadow : ui::colors::btnHighlight;
    const ui::Color bottomRight = pressed() ? ui::colors::btnHighlight : ui::colors::btnShadow;
    canvas.line({r.left, r.bottom - 1}, {r.left, r.top}, topLeft);
    canvas.line({r.left, r.top}, {r.right - 1, r.top}, topLeft);
    canvas.line({r.right - 1, r.top}, {r.right - 1, r.bottom - 1}, bottomRight);
    canvas.line({r.right - 1, r.bottom - 1}, {r.left - 1, r.bottom - 1}, bottomRight);
  }
  // The pictures are drawn at 96 dpi sizes scaled to the window's
  // resolution: px(n) is n pixels at 96 dpi.
  const ui::DpiScale& scale = form().dpiScale();
  auto px = [&scale](int n) { return scale.toDevice(n); };
  const int shift = pressed() ? px(1) : 0;
  const bool withCaption = !caption().empty();
  // A wide, low button puts its picture left of the caption, else above.
  const bool beside = withCaption && r.width() > 3 * r.height();
  const int cx = (beside ? r.left + px(12) : (r.left + r.right) / 2) + shift;
  const int cy = (withCaption && !beside ? r.top + (r.height() - px(14)) / 2 : (r.top + r.bottom) / 2) + shift;
  const ui::Color ink = showingAndEnabled() ? ui::colors::navy : ui::colors::grayText;
  const int s = px(withCaption ? 16 : 10);
  switch (glyph_) {
    case Glyph::First:
      bar(canvas, cx - s / 2 - px(1), cy, s, px(2), ink);
      triangle(canvas, cx + px(2), cy, s, true, ink);
      break;
    case Glyph::Prior: triangle(canvas, cx + px(2), cy, s, true, ink); break;
    case Glyph::Next: triangle(canvas, cx - px(2), cy, s, false, ink); break;
    case Glyph::Last:
      triangle(canvas, cx - px(2), cy, s, false, ink);
      bar(canvas, cx + s / 2 - px(1), cy, s, px(2), ink);
      break;
    case Glyph::Exit:
      // An open door with an arrow leaving through it.
      canvas.frameRect(ui::Rect{cx - px(9), cy - px(9), cx + px(1), cy + px(9)}, ink);
      canvas.fillRect(ui::Rect{cx - px(9), cy - px(9), cx - px(4), cy + px(9)}, ink);
      canvas.fillRect(ui::Rect{cx - px(2), cy - px(1), cx + px(6), cy + px(1)}, ui::colors::red);
      triangle(canvas, cx + px(6), cy, px(8), false, ui::colors::red);
      break;
    case Glyph::Print:
      // A printer: the paper above, the body, the paper coming out.
      canvas.frameRect(ui::Rect{cx - px(5), cy - px(9), cx + px(6), cy - px(2)}, ink);
      canvas.fillRect(ui::Rect{cx - px(10), cy - px(3), cx + px(11), cy + px(5)}, ink);
      canvas.fillRect(ui::Rect{cx - px(5), cy + px(2), cx + px(6), cy + px(9)}, ui::colors::white);
      canvas.frameRect(ui::Rect{cx - px(5), cy + px(2), cx + px(6), cy + px(9)}, ink);
      break;
    case Glyph::Search: {
      // A magnifying glass: an eight-sided lens up left, a thick handle
      // down right.
      const int lx = cx - px(2), ly = cy - px(2);
      const int a = px(2), b = px(4);
      const ui::Point lens[] = {{lx - a, ly - b}, {lx + a, ly - b}, {lx + b, ly - a}, {lx + b, ly + a},
                                {lx + a, ly + b}, {lx - a, ly + b}, {lx - b, ly + a}, {lx - b, ly - a}};
      for (size_t i = 0; i < std::size(lens); ++i) canvas.line(lens[i], lens[(i + 1) % std::size(lens)], ink);
      for (int d = 0; d < px(2); ++d) {
        canvas.line({lx + px(3) + d, ly + px(3)}, {lx + px(8) + d, ly + px(8)}, ink);
        canvas.line({lx + px(3), ly + px(3) + d}, {lx + px(8), ly + px(8) + d}, ink);
      }
      break;
    }
    case Glyph::MarkAll: markBox(canvas, cx, cy, px(12), true, ink); break;
    case Glyph::ClearAll: markBox(canvas, cx, cy, px(12), false, ink); break;
    case Glyph::InvertMarks:
      // One box ticked behind, one empty in front: each mark turned over.
      markBox(canvas, cx - px(3), cy - px(3), px(10), true, ink);
      markBox(canvas, cx + px(3), cy + px(3), px(10), false, ink);
      break;
  }
  if (beside) {
    const ui::Font f = font();
    canvas.setFont(f);
    const ui::Rect text{r.left + px(22) + shift, r.top + shift, r.right - px(2) + shift, r.bottom + shift};
    canvas.textRect(text, caption(), showingAndEnabled() ? f.color : ui::colors::grayText, ui::Alignment::LeftJustify,
                    true, true);
  } else if (withCaption) {
    const ui::Font f = font();
    canvas.setFont(f);
    const ui::Rect text{r.left + shift, r.bottom - px(18) + shift, r.right + shift, r.bottom - px(2) + shift};
    canvas.textRect(text, caption(), showingAndEnabled() ? f.color : ui::colors::grayText, ui::Alignment::Center, true,
                    true);
  }
}

}  // namespace rs::framework
