// Fonts by description, created once and kept: the face asked for where
// the system has it ("Microsoft Sans Serif" for "MS Sans Serif" above
// 96 dpi), the system's dialog font otherwise.
#include <windows.h>

#include <map>
#include <tuple>

#include "ui/dpi_scale.h"
#include "ui/win32/win32_common.h"
#include "ui/win32/win32_handles.h"

namespace rs::ui::win32 {

namespace {

int CALLBACK noteFound(const LOGFONTW*, const TEXTMETRICW*, DWORD, LPARAM lp) {
  *reinterpret_cast<bool*>(lp) = true;
  return 0;
}

bool fontInstalled(const std::wstring& face) {
  static std::map<std::wstring, bool> known;
  auto it = known.find(face);
  if (it != known.end()) return it->second;
  LOGFONTW lf{};
  lf.lfCharSet = DEFAULT_CHARSET;
  lstrcpynW(lf.lfFaceName, face.c_str(), LF_FACESIZE);
  bool found = false;
  WindowDc dc(nullptr);
  EnumFontFamiliesExW(dc.get(), &lf, noteFound, reinterpret_cast<LPARAM>(&found), 0);
  known[face] = found;
  return found;
}

std::wstring dialogFontFace() {
  NONCLIENTMETRICSW ncm{};
  ncm.cbSize = sizeof ncm;
  if (SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof ncm, &ncm, 0)) return ncm.lfMessageFont.lfFaceName;
  return L"Tahoma";
}

}  // namespace

HFONT cachedFont(const Font& f, int dpi) {
  using Key = std::tuple<std::string, int, bool, bool, int>;
  static std::map<Key, GdiObject<HFONT>> fonts;
  Key key{f.name, f.pointSize, f.bold, f.underline, dpi};
  auto it = fonts.find(key);
  if (it != fonts.end()) return it->second.get();
  std::wstring face = wide(f.name);
  // "MS Sans Serif" is a bitmap font made for 96 dpi: at 120 or 144 dpi
  // its outline namesake scales where it cannot.
  if (face == L"MS Sans Serif" && dpi != DpiScale::kDesignDpi && fontInstalled(L"Microsoft Sans Serif"))
    face = L"Microsoft Sans Serif";
  if (face.empty() || !fontInstalled(face)) face = dialogFontFace();
  LOGFONTW lf{};
  lf.lfHeight = -DpiScale(dpi).fontPixels(f.pointSize);
  lf.lfWeight = f.bold ? FW_BOLD : FW_NORMAL;
  lf.lfUnderline = f.underline;
  lf.lfCharSet = DEFAULT_CHARSET;
  lf.lfQuality = DEFAULT_QUALITY;
  lstrcpynW(lf.lfFaceName, face.c_str(), LF_FACESIZE);
  return fonts.emplace(key, GdiObject<HFONT>(CreateFontIndirectW(&lf))).first->second.get();
}

}  // namespace rs::ui::win32
