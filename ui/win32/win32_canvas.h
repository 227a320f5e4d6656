#pragma once
// The GDI canvas on which controls that draw themselves paint.
#include <windows.h>

#include <memory>

#include "ui/canvas.h"
#include "ui/win32/win32_handles.h"

namespace rs::ui::win32 {

class GdiCanvas : public Canvas {
 public:
  // `dpi`: the resolution the control's window is drawn at (its fonts').
  GdiCanvas(HDC dc, Rect client, int dpi);
  ~GdiCanvas() override;
  Rect clientRect() const override { return client_; }
  void fillRect(const Rect& r, Color c) override;
  void frameRect(const Rect& r, Color c) override;
  void line(Point from, Point to, Color c) override;
  void setFont(const Font& f) override;
  int textWidth(std::string_view utf8) override;
  int textHeight() override;
  void textOut(int x, int y, std::string_view utf8, Color c, const Rect& clip) override;
  void textRect(const Rect& r, std::string_view utf8, Color c, Alignment align, bool vcenter, bool prefix) override;
  void checkBox(const Rect& r, bool checked) override;
  // The device context, for renderers that draw with GDI directly.
  HDC dc() const { return dc_; }

 private:
  HDC dc_;
  Rect client_;
  int dpi_;
  int savedDc_;
};

}  // namespace rs::ui::win32
