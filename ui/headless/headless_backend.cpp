#include "ui/headless/headless_backend.h"


#include <algorithm>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <optional>
#include <stdexcept>

#include "ui/application.h"
#include "ui/edit.h"
#include "ui/headless/screen.h"
#include "ui/text_utf.h"

namespace rs::ui::headless {

namespace {

// A message waiting in the queue: input of the user, or a character that
// the keyboard translation made from a key.
struct Queued {
  std::function<void()> deliver;
  bool isChar = false;
};

struct State {
  Screen screen;
  std::deque<std::function<void(Form&)>> modalActions;
  std::deque<std::function<void()>> messageBoxActions;
  std::deque<Queued> queue;
  std::vector<HeadlessFormPeer*> peers;
};

State& state() {
  static State s;
  return s;
}

constexpr int kScreenWidth = 1024, kScreenHeight = 768;  // device pixels

void note(std::string event) { state().screen.windowEvents.push_back(std::move(event)); }

HeadlessFormPeer* livePeer(const Form& form) {
  for (HeadlessFormPeer* p : state().peers)
    if (&p->form() == &form) return p;
  return nullptr;
}

HeadlessFormPeer* peerNamed(const std::string& name) {
  for (HeadlessFormPeer* p : state().peers)
    if (p->windowAlive() && p->form().name() == name) return p;
  return nullptr;
}

// A window of the thread that a modal showing shuts out.
struct Disabled {
  const Form* form;  // null: the host's window
};

class HeadlessModalScope : public ModalScope {
 public:
  HeadlessModalScope(Form& form, bool returnActivation) : form_(form), returnActivation_(returnActivation) {
    Screen& sc = state().screen;
    if (sc.hostWindow && sc.hostEnabled) {
      sc.hostEnabled = false;
      note("disable host");
      disabled_.push_back({nullptr});
    }
    for (HeadlessFormPeer* p : state().peers) {
      if (&p->form() == &form || !p->visible() || !p->enabled()) continue;
      p->setEnabled(false);
      disabled_.push_back({&p->form()});
    }
  }
  ~HeadlessModalScope() override {
    Screen& sc = state().screen;
    for (const Disabled& d : disabled_) {
      if (!d.form) {
        if (sc.hostWindow) {
          sc.hostEnabled = true;
          note("enable host");
        }
      } else if (HeadlessFormPeer* p = livePeer(*d.form)) {
        p->setEnabled(true);
      }
    }
    // The owner takes the activation back while the form is still there.
    HeadlessFormPeer* peer = livePeer(form_);
    if (returnActivation_ && peer && peer->visible() && sc.activeWindow == form_.name()) {
      const std::string& owner = peer->owner();
      if (owner == "host" && sc.hostWindow) {
        sc.activeWindow = "host";
        note("activate host");
      } else if (owner != "host" && owner != "hidden") {
        sc.activeWindow = owner;
        note("activate " + owner);
      }
    }
  }

 private:
  Form& form_;
  bool returnActivation_;
  std::vector<Disabled> disabled_;
};

class HeadlessHeldChars : public HeldChars {
 public:
  HeadlessHeldChars() {
    auto& q = state().queue;
    for (auto it = q.begin(); it != q.end();) {
      if (it->isChar) {
        held_.push_back(std::move(*it));
        it = q.erase(it);
      } else {
        ++it;
      }
    }
  }
  void release() override {
    auto& q = state().queue;
    q.insert(q.begin(), std::make_move_iterator(held_.begin()), std::make_move_iterator(held_.end()));
    held_.clear();
  }

 private:
  std::vector<Queued> held_;
};

class HeadlessBackend : public Backend {
 public:
  std::unique_ptr<FormPeer> createFormPeer(Form& form) override { return std::make_unique<HeadlessFormPeer>(form); }

  std::unique_ptr<ModalScope> beginModal(Form& form, Form*) override {
    return std::make_unique<HeadlessModalScope>(form, true);
  }
  std::unique_ptr<ModalScope> shutOutOthers(Form& form) override {
    return std::make_unique<HeadlessModalScope>(form, false);
  }

