#include "reporting/win32/gdi_renderer.h"

#include <cmath>
#include <map>
#include <utility>
#include <vector>

#include "reporting/glyph_placement.h"

namespace rs::reporting::win32 {

namespace {

// A GDI object deleted with DeleteObject.
template <class H>
class GdiHandle {
 public:
  explicit GdiHandle(H h = nullptr) : h_(h) {}
  ~GdiHandle() {
    if (h_) DeleteObject(h_);
  }
  GdiHandle(GdiHandle&& o) noexcept : h_(std::exchange(o.h_, nullptr)) {}
  GdiHandle& operator=(GdiHandle&&) = delete;
  GdiHandle(const GdiHandle&) = delete;
  H get() const { return h_; }

 private:
  H h_;
};

// SaveDC / RestoreDC around one page.
class SavedDc {
 public:
  explicit SavedDc(HDC dc) : dc_(dc), saved_(SaveDC(dc)) {}
  ~SavedDc() { RestoreDC(dc_, saved_); }
  SavedDc(const SavedDc&) = delete;
  SavedDc& operator=(const SavedDc&) = delete;

 private:
  HDC dc_;
  int saved_;
};

COLORREF colorOf(Rgb c) { return RGB(c.r, c.g, c.b); }

class PageDrawer {
 public:
  PageDrawer(HDC dc, const LaidOutPage& page, const DeviceTransform& t) : dc_(dc), page_(page), t_(t) {}

  int x(double mm) const { return static_cast<int>(std::lround(t_.originX + mm * t_.pixelsPerMmX)); }
  int y(double mm) const { return static_cast<int>(std::lround(t_.originY + mm * t_.pixelsPerMmY)); }

  void fill(double left, double top, double width, double height, COLORREF color) {
    RECT r{x(left), y(top), x(left + width), y(top + height)};
    if (r.right == r.left) ++r.right;
    if (r.bottom == r.top) ++r.bottom;
    GdiHandle<HBRUSH> brush(CreateSolidBrush(color));
    FillRect(dc_, &r, brush.get());
  }

  void text(const TextRun& t) {
    if (t.text.empty()) return;
    const PlacedText placed = placeText(t.text, t.font.style, t.font.sizePt, t_.pixelsPerMmX);
    SelectObject(dc_, font(t.font));
    ExtTextOutW(dc_, x(t.textLeft()), y(t.baseline()), 0, nullptr, reinterpret_cast<LPCWSTR>(placed.text.c_str()),
                static_cast<UINT>(placed.text.size()), placed.advances.data());
  }

  void line(const LineRun& l) {
    const double widthPx = pointsToMm(l.thicknessPt) * t_.pixelsPerMmY;
    const int w = std::max(1, static_cast<int>(std::lround(widthPx)));
    LOGBRUSH lb{BS_SOLID, colorOf(l.color), 0};
    GdiHandle<HPEN> pen(ExtCreatePen(PS_GEOMETRIC | PS_SOLID | PS_ENDCAP_FLAT, static_cast<DWORD>(w), &lb, 0, nullptr));
    HGDIOBJ old = SelectObject(dc_, pen.get());
    MoveToEx(dc_, x(l.x1), y(l.y1), nullptr);
    LineTo(dc_, x(l.x2), y(l.y2));
    SelectObject(dc_, old);
  }

  void image(const ImageRun& i) {
    const Bitmap& b = page_.images.bitmap(i.imageId);
    if (b.width <= 0 || b.height <= 0) return;
    // A bottom-up 24-bit DIB: rows of BGR padded to four bytes.
    const int stride = (b.width * 3 + 3) & ~3;
    std::vector<uint8_t> bits(static_cast<size_t>(stride) * static_cast<size_t>(b.height));
    for (int row = 0; row < b.height; ++row) {
      const uint8_t* src = b.rgb.data() + static_cast<size_t>(row) * b.width * 3;
      uint8_t* dst = bits.data() + static_cast<size_t>(b.height - 1 - row) * stride;
      for (int col = 0; col < b.width; ++col) {
        dst[col * 3] = src[col * 3 + 2];
        dst[col * 3 + 1] = src[col * 3 + 1];
        dst[col * 3 + 2] = src[col * 3];
      }
    }
    BITMAPINFO bi{};
    bi.bmiHeader.biSize = sizeof bi.bmiHeader;
    bi.bmiHeader.biWidth = b.width;
    bi.bmiHeader.biHeight = b.height;
    bi.bmiHeader.biPlanes = 1;
    bi.bmiHeader.biBitCount = 24;
    bi.bmiHeader.biCompression = BI_RGB;
    SetStretchBltMode(dc_, HALFTONE);
    SetBrushOrgEx(dc_, 0, 0, nullptr);
    const int left = x(i.left), top = y(i.top);
    StretchDIBits(dc_, left, top, x(i.left + i.width) - left, y(i.top + i.height) - top, 0, 0, b.width, b.height,
                  bits.data(), &bi, DIB_RGB_COLORS, SRCCOPY);
  }

 private:
  // Arial at the run's size in device pixels; the height is the em size
  // (negative lfHeight), as the metrics measure it.
  HFONT font(const TextFont& f) {
    const int height = static_cast<int>(std::lround(pointsToMm(f.sizePt) * t_.pixelsPerMmY));
    const auto key = std::make_pair(height, static_cast<int>(f.style));
    auto it = fonts_.find(key);
    if (it == fonts_.end()) {
      LOGFONTW lf{};
      lf.lfHeight = -std::max(1, height);
      lf.lfWeight = (f.style == FontStyle::Bold || f.style == FontStyle::BoldItalic) ? FW_BOLD : FW_NORMAL;
      lf.lfItalic = (f.style == FontStyle::Italic || f.style == FontStyle::BoldItalic) ? TRUE : FALSE;
      lf.lfCharSet = ANSI_CHARSET;
      lf.lfOutPrecision = OUT_TT_PRECIS;
      lf.lfQuality = ANTIALIASED_QUALITY;
      lstrcpyW(lf.lfFaceName, L"Arial");
      it = fonts_.emplace(key, GdiHandle<HFONT>(CreateFontIndirectW(&lf))).first;
    }
    return it->second.get();
  }

  HDC dc_;
  const LaidOutPage& page_;
  const DeviceTransform& t_;
  std::map<std::pair<int, int>, GdiHandle<HFONT>> fonts_;
};

}  // namespace

void drawPage(HDC dc, const LaidOutPage& page, const DeviceTransform& transform, std::span<const MarkedBox> marks) {
  // The drawer (and its fonts) outlives the saved state: RestoreDC puts the
  // original objects back before the fonts are deleted.
  PageDrawer drawer(dc, page, transform);
  SavedDc saved(dc);
  for (const MarkedBox& m : marks) drawer.fill(m.left, m.top, m.width, m.height, RGB(255, 230, 0));
  SetBkMode(dc, TRANSPARENT);
  SetTextAlign(dc, TA_LEFT | TA_BASELINE | TA_NOUPDATECP);
  SetTextColor(dc, RGB(0, 0, 0));
  for (const Primitive& item : page.page.items) {
    if (const auto* t = std::get_if<TextRun>(&item))
      drawer.text(*t);
    else if (const auto* l = std::get_if<LineRun>(&item))
      drawer.line(*l);
    else if (const auto* r = std::get_if<RectRun>(&item))
      drawer.fill(r->left, r->top, r->width, r->height, colorOf(r->fill));
    else if (const auto* i = std::get_if<ImageRun>(&item))
      drawer.image(*i);
  }
}

}  // namespace rs::reporting::win32
