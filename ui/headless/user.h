#pragma once
// The headless backend's user: types, presses keys and clicks on shown
// forms the way a person would, through the same dispatch the Win32 backend
// uses (key preview, control events, the control's own filter, then the
// native default editing). An exception escaping an event is shown in the
// standard error box (see Screen::messages), as on Windows.
#include <optional>
#include <string_view>

#include "ui/form.h"
#include "ui/grid.h"
#include "ui/combo_box.h"
#include "ui/edit.h"
#include "ui/headless/recording_canvas.h"

namespace rs::ui::headless {

// Types each character into the control that has the focus: the key goes
// down, then the character follows unless the key was consumed.
void typeText(Form& form, std::string_view utf8);
// A key with modifiers: key down, then the character it produces (Enter,
// Esc, Backspace, Tab, Ctrl+letter), or with Alt the accelerator.
void pressKey(Form& form, KeyCode key, Shift shift = Shift::None);
// Alt with a letter, as for "&Visualiza".
void pressAlt(Form& form, char letter);
// A left click on a control. For text boxes `caret` is where the click puts
// the caret (default: the end of the text).
void click(Control& control, std::optional<int> caret = std::nullopt);
void doubleClick(Control& control);
// The mouse wheel turned `notches` (positive away from the user) with the
// pointer over `control`.
void turnWheel(Control& control, int notches, Shift shift = Shift::None);
void rightClick(Control& control);
void clickCell(Grid& grid, int row, int col);
void doubleClickCell(Grid& grid, int row, int col);
void clickTitle(Grid& grid, int col);
// Picks an entry of an open drop-down list with the mouse.
void pick(ComboBox& list, int index);
// Selects text with the mouse (the box must have the focus).
void select(Edit& edit, int start, int length);
// The close box in the title bar.
void closeBox(Form& form);
// Puts text on the headless clipboard (Ctrl+V pastes it).
void setClipboard(std::string_view utf8);
// Paints a control on a recording canvas of its size in device pixels (at
// the form's resolution).
RecordingCanvas paint(Control& control);

}  // namespace rs::ui::headless
