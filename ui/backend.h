#pragma once
// The seam between the portable widget layer and a platform. The portable
// classes (Form, Control and its kinds) keep the state and every rule; a
// backend mirrors that state in native windows (Win32) or in memory
// (headless) and reports the user's input back through the Form's and the
// controls' dispatch functions. Exactly one backend is linked into rs_ui.
//
// Peers are created when a form is first shown (never while the module is
// being loaded) and destroyed with the form.
#include <chrono>
#include <memory>
#include <string>
#include <string_view>

#include "ui/types.h"

namespace rs::ui {

class Control;
class Form;
class PopupMenu;

// What changed on a control; the peer reads the new state from the control.
enum class Aspect : uint8_t {
  Bounds,
  Visible,
  Enabled,
  Text,       // caption of labels, buttons, check boxes
  Font,
  Color,
  Hint,
  Checked,
  ReadOnly,
  Items,      // list contents of drop-down lists
  ItemIndex,
  GridData,   // columns or rows of a grid
  GridCurrent,
  Style,      // something that needs the native control re-created (text alignment)
  Repaint,
  Dpi,        // the form's resolution changed: geometry and font again
};

enum class FormAspect : uint8_t { Caption, ClientSize, Color, Font };

// Selection of a text box in characters (code points). With length 0 it is
// the caret position.
struct TextSelection {
  int start = 0;
  int length = 0;
  friend bool operator==(const TextSelection&, const TextSelection&) = default;
};

class ControlPeer {
 public:
  virtual ~ControlPeer() = default;
  virtual void changed(Aspect aspect) = 0;
  virtual void setFocus() = 0;
  virtual bool hasFocus() const = 0;
  // The control's rectangle on the screen, in device pixels.
  virtual Rect screenRect() const = 0;

  // Text boxes keep their text and selection in the peer while it exists.
  virtual std::string text() const { return {}; }
  virtual void setText(const std::string& utf8) { (void)utf8; }
  virtual TextSelection selection() const { return {}; }
  virtual void setSelection(TextSelection s) { (void)s; }
  // The edit box's own left text margin, in device pixels.
  virtual int editLeftMargin() const { return 0; }
};

class FormPeer {
 public:
  virtual ~FormPeer() = default;
  virtual void changed(FormAspect aspect) = 0;
  virtual std::unique_ptr<ControlPeer> createPeer(Control& control) = 0;
  // Makes the window visible (centred when the form asks for it) and
  // active. Its owner is `ownerForm` (the innermost modal form) when there
  // is one, else the host's window that was active when the module was
  // called, else the module's hidden window.
  virtual void show(Form* ownerForm) = 0;
  // Hides the window; an active form first hands the activation to its
  // owner, so that the system never gives it to another application.
  virtual void hide() = 0;
  // False once the native window was destroyed from outside (its owner went).
  virtual bool windowAlive() const { return true; }
  // Gives the focus to the window itself, no control having it.
  virtual void focusForm() = 0;
  // Takes the focus back to `control` after it refused to give it up.
  virtual void refocus(Control& control) = 0;
  // The client area's origin on the screen, in device pixels.
  virtual Point clientOrigin() const = 0;
};

// What a modal showing changes outside its own window. Made before the
// form is created or shown: the thread's other windows (the host's among
// them) are disabled. Destroying it, before the form is hidden, enables them
// again and gives the activation back to the form's owner.
class ModalScope {
 public:
  virtual ~ModalScope() = default;
};

// Why a modal message loop returned.
enum class ModalEnd : uint8_t {
  Result,      // the form has a modal result
  Quit,        // the application is quitting (the request is left to the host)
  WindowGone,  // the form's window was destroyed under the loop
};

// Characters that the keyboard translation already queued for the key now
// going down, held out of the queue while the key's handlers run.
class HeldChars {
 public:
  // Dropped unless released.
  virtual ~HeldChars() = default;
  // Puts them back, to arrive next.
  virtual void release() = 0;
};

class Backend {
 public:
  virtual ~Backend() = default;
  virtual std::unique_ptr<FormPeer> createFormPeer(Form& form) = 0;
  // Disables the windows a modal showing of `form` shuts out; `ownerForm`
  // is the innermost modal form already showing, if any.
  virtual std::unique_ptr<ModalScope> beginModal(Form& form, Form* ownerForm) = 0;
  // Disables the thread's other windows (the host's, the module's other
  // forms) while `form`, already showing, does work that must not meet
  // their input; destroying the scope enables them again and leaves the
  // activation where it is.
  virtual std::unique_ptr<ModalScope> shutOutOthers(Form& form) = 0;
  // Runs the modal message loop of `form` until it has a modal result, the
  // application quits or its window is gone.
  virtual ModalEnd runModal(Form& form) = 0;
  // Takes the characters queued for the key now going down out of the queue.
  virtual std::unique_ptr<HeldChars> holdPendingChars() = 0;
  // Handles the window messages waiting in the queue, then returns.
  virtual void processMessages() = 0;
  // Blocks the user-interface thread until a message is waiting, wake() is
  // called or `timeout` has passed.
  virtual void waitForMessages(std::chrono::milliseconds timeout) = 0;
  // Ends a waitForMessages early; may be called from any thread.
  virtual void wake() = 0;
  // Whether a quit request (WM_QUIT) waits in the thread's queue; it stays
  // there.
  virtual bool quitRequested() const = 0;
  virtual void messageBox(MessageKind kind, std::string_view caption, std::string_view text) = 0;
  virtual void beep() = 0;
  virtual void setWaitCursor(bool on) = 0;
  virtual void showPopupMenu(PopupMenu& menu, Form& form, Point screen) = 0;
  // The module's hidden application window: owner of the forms that have
  // no other (see FormPeer::show).
  virtual void ensureOwnerWindow() = 0;
  virtual void releaseOwnerWindow() = 0;
  virtual bool hasOwnerWindow() const = 0;
};

// The backend linked into this build.
Backend& backend();

}  // namespace rs::ui
