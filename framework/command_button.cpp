#include "framework/command_button.h"

namespace rs::framework {

ui::Font commandFont() { return ui::Font{"MS Sans Serif", 8, true, false, ui::colors::navy}; }

ui::FlatButton* addCommandButton(ui::Form& form, ui::Control* parent, std::string name, std::string caption,
                                 std::string hint) {
  auto* b = form.add<ui::FlatButton>(parent, std::move(name), std::move(caption));
  b->setBounds(0, 0, 65, 26);
  b->setFont(commandFont());
  if (!hint.empty()) {
    b->setHint(std::move(hint));
    b->setShowHint(true);
  }
  return b;
}

}  // namespace rs::framework
