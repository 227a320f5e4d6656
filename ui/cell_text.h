#pragma once
// How grids and lookup lists show a row set's cells: numbers and dates with
// the module's regional settings (read at each call), texts as they are.
#include <string>

#include "db/row_set.h"

namespace rs::ui {

// Null: empty. Whole numbers: plain digits. Decimals: up to 15 significant
// digits, the locale's decimal separator, no thousands separators. Dates:
// the short date format, with " hh:nn:ss" when the time is not midnight.
std::string cellDisplayText(const db::Cell& cell, db::FieldType type);

// Numbers compare by value whatever their kind; texts exactly; null equals
// only null.
bool cellsEqual(const db::Cell& a, const db::Cell& b);

}  // namespace rs::ui
