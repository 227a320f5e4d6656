// The lookup dialogs' statements: the search condition for each case mode
// and operator, the active-flag line, the order line, and what the built
// statements find when the embedded server runs them.
#include "lookup/lookup_statements.h"

#include <gtest/gtest.h>

#include <memory>

#include "db/query.h"
#include "session/session_fixture.h"
#include "support/test_database.h"

namespace rs::lookup {
namespace {

struct ConditionCase {
  SearchTerm term;
  const char* line;
};

void PrintTo(const ConditionCase& c, std::ostream* o) { *o << c.line; }

class SearchConditionTest : public ::testing::TestWithParam<ConditionCase> {};

TEST_P(SearchConditionTest, BuildsTheConditionLine) { EXPECT_EQ(searchConditionLine(GetParam().term), GetParam().line); }

INSTANTIATE_TEST_SUITE_P(
    Cases, SearchConditionTest,
    ::testing::Values(
        ConditionCase{{"Descrição", "Contendo", "abc", CaseMode::Maiusculas}, "WHERE Upper(\"Descrição\") LIKE '%ABC%' "},
        ConditionCase{{"Destino", "Iniciado", "  Ue \t", CaseMode::Minusculas}, "WHERE Lower(\"Destino\") LIKE 'ue%' "},
        ConditionCase{{"Destino", "Finalizado", "Ue", CaseMode::Identico}, "WHERE \"Destino\" LIKE '%Ue' "},
        // Accented letters change case as the server's Upper/Lower change
        // the column's; other characters stay as typed.
        ConditionCase{{"Descrição", "=", "descrição", CaseMode::Maiusculas}, "WHERE Upper(\"Descrição\") = 'DESCRIÇÃO' "},
        ConditionCase{{"Descrição", "<>", "AÇÃO", CaseMode::Minusculas}, "WHERE Lower(\"Descrição\") <> 'ação' "},
        ConditionCase{{"Descrição", "Iniciado", "acém", CaseMode::Maiusculas}, "WHERE Upper(\"Descrição\") LIKE 'ACÉM%' "},
        ConditionCase{{"Descrição", "=", "contrafilé 1/2 «ß»", CaseMode::Maiusculas},
                      "WHERE Upper(\"Descrição\") = 'CONTRAFILÉ 1/2 «ß»' "},
        ConditionCase{{"Descrição", "Contendo", "MÚSCULO ŒÿŸ", CaseMode::Minusculas},
                      "WHERE Lower(\"Descrição\") LIKE '%músculo œÿÿ%' "},
        // A quotation mark stays inside the literal; % and _ stay wildcards.
        ConditionCase{{"Descrição", "Contendo", "d'oro", CaseMode::Identico}, "WHERE \"Descrição\" LIKE '%d''oro%' "},
        ConditionCase{{"Destino", ">=", "5_%", CaseMode::Identico}, "WHERE \"Destino\" >= '5_%' "},
        ConditionCase{{"Destino", "<", "", CaseMode::Maiusculas}, "WHERE Upper(\"Destino\") < '' "},
        ConditionCase{{"Destino", "<=", "b", CaseMode::Identico}, "WHERE \"Destino\" <= 'b' "},
        ConditionCase{{"Destino", ">", "b", CaseMode::Identico}, "WHERE \"Destino\" > 'b' "}));

TEST(PredicadoTest, TrimsAndDoublesQuotes) {
  EXPECT_EQ(Predicado("Contendo", "  x'y''z \r\n"), "LIKE '%x''y''''z%' ");
  EXPECT_EQ(Predicado("Iniciado", ""), "LIKE '%' ");
  EXPECT_EQ(Predicado("=", " 12 "), "= '12' ");
}

TEST(ActiveFlagLineTest, FollowsTheStateBoxes) {
  EXPECT_EQ(activeFlagLine("ATIVO", true, false), " AND ATIVO = 1 ");
  EXPECT_EQ(activeFlagLine("ATIVO", false, true), " AND ATIVO = 0 ");
  EXPECT_EQ(activeFlagLine("ATIVO", true, true), "");
  EXPECT_EQ(detectActiveFlagColumn("select x, inativos from t"), "ATIVO");  // inside a longer word too
  EXPECT_EQ(detectActiveFlagColumn("select x from t"), "");
}

TEST(MultiSelectStatementTest, ConditionAfterTheWhereMarkerFlagAfterTheOrderByMarker) {
  const SearchTerm term{"Descrição", "Contendo", "boi", CaseMode::Maiusculas};
  EXPECT_EQ(multiSelectSearchStatement("select 0 SEL, a from t", term, "ATIVO", true, false),
            (std::vector<std::string>{"SELECT T.*  FROM (", "select 0 SEL, a from t", ") T ", "/* Clausula WHERE */",
                                      "WHERE Upper(\"Descrição\") LIKE '%BOI%' ", "/* Clausula ORDER BY */",
                                      " AND ATIVO = 1 "}));
  // Without an active-flag column nothing follows the ORDER BY marker.
  EXPECT_EQ(multiSelectSearchStatement("select 0 SEL, a from t", term, "", true, false).back(), "/* Clausula ORDER BY */");
}

TEST(SinglePickStatementTest, SearchAndOrderEachReplaceOnlyTheirPart) {
  std::vector<std::string> lines = singlePickStatement("select a from t", "  Descrição \t");
  EXPECT_EQ(lines, (std::vector<std::string>{"SELECT * FROM (", "select a from t", ")", "/* Clausula WHERE */",
                                             "/* Clausula ORDER BY */", "ORDER BY \"Descrição\""}));
  EXPECT_EQ(singlePickStatement("select a from t", "").size(), 5u);

  replaceSearchCondition(lines, "WHERE \"A\" = '1' ");
  replaceSearchCondition(lines, "WHERE \"A\" = '2' ");  // a second search replaces the first
  replaceOrderBy(lines, "Nome \"curto\"");
  replaceOrderBy(lines, "B");  // a second click replaces the first
  replaceSearchCondition(lines, "WHERE \"A\" = '3' ");
  EXPECT_EQ(lines, (std::vector<std::string>{"SELECT * FROM (", "select a from t", ")", "/* Clausula WHERE */",
                                             "WHERE \"A\" = '3' ", "/* Clausula ORDER BY */", "ORDER BY \"B\""}));
  replaceOrderBy(lines, "Nome \"curto\"");
  EXPECT_EQ(lines.back(), "ORDER BY \"Nome \"\"curto\"\"\"");
  EXPECT_EQ(lines[4], "WHERE \"A\" = '3' ");
}

// The statements as the server runs them: slaughter destinations, one of
// them inactive, one with a quotation mark, one without a description of
// its own case; through each driver, the Oracle one by the client stand-in.
class LookupOnServerTest : public ::testing::TestWithParam<test::Driver> {
 protected:
  void SetUp() override {
    char* err = nullptr;
    ASSERT_EQ(sqlite3_exec(db_.admin().handle(), R"sql(
INSERT INTO VORNA_PEC__DESTINO_ABATE (ID_DESTINO_ABATE, SIGLA, DESCRICAO, TIPO_DESTINO, ATIVO) VALUES
  (1, 'UE', 'UNIÃO EUROPEIA', 'D', 1),
  (2, 'CHN', 'CHINA', 'D', 1),
  (3, 'HL', 'HILTON', 'D', 0),
  (4, 'DOR', 'CARNES D''ORO', 'D', 1),
  (5, 'ue2', 'uniao europeia', 'D', 1);
)sql",
                           nullptr, nullptr, &err),
              SQLITE_OK)
        << err;
    library_ = test::makeLibrary(db_, GetParam());
  }

