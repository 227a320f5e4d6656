#include "ui/form.h"

#include <algorithm>

#include "base/errors.h"
#include "base/floating_point_guard.h"
#include "ui/application.h"
#include "ui/popup_menu.h"

namespace rs::ui {

Form::Form(std::string name) : Component(std::move(name)) {}

Form::~Form() {
  destroying_ = true;
  activeControl_ = nullptr;
  // Children were created after their parents: destroy in reverse.
  while (!controls_.empty()) controls_.pop_back();
  menus_.clear();
  peer_.reset();
}

void Form::adopt(std::unique_ptr<Control> c) {
  Control* raw = c.get();
  controls_.push_back(std::move(c));
  if (peer_) {
    raw->attachPeer(peer_->createPeer(*raw));
    if (raw->align() != Align::None) realign(raw->parent());
  }
}

Control* Form::findControl(std::string_view name) const {
  for (const auto& c : controls_)
    if (c->name() == name) return c.get();
  return nullptr;
}

void Form::setCaption(std::string c) {
  caption_ = std::move(c);
  if (peer_) peer_->changed(FormAspect::Caption);
}

void Form::setClientSize(int width, int height) {
  clientWidth_ = width;
  clientHeight_ = height;
  if (peer_) peer_->changed(FormAspect::ClientSize);
  realign(nullptr);
}

void Form::clientResized(int width, int height) {
  if (width == clientWidth_ && height == clientHeight_) return;
  clientWidth_ = width;
  clientHeight_ = height;
  realign(nullptr);
}

void Form::setDpi(int dpi) {
  const DpiScale next(dpi);
  if (next == dpiScale_) return;
  dpiScale_ = next;
  for (const auto& c : controls_) c->dpiChanged();
}

void Form::setColor(Color c) {
  color_ = c;
  if (peer_) peer_->changed(FormAspect::Color);
}

void Form::setFont(const Font& f) {
  font_ = f;
  if (peer_) peer_->changed(FormAspect::Font);
}

std::vector<Control*>& Form::tabListOf(Control* parent) { return parent ? parent->tabList_ : rootTabList_; }

void Form::controlDestroyed(Control* c) {
  if (activeControl_ == c) activeControl_ = nullptr;
  if (exitRedirect_ == c) exitRedirect_ = nullptr;
}

// ---- creation and showing

void Form::afterConstruction() {
  if (created_) return;
  created_ = true;
  // Creation may let messages through (the report window base does): the
  // host takes no input meanwhile. A modal showing has shut it out already.
  std::unique_ptr<ModalScope> shutOut;
  if (!modal_) shutOut = backend().beginModal(*this, nullptr);
  doCreate();
}

void Form::doCreate() {
  if (OnCreate) OnCreate(*this);
}

void Form::ensurePeer() {
  afterConstruction();
  if (peer_ && !peer_->windowAlive()) {
    // The native window went with its owner: build it again.
    for (auto it = controls_.rbegin(); it != controls_.rend(); ++it) (*it)->detachPeer();
    peer_.reset();
  }
  if (peer_) return;
  peer_ = backend().createFormPeer(*this);
  realign(nullptr);
  for (const auto& c : controls_) c->attachPeer(peer_->createPeer(*c));
}

void Form::realign(Control* parent) {
  Rect area = parent ? Rect::xywh(0, 0, parent->width(), parent->height()) : Rect::xywh(0, 0, clientWidth_, clientHeight_);
  auto place = [&](Control* c) {
    if (c->align() == Align::None || !c->visible()) return;
    Rect b = c->bounds();
    switch (c->align()) {
      case Align::Top:
        b = {area.left, area.top, area.right, area.top + b.height()};
        area.top = b.bottom;
        break;
      case Align::Bottom:
        b = {area.left, area.bottom - b.height(), area.right, area.bottom};
        area.bottom = b.top;
        break;
      case Align::Left:
        b = {area.left, area.top, area.left + b.width(), area.bottom};
        area.left = b.right;
        break;
      case Align::Right:
        b = {area.right - b.width(), area.top, area.right, area.bottom};
        area.right = b.left;
        break;
      case Align::Client:
        b = area;
        break;
      case Align::None:
        break;
    }
    c->setBoundsRect(b);
  };
  // Client-aligned controls take what the others leave.
  std::vector<Control*> clients;
  auto visit = [&](Control* c) {
    if (c->align() == Align::Client)
      clients.push_back(c);
    else
      place(c);
  };
  if (parent) {
    for (Control* c : parent->children()) visit(c);
  } else {
    for (const auto& c : controls_)
      if (!c->parent()) visit(c.get());
  }
  for (Control* c : clients) place(c);
}

void Form::showWindow() {
  ensurePeer();
  showing_ = true;
  if (OnShow) OnShow(*this);
  const auto& shownModal = application().modalForms();
  Form* ownerForm = nullptr;
  for (auto it = shownModal.rbegin(); it != shownModal.rend() && !ownerForm; ++it)
    if (*it != this) ownerForm = *it;
  peer_->show(ownerForm);
  focusFirst();
}

void Form::focusFirst() {
  Control* target = activeControl_;
  activeControl_ = nullptr;
  if (!target || !target->canFocus()) {
    auto order = tabOrderList();
    target = order.empty() ? nullptr : order.front();
  }
  if (target)
    setActiveControl(target);
  else
    peer_->focusForm();
}

void Form::show() {
  application().checkThread();
  if (showing_) return;
  showWindow();
}

void Form::hide() {
  if (!showing_) return;
  showing_ = false;
  if (peer_) peer_->hide();
}

ModalResult Form::showModal() {
  application().checkThread();
  if (showing_ || modal_) throw rs::Error("Cannot make a visible window modal");
  const auto& shownModal = application().modalForms();
  Form* ownerForm = shownModal.empty() ? nullptr : shownModal.back();
  modal_ = true;
  modalResult_ = mrNone;
  // Undone in this order whatever happens: the other windows are enabled and
  // the owner is active again before this one disappears.
  struct EndModal {
    Form& f;
    std::unique_ptr<ModalScope> scope;
    ~EndModal() {
      scope.reset();
      f.hide();
      f.modal_ = false;
      application().popModal(&f);
    }
  } endModal{*this, nullptr};
  // The host is shut out before anything of the form runs (its creation
  // may let messages through).
  endModal.scope = backend().beginModal(*this, ownerForm);
  application().pushModal(this);
  showWindow();
  for (;;) {
    ModalEnd end = ModalEnd::Result;
    {
      // The loop hands the host's windows their messages (its timers):
      // they run with the host's control words, ours with their guards.
      HostFloatingPoint host;
      end = backend().runModal(*this);
    }
    if (end != ModalEnd::Result) {
      // Quitting or gone: nothing is left to ask.
      if (modalResult_ == mrNone) modalResult_ = mrCancel;
      break;
    }
    if (closeQuery()) break;
    modalResult_ = mrNone;
  }
  CloseAction action = CloseAction::Hide;
  if (OnClose) OnClose(*this, action);
  return modalResult_;
}

bool Form::closeQuery() {
  bool canClose = true;
  if (OnCloseQuery) OnCloseQuery(*this, canClose);
  return canClose;
}

void Form::setModalResult(ModalResult r) { modalResult_ = r; }

void Form::close() {
  if (modal_) {
    if (modalResult_ == mrNone) modalResult_ = mrCancel;
    return;  // the modal loop ends and runs the close queries
  }
  if (!closeQuery()) return;
  CloseAction action = CloseAction::Hide;
  if (OnClose) OnClose(*this, action);
  if (action != CloseAction::None) hide();
}

// ---- focus

void Form::collectTabOrder(Control* parent, bool checkTabStop, std::vector<Control*>& out) const {
  const auto& list = parent ? parent->tabList_ : rootTabList_;
  for (Control* c : list) {
    if (!c->visible() || !c->enabled()) continue;
    if (c->focusable() && (!checkTabStop || c->tabStop())) out.push_back(c);
    if (c->isContainer()) collectTabOrder(c, checkTabStop, out);
  }
}

std::vector<Control*> Form::tabOrderList(bool checkTabStop) const {
  std::vector<Control*> out;
  collectTabOrder(nullptr, checkTabStop, out);
  return out;
}

Control* Form::findNextControl(Control* current, bool forward, bool checkTabStop) const {
  auto order = tabOrderList(checkTabStop);
  if (order.empty()) return nullptr;
  auto it = std::find(order.begin(), order.end(), current);
  size_t n = order.size();
  size_t start;
  if (it == order.end())
    start = forward ? n - 1 : 0;  // from no control: the first (or last) comes next
  else
    start = size_t(it - order.begin());
  for (size_t step = 1; step <= n; ++step) {
    size_t i = forward ? (start + step) % n : (start + n - step % n) % n;
    Control* c = order[i];
    if (c != current && c->canFocus()) return c;
  }
  return nullptr;
}

Control* Form::selectNext(Control* current, bool forward, bool checkTabStop) {
  Control* next = findNextControl(current, forward, checkTabStop);
  if (next) setActiveControl(next);
  return next;
}

void Form::setActiveControl(Control* c) {
  if (c && &c->form() != this) throw rs::Error("Control '" + c->name() + "' belongs to another window");
  if (!showing_ || !peer_) {
    activeControl_ = c;
    return;
  }
  if (c && !c->canFocus()) throw rs::Error("Cannot focus a disabled or invisible window");
  focusRefused_ = false;
  unsigned arrivals = focusArrivals_;
  if (c)
    c->peer()->setFocus();
  else
    peer_->focusForm();
  // The backend reports the arrival of the focus; when the native focus was
  // already there it does not, so complete the change here.
  if (arrivals == focusArrivals_ && activeControl_ != c) focusArrived(c);
}

void Form::focusArrived(Control* c) {
  if (destroying_) return;
  ++focusArrivals_;
  if (c == activeControl_) return;
  if (inExit_) {
    // An exit handler moved the focus on: that move wins once it returns.
    exitRedirect_ = c;
    return;
  }
  Control* old = activeControl_;
  Control* target = c;
  if (old) {
    inExit_ = true;
    exitRedirect_ = nullptr;
    bool leave;
    try {
      leave = old->doExit();
    } catch (...) {
      inExit_ = false;
      activeControl_ = exitRedirect_ ? exitRedirect_ : c;
      throw;
    }
    inExit_ = false;
    if (!leave) {
      focusRefused_ = true;
      if (peer_) peer_->refocus(*old);
      return;
    }
    if (exitRedirect_) target = exitRedirect_;
    exitRedirect_ = nullptr;
  }
  activeControl_ = target;
  if (target) target->doEnter();
}

// ---- keyboard

bool Form::handleShortcut(Control* target, KeyCode key, Shift shift) {
  if (key == 0) return false;
  ShortCut sc{key, shift};
  for (Control* c = target; c; c = c->parent())
    if (c->popupMenu() && c->popupMenu()->dispatchShortCut(sc)) return true;
  return popupMenu_ && popupMenu_->dispatchShortCut(sc);
}

bool Form::dispatchKeyDown(Control* target, KeyCode& key, Shift shift) {
  if (destroying_) return true;
  // The character of this key is already queued: held back while the
  // handlers run (one that lets messages through, or shows a box, must not
  // receive it), it arrives after them unless the key was consumed.
  std::unique_ptr<HeldChars> held = backend().holdPendingChars();
  bool consumed = dispatchKeyDownNow(target, key, shift);
  if (!consumed) held->release();
  return consumed;
}

bool Form::dispatchKeyDownNow(Control* target, KeyCode& key, Shift shift) {
  if (handleShortcut(target, key, shift)) return true;
  if (key == vk::Tab && !has(shift, Shift::Ctrl) && !has(shift, Shift::Alt) && !(target && target->wantsTab())) {
    selectNext(activeControl_, !has(shift, Shift::Shift));
    return true;
  }
  if (keyPreview_ && OnKeyDown) {
    OnKeyDown(*this, key, shift);
    if (key == 0) return true;
  }
  if (target) {
    if (target->OnKeyDown) {
      target->OnKeyDown(*target, key, shift);
      if (key == 0) return true;
    }
    target->keyDown(key, shift);
    if (key == 0) return true;
  }
  return false;
}

bool Form::dispatchChar(Control* target, char32_t& ch) {
  if (destroying_) return true;
  if (keyPreview_ && OnKeyPress) {
    OnKeyPress(*this, ch);
    if (ch == 0) return true;
  }
  if (target) {
    if (target->OnKeyPress) {
      target->OnKeyPress(*target, ch);
      if (ch == 0) return true;
    }
    target->keyPress(ch);
    if (ch == 0) return true;
  }
  return false;
}

bool Form::dispatchAccelerator(char32_t ch) {
  if (ch >= 'A' && ch <= 'Z') ch = ch - 'A' + 'a';
  if (ch == 0) return false;
  for (const auto& c : controls_) {
    if (c->accelerator() != ch || !c->showingAndEnabled()) continue;
    if (c->focusable()) c->setFocus();
    c->click();
    return true;
  }
  return false;
}

Point Form::keyboardMenuPoint(Control* target) const {
  Rect r;
  if (target && target->peer()) {
    r = target->screenRect();
  } else {
    Point o = peer_ ? peer_->clientOrigin() : Point{};
    r = Rect::xywh(o.x, o.y, clientWidth_, clientHeight_);
  }
  return {r.left + r.width() / 2, r.top + r.height() / 2};
}

bool Form::contextMenuRequested(Control* target, Point screen) {
  PopupMenu* menu = nullptr;
  for (Control* c = target; c && !menu; c = c->parent()) menu = c->popupMenu();
  if (!menu) menu = popupMenu_;
  if (!menu) return false;
  HostFloatingPoint host;  // the menu's loop, as a modal form's
  backend().showPopupMenu(*menu, *this, screen);
  return true;
}

}  // namespace rs::ui
