#pragma once
// What the headless backend's user would have seen and heard: beeps, message
// boxes, the wait cursor, popup menus. Tests read it after driving a form.
#include <functional>
#include <string>
#include <vector>

#include "ui/types.h"

namespace rs::ui {
class Form;
class PopupMenu;
}  // namespace rs::ui

namespace rs::ui::headless {

struct ShownMessage {
  MessageKind kind;
  std::string caption;
  std::string text;
};

struct Screen {
  int beeps = 0;
  std::vector<ShownMessage> messages;
  // How often the wait cursor went on, and whether it is on now.
  int waitCursorShown = 0;
  bool waitCursorOn = false;
  std::vector<const PopupMenu*> popupsShown;
  bool ownerWindow = false;
  std::u32string clipboard;

  // The host's main window: whether it exists, is active when the module is
  // called, and is enabled.
  bool hostWindow = true;
  bool hostEnabled = true;
  // The active window: "host", a form's name, "other" (another application
  // took the activation) or empty (none).
  std::string activeWindow = "host";
  // What happened to the windows, in order: "disable host", "show F",
  // "activate F", "enable host", "activate host", "hide F", "gone F" (its
  // window destroyed from outside), "destroy F" (the form destroyed)...
  // Tests may add their own entries to see where their events fall.
  std::vector<std::string> windowEvents;
  // A quit request waiting in the queue (PostQuitMessage), and its code.
  bool quitPosted = false;
  int quitCode = 0;
  // The resolution of the screen (dots per inch) that a form's window gets
  // when it is made; 96 unless a test sets another.
  int dpi = 96;
};

Screen& screen();
// Clears the record, the scripted modal actions and pending input.
void resetScreen();

// What the user does the next time a form is shown modally: the action runs
// with the form on screen (focused, OnShow done) and must end the showing
// (a button, Esc, the close box, setModalResult, or postQuit and
// destroyHostWindow for the host's doing). Actions are used in the
// order registered; a modal showing without one fails the test with an
// exception.
void whenModalShows(std::function<void(Form&)> userAction);
size_t pendingModalActions();

// What reaches the host's code (a timer, say) while the next message box
// is on screen: it runs inside the box's modal loop, before the box closes.
void whileMessageBoxShows(std::function<void()> action);

// Input that arrives while a handler is busy: it runs the next time the
// handler lets messages be processed (Application::processMessages).
void whileBusy(std::function<void()> userAction);

// A quit request (PostQuitMessage) arrives in the queue: a modal loop that
// meets it ends and leaves it queued for the host's own loop.
void postQuit(int code = 0);
// The host destroys its main window, and with it every window it owns.
void destroyHostWindow();
// The owner of a shown form's window: "host", "hidden" (the module's own
// hidden window) or the owning form's name; empty when it has no window.
std::string ownerOf(const Form& form);
// The system moves a shown form's window to another resolution (another
// monitor, or the user changed the scale): as WM_DPICHANGED.
void moveToDpi(Form& form, int dpi);
// Whether the native window of a form takes input (a modal showing of
// another form disables it).
bool windowEnabled(const Form& form);

}  // namespace rs::ui::headless
