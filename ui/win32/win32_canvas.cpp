#include "ui/win32/win32_canvas.h"

#include "ui/win32/win32_common.h"

namespace rs::ui::win32 {

namespace {
RECT toRect(const Rect& r) { return RECT{r.left, r.top, r.right, r.bottom}; }
}  // namespace

GdiCanvas::GdiCanvas(HDC dc, Rect client, int dpi) : dc_(dc), client_(client), dpi_(dpi), savedDc_(SaveDC(dc)) {}

GdiCanvas::~GdiCanvas() { RestoreDC(dc_, savedDc_); }

void GdiCanvas::fillRect(const Rect& r, Color c) {
  RECT rc = toRect(r);
  FillRect(dc_, &rc, cachedBrush(colorRef(c)));
}

void GdiCanvas::frameRect(const Rect& r, Color c) {
  RECT rc = toRect(r);
  FrameRect(dc_, &rc, cachedBrush(colorRef(c)));
}

void GdiCanvas::line(Point from, Point to, Color c) {
  GdiObject<HPEN> pen(CreatePen(PS_SOLID, 1, colorRef(c)));
  SelectGuard select(dc_, pen.get());
  MoveToEx(dc_, from.x, from.y, nullptr);
  LineTo(dc_, to.x, to.y);
}

void GdiCanvas::setFont(const Font& f) { SelectObject(dc_, cachedFont(f, dpi_)); }

int GdiCanvas::textWidth(std::string_view utf8) {
  std::wstring w = wide(utf8);
  SIZE s{};
  GetTextExtentPoint32W(dc_, w.c_str(), int(w.size()), &s);
  return s.cx;
}

int GdiCanvas::textHeight() {
  TEXTMETRICW tm{};
  GetTextMetricsW(dc_, &tm);
  return tm.tmHeight;
}

void GdiCanvas::textOut(int x, int y, std::string_view utf8, Color c, const Rect& clip) {
  std::wstring w = wide(utf8);
  RECT rc = toRect(clip);
  SetBkMode(dc_, TRANSPARENT);
  SetTextColor(dc_, colorRef(c));
  ExtTextOutW(dc_, x, y, ETO_CLIPPED, &rc, w.c_str(), UINT(w.size()), nullptr);
}

void GdiCanvas::textRect(const Rect& r, std::string_view utf8, Color c, Alignment align, bool vcenter, bool prefix) {
  std::wstring w = wide(utf8);
  RECT rc = toRect(r);
  UINT flags = DT_SINGLELINE | DT_END_ELLIPSIS;
  flags |= align == Alignment::Center ? DT_CENTER : align == Alignment::RightJustify ? DT_RIGHT : DT_LEFT;
  if (vcenter) flags |= DT_VCENTER;
  if (!prefix) flags |= DT_NOPREFIX;
  SetBkMode(dc_, TRANSPARENT);
  SetTextColor(dc_, colorRef(c));
  DrawTextW(dc_, w.c_str(), int(w.size()), &rc, flags);
}

void GdiCanvas::checkBox(const Rect& r, bool checked) {
  RECT rc = toRect(r);
  DrawFrameControl(dc_, &rc, DFC_BUTTON, DFCS_BUTTONCHECK | DFCS_FLAT | (checked ? DFCS_CHECKED : 0));
}

}  // namespace rs::ui::win32
