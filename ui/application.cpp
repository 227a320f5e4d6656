#include "ui/application.h"

#include <algorithm>

#include "base/errors.h"
#include "ui/backend.h"

namespace rs::ui {

Application& application() {
  static Application app;
  return app;
}

void Application::ensureOwnerWindow() {
  if (uiThread_ == std::thread::id{}) uiThread_ = std::this_thread::get_id();
  checkThread();
  backend().ensureOwnerWindow();
}

void Application::shutdown() {
  backend().releaseOwnerWindow();
  uiThread_ = {};
}

void Application::checkThread() const {
  if (uiThread_ != std::thread::id{} && uiThread_ != std::this_thread::get_id())
    throw rs::Error("The module's windows belong to the thread that connected; this call came from another thread");
}
bool Application::hasOwnerWindow() const { return backend().hasOwnerWindow(); }

void Application::processMessages() {
  // The messages may be the host's: its code runs with its own control
  // words, the module's window procedures under their guards.
  HostFloatingPoint host;
  backend().processMessages();
}
void Application::waitForMessages(std::chrono::milliseconds timeout) { backend().waitForMessages(timeout); }
void Application::wake() { backend().wake(); }
bool Application::quitRequested() const { return backend().quitRequested(); }

void Application::showException(const std::exception& e) {
  std::string text = e.what();
  if (text.empty()) text = "Erro";
  try {
    showBox(MessageKind::Error, text);
  } catch (...) {
    // Nothing more can be done when the error box itself fails.
  }
}

void Application::showException(std::exception_ptr e) {
  try {
    std::rethrow_exception(e);
  } catch (...) {
    showCurrentException();
  }
}

void Application::showCurrentException() noexcept {
  try {
    throw;
  } catch (const std::exception& e) {
    showException(e);
  } catch (...) {
    try {
      showBox(MessageKind::Error, "Erro desconhecido");
    } catch (...) {
    }
  }
}

void Application::messageBox(MessageKind kind, std::string_view text) { showBox(kind, text); }

void Application::showBox(MessageKind kind, std::string_view text) {
  struct Showing {
    int& count;
    explicit Showing(int& c) : count(c) { ++count; }
    ~Showing() { --count; }
  } showing{messageBoxesShowing_};
  HostFloatingPoint host;  // the box's loop, as a modal form's
  backend().messageBox(kind, title_, text);
}

void Application::beep() { backend().beep(); }

void Application::beginWait() {
  if (waitDepth_++ == 0) backend().setWaitCursor(true);
}

void Application::endWait() {
  if (waitDepth_ > 0 && --waitDepth_ == 0) backend().setWaitCursor(false);
}

void Application::checkMayOpenModal(const Form& form) const {
  const bool onlyItsOwnShowing = messageBoxesShowing_ == 0 && otherModalLoops_ == 0 &&
                                 (modalForms_.empty() || modalForms_.back() == &form);
  if (!onlyItsOwnShowing) throw rs::Error(std::string(kOutraJanelaModal));
}

void Application::popModal(Form* f) {
  auto it = std::find(modalForms_.begin(), modalForms_.end(), f);
  if (it != modalForms_.end()) modalForms_.erase(it);
}

}  // namespace rs::ui
