#pragma once
// Small helpers for the report engine's tests: row sets written inline and
// pages read back as lines of text.
#include <string>
#include <vector>

#include "db/row_set.h"
#include "reporting/page.h"
#include "reporting/page_dump.h"

namespace rs::reporting::test {

// Columns as (name, type) pairs.
inline db::RowSet makeRows(std::vector<std::pair<std::string, db::FieldType>> columns,
                           std::vector<std::vector<db::Cell>> rows) {
  std::vector<db::Column> cols;
  for (auto& [name, type] : columns) {
    db::Column c;
    c.name = name;
    c.type = type;
    cols.push_back(std::move(c));
  }
  db::RowSet set(std::move(cols));
  for (auto& r : rows) set.appendRow(std::move(r));
  return set;
}

// A page as the lines a reader sees, the texts of one line joined by a blank.
inline std::vector<std::string> lines(const Page& page) {
  std::vector<std::string> out = pageLines(page);
  for (std::string& l : out)
    for (size_t at; (at = l.find(" | ")) != std::string::npos;) l.replace(at, 3, " ");
  return out;
}

inline std::vector<std::vector<std::string>> allLines(const PageList& pages) {
  std::vector<std::vector<std::string>> out;
  for (const Page& p : pages.pages) out.push_back(lines(p));
  return out;
}

template <class T>
std::vector<const T*> itemsOf(const Page& page) {
  std::vector<const T*> out;
  for (const Primitive& p : page.items)
    if (auto* t = std::get_if<T>(&p)) out.push_back(t);
  return out;
}

inline const TextRun* findText(const Page& page, const std::string& text) {
  for (const TextRun* t : itemsOf<TextRun>(page))
    if (t->text == text) return t;
  return nullptr;
}

}  // namespace rs::reporting::test
