#pragma once
// The multi-select dialog's rules that need no window: which result column
// each of the grid's eleven slots shows and which slots are visible, the
// search-column list, how wide the columns are, what a search does once its
// rows are in, and the answer of OK.
#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "db/row_set.h"
#include "lookup/lookup_rows.h"

namespace rs::lookup {

// Slot 0 is the mark column, slots 1 to 9 the data columns, slot 10 the
// hidden active-flag column.
inline constexpr size_t kSlotCount = 11;
inline constexpr size_t kMarkSlot = 0;
inline constexpr size_t kFlagSlot = 10;
inline constexpr int kMarkColumnWidth = 41;
inline constexpr int kFirstDataColumnMinWidth = 50;

struct SlotPlan {
  std::array<int, kSlotCount> column;  // result column bound to each slot; -1 none
  std::array<bool, kSlotCount> visible{};
  // The search-column list: the result's names without SEL and without the
  // active-flag column, in result order.
  std::vector<std::string> searchColumns;
  int selColumn = -1;   // multi-select mode: the column named SEL
  int flagColumn = -1;  // the column named nomeCampoAtivo
  // The names left once the flag column is out, SEL still counted; up to 3
  // the visible columns share the grid's width, beyond it each fits its
  // content.
  size_t n = 0;
  bool shareWidth() const { return n <= 3; }
};

// Binds the result's columns (names as the statement gives them) to the
// slots: result column i to slot i in multi-select mode (so SEL lands in
// the mark column), to slot i + 1 otherwise; columns beyond slot 9 are not
// shown. Visible: the mark column only in multi-select mode; data slots up
// to n - 1 (multi-select) or n (otherwise); never slot 10.
SlotPlan planSlots(const std::vector<std::string>& columnNames, bool multiSelect, std::string_view nomeCampoAtivo);

// The width that shows a column's title (bold) and every value of its
// cells, in pixels at 96 dpi for the dialog's 8-point font.
int fitWidth(const db::RowSet& rows, size_t column, std::string_view title);
// The grid's width shared by `columns` visible columns (besides the fixed
// mark column, `fixedWidth`), at least kFirstDataColumnMinWidth each.
int sharedWidth(int gridWidth, int fixedWidth, size_t columns);

// What a search does once its rows are in. An empty result, or a search on
// behalf of the state boxes (or the first one, when the dialog is shown):
// nothing. Two or more rows: the first row becomes current and the command
// that ran the search stops there. Exactly one row: the dialog is accepted.
// Refused: the search did not run (neither state box ticked); the command
// stops and the rows stay.
enum class AfterSearch { Nothing, FirstRowAndStop, Accept, Refused };
AfterSearch afterSearch(size_t rowCount, bool vAtualizandoCheck, bool firstSearch);

// The answer of OK, appended to `out` entry by entry (so that an error part
// way leaves what was gathered): in multi-select mode the key (column
// `resultField` + 1) of the only row whatever its mark, nothing for no row,
// else the keys of the rows whose SEL is 1 in the result's own order;
// otherwise the key (column `resultField`) of the current row, or an empty
// text when there is no row. Throws rs::Error when a column is missing.
void buildAnswer(const LookupRows& rows, bool multiSelect, int resultField, int selColumn,
                 std::optional<uint32_t> currentDataRow, std::vector<std::string>& out);

}  // namespace rs::lookup
