#include "ui/control.h"

#include <algorithm>

#include "ui/form.h"

namespace rs::ui {

Control::Control(Form& form, Control* parent, std::string name, ControlKind kind)
    : Component(std::move(name)), form_(form), parent_(parent), kind_(kind) {
  if (parent_) parent_->children_.push_back(this);
  auto& tabs = form_.tabListOf(parent_);
  tabOrder_ = int(tabs.size());
  tabs.push_back(this);
  tabStop_ = focusable();
  if (parent_) parent_->childLayoutChanged(this);
}

Control::~Control() {
  peer_.reset();
  form_.controlDestroyed(this);
  if (parent_) {
    auto& c = parent_->children_;
    c.erase(std::remove(c.begin(), c.end(), this), c.end());
  }
  auto& tabs = form_.tabListOf(parent_);
  tabs.erase(std::remove(tabs.begin(), tabs.end(), this), tabs.end());
}

bool Control::isContainer() const {
  return kind_ == ControlKind::Panel || kind_ == ControlKind::ToolBar;
}

void Control::setBounds(int left, int top, int width, int height) {
  setBoundsRect(Rect::xywh(left, top, width, height));
}

void Control::setBoundsRect(const Rect& r) {
  if (r == bounds_) return;
  bounds_ = r;
  changed(Aspect::Bounds);
  if (isContainer()) {
    form_.realign(this);
    childLayoutChanged(nullptr);
  }
  if (parent_) parent_->childLayoutChanged(this);
}

void Control::setAlign(Align a) {
  align_ = a;
  form_.realign(parent_);
}

void Control::setVisible(bool v) {
  if (v == visible_) return;
  visible_ = v;
  if (!v) dropFocus();
  changed(Aspect::Visible);
  if (align_ != Align::None) form_.realign(parent_);
  if (parent_) parent_->childLayoutChanged(this);
}

void Control::setEnabled(bool e) {
  if (e == enabled_) return;
  enabled_ = e;
  if (!e) dropFocus();
  changed(Aspect::Enabled);
}

void Control::dropFocus() {
  for (Control* c = form_.activeControl(); c; c = c->parent_) {
    if (c == this) {
      form_.setActiveControl(nullptr);
      return;
    }
  }
}

bool Control::showingAndEnabled() const {
  for (const Control* c = this; c; c = c->parent_)
    if (!c->visible_ || !c->enabled_) return false;
  return true;
}

void Control::setTabOrder(int order) {
  auto& tabs = form_.tabListOf(parent_);
  tabs.erase(std::remove(tabs.begin(), tabs.end(), this), tabs.end());
  order = std::clamp(order, 0, int(tabs.size()));
  tabs.insert(tabs.begin() + order, this);
  for (size_t i = 0; i < tabs.size(); ++i) tabs[i]->tabOrder_ = int(i);
}

bool Control::focusable() const {
  switch (kind_) {
    case ControlKind::Edit:
    case ControlKind::Memo:
    case ControlKind::CheckBox:
    case ControlKind::RadioButton:
    case ControlKind::ComboBox:
    case ControlKind::Grid:
    case ControlKind::Custom:
      return true;
    default:
      return false;
  }
}

bool Control::canFocus() const { return focusable() && showingAndEnabled() && form_.showing(); }

bool Control::focused() const { return form_.activeControl() == this; }

void Control::setFocus() { form_.setActiveControl(this); }

Font Control::font() const {
  if (font_) return *font_;
  if (parent_) return parent_->font();
  return form_.font();
}

void Control::setFont(const Font& f) {
  font_ = f;
  changed(Aspect::Font);
  for (Control* c : children_)
    if (!c->hasOwnFont()) c->changed(Aspect::Font);
}

Color Control::color() const {
  if (color_) return *color_;
  switch (kind_) {
    case ControlKind::Edit:
    case ControlKind::Memo:
    case ControlKind::ComboBox:
    case ControlKind::Grid:
      return colors::window;
    default:
      return parent_ ? parent_->color() : form_.color();
  }
}

void Control::setColor(Color c) {
  color_ = c;
  changed(Aspect::Color);
}

void Control::setHint(std::string h) {
  hint_ = std::move(h);
  changed(Aspect::Hint);
}

void Control::setShowHint(bool s) {
  showHint_ = s;
  changed(Aspect::Hint);
}

std::string Control::accessibleName() const {
  if (!accessibleName_.empty()) return accessibleName_;
  if (labelledBy_) return labelledBy_->accessibleName();
  return naturalName();
}

void Control::setAccessibleName(std::string name) {
  accessibleName_ = std::move(name);
  changed(Aspect::Hint);
}

void Control::setLabelledBy(const Control* label) {
  labelledBy_ = label;
  changed(Aspect::Hint);
}

AccessibleRole Control::accessibleRole() const {
  switch (kind_) {
    case ControlKind::ToolBar: return AccessibleRole::ToolBar;
    case ControlKind::FlatButton: return AccessibleRole::PushButton;
    case ControlKind::Bevel:
    case ControlKind::ToolSeparator: return AccessibleRole::Separator;
    case ControlKind::Label: return AccessibleRole::StaticText;
    case ControlKind::Edit:
    case ControlKind::Memo: return AccessibleRole::EditableText;
    case ControlKind::CheckBox: return AccessibleRole::CheckBox;
    case ControlKind::RadioButton: return AccessibleRole::RadioButton;
    case ControlKind::ComboBox: return AccessibleRole::ComboBox;
    case ControlKind::Grid: return AccessibleRole::Table;
    case ControlKind::Panel:
    case ControlKind::Custom: return AccessibleRole::Pane;
  }
  return AccessibleRole::Pane;
}

void Control::doEnter() { fire(OnEnter); }

bool Control::doExit() {
  fire(OnExit);
  return true;
}

void Control::keyDown(KeyCode&, Shift) {}
void Control::keyPress(char32_t&) {}
void Control::click() { fire(OnClick); }

void Control::mouseDown(MouseButton button, Shift shift, Point at, bool) {
  if (OnMouseDown) OnMouseDown(*this, button, shift, at);
}

void Control::mouseUp(MouseButton, Shift, Point) {}
void Control::mouseMove(Shift, Point) {}
void Control::mouseLeave() {}
bool Control::mouseWheel(int, Shift) { return false; }

bool deliverMouseWheel(Control& under, int delta, Shift shift) {
  for (Control* c = &under; c; c = c->parent())
    if (c->mouseWheel(delta, shift)) return true;
  return false;
}
void Control::doubleClick() { fire(OnDblClick); }

bool Control::paintsItself() const {
  switch (kind_) {
    case ControlKind::Panel:
    case ControlKind::Bevel:
    case ControlKind::ToolBar:
    case ControlKind::FlatButton:
    case ControlKind::ToolSeparator:
    case ControlKind::Label:
    case ControlKind::Custom:
      return true;
    default:
      return false;
  }
}

void Control::attachPeer(std::unique_ptr<ControlPeer> p) {
  peer_ = std::move(p);
  if (peer_) peerAttached();
}

void Control::detachPeer() { peer_.reset(); }

Rect Control::screenRect() const { return peer_ ? peer_->screenRect() : Rect{}; }

void Control::nativeChanged() { fire(OnChange); }

void Control::changed(Aspect a) {
  if (peer_) peer_->changed(a);
}

}  // namespace rs::ui