  ModalEnd runModal(Form& form) override {
    // As the Win32 loop: the result is looked at before each message.
    auto ended = [&]() -> std::optional<ModalEnd> {
      if (form.modalResult() != mrNone) return ModalEnd::Result;
      HeadlessFormPeer* peer = livePeer(form);
      if (!peer || !peer->windowAlive()) return ModalEnd::WindowGone;
      if (state().screen.quitPosted) return ModalEnd::Quit;  // left queued for the host
      return std::nullopt;
    };
    if (auto end = ended()) return *end;
    auto& actions = state().modalActions;
    if (actions.empty())
      throw std::logic_error("headless: no user action scripted for the modal window '" + form.caption() + "'");
    auto action = std::move(actions.front());
    actions.pop_front();
    action(form);
    if (auto end = ended()) return *end;
    throw std::logic_error("headless: the user action left the modal window '" + form.caption() + "' open");
  }

  // Delivers what was queued before the call; what the deliveries queue
  // waits for the next call, as input arriving meanwhile would.
  void processMessages() override {
    auto& q = state().queue;
    for (size_t waiting = q.size(); waiting > 0 && !q.empty(); --waiting) {
      Queued next = std::move(q.front());
      q.pop_front();
      next.deliver();
    }
  }

  // Input the test queued is waiting at once; otherwise only wake() or the
  // timeout end the wait (nothing else can queue input meanwhile).
  void waitForMessages(std::chrono::milliseconds timeout) override {
    if (!state().queue.empty()) return;
    std::unique_lock lock(wakeMutex_);
    wakeSignal_.wait_for(lock, timeout, [this] { return woken_; });
    woken_ = false;
  }

  void wake() override {
    {
      std::lock_guard lock(wakeMutex_);
      woken_ = true;
    }
    wakeSignal_.notify_all();
  }

  bool quitRequested() const override { return state().screen.quitPosted; }

  std::unique_ptr<HeldChars> holdPendingChars() override { return std::make_unique<HeadlessHeldChars>(); }

