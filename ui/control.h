#pragma once
// Base of every control. A control belongs to one form, which owns it, and
// may sit inside a container control (panel, toolbar). It keeps its state
// here; while its form is shown a backend peer mirrors it.
//
// Focus rules live in Form: a control only says whether it can take the
// focus and what its enter and exit handling does.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ui/backend.h"
#include "ui/canvas.h"
#include "ui/events.h"

namespace rs::ui {

class Form;
class PopupMenu;

enum class ControlKind : uint8_t {
  Panel,
  Bevel,
  ToolBar,
  FlatButton,
  ToolSeparator,
  Label,
  Edit,
  Memo,
  CheckBox,
  RadioButton,
  ComboBox,
  Grid,
  Custom,
};

// What a screen reader announces a control as (with its name).
enum class AccessibleRole : uint8_t {
  Pane,          // a panel or custom drawing area
  ToolBar,
  PushButton,
  CheckBox,
  RadioButton,
  EditableText,  // edits and memos
  ComboBox,
  Table,         // grids
  StaticText,    // labels
  Separator,     // bevels and toolbar separators
};

class Control : public Component {
 public:
  Control(Form& form, Control* parent, std::string name, ControlKind kind);
  ~Control() override;

  ControlKind kind() const { return kind_; }
  Form& form() const { return form_; }
  Control* parent() const { return parent_; }
  const std::vector<Control*>& children() const { return children_; }
  bool isContainer() const;

  // Geometry, relative to the parent's client area (the form's when there
  // is no parent), in pixels at 96 dpi.
  const Rect& bounds() const { return bounds_; }
  void setBounds(int left, int top, int width, int height);
  void setBoundsRect(const Rect& r);
  int width() const { return bounds_.width(); }
  int height() const { return bounds_.height(); }
  Align align() const { return align_; }
  void setAlign(Align a);

  bool visible() const { return visible_; }
  void setVisible(bool v);
  bool enabled() const { return enabled_; }
  void setEnabled(bool e);
  // Visible and enabled, and so is every parent.
  bool showingAndEnabled() const;

  bool tabStop() const { return tabStop_; }
  void setTabStop(bool t) { tabStop_ = t; }
  int tabOrder() const { return tabOrder_; }
  void setTabOrder(int order);

  // Whether this kind of control can hold the focus at all.
  virtual bool focusable() const;
  // Focusable, showing and enabled, on a shown form.
  bool canFocus() const;
  bool focused() const;
  // Moves the focus here (the form's focus rules apply).
  void setFocus();

  // The control's font: its own, else the parent's, else the form's.
  Font font() const;
  void setFont(const Font& f);
  bool hasOwnFont() const { return font_.has_value(); }
  // Background colour; each kind has its default.
  Color color() const;
  void setColor(Color c);

  const std::string& hint() const { return hint_; }
  void setHint(std::string h);
  bool showHint() const { return showHint_; }
  void setShowHint(bool s);

  PopupMenu* popupMenu() const { return popupMenu_; }
  void setPopupMenu(PopupMenu* m) { popupMenu_ = m; }

  NotifyEvent OnClick, OnDblClick, OnEnter, OnExit, OnChange;
  KeyEvent OnKeyDown;
  KeyPressEvent OnKeyPress;
  MouseEvent OnMouseDown;

  // ---- what a screen reader reads
  // The control's name: the one given to it, else the caption of the label
  // that names it (an edit's row caption), else its own (naturalName). A
  // control that draws itself carries it as its native window's text, since
  // nothing else there names it; the backend announces every control's
  // name and role to the system's accessibility.
  std::string accessibleName() const;
  // For a control whose name is not on it, nor in a label (a check box
  // without caption, one of the two edits of a date range).
  void setAccessibleName(std::string name);
  // The label painted beside the control names it (as a static text before
  // an edit does in a dialog).
  void setLabelledBy(const Control* label);
  virtual AccessibleRole accessibleRole() const;

