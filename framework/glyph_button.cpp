#include "framework/glyph_button.h"

#include <iterator>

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

void bar(ui::Canvas& c, int x, int cy, int size, ui::Color color) {
  c.fillRect(ui::Rect{x, cy - size / 2, x + 2, cy + size / 2 + 1}, color);
}

// A check box `size` pixels square centred on (cx, cy), ticked or empty.
void markBox(ui::Canvas& c, int cx, int cy, int size, bool ticked, ui::Color ink) {
  const int h = size / 2;
  c.fillRect(ui::Rect{cx - h, cy - h, cx + h + 1, cy + h + 1}, ui::colors::white);
  c.frameRect(ui::Rect{cx - h, cy - h, cx + h + 1, cy + h + 1}, ink);
  if (!ticked) return;
  for (int d = 0; d < 2; ++d) {
    c.line({cx - h + 2, cy + d - 1}, {cx - 1, cy + h - 2 + d}, ink);
    c.line({cx - 1, cy + h - 2 + d}, {cx + h - 1, cy - h + 2 + d}, ink);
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
  const int shift = pressed() ? 1 : 0;
  const bool withCaption = !caption().empty();
  // A wide, low button puts its picture left of the caption, else above.
  const bool beside = withCaption && r.width() > 3 * r.height();
  const int cx = (beside ? r.left + 12 : (r.left + r.right) / 2) + shift;
  const int cy = (withCaption && !beside ? r.top + (r.height() - 14) / 2 : (r.top + r.bottom) / 2) + shift;
  const ui::Color ink = showingAndEnabled() ? ui::colors::navy : ui::colors::grayText;
  const int s = withCaption ? 16 : 10;
  switch (glyph_) {
    case Glyph::First:
      bar(canvas, cx - s / 2 - 1, cy, s, ink);
      triangle(canvas, cx + 2, cy, s, true, ink);
      break;
    case Glyph::Prior: triangle(canvas, cx + 2, cy, s, true, ink); break;
    case Glyph::Next: triangle(canvas, cx - 2, cy, s, false, ink); break;
    case Glyph::Last:
      triangle(canvas, cx - 2, cy, s, false, ink);
      bar(canvas, cx + s / 2 - 1, cy, s, ink);
      break;
    case Glyph::Exit:
      // An open door with an arrow leaving through it.
      canvas.frameRect(ui::Rect{cx - 9, cy - 9, cx + 1, cy + 9}, ink);
      canvas.fillRect(ui::Rect{cx - 9, cy - 9, cx - 4, cy + 9}, ink);
      canvas.fillRect(ui::Rect{cx - 2, cy - 1, cx + 6, cy + 1}, ui::colors::red);
      triangle(canvas, cx + 6, cy, 8, false, ui::colors::red);
      break;
    case Glyph::Print:
      // A printer: the paper above, the body, the paper coming out.
      canvas.frameRect(ui::Rect{cx - 5, cy - 9, cx + 6, cy - 2}, ink);
      canvas.fillRect(ui::Rect{cx - 10, cy - 3, cx + 11, cy + 5}, ink);
      canvas.fillRect(ui::Rect{cx - 5, cy + 2, cx + 6, cy + 9}, ui::colors::white);
      canvas.frameRect(ui::Rect{cx - 5, cy + 2, cx + 6, cy + 9}, ink);
      break;
    case Glyph::Search: {
      // A magnifying glass: an eight-sided lens up left, a thick handle
      // down right.
      const int lx = cx - 2, ly = cy - 2;
      const ui::Point lens[] = {{lx - 2, ly - 4}, {lx + 2, ly - 4}, {lx + 4, ly - 2}, {lx + 4, ly + 2},
                                {lx + 2, ly + 4}, {lx - 2, ly + 4}, {lx - 4, ly + 2}, {lx - 4, ly - 2}};
      for (size_t i = 0; i < std::size(lens); ++i) canvas.line(lens[i], lens[(i + 1) % std::size(lens)], ink);
      for (int d = 0; d < 2; ++d) {
        canvas.line({lx + 3 + d, ly + 3}, {lx + 8 + d, ly + 8}, ink);
        canvas.line({lx + 3, ly + 3 + d}, {lx + 8, ly + 8 + d}, ink);
      }
      break;
    }
    case Glyph::MarkAll: markBox(canvas, cx, cy, 12, true, ink); break;
    case Glyph::ClearAll: markBox(canvas, cx, cy, 12, false, ink); break;
    case Glyph::InvertMarks:
      // One box ticked behind, one empty in front: each mark turned over.
      markBox(canvas, cx - 3, cy - 3, 10, true, ink);
      markBox(canvas, cx + 3, cy + 3, 10, false, ink);
      break;
  }
  if (beside) {
    const ui::Font f = font();
    canvas.setFont(f);
    const ui::Rect text{r.left + 22 + shift, r.top + shift, r.right - 2 + shift, r.bottom + shift};
    canvas.textRect(text, caption(), showingAndEnabled() ? f.color : ui::colors::grayText, ui::Alignment::LeftJustify,
                    true, true);
  } else if (withCaption) {
    const ui::Font f = font();
    canvas.setFont(f);
    const ui::Rect text{r.left + shift, r.bottom - 18 + shift, r.right + shift, r.bottom - 2 + shift};
    canvas.textRect(text, caption(), showingAndEnabled() ? f.color : ui::colors::grayText, ui::Alignment::Center, true,
                    true);
  }
}

}  // namespace rs::framework
