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
};

Screen& screen();
// Clears the record, the scripted modal actions and pending input.
void resetScreen();

// What the user does the next time a form is shown modally: the action runs
// with the form on screen (focused, OnShow done) and must end the showing
// (a button, Esc, the close box, setModalResult). Actions are used in the
// order registered; a modal showing without one fails the test with an
// exception.
void whenModalShows(std::function<void(Form&)> userAction);
size_t pendingModalActions();

// Input that arrives while a handler is busy: it runs the next time the
// handler lets messages be processed (Application::processMessages).
void whileBusy(std::function<void()> userAction);

}  // namespace rs::ui::headless
