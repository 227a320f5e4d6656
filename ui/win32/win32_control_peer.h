#pragma once
// The native window of a control: standard classes (EDIT, BUTTON, COMBOBOX)
// subclassed to route keys, focus and mouse to the portable layer, or the
// backend's own class for controls that draw themselves.
#include <windows.h>
#include <commctrl.h>

#include <memory>

#include "ui/backend.h"
#include "ui/control.h"
#include "ui/win32/win32_handles.h"

namespace rs::ui::win32 {

class Win32FormPeer;

class Win32ControlPeer : public ControlPeer {
 public:
  Win32ControlPeer(Control& control, Win32FormPeer& form);
  ~Win32ControlPeer() override;
  // Creates the native window; separate from the constructor so that
  // derived peers choose the class.
  void create();

  void changed(Aspect aspect) override;
  void setFocus() override;
  bool hasFocus() const override;
  Rect screenRect() const override;
  std::string text() const override;
  void setText(const std::string& utf8) override;
  TextSelection selection() const override;
  void setSelection(TextSelection s) override;
  int editLeftMargin() const override;

  Control& control() const { return control_; }
  Win32FormPeer& formPeer() const { return form_; }
  HWND hwnd() const { return hwnd_.get(); }

  // Notifications that the parent window forwards.
  virtual bool onCommand(WORD code);
  virtual bool onNotify(NMHDR* nm, LRESULT& result);
  bool onCtlColor(HDC dc, LRESULT& result);

  // Window procedures: the backend's class, and the subclass of standard ones.
  LRESULT paintedProc(UINT msg, WPARAM wp, LPARAM lp);
  virtual LRESULT subclassProc(UINT msg, WPARAM wp, LPARAM lp);

 protected:
  virtual HWND createWindow(HWND parent, DWORD style, const RECT& r);
  virtual void applyAll();
  void applyBounds();
  // The form moved to another resolution: geometry and font at the new scale.
  virtual void applyDpi();
  // The control's font at its form's resolution.
  HFONT font() const;
  void recreate();
  HWND parentHwnd() const;
  LRESULT callDefault(UINT msg, WPARAM wp, LPARAM lp);
  // Key, focus and context-menu messages shared by both procedures; true
  // when handled, with `result` set.
  bool commonInput(UINT msg, WPARAM wp, LPARAM lp, LRESULT& result);
  Point toPoint(LPARAM lp) const;
  // WM_PAINT of a control that draws itself.
  void paintNow();
  // The window text of a control that draws itself (see accessibleName).
  void applyAccessibleName();
  // The control's name and role to the system's accessibility.
  void announce();

  Control& control_;
  Win32FormPeer& form_;
  UniqueWindow hwnd_;
  bool painted_;
  bool trackingMouse_ = false;
  bool recreating_ = false;
  bool paintFailed_ = false;
  std::string recreateText_;
};

std::unique_ptr<ControlPeer> makeControlPeer(Control& control, Win32FormPeer& form);

}  // namespace rs::ui::win32
