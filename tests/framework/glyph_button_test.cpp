// The pictures of the glyph buttons on screens above 100%: drawn with lines
// at 96-dpi sizes, they must grow with the window's resolution, as the
// button does, or a 200% screen shows a speck in a big button.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>

#include "framework/glyph_button.h"
#include "ui/form.h"
#include "ui/headless/screen.h"
#include "ui/headless/user.h"

namespace rs::framework {
namespace {

using namespace ui::headless;

// The extent of what a picture draws in ink (navy or red), in device pixels.
ui::Rect inkExtent(const RecordingCanvas& canvas) {
  ui::Rect e{INT_MAX, INT_MAX, INT_MIN, INT_MIN};
  auto add = [&](int x, int y) {
    e = {std::min(e.left, x), std::min(e.top, y), std::max(e.right, x + 1), std::max(e.bottom, y + 1)};
  };
  for (const DrawOp& op : canvas.ops()) {
    if (op.color != ui::colors::navy && op.color != ui::colors::red) continue;
    if (op.kind == DrawOp::Kind::Line) {
      add(op.at.x, op.at.y);
      add(op.to.x, op.to.y);
    } else if (op.kind == DrawOp::Kind::Fill || op.kind == DrawOp::Kind::Frame) {
      add(op.rect.left, op.rect.top);
      add(op.rect.right - 1, op.rect.bottom - 1);
    }
  }
  return e;
}

struct GlyphCase {
  Glyph glyph;
  const char* caption;
  int width, height;  // the button, at 96 dpi
};

// Each picture, on a form shown at each resolution: its extent is the
// 96-dpi extent scaled, within a pixel or two of rounding.
TEST(GlyphButtonDpi, PicturesGrowWithTheResolution) {
  const GlyphCase cases[] = {
      {Glyph::Search, "", 23, 22},  {Glyph::First, "", 25, 25},        {Glyph::Last, "", 25, 25},
      {Glyph::Exit, "&Sair", 65, 50}, {Glyph::Print, "&Imprime", 65, 50}, {Glyph::MarkAll, "", 25, 25},
      {Glyph::InvertMarks, "", 25, 25}};
  for (const GlyphCase& c : cases) {
    ui::Rect at96;
    for (int dpi : {96, 120, 144, 192}) {
      SCOPED_TRACE(std::string(c.caption) + " glyph " + std::to_string(int(c.glyph)) + " at " + std::to_string(dpi));
      resetScreen();
      screen().dpi = dpi;
      ui::Form form("F");
      auto* b = form.add<TGlyphButton>(nullptr, "B", c.glyph, c.caption);
      b->setBounds(0, 0, c.width, c.height);
      form.show();
      const RecordingCanvas canvas = paint(*b);
      const ui::Rect e = inkExtent(canvas);
      ASSERT_LT(e.left, e.right) << "nothing drawn in ink";
      if (dpi == 96) at96 = e;
      EXPECT_NEAR(e.width(), at96.width() * dpi / 96.0, 2);
      EXPECT_NEAR(e.height(), at96.height() * dpi / 96.0, 2);
      // Still inside the button.
      EXPECT_GE(e.left, 0);
      EXPECT_LE(e.right, canvas.clientRect().right);
      form.hide();
    }
  }
}

}  // namespace
}  // namespace rs::framework
