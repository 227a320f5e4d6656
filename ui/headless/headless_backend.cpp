#include "ui/headless/headless_backend.h"

#include <deque>
#include <stdexcept>

#include "ui/application.h"
#include "ui/edit.h"
#include "ui/headless/screen.h"
#include "ui/text_utf.h"

namespace rs::ui::headless {

namespace {

struct State {
  Screen screen;
  std::deque<std::function<void(Form&)>> modalActions;
  std::deque<std::function<void()>> busyInput;
};

State& state() {
  static State s;
  return s;
}

constexpr int kScreenWidth = 1024, kScreenHeight = 768;

class HeadlessBackend : public Backend {
 public:
  std::unique_ptr<FormPeer> createFormPeer(Form& form) override { return std::make_unique<HeadlessFormPeer>(form); }

  void runModal(Form& form) override {
    if (form.modalResult() != mrNone) return;
    auto& actions = state().modalActions;
    if (actions.empty())
      throw std::logic_error("headless: no user action scripted for the modal window '" + form.caption() + "'");
    auto action = std::move(actions.front());
    actions.pop_front();
    action(form);
    if (form.modalResult() == mrNone)
      throw std::logic_error("headless: the user action left the modal window '" + form.caption() + "' open");
  }

  void processMessages() override {
    auto& input = state().busyInput;
    while (!input.empty()) {
      auto action = std::move(input.front());
      input.pop_front();
      action();
    }
  }

  void messageBox(MessageKind kind, std::string_view caption, std::string_view text) override {
    state().screen.messages.push_back({kind, std::string(caption), std::string(text)});
  }
  void beep() override { ++state().screen.beeps; }
  void setWaitCursor(bool on) override {
    if (on) ++state().screen.waitCursorShown;
    state().screen.waitCursorOn = on;
  }
  void showPopupMenu(PopupMenu& menu, Form&, Point) override { state().screen.popupsShown.push_back(&menu); }
  void ensureOwnerWindow() override { state().screen.ownerWindow = true; }
  void releaseOwnerWindow() override { state().screen.ownerWindow = false; }
  bool hasOwnerWindow() const override { return state().screen.ownerWindow; }
};

}  // namespace

Screen& screen() { return state().screen; }

void resetScreen() {
  bool owner = state().screen.ownerWindow;
  state() = State{};
  state().screen.ownerWindow = owner;
}

void whenModalShows(std::function<void(Form&)> userAction) { state().modalActions.push_back(std::move(userAction)); }
size_t pendingModalActions() { return state().modalActions.size(); }
void whileBusy(std::function<void()> userAction) { state().busyInput.push_back(std::move(userAction)); }

// ---- peers

HeadlessControlPeer::HeadlessControlPeer(Control& c, HeadlessFormPeer& form) : control_(c), form_(form) {
  if (auto* e = dynamic_cast<Edit*>(&c)) buffer_.setText(toU32(e->text()));
}

void HeadlessControlPeer::changed(Aspect aspect) {
  if (aspect == Aspect::Repaint) ++repaints_;
}

void HeadlessControlPeer::setFocus() {
  form_.setFocused(&control_);
  form_.form().focusArrived(&control_);
}

bool HeadlessControlPeer::hasFocus() const { return form_.focused() == &control_; }

Rect HeadlessControlPeer::screenRect() const {
  Point o = form_.clientOrigin();
  int x = o.x, y = o.y;
  for (const Control* c = &control_; c; c = c->parent()) {
    x += c->bounds().left;
    y += c->bounds().top;
  }
  return Rect::xywh(x, y, control_.width(), control_.height());
}

std::string HeadlessControlPeer::text() const { return fromU32(buffer_.text()); }

void HeadlessControlPeer::setText(const std::string& utf8) {
  std::u32string t = toU32(utf8);
  if (t == buffer_.text()) return;
  buffer_.setText(std::move(t));
  control_.nativeChanged();
}

EditBuffer::Options HeadlessControlPeer::editOptions() const {
  EditBuffer::Options o;
  if (auto* e = dynamic_cast<const Edit*>(&control_)) {
    o.readOnly = e->readOnly();
    o.maxLength = e->maxLength();
  }
  if (auto* m = dynamic_cast<const Memo*>(&control_)) {
    o.multiLine = true;
    o.wantTabs = m->wantTabs();
  }
  return o;
}

std::unique_ptr<ControlPeer> HeadlessFormPeer::createPeer(Control& control) {
  return std::make_unique<HeadlessControlPeer>(control, *this);
}

void HeadlessFormPeer::hide() {
  visible_ = false;
  focused_ = nullptr;
}

void HeadlessFormPeer::focusForm() {
  focused_ = nullptr;
  form_.focusArrived(nullptr);
}

Point HeadlessFormPeer::clientOrigin() const {
  if (form_.position() == FormPosition::ScreenCenter)
    return {(kScreenWidth - form_.clientWidth()) / 2, (kScreenHeight - form_.clientHeight()) / 2};
  return form_.designedPosition();
}

HeadlessControlPeer* peerOf(const Control& c) { return static_cast<HeadlessControlPeer*>(c.peer()); }

}  // namespace rs::ui::headless

namespace rs::ui {

Backend& backend() {
  static headless::HeadlessBackend b;
  return b;
}

}  // namespace rs::ui
