#include "lookup/search_bar.h"

#include "db/query.h"
#include "framework/command_button.h"
#include "ui/application.h"

namespace rs::lookup {

SearchTerm SearchBar::term() const {
  SearchTerm t;
  t.coluna = ComboBox1->text();
  t.operador = ComboBox2->text();
  t.texto = Word_Search->text();
  t.modo = RadioMinuscula->checked() ? CaseMode::Minusculas
           : RadioIdentico->checked() ? CaseMode::Identico
                                      : CaseMode::Maiusculas;
  return t;
}

void SearchBar::updateLocalizaEnabled() { B_Localiza->setEnabled(Word_Search->textLength() > 0); }

SearchBar buildSearchBar(framework::TCF_Global_Form7& form, int barHeight) {
  SearchBar bar{};
  bar.B_OK = framework::addCommandButton(form, form.ToolBar1, "B_OK", "&OK");
  bar.B_Cancela = framework::addCommandButton(form, form.ToolBar1, "B_Cancela", "&Cancela");
  bar.B_Localiza = framework::addCommandButton(form, form.ToolBar1, "B_Localiza", "&Localizar");
  bar.B_Localiza->setHint("Localiza um registro");
  bar.B_Localiza->setShowHint(true);

  bar.Panel1 = form.add<ui::Panel>(nullptr, "Panel1");
  bar.Panel1->setBounds(0, 37, form.clientWidth(), barHeight);
  bar.Panel1->setAlign(ui::Align::Top);

  bar.ComboBox1 = form.add<ui::ComboBox>(bar.Panel1, "ComboBox1");
  bar.ComboBox1->setBounds(6, 6, 140, 21);
  bar.ComboBox1->setTabStop(true);
  bar.ComboBox2 = form.add<ui::ComboBox>(bar.Panel1, "ComboBox2");
  bar.ComboBox2->setBounds(150, 6, 86, 21);
  bar.ComboBox2->setTabStop(true);
  std::vector<std::string> operators(kOperadores.begin(), kOperadores.end());
  bar.ComboBox2->setItems(std::move(operators));
  bar.ComboBox2->setDropDownCount(9);
  bar.Word_Search = form.add<ui::Edit>(bar.Panel1, "Word_Search");
  bar.Word_Search->setBounds(240, 6, 180, 21);
  bar.Word_Search->setTabStop(true);

  bar.RadioMaiuscula = form.add<ui::RadioButton>(bar.Panel1, "RadioMaiuscula", "&Maiúsculas");
  bar.RadioMaiuscula->setBounds(6, 32, 80, 17);
  bar.RadioMinuscula = form.add<ui::RadioButton>(bar.Panel1, "RadioMinuscula", "Mi&núsculas");
  bar.RadioMinuscula->setBounds(90, 32, 80, 17);
  bar.RadioIdentico = form.add<ui::RadioButton>(bar.Panel1, "RadioIdentico", "&Idêntico");
  bar.RadioIdentico->setBounds(174, 32, 70, 17);
  bar.RadioMaiuscula->setChecked(true);
  // Named for screen readers: the bar has no captions.
  bar.ComboBox1->setAccessibleName("Coluna da pesquisa");
  bar.ComboBox2->setAccessibleName("Operador da pesquisa");
  bar.Word_Search->setAccessibleName("Texto da pesquisa");
  for (ui::Control* c : {static_cast<ui::Control*>(bar.RadioMaiuscula), static_cast<ui::Control*>(bar.RadioMinuscula),
                         static_cast<ui::Control*>(bar.RadioIdentico)})
    c->setTabStop(true);

  bar.PopupMenu1 = form.addMenu<ui::PopupMenu>("PopupMenu1");
  bar.OK1 = bar.PopupMenu1->add("OK1", "OK", ui::ShortCut{ui::vk::Return, ui::Shift::None});
  bar.Cancela1 = bar.PopupMenu1->add("Cancela1", "Cancela", ui::ShortCut{ui::vk::Escape, ui::Shift::None});
  bar.Localizar1 = bar.PopupMenu1->add("Localizar1", "&Localizar", ui::ShortCut{ui::vk::F3, ui::Shift::None});
  form.setPopupMenu(bar.PopupMenu1);
  return bar;
}

db::RowSet fetchRows(db::Connection& connection, std::vector<std::string> lines) {
  ui::WaitCursor wait;
  db::Query q(connection);
  q.setSql(std::move(lines));
  q.open();
  return q.takeRows();
}

std::vector<std::string> columnNames(const db::RowSet& rows) {
  std::vector<std::string> names;
  names.reserve(rows.columnCount());
  for (const db::Column& c : rows.columns()) names.push_back(c.name);
  return names;
}

}  // namespace rs::lookup
