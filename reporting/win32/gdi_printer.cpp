#include "reporting/win32/gdi_printer.h"

#include <cderr.h>
#include <commdlg.h>

#include <algorithm>
#include <string>
#include <vector>

#include "base/errors.h"
#include "base/text_encoding.h"
#include "reporting/win32/gdi_renderer.h"

namespace rs::reporting::win32 {

namespace {

[[noreturn]] void printerFailed(const char* step) {
  const DWORD code = GetLastError();
  throw Error(formatMessage("The printer failed (%s, system error %s)", {step, std::to_string(code)}));
}

// The global memory blocks the print dialog hands back.
struct GlobalBlock {
  HGLOBAL h = nullptr;
  ~GlobalBlock() {
    if (h) GlobalFree(h);
  }
};

// Asks for the file to print to and its format. False when cancelled.
bool askFile(HWND owner, PrintSettings& settings) {
  const auto& formats = printFileFormats();
  // "PDF (*.pdf)\0*.pdf\0CSV (*.csv)\0*.csv\0\0"
  std::wstring filter;
  for (const PrintFileFormat& f : formats) {
    filter += utf8ToWide(f.name + " (*." + f.extension + ")");
    filter.push_back(L'\0');
    filter += utf8ToWide("*." + f.extension);
    filter.push_back(L'\0');
  }
  filter.push_back(L'\0');
  std::vector<wchar_t> file(MAX_PATH * 4, L'\0');
  const std::wstring initial = utf8ToWide("Report." + formats.front().extension);
  std::copy(initial.begin(), initial.end(), file.begin());
  const std::wstring defExt = utf8ToWide(formats.front().extension);
  OPENFILENAMEW ofn{};
  ofn.lStructSize = sizeof ofn;
  ofn.hwndOwner = owner;
  ofn.lpstrFilter = filter.c_str();
  ofn.nFilterIndex = 1;
  ofn.lpstrFile = file.data();
  ofn.nMaxFile = static_cast<DWORD>(file.size());
  ofn.lpstrDefExt = defExt.c_str();
  ofn.Flags = OFN_OVERWRITEPROMPT | OFN_PATHMUSTEXIST | OFN_NOCHANGEDIR | OFN_HIDEREADONLY | OFN_EXPLORER;
  if (!GetSaveFileNameW(&ofn)) {
    if (const DWORD e = CommDlgExtendedError())
      throw Error(formatMessage("The file dialog failed (error %s)", {std::to_string(e)}));
    return false;
  }
  const size_t index = ofn.nFilterIndex >= 1 && ofn.nFilterIndex <= formats.size() ? ofn.nFilterIndex - 1 : 0;
  settings.filePath = wideToUtf8(file.data());
  const PrintFileFormat* typed = printFileFormatOf(settings.filePath);
  settings.fileFormat = typed ? typed->name : formats[index].name;
  return true;
}

}  // namespace

GdiPrinterDevice::GdiPrinterDevice(HDC dc) : dc_(dc) {}

GdiPrinterDevice::~GdiPrinterDevice() {
  abortDoc();
  if (dc_) DeleteDC(dc_);
}

void GdiPrinterDevice::startDoc(const std::string& documentName) {
  const std::wstring name = utf8ToWide(documentName);
  DOCINFOW di{};
  di.cbSize = sizeof di;
  di.lpszDocName = name.c_str();
  if (StartDocW(dc_, &di) <= 0) printerFailed("StartDoc");
  inDoc_ = true;
}

void GdiPrinterDevice::printPage(const LaidOutPage& page) {
  if (StartPage(dc_) <= 0) printerFailed("StartPage");
  // Page coordinates start at the paper's edge; the device's start at the
  // printable area's corner.
  DeviceTransform t;
  t.pixelsPerMmX = GetDeviceCaps(dc_, LOGPIXELSX) / 25.4;
  t.pixelsPerMmY = GetDeviceCaps(dc_, LOGPIXELSY) / 25.4;
  t.originX = -GetDeviceCaps(dc_, PHYSICALOFFSETX);
  t.originY = -GetDeviceCaps(dc_, PHYSICALOFFSETY);
  drawPage(dc_, page, t);
  if (EndPage(dc_) <= 0) printerFailed("EndPage");
}

void GdiPrinterDevice::endDoc() {
  inDoc_ = false;
  if (EndDoc(dc_) <= 0) printerFailed("EndDoc");
}

void GdiPrinterDevice::abortDoc() noexcept {
  if (inDoc_) AbortDoc(dc_);
  inDoc_ = false;
}

bool showPrintDialog(HWND owner, int pageCount, PrintSettings& settings, std::unique_ptr<PrinterDevice>& device) {
  PRINTDLGW pd{};
  pd.lStructSize = sizeof pd;
  pd.hwndOwner = owner;
  pd.Flags = PD_RETURNDC | PD_ALLPAGES | PD_NOSELECTION | PD_COLLATE;
  pd.nMinPage = 1;
  pd.nMaxPage = static_cast<WORD>(std::clamp(pageCount, 1, 0xFFFF));
  pd.nFromPage = 1;
  pd.nToPage = pd.nMaxPage;
  pd.nCopies = 1;
  const BOOL ok = PrintDlgW(&pd);
  GlobalBlock devMode{pd.hDevMode}, devNames{pd.hDevNames};
  if (!ok) {
    if (const DWORD e = CommDlgExtendedError()) {
      if (e == PDERR_NODEFAULTPRN) throw Error("No printer is installed");
      throw Error(formatMessage("The print dialog failed (error %s)", {std::to_string(e)}));
    }
    return false;
  }
  settings.fromPage = (pd.Flags & PD_PAGENUMS) ? pd.nFromPage : 1;
  settings.toPage = (pd.Flags & PD_PAGENUMS) ? pd.nToPage : 0;
  settings.copies = std::max<int>(1, pd.nCopies);
  settings.collate = (pd.Flags & PD_COLLATE) != 0;
  settings.toFile = (pd.Flags & PD_PRINTTOFILE) != 0;
  if (settings.toFile) {
    if (pd.hDC) DeleteDC(pd.hDC);
    return askFile(owner, settings);
  }
  if (!pd.hDC) throw Error("The printer could not be opened");
  device = std::make_unique<GdiPrinterDevice>(pd.hDC);
  return true;
}

}  // namespace rs::reporting::win32