  std::vector<std::string> codes(const std::vector<std::string>& lines) {
    db::Query q(library_->DBXConnection);
    q.setSql(lines);
    q.open();
    std::vector<std::string> out;
    for (; !q.eof(); q.next()) out.push_back(q.fieldByName("Destino").asString());
    return out;
  }
  std::vector<std::string> search(const SearchTerm& term, bool ativos = true, bool inativos = true) {
    return codes(multiSelectSearchStatement(kDestinos, term, detectActiveFlagColumn(kDestinos), ativos, inativos));
  }

  static constexpr const char* kDestinos =
      "select 0 SEL ,d.sigla \"Destino\" ,d.descricao \"Descrição\" ,ativo from vorna_pec.destino_abate d "
      "order by sigla";
  test::TestDatabase db_;
  std::unique_ptr<session::TGlobal_Library> library_;
};

TEST_P(LookupOnServerTest, CaseModesMatchAsTheServerCompares) {
  // Capitals: both sides upper-cased, so the small-letter row matches too.
  EXPECT_EQ(search({"Destino", "Iniciado", "u", CaseMode::Maiusculas}), (std::vector<std::string>{"UE", "ue2"}));
  EXPECT_EQ(search({"Destino", "Iniciado", "U", CaseMode::Minusculas}), (std::vector<std::string>{"UE", "ue2"}));
  // Identical: LIKE compares letter case as typed.
  EXPECT_EQ(search({"Destino", "Iniciado", "u", CaseMode::Identico}), (std::vector<std::string>{"ue2"}));
  EXPECT_EQ(search({"Descrição", "Contendo", "EUROPEIA", CaseMode::Identico}), (std::vector<std::string>{"UE"}));
  // Accented letters: the typed text is cased as the server cases the
  // column, so "união" finds "UNIÃO EUROPEIA" (and not "uniao europeia").
  EXPECT_EQ(search({"Descrição", "Iniciado", "união", CaseMode::Maiusculas}), (std::vector<std::string>{"UE"}));
  EXPECT_EQ(search({"Descrição", "Iniciado", "UNIÃO", CaseMode::Minusculas}), (std::vector<std::string>{"UE"}));
}

TEST_P(LookupOnServerTest, OperatorsAndQuotedValues) {
  EXPECT_EQ(search({"Descrição", "=", "CARNES D'ORO", CaseMode::Identico}), (std::vector<std::string>{"DOR"}));
  EXPECT_EQ(search({"Descrição", "Finalizado", "d'oro", CaseMode::Maiusculas}), (std::vector<std::string>{"DOR"}));
  EXPECT_EQ(search({"Destino", ">", "HL", CaseMode::Identico}), (std::vector<std::string>{"UE", "ue2"}));
  EXPECT_EQ(search({"Destino", "<>", "UE", CaseMode::Identico}),
            (std::vector<std::string>{"CHN", "DOR", "HL", "ue2"}));
  // An empty box: "Contendo" lists every row with a value, "=" none (an
  // empty text is null).
  EXPECT_EQ(search({"Descrição", "Contendo", "", CaseMode::Maiusculas}).size(), 5u);
  EXPECT_TRUE(search({"Descrição", "=", "", CaseMode::Maiusculas}).empty());
}

TEST_P(LookupOnServerTest, ActiveFlagLineFiltersTheRows) {
  const SearchTerm all{"Descrição", "Contendo", "", CaseMode::Maiusculas};
  EXPECT_EQ(search(all, true, false), (std::vector<std::string>{"CHN", "DOR", "UE", "ue2"}));
  EXPECT_EQ(search(all, false, true), (std::vector<std::string>{"HL"}));
  EXPECT_EQ(search(all, true, true).size(), 5u);
}

TEST_P(LookupOnServerTest, SinglePickOrdersByAQuotedColumn) {
  std::vector<std::string> lines = singlePickStatement(kDestinos, " Descrição ");
  EXPECT_EQ(codes(lines), (std::vector<std::string>{"DOR", "CHN", "HL", "UE", "ue2"}));
  // The search keeps the order; a new order keeps the search.
  replaceSearchCondition(lines, searchConditionLine({"Descrição", "Contendo", "c", CaseMode::Maiusculas}));
  EXPECT_EQ(codes(lines), (std::vector<std::string>{"DOR", "CHN"}));
  replaceOrderBy(lines, "Destino");
  EXPECT_EQ(codes(lines), (std::vector<std::string>{"CHN", "DOR"}));
  replaceSearchCondition(lines, searchConditionLine({"Destino", "<>", "x", CaseMode::Identico}));
  EXPECT_EQ(codes(lines), (std::vector<std::string>{"CHN", "DOR", "HL", "UE", "ue2"}));
}

INSTANTIATE_TEST_SUITE_P(Drivers, LookupOnServerTest,
                         ::testing::Values(test::Driver::Embedded, test::Driver::Oracle),
                         [](const auto& info) { return std::string(test::driverName(info.param)); });

}  // namespace
}  // namespace rs::lookup
