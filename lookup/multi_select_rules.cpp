#include "lookup/multi_select_rules.h"

#include <algorithm>

#include "base/errors.h"
#include "base/text_encoding.h"

namespace rs::lookup {

namespace {

// Characters of a UTF-8 text (code points).
size_t characters(std::string_view s) {
  size_t n = 0;
  for (char c : s)
    if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++n;
  return n;
}

// Average character widths of the dialog's font: cells and bold titles,
// plus the cell's margins.
constexpr int kCellCharWidth = 6;
constexpr int kTitleCharWidth = 7;
constexpr int kCellPadding = 12;

size_t numberCharacters(const db::Cell& c) {
  if (const auto* i = std::get_if<int64_t>(&c)) return std::to_string(*i).size();
  if (std::holds_alternative<double>(c)) return 16;  // up to 15 significant digits and a separator
  return 0;
}

}  // namespace

SlotPlan planSlots(const std::vector<std::string>& columnNames, bool multiSelect, std::string_view nomeCampoAtivo) {
  SlotPlan plan;
  plan.column.fill(-1);
  std::vector<std::string> names;
  int sel = -1;  // the marks' column, in either mode
  for (size_t i = 0; i < columnNames.size(); ++i) {
    const size_t slot = multiSelect ? i : i + 1;
    if (slot < kFlagSlot) plan.column[slot] = static_cast<int>(i);
    const std::string upper = asciiUpper(columnNames[i]);
    if (!nomeCampoAtivo.empty() && upper == nomeCampoAtivo && plan.flagColumn < 0)
      plan.flagColumn = static_cast<int>(i);
    if (upper == "SEL" && sel < 0) sel = static_cast<int>(i);
  }
  if (multiSelect) plan.selColumn = sel;
  if (plan.flagColumn >= 0) plan.column[kFlagSlot] = plan.flagColumn;

  for (size_t i = 0; i < columnNames.size(); ++i)
    if (static_cast<int>(i) != plan.flagColumn) names.push_back(columnNames[i]);
  plan.n = names.size();

  plan.visible[kMarkSlot] = multiSelect && plan.column[kMarkSlot] >= 0;
  // Data slots from n (multi-select) or n + 1 (otherwise) up are hidden.
  const int lastVisible = static_cast<int>(plan.n) - (multiSelect ? 1 : 0);
  for (size_t slot = 1; slot < kFlagSlot; ++slot)
    plan.visible[slot] = static_cast<int>(slot) <= lastVisible && plan.column[slot] >= 0;

  for (size_t i = 0; i < columnNames.size(); ++i)
    // Nobody searches the marks, whether or not this mode shows them.
    if (static_cast<int>(i) != plan.flagColumn && static_cast<int>(i) != sel)
      plan.searchColumns.push_back(columnNames[i]);
  return plan;
}

int fitWidth(const db::RowSet& rows, size_t column, std::string_view title) {
  size_t longest = 0;
  const size_t n = rows.rowCount();
  for (size_t r = 0; r < n; ++r) {
    const db::Cell& c = rows.cell(r, column);
    if (const auto* s = std::get_if<std::string>(&c))
      longest = std::max(longest, characters(*s));
    else
      longest = std::max(longest, rows.column(column).type == db::FieldType::DateTime ? size_t{19} : numberCharacters(c));
  }
  const int cells = static_cast<int>(longest) * kCellCharWidth + kCellPadding;
  const int head = static_cast<int>(characters(title)) * kTitleCharWidth + kCellPadding;
  return std::max(cells, head);
}

int sharedWidth(int gridWidth, int fixedWidth, size_t columns) {
  if (columns == 0) return 0;
  // The list's border and a vertical scroll bar take their part first.
  const int usable = gridWidth - fixedWidth - 4 - 17;
  return std::max(kFirstDataColumnMinWidth, usable / static_cast<int>(columns));
}

AfterSearch afterSearch(size_t rowCount, bool vAtualizandoCheck, bool firstSearch) {
  if (rowCount == 0 || vAtualizandoCheck) return AfterSearch::Nothing;
  if (rowCount >= 2) return AfterSearch::FirstRowAndStop;
  return firstSearch ? AfterSearch::Nothing : AfterSearch::Accept;
}

void buildAnswer(const LookupRows& rows, bool multiSelect, int resultField, int selColumn,
                 std::optional<uint32_t> currentDataRow, std::vector<std::string>& out) {
  const db::RowSet& r = rows.rows();
  const size_t keyColumn = static_cast<size_t>(resultField + (multiSelect ? 1 : 0));
  auto key = [&](uint32_t row) {
    if (resultField < 0 || keyColumn >= r.columnCount())
      throw Error("Field index out of range (" + std::to_string(keyColumn + 1) + ")");
    return keyText(r, row, keyColumn);
  };
  const size_t count = r.rowCount();
  if (!multiSelect) {
    out.push_back(count == 0 ? std::string() : key(currentDataRow.value_or(0)));
    return;
  }
  if (count == 0) return;
  if (count == 1) {
    out.push_back(key(0));
    return;
  }
  if (selColumn < 0) throw Error("Field 'SEL' not found");
  for (uint32_t row = 0; row < count; ++row)
    if (rows.marked(row, static_cast<size_t>(selColumn))) out.push_back(key(row));
}

}  // namespace rs::lookup
