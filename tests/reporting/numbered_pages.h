#pragma once
// A report of `pages` pages for the viewer and printing tests: an A4 page
// whose detail band fills the body, so that row n is page n. Each page
// shows "Linha <n>" at the top left, a "Página n" number at the bottom
// right and a rule below the text; every fifth row also reads "Marca".
#include <memory>
#include <string>

#include "db/row_set.h"
#include "reporting/document.h"
#include "reporting/report_test_support.h"

namespace rs::reporting::test {

struct NumberedPages {
  db::RowSet rows;
  std::unique_ptr<Report> report;
};

inline NumberedPages numberedPages(int pages) {
  NumberedPages n;
  std::vector<std::vector<db::Cell>> rows;
  for (int i = 1; i <= pages; ++i)
    rows.push_back({std::string("Linha ") + std::to_string(i), std::string(i % 5 == 0 ? "Marca" : "")});
  n.rows = makeRows({{"NOME", db::FieldType::Text}, {"NOTA", db::FieldType::Text}}, std::move(rows));
  n.report = std::make_unique<Report>();
  Report& r = *n.report;
  r.main.data = &n.rows;
  r.pageFooter.height = 10;
  SystemVariable number;
  number.box = {150, 2, 30, 0};
  number.align = Align::Right;
  r.pageFooter.add(number);
  r.main.detail.height = r.page.heightMm - r.page.marginTop - r.page.marginBottom - r.pageFooter.height;
  DbText name;
  name.box = {0, 0, 80, 0};
  name.field = "NOME";
  name.font = {FontStyle::Bold, 12};
  r.main.detail.add(name);
  DbText note;
  note.box = {100, 0, 80, 0};
  note.field = "NOTA";
  note.font = name.font;
  r.main.detail.add(note);
  Line rule;
  rule.box = {0, 8, 184.6, 0};
  r.main.detail.add(rule);
  return n;
}

}  // namespace rs::reporting::test
