#pragma once
// TCF_Global_Form7: the common ancestor of the module's toolbar windows.
// It fixes their look - a white toolbar strip across the top, a fixed
// single border, centred on the screen - and the Enter rule: Enter moves the
// focus to the next control of the tab order (wrapping), or to the next
// column inside a data grid. It also sets the update flags of a row set's
// fields for windows that save rows through generated statements.
#include <string>
#include <vector>

#include "db/row_set.h"
#include "framework/provider_flags.h"
#include "ui/form.h"
#include "ui/panel.h"
#include "ui/toolbar.h"

namespace rs::framework {

class TCF_Global_Form7 : public ui::Form {
 public:
  explicit TCF_Global_Form7(std::string name = "CF_Global_Form7");

  // The toolbar strip: a 5-pixel white margin, the toolbar (which starts
  // with a 4-pixel separator and a 1-pixel white panel; derived windows add
  // their buttons after these) and a 3-pixel line along the strip's bottom.
  ui::Panel* Panel_ToolBar;
  ui::Panel* Panel_TopToolBar;
  ui::ToolBar* ToolBar1;
  ui::ToolSeparator* Template_Separator1;
  ui::Panel* Panel_Separator_1;
  ui::Bevel* Bevel_Panel;

  // The key-preview handler: the Enter rule.
  void FormKeyPress(ui::Component& sender, char32_t& key);

  // For each name of `fields`, in order, the field of that name (letter case
  // ignored) gets exactly `flags` and stops being required. A name the row
  // set lacks raises "Field '<name>' not found"; the fields named before it
  // keep their new flags.
  void SetFlagField(db::RowSet& dataSet, const std::vector<std::string>& fields, TProviderFlags flags);
  // With a non-empty `keys`: every field whose name equals one of `keys`
  // exactly (letter case counts) gets pfInUpdate, pfInWhere and pfInKey;
  // every other field loses pfInWhere. Required flags stay; names that match
  // no field are ignored.
  void SetFlagKey(db::RowSet& dataSet, const std::vector<std::string>& keys);
};

}  // namespace rs::framework
