#pragma once
// The module's application object: the hidden owner window of its forms,
// message processing, the standard error box, message boxes, the beep and the
// database-wait cursor. One per process; everything runs on the thread that
// owns the host's user interface.
//
// Host integration: the module creates the owner window on its first
// DBSyncXE (Application::ensureOwnerWindow) - never while the library is
// being loaded - and releases it in LibExit (Application::shutdown).
#include <chrono>
#include <exception>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "base/floating_point_guard.h"
#include "ui/types.h"

namespace rs::ui {

class Form;

class Application {
 public:
  // Creates the hidden window that owns the forms that have no other, once,
  // and makes the calling thread the one that owns the module's windows.
  void ensureOwnerWindow();
  // Throws when called from a thread other than the one that owns the
  // module's windows (windows belong to the thread that creates them, and
  // every rule here assumes the host's user-interface thread).
  void checkThread() const;
  // Destroys the owner window; forms must be gone by then.
  void shutdown();
  bool hasOwnerWindow() const;

  // Caption of the message boxes.
  const std::string& title() const { return title_; }
  void setTitle(std::string t) { title_ = std::move(t); }

  // Handles the window messages waiting in the queue, then returns.
  void processMessages();
  // Blocks until a message is waiting, wake() is called or `timeout` has
  // passed (see BackgroundWork).
  void waitForMessages(std::chrono::milliseconds timeout);
  // Ends a waitForMessages early; may be called from any thread.
  void wake();
  // Whether a quit request waits in the queue for the host's loop (a loop
  // of the module that meets one ends and leaves it there).
  bool quitRequested() const;

  // The standard error box: the error's message, an error icon, OK.
  void showException(const std::exception& e);
  void showException(std::exception_ptr e);
  // Runs f with the floating-point exceptions masked (see
  // FloatingPointGuard); an exception that escapes it is shown in the
  // standard error box and does not propagate. Returns false when f failed.
  // Every event of every window runs through here.
  template <class F>
  bool guarded(F&& f) noexcept {
    FloatingPointGuard fpu;
    try {
      f();
      return true;
    } catch (...) {
      showCurrentException();
      return false;
    }
  }

  void messageBox(MessageKind kind, std::string_view text);
  // Message boxes on screen now (each runs the system's modal loop, whose
  // messages can reach the host's code while ours waits below it).
  int messageBoxesShowing() const { return messageBoxesShowing_; }
  // Whether any modal state of the module runs on this thread: a form shown
  // modally, a message box, a system dialog or a job's own loop (ModalLoop
  // below). Its messages can reach the host's code, which may call the
  // module again with that state's window or dialog below it on the stack.
  bool modalStateRunning() const {
    return !modalForms_.empty() || messageBoxesShowing_ > 0 || otherModalLoops_ > 0;
  }
  // Throws kOutraJanelaModal unless `form` may open a modal window of its
  // own now: no modal state runs, or the innermost one is `form` shown
  // modally. A window the host opened while another window's picker, print
  // dialog or message box shows must not stack its own over that one.
  void checkMayOpenModal(const Form& form) const;
  // The system's default beep.
  void beep();

  // The database-wait cursor, nested: shown while the count is above 0.
  void beginWait();
  void endWait();
  int waitDepth() const { return waitDepth_; }

  // Forms being shown modally, innermost last.
  const std::vector<Form*>& modalForms() const { return modalForms_; }
  void pushModal(Form* f) { modalForms_.push_back(f); }
  void popModal(Form* f);

 private:
  void showCurrentException() noexcept;
  void showBox(MessageKind kind, std::string_view text);

  std::string title_ = "Rastreabilidade";
  std::thread::id uiThread_{};
  int waitDepth_ = 0;
  int messageBoxesShowing_ = 0;
  int otherModalLoops_ = 0;
  std::vector<Form*> modalForms_;
  friend class ModalLoop;
};

Application& application();

// Shows the database-wait cursor for its lifetime.
class WaitCursor {
 public:
  WaitCursor() { application().beginWait(); }
  ~WaitCursor() { application().endWait(); }
  WaitCursor(const WaitCursor&) = delete;
  WaitCursor& operator=(const WaitCursor&) = delete;
};

inline constexpr std::string_view kOutraJanelaModal =
    "Outra janela do módulo está aberta (pesquisa, impressão ou mensagem). Feche-a antes de continuar.";

// Counts, for its lifetime, a modal loop of the module that is none of its
// forms and no message box: a system dialog (print, save as) or the print
// job's own loop. LibExit waits for it, an unload lets go of what it uses.
class ModalLoop {
 public:
  ModalLoop() { ++application().otherModalLoops_; }
  ~ModalLoop() { --application().otherModalLoops_; }
  ModalLoop(const ModalLoop&) = delete;
  ModalLoop& operator=(const ModalLoop&) = delete;
};

// Message boxes with a single OK button.
inline void showInformation(std::string_view text) { application().messageBox(MessageKind::Information, text); }
inline void showWarning(std::string_view text) { application().messageBox(MessageKind::Warning, text); }
inline void showError(std::string_view text) { application().messageBox(MessageKind::Error, text); }

}  // namespace rs::ui
