#pragma once
// The command buttons of the module's toolbar windows ("&Visualiza",
// "&Cancela", ...): flat, 65 by 26 pixels, captioned in the windows' bold
// navy font, which their emphasised labels use too.
#include <string>

#include "ui/form.h"
#include "ui/toolbar.h"
#include "ui/types.h"

namespace rs::framework {

// MS Sans Serif 8, bold, navy.
ui::Font commandFont();

// A command button under `parent` (a toolbar, or a panel in one); `hint`,
// when given, shows as its tooltip.
ui::FlatButton* addCommandButton(ui::Form& form, ui::Control* parent, std::string name, std::string caption,
                                 std::string hint = {});

}  // namespace rs::framework
