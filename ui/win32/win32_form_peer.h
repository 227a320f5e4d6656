#pragma once
// The native top-level window of a form.
#include <windows.h>

#include "ui/backend.h"
#include "ui/form.h"
#include "ui/win32/win32_handles.h"

namespace rs::ui::win32 {

class Win32ControlPeer;

class Win32FormPeer : public FormPeer {
 public:
  explicit Win32FormPeer(Form& form);
  ~Win32FormPeer() override;
  void changed(FormAspect aspect) override;
  std::unique_ptr<ControlPeer> createPeer(Control& control) override;
  void show(Form* ownerForm) override;
  void hide() noexcept override;
  bool windowAlive() const override { return bool(hwnd_); }
  void focusForm() override;
  void refocus(Control& control) override;
  Point clientOrigin() const override;

  Form& form() const { return form_; }
  HWND hwnd() const { return hwnd_.get(); }
  LRESULT handle(HWND h, UINT msg, WPARAM wp, LPARAM lp);
  // The window was destroyed from outside (with its owner).
  void windowDestroyed();
  // Hands the activation to the owner, if the form has it and the owner can
  // take it.
  void activateOwner();
  // Registers or removes the tooltip of a control's window.
  void setTooltip(HWND control, const std::string& hint, bool show);

 private:
  DWORD style() const;
  // The window's outer size for the form's client size at its resolution.
  SIZE windowSize() const;
  void place();
  // WM_DPICHANGED: the window now shows at `dpi`.
  void movedToDpi(int dpi, const RECT& suggested);
  void setOwner(HWND owner);

  Form& form_;
  UniqueWindow hwnd_;
  UniqueWindow tooltip_;
  HWND owner_ = nullptr;
  bool focusingForm_ = false;
};

}  // namespace rs::ui::win32
