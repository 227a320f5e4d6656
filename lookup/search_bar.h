#pragma once
// The parts both lookup dialogs share: the toolbar commands "&OK",
// "&Cancela" and "&Localizar", the search bar (search column, operator,
// search box, case mode), the popup menu with Enter, Esc and F3, and the
// statement run that keeps the database-wait cursor up while it fetches.
#include <string>
#include <vector>

#include "db/connection.h"
#include "db/row_set.h"
#include "framework/global_form7.h"
#include "lookup/lookup_statements.h"
#include "ui/check_box.h"
#include "ui/combo_box.h"
#include "ui/edit.h"
#include "ui/panel.h"
#include "ui/popup_menu.h"
#include "ui/toolbar.h"

namespace rs::lookup {

struct SearchBar {
  ui::FlatButton* B_OK;
  ui::FlatButton* B_Cancela;
  ui::FlatButton* B_Localiza;
  ui::Panel* Panel1;
  ui::ComboBox* ComboBox1;  // search column
  ui::ComboBox* ComboBox2;  // operator
  ui::Edit* Word_Search;
  ui::RadioButton* RadioMaiuscula;
  ui::RadioButton* RadioMinuscula;
  ui::RadioButton* RadioIdentico;
  ui::PopupMenu* PopupMenu1;
  ui::MenuItem* OK1;
  ui::MenuItem* Cancela1;
  ui::MenuItem* Localizar1;

  // The search as the bar sets it now.
  SearchTerm term() const;
  // "&Localizar" is enabled exactly while the search box holds text.
  void updateLocalizaEnabled();
};

// Builds the commands, the search bar (height `barHeight`, on top below the
// toolbar) and the popup menu on `form`; the handlers are the dialog's.
SearchBar buildSearchBar(framework::TCF_Global_Form7& form, int barHeight);

// Runs `lines` on `connection` and fetches the whole result, with the
// database-wait cursor up meanwhile (also when it fails).
db::RowSet fetchRows(db::Connection& connection, std::vector<std::string> lines);

// The names of a result's columns, in order.
std::vector<std::string> columnNames(const db::RowSet& rows);

}  // namespace rs::lookup
