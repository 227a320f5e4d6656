#include "lookup/lookup_rows.h"

#include <algorithm>
#include <numeric>
#include <variant>

namespace rs::lookup {

namespace {

// U+00C0..U+00FF folded to a lower-case base letter; 0 for the two signs
// (multiplication, division) that are not letters.
constexpr char kLatin1Fold[64] = {
    'a', 'a', 'a', 'a', 'a', 'a', 'a', 'c', 'e', 'e', 'e', 'e', 'i', 'i', 'i', 'i',  // C0-CF
    'd', 'n', 'o', 'o', 'o', 'o', 'o', 0,   'o', 'u', 'u', 'u', 'u', 'y', 't', 's',  // D0-DF
    'a', 'a', 'a', 'a', 'a', 'a', 'a', 'c', 'e', 'e', 'e', 'e', 'i', 'i', 'i', 'i',  // E0-EF
    'd', 'n', 'o', 'o', 'o', 'o', 'o', 0,   'o', 'u', 'u', 'u', 'u', 'y', 't', 'y',  // F0-FF
};

// The next character's folded key at s[i], advancing i. ASCII letters
// lower-cased, Latin-1 letters to their base letter (in the ASCII range),
// anything else by its bytes above the ASCII range.
unsigned foldedAt(const std::string& s, size_t& i) {
  const auto b = static_cast<unsigned char>(s[i]);
  if (b < 0x80) {
    ++i;
    return (b >= 'A' && b <= 'Z') ? b + 32u : b;
  }
  if (b == 0xC3 && i + 1 < s.size()) {
    const auto c = static_cast<unsigned char>(s[i + 1]);
    if (c >= 0x80 && c <= 0xBF) {
      i += 2;
      const char f = kLatin1Fold[c - 0x80];
      return f ? static_cast<unsigned char>(f) : 0x100u + c;
    }
  }
  ++i;
  return 0x200u + b;
}

bool isNumber(const db::Cell& c) { return std::holds_alternative<int64_t>(c) || std::holds_alternative<double>(c); }
double numberOf(const db::Cell& c) {
  if (const auto* i = std::get_if<int64_t>(&c)) return static_cast<double>(*i);
  return std::get<double>(c);
}

bool isZero(const db::Cell& c) {
  if (const auto* i = std::get_if<int64_t>(&c)) return *i == 0;
  if (const auto* d = std::get_if<double>(&c)) return *d == 0;
  if (const auto* s = std::get_if<std::string>(&c)) return *s == "0";
  return false;
}

}  // namespace

int compareText(const std::string& a, const std::string& b) {
  size_t i = 0, j = 0;
  while (i < a.size() && j < b.size()) {
    // Plain ASCII on both sides: the common case, without decoding.
    const unsigned x = foldedAt(a, i), y = foldedAt(b, j);
    if (x != y) return x < y ? -1 : 1;
  }
  if (i < a.size()) return 1;
  if (j < b.size()) return -1;
  const int raw = a.compare(b);
  return raw < 0 ? -1 : raw > 0 ? 1 : 0;
}

int compareCells(const db::Cell& a, const db::Cell& b) {
  const bool nullA = std::holds_alternative<std::monostate>(a), nullB = std::holds_alternative<std::monostate>(b);
  if (nullA || nullB) return nullA == nullB ? 0 : nullA ? 1 : -1;
  if (const auto* x = std::get_if<int64_t>(&a))
    if (const auto* y = std::get_if<int64_t>(&b)) return *x < *y ? -1 : *x > *y ? 1 : 0;
  const bool numA = isNumber(a), numB = isNumber(b);
  if (numA && numB) {
    const double x = numberOf(a), y = numberOf(b);
    return x < y ? -1 : x > y ? 1 : 0;
  }
  if (numA != numB) return numA ? -1 : 1;
  const auto* sa = std::get_if<std::string>(&a);
  const auto* sb = std::get_if<std::string>(&b);
  if (sa && sb) return compareText(*sa, *sb);
  if (sa != nullptr) return -1;  // texts before bytes
  if (sb != nullptr) return 1;
  return 0;  // two byte strings: left in the statement's order
}

bool isOne(const db::Cell& c) {
  if (const auto* i = std::get_if<int64_t>(&c)) return *i == 1;
  if (const auto* d = std::get_if<double>(&c)) return *d == 1;
  if (const auto* s = std::get_if<std::string>(&c)) return *s == "1";
  return false;
}

std::string keyText(const db::RowSet& rows, size_t row, size_t column) {
  const db::Field f = rows.field(row, column);
  if (const auto* d = std::get_if<double>(&f.cell()); d && f.type() != db::FieldType::DateTime) {
    // Whole numbers without a fraction part: an order number 1234, not 1234.0.
    if (*d == static_cast<double>(static_cast<int64_t>(*d)) && *d > -1e15 && *d < 1e15)
      return std::to_string(static_cast<int64_t>(*d));
  }
  return f.asString();
}

void LookupRows::assign(db::RowSet rows) {
  rows_ = std::move(rows);
  order_.resize(rows_.rowCount());
  std::iota(order_.begin(), order_.end(), uint32_t{0});
  if (sortColumn_ >= 0 && static_cast<size_t>(sortColumn_) < rows_.columnCount())
    applySort();
  else
    sortColumn_ = -1;
}

void LookupRows::clear() {
  rows_ = db::RowSet();
  order_.clear();
  order_.shrink_to_fit();
  sortColumn_ = -1;
  ascending_ = true;
}

size_t LookupRows::shownPosition(uint32_t dataRow) const {
  if (sortColumn_ < 0) return dataRow < order_.size() ? dataRow : order_.size();
  const auto it = std::find(order_.begin(), order_.end(), dataRow);
  return static_cast<size_t>(it - order_.begin());
}

void LookupRows::sortBy(size_t column, bool ascending) {
  if (column >= rows_.columnCount()) return;
  sortColumn_ = static_cast<int>(column);
  ascending_ = ascending;
  applySort();
}

void LookupRows::clearSort() {
  sortColumn_ = -1;
  std::iota(order_.begin(), order_.end(), uint32_t{0});
}

void LookupRows::applySort() {
  // From the statement's order, so that equal rows keep it in both directions.
  std::iota(order_.begin(), order_.end(), uint32_t{0});
  const size_t col = static_cast<size_t>(sortColumn_);
  const db::RowSet& r = rows_;
  if (ascending_)
    std::stable_sort(order_.begin(), order_.end(),
                     [&](uint32_t x, uint32_t y) { return compareCells(r.cell(x, col), r.cell(y, col)) < 0; });
  else
    std::stable_sort(order_.begin(), order_.end(),
                     [&](uint32_t x, uint32_t y) { return compareCells(r.cell(y, col), r.cell(x, col)) < 0; });
}

void LookupRows::markAll(size_t selColumn, MarkAction action) {
  if (selColumn >= rows_.columnCount()) return;
  for (uint32_t row : order_) {
    bool mark = action == MarkAction::Mark;
    if (action == MarkAction::Invert) mark = isZero(rows_.cell(row, selColumn));
    rows_.setCell(row, selColumn, db::Cell(int64_t{mark ? 1 : 0}));
  }
}

void LookupRows::setMark(uint32_t dataRow, size_t selColumn, bool marked) {
  rows_.setCell(dataRow, selColumn, db::Cell(int64_t{marked ? 1 : 0}));
}

bool LookupRows::marked(uint32_t dataRow, size_t selColumn) const { return isOne(rows_.cell(dataRow, selColumn)); }

}  // namespace rs::lookup
