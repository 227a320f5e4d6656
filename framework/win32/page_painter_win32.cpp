// The Windows page painter: the GDI renderer on the canvas's device context.
#include <vector>

#include "framework/page_viewer.h"
#include "reporting/win32/gdi_renderer.h"
#include "ui/win32/win32_canvas.h"

namespace rs::framework {

void paintPageContent(ui::Canvas& canvas, const PageDrawing& d) {
  auto* gdi = dynamic_cast<ui::win32::GdiCanvas*>(&canvas);
  if (!gdi) return;
  reporting::win32::DeviceTransform t;
  t.originX = d.originX;
  t.originY = d.originY;
  t.pixelsPerMmX = t.pixelsPerMmY = d.pixelsPerMm;
  std::vector<reporting::win32::MarkedBox> marks;
  for (const reporting::SearchHit& h : d.marks) marks.push_back({h.left, h.top, h.width, h.height});
  reporting::win32::drawPage(gdi->dc(), d.page, t, marks);
}

}  // namespace rs::framework
