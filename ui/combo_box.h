#pragma once
// Drop-down lists: ComboBox (a fixed list of texts, not editable) and
// LookupList (the rows of a row set: one column is the key, another the
// text shown). OnChange fires when the user picks an entry, not when code
// sets ItemIndex; OnSelect whenever the user picks one from the open list.
#include <string>
#include <vector>

#include "db/row_set.h"
#include "ui/control.h"

namespace rs::ui {

class ComboBox : public Control {
 public:
  ComboBox(Form& form, Control* parent, std::string name);

  const std::vector<std::string>& items() const { return items_; }
  void setItems(std::vector<std::string> items);
  // -1: nothing chosen.
  int itemIndex() const { return itemIndex_; }
  void setItemIndex(int i);
  // The chosen entry's text, empty when none.
  std::string text() const;
  int dropDownCount() const { return dropDownCount_; }
  void setDropDownCount(int n) { dropDownCount_ = n; }

  // Fires when the user closes the open list on an entry, the one already
  // chosen too (OnChange fires first when the choice changed).
  NotifyEvent OnSelect;

  // The user picked entry i (backend side): a change fires OnChange.
  void userPicked(int i);
  // The user closed the open list on entry i (backend side).
  void userChose(int i);

 private:
  std::vector<std::string> items_;
  int itemIndex_ = -1;
  int dropDownCount_ = 8;
};

class LookupList : public ComboBox {
 public:
  LookupList(Form& form, Control* parent, std::string name);
  // Binds the list to `rows` (not owned; it must outlive the binding):
  // `keyField` gives each entry's key, `listField` its text.
  void setListSource(const db::RowSet* rows, std::string keyField, std::string listField);
  // Re-reads the rows (after the row set was fetched again); the chosen key
  // stays chosen when it is still there.
  void refresh();
  const db::RowSet* rows() const { return rows_; }
  // The key of the chosen row; null when none is chosen.
  db::Cell keyValue() const;
  // Chooses the row whose key equals `key` (numbers compare by value,
  // texts exactly); nothing is chosen when no row has it.
  void setKeyValue(const db::Cell& key);

 private:
  const db::RowSet* rows_ = nullptr;
  std::string keyField_, listField_;
};

}  // namespace rs::ui
