#pragma once
// A top-level window with its controls, the focus rules and the keyboard
// dispatch that every window of the module shares:
//
// - Tab order: each container orders its children by TabOrder (creation
//   order unless set); the window's order visits containers depth first.
// - ActiveControl: the control that has the focus, or none. Moving the focus
//   first runs the exit handling of the control that had it; a control may
//   refuse (it then keeps the focus and nothing else happens), otherwise the
//   new control's enter handling runs.
// - Keys: a key going down is offered to the menu shortcuts, then (with key
//   preview) to the form's OnKeyDown, then to the focused control's OnKeyDown
//   and its own handling; Tab moves through the tab order. A typed character
//   goes to the form's OnKeyPress first (key preview), then to the control's
//   OnKeyPress and its own filter; what is left reaches the native control.
// - Alt with a letter presses the button whose caption has that accelerator.
// - An exception that escapes an event reaches the backend, which shows it in
//   the standard error box (Application::showException); the form stays.
//
// Forms build their controls in code with add<T>(parent, name, ...).
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ui/backend.h"
#include "ui/control.h"
#include "ui/dpi_scale.h"
#include "ui/events.h"

namespace rs::ui {

class PopupMenu;

enum class FormPosition : uint8_t { Designed, ScreenCenter };

struct BorderIcons {
  bool systemMenu = true;
  bool minimize = true;
  bool maximize = true;
};

enum class CloseAction : uint8_t { None, Hide, Free };

class Form : public Component {
 public:
  explicit Form(std::string name);
  ~Form() override;

  // ---- building
  template <class T, class... Args>
  T* add(Control* parent, std::string name, Args&&... args) {
    auto owned = std::make_unique<T>(*this, parent, std::move(name), std::forward<Args>(args)...);
    T* raw = owned.get();
    adopt(std::move(owned));
    return raw;
  }
  template <class T, class... Args>
  T* addMenu(std::string name, Args&&... args) {
    auto owned = std::make_unique<T>(*this, std::move(name), std::forward<Args>(args)...);
    T* raw = owned.get();
    menus_.push_back(std::move(owned));
    return raw;
  }
  const std::vector<std::unique_ptr<Control>>& controls() const { return controls_; }
  Control* findControl(std::string_view name) const;

  // ---- window settings
  const std::string& caption() const { return caption_; }
  void setCaption(std::string c);
  int clientWidth() const { return clientWidth_; }
  int clientHeight() const { return clientHeight_; }
  void setClientSize(int width, int height);
  Color color() const { return color_; }
  void setColor(Color c);
  const Font& font() const { return font_; }
  void setFont(const Font& f);
  bool keyPreview() const { return keyPreview_; }
  void setKeyPreview(bool k) { keyPreview_ = k; }
  FormPosition position() const { return position_; }
  void setPosition(FormPosition p) { position_ = p; }
  const BorderIcons& borderIcons() const { return borderIcons_; }
  void setBorderIcons(BorderIcons b) { borderIcons_ = b; }
  // Left and top on the screen for FormPosition::Designed (96 dpi pixels).
  Point designedPosition() const { return designedPosition_; }
  void setDesignedPosition(Point p) { designedPosition_ = p; }
  // Opens maximised (restored, it has its client size and position).
  bool startMaximized() const { return startMaximized_; }
  void setStartMaximized(bool m) { startMaximized_ = m; }
  // The native window was resized by the user or the system (maximised,
  // restored): the client size follows and the aligned controls are
  // placed again, without resizing the native window.
  void clientResized(int width, int height);
  // The resolution of the form's native window: the backend sets it when
  // the window is made and when the system moves the window to another
  // resolution (a monitor of another scale, the user's setting). A change
  // re-applies every control's geometry and font at the new scale.
  const DpiScale& dpiScale() const { return dpiScale_; }
  void setDpi(int dpi);
  // The form's own menu: right click shows it, its shortcuts work whichever
  // control has the focus.
  PopupMenu* popupMenu() const { return popupMenu_; }
  void setPopupMenu(PopupMenu* m) { popupMenu_ = m; }

  // Runs once, after the constructors of the derived forms have built the
  // controls and attached their handlers: fires OnCreate (doCreate) with the
  // thread's other windows (the host's) disabled. Called by the first
  // showing at the latest; createForm<T>() calls it at once.
  void afterConstruction();

  // ---- showing
  // Shows the form modally and returns how it ended. First the thread's
  // other windows (the host's) are disabled, then the form is created if
  // need be and shown, owned by the innermost modal form or the host's
  // active window; at the end the owner is enabled and active again before
  // the form is hidden. A quit request or the loss of the window ends the
  // showing with mrCancel without asking OnCloseQuery. An exception from
  // OnShow ends the showing and reaches the caller.
  ModalResult showModal();
  // Shows the form without waiting.
  void show();
  void hide();
  // Closes the form: OnCloseQuery may refuse; a modal showing ends with
  // mrCancel unless a result is set; a non-modal form is hidden.
  void close();
  bool showing() const { return showing_; }
  bool modal() const { return modal_; }
  ModalResult modalResult() const { return modalResult_; }
  // Setting a result other than mrNone ends a modal showing.
  void setModalResult(ModalResult r);

