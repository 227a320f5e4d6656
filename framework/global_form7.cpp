#include "framework/global_form7.h"

#include <algorithm>

#include "ui/grid.h"

namespace rs::framework {

TCF_Global_Form7::TCF_Global_Form7(std::string name) : ui::Form(std::move(name)) {
  setCaption("<Inserir um Título>");
  setClientSize(615, 335);
  setPosition(ui::FormPosition::ScreenCenter);
  setColor(ui::colors::btnFace);
  setFont(ui::Font{"MS Sans Serif", 8, false, false, ui::colors::black});
  setKeyPreview(true);
  OnKeyPress = [this](ui::Component& sender, char32_t& key) { FormKeyPress(sender, key); };

  Panel_ToolBar = add<ui::Panel>(nullptr, "Panel_ToolBar");
  Panel_ToolBar->setBounds(0, 0, 615, 37);
  Panel_ToolBar->setAlign(ui::Align::Top);
  Panel_ToolBar->setColor(ui::colors::white);

  Panel_TopToolBar = add<ui::Panel>(Panel_ToolBar, "Panel_TopToolBar");
  Panel_TopToolBar->setBounds(0, 0, 615, 5);
  Panel_TopToolBar->setAlign(ui::Align::Top);
  Panel_TopToolBar->setColor(ui::colors::white);

  ToolBar1 = add<ui::ToolBar>(Panel_ToolBar, "ToolBar1");
  ToolBar1->setBounds(0, 5, 615, 30);
  ToolBar1->setAlign(ui::Align::Top);
  ToolBar1->setColor(ui::colors::white);
  ToolBar1->setButtonSize(70, 26);

  Template_Separator1 = add<ui::ToolSeparator>(ToolBar1, "Template_Separator1", 4);
  Panel_Separator_1 = add<ui::Panel>(ToolBar1, "Panel_Separator_1");
  Panel_Separator_1->setBounds(0, 0, 1, 30);
  Panel_Separator_1->setColor(ui::colors::white);

  Bevel_Panel = add<ui::Bevel>(Panel_ToolBar, "Bevel_Panel");
  Bevel_Panel->setBounds(0, 34, 615, 3);
  Bevel_Panel->setAlign(ui::Align::Bottom);
  Bevel_Panel->setShape(ui::BevelShape::BottomLine);
}

void TCF_Global_Form7::FormKeyPress(ui::Component&, char32_t& key) {
  if (key != ui::chars::Enter) return;
  if (auto* grid = dynamic_cast<ui::Grid*>(activeControl())) {
    // Inside a grid Enter walks the columns of the current row; the grid
    // still receives the key.
    if (grid->currentColumn() < grid->columnCount() - 1)
      grid->setCurrentColumn(grid->currentColumn() + 1);
    else
      grid->setCurrentColumn(0);
    return;
  }
  key = 0;
  selectNext(activeControl(), true, true);
}

void TCF_Global_Form7::SetFlagField(db::RowSet& dataSet, const std::vector<std::string>& fields, TProviderFlags flags) {
  for (const std::string& name : fields) {
    db::Column& field = dataSet.column(dataSet.columnIndex(name));  // "Field '<name>' not found"
    setProviderFlags(field, flags);
    field.flags.required = false;
  }
}

void TCF_Global_Form7::SetFlagKey(db::RowSet& dataSet, const std::vector<std::string>& keys) {
  if (keys.empty()) return;
  for (size_t i = 0; i < dataSet.columnCount(); ++i) {
    db::Column& field = dataSet.column(i);
    bool isKey = std::find(keys.begin(), keys.end(), field.name) != keys.end();
    if (isKey)
      setProviderFlags(field, {pfInUpdate, pfInWhere, pfInKey});
    else
      setProviderFlags(field, providerFlags(field).without(pfInWhere));
  }
}

}  // namespace rs::framework
