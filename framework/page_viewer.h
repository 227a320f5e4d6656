#pragma once
// TPageViewer (ppViewer1 of the preview window): the control that shows the
// pages of a report. Its state and rules are those of the portable
// reporting::PageViewerModel; the control only paints what the model says:
// the page in the window colour on the button-shadow colour, with 30 pixels
// around it at 96 dpi, the page's primitives drawn by the platform's page painter
// (GDI on Windows), and the search hits marked.
#include <string>
#include <vector>

#include "reporting/page_viewer_model.h"
#include "ui/custom_control.h"

namespace rs::framework {

// One page to paint on a canvas: device pixel = origin + mm * pixelsPerMm.
struct PageDrawing {
  const reporting::LaidOutPage& page;
  double originX = 0, originY = 0;
  double pixelsPerMm = 96 / 25.4;
  std::vector<reporting::SearchHit> marks;  // hits on this page
};

// Paints the page's primitives: the GDI renderer on Windows; on the
// headless backend, the texts, lines and fills through the canvas so that
// tests see what lands where. One definition per backend.
void paintPageContent(ui::Canvas& canvas, const PageDrawing& drawing);

class TPageViewer : public ui::CustomControl {
 public:
  TPageViewer(ui::Form& form, ui::Control* parent, std::string name);

  reporting::PageViewerModel& model() { return model_; }
  // Brings the model's view size up to date with the control's size in
  // device pixels, at the form's resolution.
  void syncViewSize();
  // The model follows the window's resolution: 100% stays the page's real
  // size, page width still fills the view.
  void dpiChanged() override;

  // What a screen reader calls the page area (it has no caption or hint).
  std::string naturalName() const override { return "Páginas do relatório"; }
  // The page box keeps the focus: the viewer never takes it.
  bool focusable() const override { return false; }
  void paint(ui::Canvas& canvas) override;
  // Scrolls the page; with Ctrl, zooms.
  bool mouseWheel(int delta, ui::Shift shift) override;

 private:
  reporting::PageViewerModel model_;
  bool painting_ = false;
};

}  // namespace rs::framework