  // ---- focus
  Control* activeControl() const { return activeControl_; }
  // Moves the focus to c, or to the form itself when c is null. Before a
  // form is shown it only records where the focus goes first.
  void setActiveControl(Control* c);
  // The focusable controls in tab order.
  std::vector<Control*> tabOrderList(bool checkTabStop = true) const;
  // Focuses the control after (forward) or before `current` in tab order
  // that can take the focus, wrapping around; from no control it starts at
  // the first (or last). Returns the control focused, or null.
  Control* selectNext(Control* current, bool forward = true, bool checkTabStop = true);
  Control* findNextControl(Control* current, bool forward, bool checkTabStop) const;

  // ---- events
  NotifyEvent OnShow, OnCreate;
  KeyEvent OnKeyDown;
  KeyPressEvent OnKeyPress;
  std::function<void(Component& sender, bool& canClose)> OnCloseQuery;
  std::function<void(Component& sender, CloseAction& action)> OnClose;

  // ---- dispatch, called by the backends for the user's input
  // Returns true when the key was consumed (the native control must not see it).
  bool dispatchKeyDown(Control* target, KeyCode& key, Shift shift);
  // Returns true when the character was consumed; otherwise `ch` is what the
  // native control receives.
  bool dispatchChar(Control* target, char32_t& ch);
  // Alt with a character: presses the control with that accelerator.
  bool dispatchAccelerator(char32_t ch);
  // The focus physically arrived at `c` (null: the form itself).
  void focusArrived(Control* c);
  // The user asked to close the window (close box, Alt+F4).
  void closeRequested() { close(); }
  // A right click asked for a context menu at a screen point.
  bool contextMenuRequested(Control* target, Point screen);
  // Where a context menu asked for from the keyboard (Shift+F10, the Menu
  // key) appears: in the middle of the control, or of the form's client
  // area when no control has the focus.
  Point keyboardMenuPoint(Control* target) const;

  FormPeer* peer() const { return peer_.get(); }
  // True while the form is being destroyed: input and focus reports are
  // ignored, since the derived parts (and their handlers' state) are gone.
  bool destroying() const { return destroying_; }
  // Creates the native window and the controls' peers if not done yet.
  void ensurePeer();
  // Docks the aligned controls of `parent` (null: the form) into its area.
  void realign(Control* parent = nullptr);

  // ---- internal bookkeeping used by Control
  std::vector<Control*>& tabListOf(Control* parent);
  void controlDestroyed(Control* c);
  const std::vector<std::unique_ptr<PopupMenu>>& menus() const { return menus_; }

 protected:
  // The creation step of afterConstruction; fires OnCreate.
  virtual void doCreate();

 private:
  void adopt(std::unique_ptr<Control> c);
  void showWindow();
  void focusFirst();
  void collectTabOrder(Control* parent, bool checkTabStop, std::vector<Control*>& out) const;
  bool handleShortcut(Control* target, KeyCode key, Shift shift);
  bool dispatchKeyDownNow(Control* target, KeyCode& key, Shift shift);
  bool closeQuery();

  std::string caption_;
  int clientWidth_ = 300;
  int clientHeight_ = 200;
  Color color_ = colors::btnFace;
  Font font_;
  bool keyPreview_ = false;
  FormPosition position_ = FormPosition::Designed;
  Point designedPosition_{100, 100};
  BorderIcons borderIcons_;
  bool startMaximized_ = false;
  PopupMenu* popupMenu_ = nullptr;
  DpiScale dpiScale_;

  std::vector<std::unique_ptr<Control>> controls_;
  std::vector<std::unique_ptr<PopupMenu>> menus_;
  std::vector<Control*> rootTabList_;
  Control* activeControl_ = nullptr;
  bool created_ = false;
  bool showing_ = false;
  bool modal_ = false;
  bool inExit_ = false;
  bool destroying_ = false;
  bool focusRefused_ = false;
  unsigned focusArrivals_ = 0;
  Control* exitRedirect_ = nullptr;
  ModalResult modalResult_ = mrNone;
  std::unique_ptr<FormPeer> peer_;
};

// Builds a form and completes its construction (OnCreate has run).
template <class T, class... Args>
std::unique_ptr<T> createForm(Args&&... args) {
  auto f = std::make_unique<T>(std::forward<Args>(args)...);
  f->afterConstruction();
  return f;
}

}  // namespace rs::ui
