// The scale from the windows' 96-dpi design to a screen's device pixels, at
// the resolutions Windows offers most (100%, 125%, 150%, 200%), and a form
// following its window's resolution.
#include <gtest/gtest.h>

#include "ui/dpi_scale.h"
#include "ui/edit.h"
#include "ui/form.h"
#include "ui/headless/screen.h"
#include "ui/panel.h"

namespace rs::ui {
namespace {

struct ScaleCase {
  int dpi;
  int fontPixels8pt;  // "MS Sans Serif" 8 point: 11 pixels high at 96 dpi
  int toolbarButton;  // 65 pixels wide at 96 dpi
  int oddWidth;       // 97 (a date edit): halves round away from zero
};

class DpiScaleTest : public ::testing::TestWithParam<ScaleCase> {};

TEST_P(DpiScaleTest, ScalesSizesFontsAndNeighboursAlike) {
  const ScaleCase c = GetParam();
  const DpiScale s(c.dpi);
  EXPECT_EQ(s.fontPixels(8), c.fontPixels8pt);
  EXPECT_EQ(s.toDevice(65), c.toolbarButton);
  EXPECT_EQ(s.toDevice(97), c.oddWidth);
  // Back to design pixels, whatever the rounding on the way.
  for (int v : {0, 1, 13, 65, 97, 507}) EXPECT_EQ(s.toDesign(s.toDevice(v)), v) << v;
  // Two controls that touch at 96 dpi touch at any resolution: a rectangle
  // is scaled by its edges, not by its width.
  const Rect left = Rect::xywh(112, 40, 97, 21), right = Rect::xywh(209, 40, 97, 21);
  EXPECT_EQ(s.toDevice(left).right, s.toDevice(right).left);
  EXPECT_EQ(s.toDevice(left).top, s.toDevice(right).top);
}

INSTANTIATE_TEST_SUITE_P(Screens, DpiScaleTest,
                         ::testing::Values(ScaleCase{96, 11, 65, 97}, ScaleCase{120, 13, 81, 121},
                                           ScaleCase{144, 16, 98, 146}, ScaleCase{192, 21, 130, 194}),
                         [](const auto& p) { return std::to_string(p.param.dpi) + "dpi"; });

TEST(DpiScale, AFailedReadingCountsAsTheDesignResolution) {
  EXPECT_EQ(DpiScale(0).dpi(), 96);
  EXPECT_EQ(DpiScale(-1).toDevice(65), 65);
}

// A form takes its window's resolution when the window is made, and a
// control's place on the screen is its design place at that scale; moved
// to another resolution, it follows.
TEST(FormDpi, AFormFollowsItsWindowsResolution) {
  headless::resetScreen();
  headless::screen().dpi = 144;
  Form form("F");
  form.setClientSize(200, 100);
  auto* panel = form.add<Panel>(nullptr, "P");
  panel->setBounds(10, 20, 100, 50);
  auto* edit = form.add<Edit>(panel, "E");
  edit->setBounds(5, 6, 40, 21);
  EXPECT_EQ(form.dpiScale().dpi(), 96) << "no window yet";
  form.show();
  EXPECT_EQ(form.dpiScale().dpi(), 144);
  Rect r = edit->screenRect();
  const Point o = form.peer()->clientOrigin();
  EXPECT_EQ(r, Rect::xywh(o.x + 23, o.y + 39, 60, 32));
  headless::moveToDpi(form, 120);
  EXPECT_EQ(form.dpiScale().dpi(), 120);
  r = edit->screenRect();
  const Point o120 = form.peer()->clientOrigin();
  EXPECT_EQ(r, Rect::xywh(o120.x + 19, o120.y + 33, 50, 26));
  EXPECT_EQ(edit->bounds(), Rect::xywh(5, 6, 40, 21)) << "the design stays";
  form.hide();
}

}  // namespace
}  // namespace rs::ui
