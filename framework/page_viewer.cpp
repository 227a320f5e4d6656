#include "framework/page_viewer.h"

#include "ui/form.h"

namespace rs::framework {

TPageViewer::TPageViewer(ui::Form& form, ui::Control* parent, std::string name)
    : ui::CustomControl(form, parent, std::move(name)) {
  setColor(ui::colors::btnShadow);
  setTabStop(false);
  model_.OnInvalidate = [this] {
    if (!painting_) invalidate();
  };
}

void TPageViewer::syncViewSize() {
  const ui::DpiScale& s = form().dpiScale();
  model_.setDpi(s.dpi());
  model_.setViewSize(s.toDevice(width()), s.toDevice(height()));
}

void TPageViewer::dpiChanged() {
  syncViewSize();
  ui::CustomControl::dpiChanged();
}

bool TPageViewer::mouseWheel(int delta, ui::Shift shift) {
  model_.wheel(delta, (shift & ui::Shift::Ctrl) != ui::Shift::None);
  return true;
}

void TPageViewer::paint(ui::Canvas& canvas) {
  struct Painting {
    bool& flag;
    explicit Painting(bool& f) : flag(f) { flag = true; }
    ~Painting() { flag = false; }
  } painting{painting_};
  syncViewSize();
  const ui::Rect client = canvas.clientRect();
  canvas.fillRect(client, ui::colors::btnShadow);
  const auto content = model_.currentPageContent();
  if (!content) return;
  const reporting::PixelRect p = model_.pageRect();
  const ui::Rect page{p.left, p.top, p.right, p.bottom};
  // A dark edge and a shadow give the sheet its outline on the grey.
  const int shadow = form().dpiScale().toDevice(4);
  canvas.fillRect(ui::Rect{page.left + shadow, page.top + shadow, page.right + shadow, page.bottom + shadow},
                  ui::colors::black);
  canvas.fillRect(page, ui::colors::window);
  canvas.frameRect(page.inflated(1), ui::colors::black);

  PageDrawing drawing{*content, double(page.left), double(page.top), model_.scale(), {}};
  for (const reporting::SearchHit& h : model_.hits())
    if (h.page == model_.currentPage()) drawing.marks.push_back(h);
  paintPageContent(canvas, drawing);

  // Where the view is on the page, along the right edge, when it scrolls.
  const int range = model_.verticalRange(), visible = model_.visibleHeight();
  if (range > visible && visible > 0) {
    const int top = model_.verticalPosition() * visible / range;
    const ui::DpiScale& s = form().dpiScale();
    const int length = std::max(s.toDevice(8), visible * visible / range);
    canvas.fillRect(ui::Rect{client.right - s.toDevice(5), top, client.right - 1, std::min(client.bottom, top + length)},
                    ui::colors::btnFace);
  }
}

}  // namespace rs::framework
