#pragma once
// The seam between the portable widget layer and a platform. The portable
// classes (Form, Control and its kinds) keep the state and every rule; a
// backend mirrors that state in native windows (Win32) or in memory
// (headless) and reports the user's input back through the Form's and the
// controls' dispatch functions. Exactly one backend is linked into rs_ui.
//
// Peers are created when a form is first shown (never while the module is
// being loaded) and destroyed with the form.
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
  // Makes the window visible (centred when the form asks for it).
  virtual void show() = 0;
  virtual void hide() = 0;
  // Gives the focus to the window itself, no control having it.
  virtual void focusForm() = 0;
  // Takes the focus back to `control` after it refused to give it up.
  virtual void refocus(Control& control) = 0;
  // The client area's origin on the screen, in device pixels.
  virtual Point clientOrigin() const = 0;
};

class Backend {
 public:
  virtual ~Backend() = default;
  virtual std::unique_ptr<FormPeer> createFormPeer(Form& form) = 0;
  // Shows `form` modally and returns once form.modalResult() is set.
  virtual void runModal(Form& form) = 0;
  // Handles the window messages waiting in the queue, then returns.
  virtual void processMessages() = 0;
  virtual void messageBox(MessageKind kind, std::string_view caption, std::string_view text) = 0;
  virtual void beep() = 0;
  virtual void setWaitCursor(bool on) = 0;
  virtual void showPopupMenu(PopupMenu& menu, Form& form, Point screen) = 0;
  // The module's hidden application window: owner of every form.
  virtual void ensureOwnerWindow() = 0;
  virtual void releaseOwnerWindow() = 0;
  virtual bool hasOwnerWindow() const = 0;
};

// The backend linked into this build.
Backend& backend();

}  // namespace rs::ui
