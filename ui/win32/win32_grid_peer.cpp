#include "ui/win32/win32_grid_peer.h"

#include <windowsx.h>

#include <algorithm>

#include "ui/form.h"
#include "ui/grid.h"
#include "ui/win32/win32_common.h"

namespace rs::ui::win32 {

namespace {
Grid& gridOf(Control& c) { return static_cast<Grid&>(c); }
constexpr int kIndicatorWidth = 12;
}  // namespace

int Win32GridPeer::indicatorColumns() const { return gridOf(control_).rowIndicator() ? 1 : 0; }

void Win32GridPeer::applyTitleFont() {
  Font f = control_.font();
  f.bold = gridOf(control_).boldTitles();
  SendMessageW(ListView_GetHeader(hwnd()), WM_SETFONT, reinterpret_cast<WPARAM>(cachedFont(f, control_.form().dpiScale().dpi())), TRUE);
}

HWND Win32GridPeer::createWindow(HWND parent, DWORD style, const RECT& r) {
  style |= WS_TABSTOP | LVS_REPORT | LVS_OWNERDATA | LVS_SINGLESEL | LVS_SHOWSELALWAYS;
  HWND h = CreateWindowExW(WS_EX_CLIENTEDGE, WC_LISTVIEWW, L"", style, r.left, r.top, r.right - r.left, r.bottom - r.top, parent,
                           nullptr, moduleInstance(), nullptr);
  ListView_SetExtendedListViewStyle(h, LVS_EX_FULLROWSELECT | LVS_EX_GRIDLINES);
  return h;
}

void Win32GridPeer::applyAll() {
  // The list's rows take their height from the font: taller at a higher
  // resolution.
  SendMessageW(hwnd(), WM_SETFONT, reinterpret_cast<WPARAM>(font()), FALSE);
  rebuildColumns();
  showCurrent();
}

void Win32GridPeer::applyDpi() {
  applyBounds();
  applyAll();
}

int Win32GridPeer::toDevice(int designPixels) const { return control_.form().dpiScale().toDevice(designPixels); }

void Win32GridPeer::rebuildColumns() {
  Grid& g = gridOf(control_);
  while (ListView_DeleteColumn(hwnd(), 0)) {
  }
  const int first = indicatorColumns();
  if (first > 0) {
    // The row indicator: no title, drawn after each row (see customDraw).
    wchar_t none[] = L"";
    LVCOLUMNW lc{};
    lc.mask = LVCF_TEXT | LVCF_WIDTH | LVCF_FMT;
    lc.fmt = LVCFMT_LEFT;
    lc.cx = toDevice(kIndicatorWidth);
    lc.pszText = none;
    ListView_InsertColumn(hwnd(), 0, &lc);
  }
  applyTitleFont();
  for (int c = 0; c < g.columnCount(); ++c) {
    const int at = c + first;
    const GridColumn& col = g.shownColumn(c);
    std::wstring title = wide(col.title.empty() ? col.fieldName : col.title);
    LVCOLUMNW lc{};
    lc.mask = LVCF_TEXT | LVCF_WIDTH | LVCF_FMT;
    lc.fmt = col.alignment == Alignment::Center ? LVCFMT_CENTER : col.alignment == Alignment::RightJustify ? LVCFMT_RIGHT : LVCFMT_LEFT;
    lc.cx = toDevice(std::max(col.width, col.minWidth));
    lc.pszText = title.data();
    ListView_InsertColumn(hwnd(), at, &lc);
    // The list aligns a column's cells and its title alike; the title
    // keeps its own alignment in the header.
    HDITEMW hi{};
    hi.mask = HDI_FORMAT;
    HWND header = ListView_GetHeader(hwnd());
    if (Header_GetItem(header, at, &hi)) {
      hi.fmt = (hi.fmt & ~HDF_JUSTIFYMASK) | (col.titleAlignment == Alignment::Center         ? HDF_CENTER
                                               : col.titleAlignment == Alignment::RightJustify ? HDF_RIGHT
                                                                                                : HDF_LEFT);
      Header_SetItem(header, at, &hi);
    }
  }
  ListView_SetItemCountEx(hwnd(), g.rowCount(), LVSICF_NOSCROLL);
  g.setPageRows(ListView_GetCountPerPage(hwnd()));
  InvalidateRect(hwnd(), nullptr, TRUE);
}

void Win32GridPeer::showCurrent() {
  Grid& g = gridOf(control_);
  if (g.currentRow() >= 0) ListView_EnsureVisible(hwnd(), g.currentRow(), FALSE);
  InvalidateRect(hwnd(), nullptr, FALSE);
}

void Win32GridPeer::changed(Aspect aspect) {
  if (!hwnd_) return;
  switch (aspect) {
    case Aspect::GridData: rebuildColumns(); break;
    case Aspect::GridCurrent: showCurrent(); break;
    case Aspect::Font:
      Win32ControlPeer::changed(aspect);
      applyTitleFont();  // the list gave its header the plain font
      break;
    default: Win32ControlPeer::changed(aspect); break;
  }
}

bool Win32GridPeer::hitTest(LPARAM lp, int& row, int& col) const {
  LVHITTESTINFO hit{};
  hit.pt = {GET_X_LPARAM(lp), GET_Y_LPARAM(lp)};
  if (ListView_SubItemHitTest(hwnd(), &hit) < 0 || hit.iItem < 0) return false;
  row = hit.iItem;
  col = hit.iSubItem - indicatorColumns();
  // On the row indicator: the row, in the current column.
  if (col < 0) col = std::max(gridOf(control_).currentColumn(), 0);
  return true;
}

LRESULT Win32GridPeer::subclassProc(UINT msg, WPARAM wp, LPARAM lp) {
  Grid& g = gridOf(control_);
  switch (msg) {
    // The grid handles the mouse on rows itself: the list would select.
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK: {
      if (!hasFocus()) SetFocus(hwnd());
      if (!hasFocus()) return 0;  // the control that had the focus kept it
      int row, col;
      if (hitTest(lp, row, col)) {
        callSafely([&] {
          if (msg == WM_LBUTTONDOWN)
            g.userClickedCell(row, col);
          else
            g.userDoubleClicked(row, col);
        });
      }
      return 0;
    }
    case WM_RBUTTONDOWN:
      if (!hasFocus()) SetFocus(hwnd());
      return 0;
    case WM_SIZE: {
      LRESULT r = Win32ControlPeer::subclassProc(msg, wp, lp);
      g.setPageRows(ListView_GetCountPerPage(hwnd()));
      return r;
    }
    default:
      return Win32ControlPeer::subclassProc(msg, wp, lp);
  }
}

bool Win32GridPeer::onNotify(NMHDR* nm, LRESULT& result) {
  Grid& g = gridOf(control_);
  switch (nm->code) {
    case LVN_GETDISPINFOW: {
      auto* di = reinterpret_cast<NMLVDISPINFOW*>(nm);
      if (di->item.mask & LVIF_TEXT) {
        int col = di->item.iSubItem - indicatorColumns();
        bool blank = col < 0 || (col < g.columnCount() && g.shownColumn(col).checkBox);
        textBuffer_ = blank ? std::wstring() : wide(g.cellText(di->item.iItem, col));
        lstrcpynW(di->item.pszText, textBuffer_.c_str(), di->item.cchTextMax);
      }
      result = 0;
      return true;
    }
    case LVN_COLUMNCLICK: {
      const int col = reinterpret_cast<NMLISTVIEW*>(nm)->iSubItem - indicatorColumns();
      if (col >= 0) g.userClickedTitle(col);
      result = 0;
      return true;
    }
    case NM_CUSTOMDRAW:
      result = customDraw(reinterpret_cast<NMLVCUSTOMDRAW*>(nm));
      return true;
    default:
      return false;
  }
}

LRESULT Win32GridPeer::customDraw(NMLVCUSTOMDRAW* cd) {
  Grid& g = gridOf(control_);
  switch (cd->nmcd.dwDrawStage) {
    case CDDS_PREPAINT:
      return CDRF_NOTIFYITEMDRAW;
    case CDDS_ITEMPREPAINT:
      cd->nmcd.uItemState &= ~UINT(CDIS_SELECTED | CDIS_FOCUS);
      return CDRF_NOTIFYSUBITEMDRAW | CDRF_NOTIFYPOSTPAINT;
    case CDDS_ITEMPREPAINT | CDDS_SUBITEM: {
      const int col = cd->iSubItem - indicatorColumns();
      if (col < 0) {
        cd->clrTextBk = colorRef(colors::btnFace);
        return CDRF_DODEFAULT;
      }
      CellStyle style = g.cellStyle(int(cd->nmcd.dwItemSpec), col);
      cd->clrText = colorRef(style.text);
      cd->clrTextBk = colorRef(style.background);
      return CDRF_DODEFAULT;
    }
    case CDDS_ITEMPOSTPAINT: {
      int row = int(cd->nmcd.dwItemSpec);
      const int first = indicatorColumns();
      if (first > 0 && row == g.currentRow()) {
        // A solid triangle pointing right, centred in the indicator cell.
        RECT rc{};
        ListView_GetSubItemRect(hwnd(), row, 0, LVIR_LABEL, &rc);
        const int half = toDevice(4);
        const int x = (rc.left + rc.right) / 2 - half / 2, cy = (rc.top + rc.bottom) / 2;
        for (int i = 0; i <= half; ++i) {
          RECT line{x + half - i, cy - i, x + half - i + 1, cy + i + 1};
          FillRect(cd->nmcd.hdc, &line, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
        }
      }
      for (int c = 0; c < g.columnCount(); ++c) {
        RECT rc{};
        const int at = c + first;
        ListView_GetSubItemRect(hwnd(), row, at, at == 0 ? LVIR_LABEL : LVIR_BOUNDS, &rc);
        if (g.shownColumn(c).checkBox) {
          int size = toDevice(13);
          RECT box{(rc.left + rc.right - size) / 2, (rc.top + rc.bottom - size) / 2, 0, 0};
          box.right = box.left + size;
          box.bottom = box.top + size;
          DrawFrameControl(cd->nmcd.hdc, &box, DFC_BUTTON, DFCS_BUTTONCHECK | DFCS_FLAT | (g.cellChecked(row, c) ? DFCS_CHECKED : 0));
        }
        if (row == g.currentRow() && c == g.currentColumn() && hasFocus()) DrawFocusRect(cd->nmcd.hdc, &rc);
      }
      return CDRF_DODEFAULT;
    }
    default:
      return CDRF_DODEFAULT;
  }
}

}  // namespace rs::ui::win32