  void messageBox(MessageKind kind, std::string_view caption, std::string_view text) override {
    state().screen.messages.push_back({kind, std::string(caption), std::string(text)});
    auto& actions = state().messageBoxActions;
    if (actions.empty()) return;
    std::function<void()> action = std::move(actions.front());
    actions.pop_front();
    action();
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

 private:
  std::mutex wakeMutex_;
  std::condition_variable wakeSignal_;
  bool woken_ = false;
};

}  // namespace

Screen& screen() { return state().screen; }

void resetScreen() {
  bool owner = state().screen.ownerWindow;
  std::vector<HeadlessFormPeer*> peers = std::move(state().peers);
  state() = State{};
  state().screen.ownerWindow = owner;
  state().peers = std::move(peers);
}

void whenModalShows(std::function<void(Form&)> userAction) { state().modalActions.push_back(std::move(userAction)); }
size_t pendingModalActions() { return state().modalActions.size(); }
void whileMessageBoxShows(std::function<void()> action) { state().messageBoxActions.push_back(std::move(action)); }
void whileBusy(std::function<void()> userAction) { state().queue.push_back({std::move(userAction), false}); }

void queueChar(std::function<void()> deliver) { state().queue.push_back({std::move(deliver), true}); }

void deliverQueuedChars() {
  auto& q = state().queue;
  while (!q.empty() && q.front().isChar) {
    Queued next = std::move(q.front());
    q.pop_front();
    next.deliver();
  }
}

void postQuit(int code) {
  state().screen.quitPosted = true;
  state().screen.quitCode = code;
}

void destroyHostWindow() {
  Screen& sc = state().screen;
  if (!sc.hostWindow) return;
  sc.hostWindow = false;
  sc.hostEnabled = false;
  if (sc.activeWindow == "host") sc.activeWindow.clear();
  note("destroy host");
  // Owned windows go with their owner, and theirs with them.
  std::vector<std::string> gone{"host"};
  for (bool more = true; more;) {
    more = false;
    for (HeadlessFormPeer* p : state().peers) {
      if (!p->windowAlive()) continue;
      if (std::find(gone.begin(), gone.end(), p->owner()) == gone.end()) continue;
      p->destroyed();
      gone.push_back(p->form().name());
      more = true;
    }
  }
}

std::string ownerOf(const Form& form) {
  HeadlessFormPeer* p = livePeer(form);
  return p && p->windowAlive() ? p->owner() : std::string();
}

void moveToDpi(Form& form, int dpi) {
  HeadlessFormPeer* p = livePeer(form);
  if (!p || !p->windowAlive()) throw std::logic_error("headless: the window of '" + form.name() + "' does not exist");
  form.setDpi(dpi);
}

bool windowEnabled(const Form& form) {
  HeadlessFormPeer* p = livePeer(form);
  return p && p->windowAlive() && p->enabled();
}

const std::vector<HeadlessFormPeer*>& formPeers() { return state().peers; }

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
  int x = 0, y = 0;
  for (const Control* c = control_.parent(); c; c = c->parent()) {
    x += c->bounds().left;
    y += c->bounds().top;
  }
  const Rect inForm = Rect::xywh(x + control_.bounds().left, y + control_.bounds().top, control_.width(), control_.height());
  const Rect device = control_.form().dpiScale().toDevice(inForm);
  const Point o = form_.clientOrigin();
  return Rect::xywh(o.x + device.left, o.y + device.top, device.width(), device.height());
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

HeadlessFormPeer::HeadlessFormPeer(Form& f) : form_(f) {
  state().peers.push_back(this);
  f.setDpi(state().screen.dpi);
}

HeadlessFormPeer::~HeadlessFormPeer() {
  // The form is being destroyed (its name is still there: the peer goes
  // before the form's base parts).
  if (alive_) note("destroy " + form_.name());
  auto& peers = state().peers;
  peers.erase(std::remove(peers.begin(), peers.end(), this), peers.end());
}

std::unique_ptr<ControlPeer> HeadlessFormPeer::createPeer(Control& control) {
  return std::make_unique<HeadlessControlPeer>(control, *this);
}

void HeadlessFormPeer::show(Form* ownerForm) {
  Screen& sc = state().screen;
  if (ownerForm)
    owner_ = ownerForm->name();
  else if (sc.activeWindow == "host" && sc.hostWindow)
    owner_ = "host";
  else if (!sc.activeWindow.empty() && sc.activeWindow != "other" && sc.activeWindow != form_.name())
    owner_ = sc.activeWindow;  // a form shown without waiting
  else
    owner_ = "hidden";
  visible_ = true;
  note("show " + form_.name());
  sc.activeWindow = form_.name();
  note("activate " + form_.name());
}

void HeadlessFormPeer::hide() {
  if (!alive_) return;
  Screen& sc = state().screen;
  if (visible_ && sc.activeWindow == form_.name()) {
    // Hiding the active window: the owner takes the activation when it can,
    // otherwise the system hands it to another application.
    if (owner_ == "host" && sc.hostWindow && sc.hostEnabled) {
      sc.activeWindow = "host";
      note("activate host");
    } else if (HeadlessFormPeer* o = peerNamed(owner_); o && o->enabled() && o->visible()) {
      sc.activeWindow = owner_;
      note("activate " + owner_);
    } else {
      sc.activeWindow = "other";
      note("activate other");
    }
  }
  if (visible_) note("hide " + form_.name());
  visible_ = false;
  focused_ = nullptr;
  owner_ = "hidden";  // a hidden form must not go with its last owner
}

void HeadlessFormPeer::setEnabled(bool e) {
  if (e == enabled_) return;
  enabled_ = e;
  note((e ? "enable " : "disable ") + form_.name());
}

void HeadlessFormPeer::destroyed() {
  alive_ = false;
  visible_ = false;
  focused_ = nullptr;
  if (state().screen.activeWindow == form_.name()) state().screen.activeWindow.clear();
  note("gone " + form_.name());
}

void HeadlessFormPeer::focusForm() {
  focused_ = nullptr;
  form_.focusArrived(nullptr);
}

Point HeadlessFormPeer::clientOrigin() const {
  const DpiScale& s = form_.dpiScale();
  if (form_.position() == FormPosition::ScreenCenter)
    return {(kScreenWidth - s.toDevice(form_.clientWidth())) / 2, (kScreenHeight - s.toDevice(form_.clientHeight())) / 2};
  return {s.toDevice(form_.designedPosition().x), s.toDevice(form_.designedPosition().y)};
}

HeadlessControlPeer* peerOf(const Control& c) { return static_cast<HeadlessControlPeer*>(c.peer()); }

}  // namespace rs::ui::headless

namespace rs::ui {

Backend& backend() {
  static headless::HeadlessBackend b;
  return b;
}

}  // namespace rs::ui
