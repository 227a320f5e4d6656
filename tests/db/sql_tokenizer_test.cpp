#include "db/embedded/sql_tokenizer.h"

#include <gtest/gtest.h>

namespace rs::db::embedded {
namespace {

struct TokenCase {
  const char* sql;
  std::vector<std::pair<TokenKind, std::string>> expected;  // significant tokens: kind, value
};

class TokenizerTest : public ::testing::TestWithParam<TokenCase> {};

TEST_P(TokenizerTest, SplitsIntoTheExpectedTokens) {
  const TokenCase& c = GetParam();
  auto tokens = significantTokens(tokenize(c.sql));
  ASSERT_EQ(tokens.size(), c.expected.size() + 1) << c.sql;  // + End
  for (size_t i = 0; i < c.expected.size(); ++i) {
    EXPECT_EQ(tokens[i].kind, c.expected[i].first) << c.sql << " token " << i;
    EXPECT_EQ(tokens[i].value, c.expected[i].second) << c.sql << " token " << i;
  }
  EXPECT_EQ(tokens.back().kind, TokenKind::End);
}

using K = TokenKind;
INSTANTIATE_TEST_SUITE_P(
    Cases, TokenizerTest,
    ::testing::Values(
        // Unquoted names fold to upper case; quoted ones keep case and accents.
        TokenCase{"select Logotipo \"Descrição\"", {{K::Identifier, "SELECT"}, {K::Identifier, "LOGOTIPO"},
                                                     {K::QuotedIdentifier, "Descrição"}}},
        // '' inside a literal is one quote; an empty literal stays a literal.
        TokenCase{"'O''Brien' ''", {{K::String, "O'Brien"}, {K::String, ""}}},
        // Bind names fold to upper case; ":=" is an operator, not a bind.
        TokenCase{":Chave :DADOS x := 1", {{K::BindVariable, "CHAVE"}, {K::BindVariable, "DADOS"},
                                           {K::Identifier, "X"}, {K::Operator, ":="}, {K::Number, "1"}}},
        // Program tags and line comments are trivia.
        TokenCase{"/*PRG#8896 */ SELECT -- note\n 1", {{K::Identifier, "SELECT"}, {K::Number, "1"}}},
        TokenCase{"a||b<>c<=d>=e!=f", {{K::Identifier, "A"}, {K::Operator, "||"}, {K::Identifier, "B"},
                                       {K::Operator, "<>"}, {K::Identifier, "C"}, {K::Operator, "<="},
                                       {K::Identifier, "D"}, {K::Operator, ">="}, {K::Identifier, "E"},
                                       {K::Operator, "!="}, {K::Identifier, "F"}}},
        // The outer-join marker is three plain tokens.
        TokenCase{"a.b(+)", {{K::Identifier, "A"}, {K::Operator, "."}, {K::Identifier, "B"}, {K::Operator, "("},
                             {K::Operator, "+"}, {K::Operator, ")"}}},
        TokenCase{"1.5 .25 1e3 12.", {{K::Number, "1.5"}, {K::Number, ".25"}, {K::Number, "1e3"},
                                      {K::Number, "12."}}},
        TokenCase{"vorna_fis.empresa", {{K::Identifier, "VORNA_FIS"}, {K::Operator, "."}, {K::Identifier, "EMPRESA"}}},
        TokenCase{"", {}}));

TEST(TokenizerTest, KeepsEveryCharacterInSomeToken) {
  const std::string sql = "SELECT a -- x\r\n FROM /* y */ t WHERE b = 'c''d' AND e = :F";
  std::string joined;
  for (const Token& t : tokenize(sql)) joined += t.text;
  EXPECT_EQ(joined, sql);
}

// A text literal holds what a VARCHAR2 holds: 4,000 bytes in SQL, 32,767
// in a PL/SQL block; one byte more is Oracle's error for it.
TEST(TokenizerTest, TextLiteralsHoldWhatAVarchar2Holds) {
  const auto error = [](const std::string& sql) -> std::string {
    try {
      tokenize(sql);
    } catch (const SqlSyntaxError& e) {
      return e.what();
    }
    return "";
  };
  const std::string sql4000(4000, 'x'), sql4000Accented = std::string(3998, 'x') + "ç";
  EXPECT_EQ(error("SELECT '" + sql4000 + "' FROM DUAL"), "");
  EXPECT_EQ(error("SELECT q'[" + sql4000 + "]' FROM DUAL"), "");
  EXPECT_EQ(error("SELECT '" + sql4000Accented + "' FROM DUAL"), "");
  for (const std::string& tooLong : {"'" + sql4000 + "x'", "q'[" + sql4000 + "x]'", "'" + sql4000Accented + "x'",
                                     "'" + sql4000 + "''x'", "'" + std::string(1 << 20, 'x') + "'"})
    EXPECT_TRUE(error("SELECT " + tooLong + " FROM DUAL").starts_with("ORA-01704: string literal too long at line 1, column 8"))
        << tooLong.size();
  const std::string plsql(32767, 'x');
  EXPECT_EQ(error("BEGIN VORNA.PKG_VORNA.SET_EMPRESA('" + plsql + "'); END;"), "");
  EXPECT_TRUE(error("/* a block */ BEGIN VORNA.PKG_VORNA.SET_EMPRESA('" + plsql + "x'); END;")
                  .starts_with("ORA-06550: PLS-00172: string literal too long"));
}

struct ErrorCase {
  const char* sql;
  const char* message;  // part of the expected message
};

class TokenizerErrorTest : public ::testing::TestWithParam<ErrorCase> {};

TEST_P(TokenizerErrorTest, NamesTheFaultAndWhereItIs) {
  try {
    tokenize(GetParam().sql);
    FAIL() << "no error for " << GetParam().sql;
  } catch (const SqlSyntaxError& e) {
    EXPECT_NE(std::string(e.what()).find(GetParam().message), std::string::npos) << e.what();
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, TokenizerErrorTest,
                         ::testing::Values(ErrorCase{"SELECT 'abc", "Unterminated text literal at line 1, column 8"},
                                           ErrorCase{"SELECT 1\n/* never closed", "Unterminated comment at line 2, column 1"},
                                           ErrorCase{"SELECT \"x", "Unterminated quoted identifier"},
                                           ErrorCase{"SELECT ?", "Unexpected character '?' at line 1, column 8"},
                                           ErrorCase{"SELECT \"\" FROM t", "Empty quoted identifier"}));

}  // namespace
}  // namespace rs::db::embedded
