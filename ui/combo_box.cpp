#include "ui/combo_box.h"

#include <variant>

#include "ui/cell_text.h"

namespace rs::ui {

ComboBox::ComboBox(Form& form, Control* parent, std::string name) : Control(form, parent, std::move(name), ControlKind::ComboBox) {}

void ComboBox::setItems(std::vector<std::string> items) {
  items_ = std::move(items);
  if (itemIndex_ >= int(items_.size())) itemIndex_ = -1;
  changed(Aspect::Items);
  changed(Aspect::ItemIndex);
}

void ComboBox::setItemIndex(int i) {
  if (i < -1 || i >= int(items_.size())) i = -1;
  if (i == itemIndex_) return;
  itemIndex_ = i;
  changed(Aspect::ItemIndex);
}

std::string ComboBox::text() const { return itemIndex_ >= 0 ? items_[size_t(itemIndex_)] : std::string(); }

void ComboBox::userPicked(int i) {
  if (i < -1 || i >= int(items_.size()) || i == itemIndex_) return;
  itemIndex_ = i;
  changed(Aspect::ItemIndex);
  nativeChanged();
}

void ComboBox::userChose(int i) {
  if (i < 0 || i >= int(items_.size())) return;
  userPicked(i);
  fire(OnSelect);
}

LookupList::LookupList(Form& form, Control* parent, std::string name) : ComboBox(form, parent, std::move(name)) {}

void LookupList::setListSource(const db::RowSet* rows, std::string keyField, std::string listField) {
  rows_ = rows;
  keyField_ = std::move(keyField);
  listField_ = std::move(listField);
  refresh();
}

void LookupList::refresh() {
  db::Cell chosen = keyValue();
  std::vector<std::string> items;
  if (rows_) {
    int listCol = rows_->findColumn(listField_);
    for (size_t r = 0; r < rows_->rowCount(); ++r)
      items.push_back(listCol >= 0 ? cellDisplayText(rows_->cell(r, size_t(listCol)), rows_->column(size_t(listCol)).type) : std::string());
  }
  setItems(std::move(items));
  setItemIndex(-1);
  setKeyValue(chosen);
}

db::Cell LookupList::keyValue() const {
  if (!rows_ || itemIndex() < 0 || size_t(itemIndex()) >= rows_->rowCount()) return {};
  int keyCol = rows_->findColumn(keyField_);
  if (keyCol < 0) return {};
  return rows_->cell(size_t(itemIndex()), size_t(keyCol));
}

void LookupList::setKeyValue(const db::Cell& key) {
  int found = -1;
  if (rows_ && !std::holds_alternative<std::monostate>(key)) {
    int keyCol = rows_->findColumn(keyField_);
    for (size_t r = 0; keyCol >= 0 && r < rows_->rowCount() && found < 0; ++r)
      if (cellsEqual(rows_->cell(r, size_t(keyCol)), key)) found = int(r);
  }
  setItemIndex(found);
}

}  // namespace rs::ui
