#pragma once
// TNumEdit: a one-line box for one number. With the focus it holds the
// number as plain text and filters every typed character (digits, one
// decimal separator, a minus key that toggles the sign, a fixed number of
// decimal places); without the focus it paints the number itself, with
// thousands separators if asked, aligned left, right or centred. It can
// keep the focus while its value lies outside [MinValue, MaxValue].
//
// The decimal and thousands separators are the module's regional settings,
// read at each use (rs::moduleFormatSettings()).
#include <cstdint>
#include <functional>

#include "ui/edit.h"

namespace rs::framework {

inline constexpr ui::Alignment taLeftJustify = ui::Alignment::LeftJustify;
inline constexpr ui::Alignment taRightJustify = ui::Alignment::RightJustify;
inline constexpr ui::Alignment taCenter = ui::Alignment::Center;

class TNumEdit : public ui::Edit {
 public:
  TNumEdit(ui::Form& form, ui::Control* parent, std::string name);

  // Reading parses the text (see numTextValue); writing rewrites the text in
  // fixed notation, selects it all when the box has the focus, repaints.
  double Value() const;
  void SetValue(double x);
  uint8_t Decimals() const { return FDecimals; }
  // Rewrites the text from the current value with the new count of places.
  void SetDecimals(uint8_t d);
  ui::Alignment Alignment() const { return alignment(); }
  void SetAlignment(ui::Alignment a);
  bool ShowSeparator() const { return FShowSeparator; }
  void SetShowSeparator(bool s);
  double MinValue() const { return FMinValue; }
  void SetMinValue(double v) { FMinValue = v; }
  double MaxValue() const { return FMaxValue; }
  void SetMaxValue(double v) { FMaxValue = v; }
  // Called instead of the beep when the range check fails.
  std::function<void(ui::Component& sender)> OnOutOfRange;

  // The text painted without the focus.
  std::string DisplayText() const;

  // ---- control behaviour
  void doEnter() override;
  bool doExit() override;
  void keyPress(char32_t& key) override;
  void mouseDown(ui::MouseButton button, ui::Shift shift, ui::Point at, bool hadFocus) override;
  bool paintsItself() const override { return !focused(); }
  void paint(ui::Canvas& canvas) override;

 private:
  std::string FixedText(double x) const;
  void SelectAllIfFocused();

  uint8_t FDecimals = 2;
  bool FShowSeparator = true;
  double FMinValue = 0;
  double FMaxValue = 0;
};

}  // namespace rs::framework
