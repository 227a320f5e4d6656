#pragma once
// A grid as a virtual report-view list: the rows stay in the row set, the
// list asks for the texts it shows, and every cell is coloured by the
// grid's rules. The portable grid owns the current cell; the list's own
// selection is never used.
#include "ui/win32/win32_control_peer.h"

namespace rs::ui::win32 {

class Win32GridPeer : public Win32ControlPeer {
 public:
  using Win32ControlPeer::Win32ControlPeer;
  void changed(Aspect aspect) override;
  bool onNotify(NMHDR* nm, LRESULT& result) override;
  LRESULT subclassProc(UINT msg, WPARAM wp, LPARAM lp) override;

 protected:
  HWND createWindow(HWND parent, DWORD style, const RECT& r) override;
  void applyAll() override;
  void applyDpi() override;

 private:
  void rebuildColumns();
  // Pixels at 96 dpi to the form's resolution.
  int toDevice(int designPixels) const;
  // List columns before the grid's first: 1 with a row indicator, else 0.
  int indicatorColumns() const;
  // The header's font: the grid's, bold when the grid asks for it.
  void applyTitleFont();
  void showCurrent();
  bool hitTest(LPARAM lp, int& row, int& col) const;
  LRESULT customDraw(NMLVCUSTOMDRAW* cd);

  std::wstring textBuffer_;
};

}  // namespace rs::ui::win32