  // ---- behaviour that kinds of control refine
  // The name a control has by itself: its caption where it has one, else
  // its hint ("" when neither).
  virtual std::string naturalName() const { return hint(); }
  // Runs when the control receives the focus; fires OnEnter.
  virtual void doEnter();
  // Runs when the focus is about to leave; fires OnExit and returns true.
  // Returning false keeps the focus here (the exit event then must not fire).
  virtual bool doExit();
  // After OnKeyDown, for a key not consumed: the control's own key handling.
  virtual void keyDown(KeyCode& key, Shift shift);
  // After OnKeyPress, for a character not consumed: the control's own filter.
  virtual void keyPress(char32_t& key);
  // A press of the control (button, check box, menu-like action).
  virtual void click();
  // After the backend's own handling of a mouse button going down;
  // `hadFocus` tells whether the control had the focus before.
  virtual void mouseDown(MouseButton button, Shift shift, Point at, bool hadFocus);
  // Mouse tracking for controls that draw themselves (flat buttons).
  virtual void mouseUp(MouseButton button, Shift shift, Point at);
  virtual void mouseMove(Shift shift, Point at);
  virtual void mouseLeave();
  // The mouse wheel turned with the pointer over the control: `delta` in
  // wheel units (120 a notch, positive away from the user). True when the
  // control used it; otherwise it goes on to the parent (see
  // deliverMouseWheel), and a native control scrolls itself.
  virtual bool mouseWheel(int delta, Shift shift);
  virtual void doubleClick();
  // Whether the control draws itself right now (see paint). Panels, labels,
  // buttons and custom controls always do; text boxes may while unfocused.
  virtual bool paintsItself() const;
  // Asks for a repaint.
  void invalidate() { changed(Aspect::Repaint); }
  virtual void paint(Canvas& canvas) { (void)canvas; }
  // Whether Tab typed in the control is the control's, not navigation.
  virtual bool wantsTab() const { return false; }
  // The form moved to another resolution (Form::setDpi): the peer applies
  // the control's geometry and font at the new scale.
  virtual void dpiChanged() { changed(Aspect::Dpi); }
  // A child was added, resized, shown or hidden (toolbars re-arrange).
  virtual void childLayoutChanged(Control* child) { (void)child; }
  // The Alt accelerator character (lower case), 0 for none.
  virtual char32_t accelerator() const { return 0; }

  // ---- backend side
  ControlPeer* peer() const { return peer_.get(); }
  void attachPeer(std::unique_ptr<ControlPeer> p);
  void detachPeer();
  // The control's rectangle on the screen in device pixels (empty while the
  // form is not shown).
  Rect screenRect() const;
  // Called by a peer when the user changed the native state (text typed,
  // item chosen): fires OnChange.
  virtual void nativeChanged();

 protected:
  void changed(Aspect a);
  // Pushes the whole state to a freshly attached peer.
  virtual void peerAttached() {}
  // Hiding or disabling the control that has the focus (or its container)
  // gives the focus to the form itself.
  void dropFocus();
  void fire(const NotifyEvent& e) {
    if (e) e(*this);
  }

 private:
  Form& form_;
  Control* parent_;
  ControlKind kind_;
  std::vector<Control*> children_;
  Rect bounds_;
  Align align_ = Align::None;
  bool visible_ = true;
  bool enabled_ = true;
  bool tabStop_ = false;
  int tabOrder_ = -1;
  std::optional<Font> font_;
  std::optional<Color> color_;
  std::string hint_;
  bool showHint_ = false;
  std::string accessibleName_;
  const Control* labelledBy_ = nullptr;
  PopupMenu* popupMenu_ = nullptr;
  std::unique_ptr<ControlPeer> peer_;
  std::vector<Control*> tabList_;  // children in tab order
  friend class Form;
};

// The mouse wheel over `under`: the control, then each of its parents, until
// one uses it. True when one did.
bool deliverMouseWheel(Control& under, int delta, Shift shift);

}  // namespace rs::ui
