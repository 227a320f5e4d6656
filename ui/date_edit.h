#pragma once
// A one-line box holding a date (no time) or nothing. It shows the date in
// the module's short date format; while it has the focus the user types
// digits into a mask ("  /  /    " for "dd/mm/yyyy"): each digit fills the
// next digit place, backspace clears the place before the caret, other
// characters beep. Leaving the box with every place blank empties it; with
// a complete valid date keeps that date; with anything else restores the
// previous date with a beep.
#include <optional>

#include "base/date_time.h"
#include "ui/edit.h"

namespace rs::ui {

class DateEdit : public Edit {
 public:
  DateEdit(Form& form, Control* parent, std::string name);

  std::optional<TDateTime> date() const { return date_; }
  // Sets the date (its time of day dropped) or nothing, and shows it.
  void setDate(std::optional<TDateTime> d);

  // The mask of the current short date format: ' ' marks a digit place,
  // any other character is fixed ("  /  /    ").
  static std::string maskTemplate();

  void doEnter() override;
  bool doExit() override;
  void keyPress(char32_t& key) override;
  // A click that brings the focus puts the caret on the first blank place.
  void mouseDown(MouseButton button, Shift shift, Point at, bool hadFocus) override;

 private:
  void showDate();
  std::optional<TDateTime> date_;
};

}  // namespace rs::ui
