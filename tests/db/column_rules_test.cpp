// Values stored into sized columns answer as Oracle does: text too long for
// VARCHAR2(n) / CHAR(n) fails with ORA-12899 naming the column, a number is
// rounded to the scale of NUMBER(p,s) and fails with ORA-01438 when it has
// too many digits before the point; literals beyond NUMBER's range fail with
// ORA-01426. So an extract Oracle would refuse is refused here too.
#include <gtest/gtest.h>

#include "db/database_error.h"
#include "db/query.h"
#include "support/test_database.h"

namespace rs::db {
namespace {

class ColumnRules : public ::testing::Test {
 protected:
  void SetUp() override {
    connection_ = db_.connection();
    test::enableTestRole(*connection_);
  }

  // The error of running `sql` ("" when it runs).
  std::string run(const std::string& sql, Binds binds = {}) {
    Query q(*connection_);
    q.addLine(sql);
    for (auto& [n, v] : binds) q.setValue(n, v);
    try {
      if (sql.starts_with("SELECT"))
        q.open();
      else
        q.execSQL();
    } catch (const DatabaseError& e) {
      return e.what();
    }
    return "";
  }

  std::string value(const std::string& sql) {
    Query q(*connection_);
    q.addLine(sql);
    q.open();
    if (q.isEmpty()) return "(no row)";
    const RowSet& rows = q.rows();
    const Field f = rows.field(0, 0);
    return f.isNull() ? "NULL" : f.asString();
  }

  test::TestDatabase db_;
  std::unique_ptr<Connection> connection_;
};

struct Stored {
  const char* what;
  std::string sql;
  const char* error;  // the start of the expected error, "" for none
};

TEST_F(ColumnRules, TextLongerThanItsColumnIsRefused) {
  const std::string sixty(60, 'a');
  const Stored cases[] = {
      {"VARCHAR2(60) full", "INSERT INTO VORNA_PCP.PROCEDENCIA VALUES (1, '" + sixty + "')", ""},
      {"VARCHAR2(60) by one",
       "INSERT INTO VORNA_PCP.PROCEDENCIA VALUES (2, '" + sixty + "b')",
       "ORA-12899: value too large for column \"VORNA_PCP\".\"PROCEDENCIA\".\"DESCRICAO\" (actual: 61, maximum: 60)"},
      // Characters, not UTF-8 bytes: the plant's character set has one byte each.
      {"accented letters", "INSERT INTO VORNA_PCP.PROCEDENCIA VALUES (3, '" + std::string(30, 'a') +
                               std::string(15, 'a') + "çãoçãoçãoçãoção')", ""},
      {"CHAR(1)", "INSERT INTO VORNA_PEC.DESTINO_ABATE (ID_DESTINO_ABATE, SIGLA, DESCRICAO, TIPO_DESTINO) "
                  "VALUES (1, 'ME', 'MERCADO', 'DD')",
       "ORA-12899: value too large for column \"VORNA_PEC\".\"DESTINO_ABATE\".\"TIPO_DESTINO\" (actual: 2, maximum: 1)"},
      {"UPDATE", "UPDATE VORNA_PCP.PROCEDENCIA SET DESCRICAO = RPAD('x', 61, 'x') WHERE ID_PROCEDENCIA = 1",
       "ORA-12899: value too large for column \"VORNA_PCP\".\"PROCEDENCIA\".\"DESCRICAO\" (actual: 61"},
      {"INSERT ... SELECT", "INSERT INTO VORNA_PCP.PROCEDENCIA (DESCRICAO, ID_PROCEDENCIA) "
                            "SELECT RPAD('y', 100, 'y'), 4 FROM DUAL",
       "ORA-12899: value too large for column \"VORNA_PCP\".\"PROCEDENCIA\".\"DESCRICAO\" (actual: 100, maximum: 60)"},
      {"INSERT ... SELECT that fits", "INSERT INTO VORNA_PCP.PROCEDENCIA SELECT 5, 'CURTA' FROM DUAL", ""},
      {"a number into VARCHAR2(3)", "INSERT INTO VORNA_MAT.MATERIAL VALUES (1, 'CARNE', 1234)",
       "ORA-12899: value too large for column \"VORNA_MAT\".\"MATERIAL\".\"UNIDADE\" (actual: 4, maximum: 3)"},
  };
  for (const Stored& c : cases) {
    const std::string error = run(c.sql);
    if (*c.error)
      EXPECT_TRUE(error.starts_with(c.error)) << c.what << "\n" << error;
    else
      EXPECT_EQ(error, "") << c.what;
  }
  // A bound value too, and nothing of a refused statement stays.
  EXPECT_TRUE(run("INSERT INTO VORNA_PCP.PROCEDENCIA VALUES (6, :D)", {{"D", Value::ansiString(std::string(61, 'z'))}})
                  .starts_with("ORA-12899"));
  EXPECT_EQ(value("SELECT COUNT(*) FROM VORNA_PCP.PROCEDENCIA"), "3");
  EXPECT_EQ(value("SELECT LENGTH(DESCRICAO) FROM VORNA_PCP.PROCEDENCIA WHERE ID_PROCEDENCIA = 1"), "60");
}

TEST_F(ColumnRules, NumbersAreRoundedToTheirScaleAndHeldToTheirPrecision) {
  struct Case {
    const char* value;
    const char* stored;  // or the error
  };
  // NUMBER(9) and NUMBER(12,3) of an entry lot.
  const Case ids[] = {{"305.5", "306"},          {"-305.5", "-306"},        {"305.4", "305"},
                      {"999999999.4", "999999999"}, {"999999999.5", "ORA-01438"}, {"1e10", "ORA-01438"},
                      {"'42'", "42"},            {"'x'", "ORA-01722"}};
  const Case weights[] = {{"1.2345", "1.235"},   {"-1.2345", "-1.235"},         {"123456789.1234", "123456789.123"},
                          {"999999999.9994", "999999999.999"}, {"999999999.9995", "ORA-01438"},
                          {"1234567890", "ORA-01438"}, {"0.0004", "0"}};
  int id = 0;
  for (const Case& c : ids) {
    ++id;
    const std::string error =
        run("INSERT INTO VORNA_PCP.QUARTEIO (ID_QUARTEIO, ID_LOTE_ENTRADA) VALUES (" + std::to_string(id) + ", " +
            c.value + ")");
    if (std::string_view(c.stored).starts_with("ORA-"))
      EXPECT_TRUE(error.starts_with(c.stored)) << c.value << ": " << error;
    else
      EXPECT_EQ(value("SELECT ID_LOTE_ENTRADA FROM VORNA_PCP.QUARTEIO WHERE ID_QUARTEIO = " + std::to_string(id)),
                c.stored)
          << c.value << ": " << error;
  }
  for (const Case& c : weights) {
    ++id;
    const std::string error = run("INSERT INTO VORNA_PCP.QUARTEIO (ID_QUARTEIO, ID_LOTE_ENTRADA, PESO) VALUES (" +
                                  std::to_string(id) + ", 1, " + c.value + ")");
    if (std::string_view(c.stored).starts_with("ORA-"))
      EXPECT_TRUE(error.starts_with(c.stored)) << c.value << ": " << error;
    else
      EXPECT_EQ(value("SELECT PESO FROM VORNA_PCP.QUARTEIO WHERE ID_QUARTEIO = " + std::to_string(id)), c.stored)
          << c.value << ": " << error;
  }
  // The message is Oracle's.
  EXPECT_EQ(run("UPDATE VORNA_PCP.QUARTEIO SET PESO = 1e12"),
            "ORA-01438: value larger than specified precision allowed for this column");
  // A bound value is rounded too.
  EXPECT_EQ(run("UPDATE VORNA_PCP.QUARTEIO SET PESO = :P WHERE ID_QUARTEIO = 1", {{"P", Value::dbl(2.0005)}}), "");
  EXPECT_EQ(value("SELECT PESO FROM VORNA_PCP.QUARTEIO WHERE ID_QUARTEIO = 1"), "2.001");
}

// Oracle rounds the decimal value once, to the column's scale. Going through
// a double first (or through 15 significant digits) rounds twice: 0.4999999999999999
// would become 0.5 and then 1.
TEST_F(ColumnRules, NumbersAreRoundedOnceFromTheirDecimalText) {
  struct Case {
    const char* column;  // ATIVO NUMBER(1) of a destination, PESO NUMBER(12,3) of a quartering
    const char* value;
    const char* stored;  // or the error
  };
  const Case cases[] = {
      {"ATIVO", "0.4999999999999999", "0"},
      {"ATIVO", "4.49999999999999999", "4"},
      {"ATIVO", "-4.49999999999999999", "-4"},
      {"ATIVO", "9.4999999999999999", "9"},  // no false ORA-01438: the double of it is 9.5
      {"ATIVO", "9.5", "ORA-01438"},
      {"ATIVO", "0.5", "1"},                 // half away from zero
      {"ATIVO", "-0.5", "-1"},
      {"PESO", "1.000499999999999", "1"},
      {"PESO", "1.0005", "1.001"},
      {"PESO", "2.67549999999999999999", "2.675"},
      {"PESO", "'1.000499999999999'", "1"},  // text, read as TO_NUMBER reads it
      // Text, TO_NUMBER and arithmetic with more digits than a double holds.
      {"ATIVO", "'0.49999999999999999'", "0"},
      {"ATIVO", "TO_NUMBER('0.49999999999999999')", "0"},
      {"ATIVO", "0.5-0.00000000000000001", "0"},
      {"ATIVO", "-(0.00000000000000001-0.5)", "0"},
      {"ATIVO", "1/3*3", "1"},                  // .999...9 to 40 digits
      {"PESO", "0.0005 - 1e-30 + TO_NUMBER(' 1 ')", "1"},
      {"PESO", "298.169 / 5", "59.634"},
  };
  int id = 0;
  for (const Case& c : cases) {
    ++id;
    const std::string table = std::string(c.column) == "ATIVO" ? "VORNA_PEC.DESTINO_ABATE" : "VORNA_PCP.QUARTEIO";
    const std::string key = std::string(c.column) == "ATIVO" ? "ID_DESTINO_ABATE" : "ID_QUARTEIO";
    const std::string insert =
        std::string(c.column) == "ATIVO"
            ? "INSERT INTO VORNA_PEC.DESTINO_ABATE (ID_DESTINO_ABATE, SIGLA, DESCRICAO, TIPO_DESTINO, ATIVO) VALUES (" +
                  std::to_string(id) + ", 'S" + std::to_string(id) + "', 'D', 'D', " + c.value + ")"
            : "INSERT INTO VORNA_PCP.QUARTEIO (ID_QUARTEIO, ID_LOTE_ENTRADA, PESO) VALUES (" + std::to_string(id) +
                  ", 1, " + c.value + ")";
    const std::string error = run(insert);
    if (std::string_view(c.stored).starts_with("ORA-")) {
      EXPECT_TRUE(error.starts_with(c.stored)) << c.column << " " << c.value << ": " << error;
      continue;
    }
    ASSERT_EQ(error, "") << c.column << " " << c.value;
    EXPECT_EQ(value("SELECT " + std::string(c.column) + " FROM " + table + " WHERE " + key + " = " + std::to_string(id)),
              c.stored)
        << c.column << " " << c.value;
    // UPDATE rounds the same way.
    ASSERT_EQ(run("UPDATE " + table + " SET " + c.column + " = " + c.value + " WHERE " + key + " = " + std::to_string(id)),
              "");
    EXPECT_EQ(value("SELECT " + std::string(c.column) + " FROM " + table + " WHERE " + key + " = " + std::to_string(id)),
              c.stored)
        << "UPDATE " << c.column << " " << c.value;
  }
  // A bound double is the decimal it was written as: 0.4999999999999999,
  // not the 15 digits 0.500000000000000 it would show.
  ASSERT_EQ(run("UPDATE VORNA_PEC.DESTINO_ABATE SET ATIVO = :A WHERE ID_DESTINO_ABATE = 1",
                {{"A", Value::dbl(0.4999999999999999)}}),
            "");
  EXPECT_EQ(value("SELECT ATIVO FROM VORNA_PEC.DESTINO_ABATE WHERE ID_DESTINO_ABATE = 1"), "0");
}

// CHAR(n) holds n characters: a shorter value gets blanks to n, however it
// arrives (a literal, a bind, a number, UPDATE, INSERT ... SELECT); a
// longer one fails, trailing blanks included (Oracle's BLANK_TRIMMING is
// off); VARCHAR2 stores what it is given.
TEST_F(ColumnRules, CharValuesAreStoredWithBlanksToTheirSize) {
  struct Case {
    const char* what;
    std::string sql;  // stores UF CHAR(2) of company :ID, or SIGLA VARCHAR2(5) of destination :ID
    Binds binds;
    const char* stored;  // the column between bars, "NULL", or the start of the error
  };
  const char* insertUf = "INSERT INTO VORNA_FIS.EMPRESA (CODIGO_EMPRESA, RAZAO_SOCIAL, UF) VALUES (:ID, 'X', ";
  const Case cases[] = {
      {"literal", std::string(insertUf) + "'M')", {}, "|M |"},
      {"full", std::string(insertUf) + "'MS')", {}, "|MS|"},
      {"multi-byte letter", std::string(insertUf) + "'É')", {}, "|É |"},
      {"bind", std::string(insertUf) + ":UF)", {{"UF", Value::ansiString("R")}}, "|R |"},
      {"number", std::string(insertUf) + "7)", {}, "|7 |"},
      {"blank", std::string(insertUf) + "' ')", {}, "|  |"},
      {"empty text is NULL", std::string(insertUf) + "'')", {}, "NULL"},
      {"INSERT ... SELECT",
       "INSERT INTO VORNA_FIS.EMPRESA (CODIGO_EMPRESA, RAZAO_SOCIAL, UF) SELECT :ID, 'X', 'P' FROM DUAL", {}, "|P |"},
      {"trailing blank past the size", std::string(insertUf) + "'MS ')", {},
       "ORA-12899: value too large for column \"VORNA_FIS\".\"EMPRESA\".\"UF\" (actual: 3, maximum: 2)"},
      {"VARCHAR2 is not padded",
       "INSERT INTO VORNA_PEC.DESTINO_ABATE (ID_DESTINO_ABATE, SIGLA, DESCRICAO, TIPO_DESTINO) VALUES (:ID, 'M', 'D', 'D')",
       {}, "|M|"},
  };
  int id = 100;
  for (const Case& c : cases) {
    ++id;
    Binds binds = c.binds;
    binds.push_back({"ID", Value::integer(id)});
    const std::string error = run(c.sql, binds);
    if (std::string_view(c.stored).starts_with("ORA-")) {
      EXPECT_TRUE(error.starts_with(c.stored)) << c.what << ": " << error;
      continue;
    }
    ASSERT_EQ(error, "") << c.what;
    const bool destination = c.sql.find("DESTINO_ABATE") != std::string::npos;
    const std::string read = destination
        ? "SELECT '|' || SIGLA || '|' FROM VORNA_PEC.DESTINO_ABATE WHERE ID_DESTINO_ABATE = " + std::to_string(id)
        : "SELECT NVL2(UF, '|' || UF || '|', 'NULL') FROM VORNA_FIS.EMPRESA WHERE CODIGO_EMPRESA = " + std::to_string(id);
    EXPECT_EQ(value(read), c.stored) << c.what;
  }
  // UPDATE pads too, and LENGTH counts the blanks, as on Oracle.
  ASSERT_EQ(run("UPDATE VORNA_FIS.EMPRESA SET UF = 'G' WHERE CODIGO_EMPRESA = 101"), "");
  EXPECT_EQ(value("SELECT UF || '|' || LENGTH(UF) FROM VORNA_FIS.EMPRESA WHERE CODIGO_EMPRESA = 101"), "G |2");
}

// Oracle compares two blank-padded values (a CHAR column, a text literal,
// USER) as if the shorter had blanks to the other's length; when either side
// is VARCHAR2 (a VARCHAR2 column, a bound text, what a function returns) it
// compares the values as written.
TEST_F(ColumnRules, CharValuesCompareBlankPaddedOnlyWithOtherBlankPaddedValues) {
  ASSERT_EQ(run("INSERT INTO VORNA_FIS.EMPRESA (CODIGO_EMPRESA, RAZAO_SOCIAL, UF) VALUES (60, 'X', 'M')"), "");
  ASSERT_EQ(run("INSERT INTO VORNA_PEC.DESTINO_ABATE (ID_DESTINO_ABATE, SIGLA, DESCRICAO, TIPO_DESTINO) "
                "VALUES (60, 'M', 'D', 'M')"),
            "");
  struct Case {
    const char* condition;  // on company e (UF 'M ', CHAR(2)) and destination d (SIGLA 'M', TIPO_DESTINO 'M', CHAR(1))
    Binds binds;
    int matches;
  };
  const Value m = Value::ansiString("M"), mBlank = Value::ansiString("M "), z = Value::ansiString("Z");
  const Case cases[] = {
      {"e.UF = 'M'", {}, 1},
      {"'M' = e.UF", {}, 1},
      {"e.UF = 'M    '", {}, 1},
      {"e.UF <> 'M'", {}, 0},
      {"e.UF > 'M'", {}, 0},
      {"e.UF < 'M!'", {}, 1},   // 'M ' against 'M!': a blank sorts before '!'
      {"e.UF = d.TIPO_DESTINO", {}, 1},  // CHAR(2) and CHAR(1)
      {"e.UF = d.SIGLA", {}, 0},         // CHAR and VARCHAR2
      {"e.UF = d.SIGLA || ' '", {}, 1},
      {"e.UF = :B", {{"B", m}}, 0},  // a bound text is VARCHAR2
      {"e.UF = :B", {{"B", mBlank}}, 1},
      {"RTRIM(e.UF) = :B", {{"B", m}}, 1},
      {"e.UF = RPAD('M', 1)", {}, 0},  // a function's text is VARCHAR2
      {"e.UF IN ('X', 'M')", {}, 1},
      {"e.UF IN (:B, 'M')", {{"B", z}}, 1},  // each item on its own terms
      {"e.UF IN (:B, 'Z')", {{"B", m}}, 0},
      {"e.UF NOT IN (:B, 'M')", {{"B", z}}, 0},
      {"e.UF BETWEEN 'M' AND 'M'", {}, 1},
      {"e.UF NOT BETWEEN :B AND 'M'", {{"B", m}}, 0},
      {"e.UF BETWEEN :B AND 'M'", {{"B", m}}, 1},  // 'M ' >= 'M' as written, <= 'M' padded
      {"e.UF IN (SELECT TIPO_DESTINO FROM VORNA_PEC.DESTINO_ABATE)", {}, 1},
      {"e.UF IN (SELECT SIGLA FROM VORNA_PEC.DESTINO_ABATE)", {}, 0},
      {"e.UF = (SELECT MAX(TIPO_DESTINO) FROM VORNA_PEC.DESTINO_ABATE WHERE ID_DESTINO_ABATE = 60)", {}, 1},
      {"e.UF IN (SELECT x.UF FROM (SELECT UF FROM VORNA_FIS.EMPRESA) x WHERE x.UF = 'M')", {}, 1},
      {"DECODE(e.UF, 'M', 1, 0) = 1", {}, 1},
      {"DECODE(e.UF, :B, 1, 0) = 1", {{"B", m}}, 0},
      {"DECODE(d.TIPO_DESTINO || e.UF, 'MM', 1, 0) = 1", {}, 1},  // 'MM ', CHAR || CHAR
      {"CASE e.UF WHEN 'M' THEN 1 ELSE 0 END = 1", {}, 1},
      {"CASE e.UF WHEN :B THEN 1 ELSE 0 END = 1", {{"B", m}}, 0},
      {"NULLIF(e.UF, 'M') IS NULL", {}, 1},
      {"e.UF || 'X' = 'M X'", {}, 1},
      {"'AB' = 'AB  '", {}, 1},  // two literals
      {"USER = USER || '  '", {}, 1},
      {"CASE WHEN 1 = 1 THEN 'M' END = e.UF", {}, 1},
      {"e.UF LIKE 'M'", {}, 0},  // LIKE pads nothing
      {"e.UF LIKE 'M_'", {}, 1},
  };
  for (const Case& c : cases) {
    Query q(*connection_);
    q.addLine("SELECT COUNT(*) FROM VORNA_FIS.EMPRESA e, VORNA_PEC.DESTINO_ABATE d");
    q.addLine("WHERE e.CODIGO_EMPRESA = 60 AND d.ID_DESTINO_ABATE = 60 AND " + std::string(c.condition));
    for (const auto& [n, v] : c.binds) q.setValue(n, v);
    try {
      q.open();
      EXPECT_EQ(q.rows().field(0, 0).asInteger(), c.matches) << c.condition;
    } catch (const DatabaseError& e) {
      ADD_FAILURE() << c.condition << ": " << e.what();
    }
  }
}

// The blank-padded comparison pads the shorter value with blanks and
// nothing else: where the longer one goes on with another character the two
// differ, ordered by that character against a blank ('M' is not 'MS', and
// sorts before 'M!' as a blank sorts before '!'); where both have characters
// they compare byte by byte.
TEST_F(ColumnRules, BlankPaddingNeverMakesAPrefixEqualToALongerValue) {
  ASSERT_EQ(run("INSERT INTO VORNA_FIS.EMPRESA (CODIGO_EMPRESA, RAZAO_SOCIAL, UF) VALUES (61, 'X', 'MS')"), "");
  struct Case {
    const char* left;
    const char* right;
    const char* order;  // "<", "=", ">", or "NULL" when the comparison is unknown
  };
  const Case cases[] = {
      {"'M'", "'M'", "="},     {"'M'", "'M   '", "="},  {"'M   '", "'M'", "="},  {"'M'", "'MS'", "<"},
      {"'MS'", "'M'", ">"},    {"'MS'", "'M '", ">"},   {"'M '", "'MS'", "<"},   {"'M'", "'M!'", "<"},
      {"'M!'", "'M'", ">"},    {"'MA'", "'MB'", "<"},   {"'MB'", "'MA'", ">"},   {"'AB'", "'B'", "<"},
      {"'B'", "'AB'", ">"},    {"'É'", "'E'", ">"},     {"'E '", "'É'", "<"},    {"'M'", "''", "NULL"},
      {"e.UF", "'M'", ">"},    {"'M'", "e.UF", "<"},    {"e.UF", "'MS  '", "="}, {"e.UF", "'MSX'", "<"},
      {"e.UF", "'MR'", ">"},   {"e.UF", "'MT'", "<"},
  };
  for (const Case& c : cases) {
    const std::string l = c.left, r = c.right;
    EXPECT_EQ(value("SELECT CASE WHEN " + l + " = " + r + " THEN '=' WHEN " + l + " < " + r + " THEN '<' WHEN " + l +
                    " > " + r + " THEN '>' END FROM VORNA_FIS.EMPRESA e WHERE e.CODIGO_EMPRESA = 61"),
              c.order)
        << l << " against " << r;
  }
  // And so a plant in 'MS' is not among those of UF = 'M'.
  EXPECT_EQ(value("SELECT COUNT(*) FROM VORNA_FIS.EMPRESA WHERE CODIGO_EMPRESA = 61 AND UF = 'M'"), "0");
}

// Text that is not UTF-8 is refused as a whole, in the statement or bound:
// counted as characters it would slip past a column's size (a continuation
// byte is no character) and break every file the value reaches.
TEST_F(ColumnRules, InvalidUtf8IsRefusedAndNothingIsStored) {
  const std::string invalid = "A" + std::string(500, '\x80');
  const std::string invalidForms[] = {invalid, "\xC3", "\xED\xA0\x80" /* a surrogate */,
                                      "\xC0\xAF" /* overlong '/' */, "ab\xFF"};
  int id = 10;
  for (const std::string& text : invalidForms) {
    ++id;
    const std::string literal =
        run("INSERT INTO VORNA_PCP.PROCEDENCIA VALUES (" + std::to_string(id) + ", '" + text + "')");
    EXPECT_TRUE(literal.starts_with("ORA-29275: partial multibyte character")) << literal;
    const std::string bound = run("INSERT INTO VORNA_PCP.PROCEDENCIA VALUES (" + std::to_string(id) + ", :D)",
                                  {{"D", Value::ansiString(text)}});
    EXPECT_TRUE(bound.starts_with("ORA-29275: partial multibyte character")) << bound;
  }
  EXPECT_EQ(value("SELECT COUNT(*) FROM VORNA_PCP.PROCEDENCIA"), "0");
  // Valid text of every length of sequence passes, U+FFFD itself included.
  EXPECT_EQ(run("INSERT INTO VORNA_PCP.PROCEDENCIA VALUES (1, :D)", {{"D", Value::ansiString("ção € 𝄞 \xEF\xBF\xBD")}}),
            "");
  EXPECT_EQ(value("SELECT LENGTH(DESCRICAO) FROM VORNA_PCP.PROCEDENCIA"), "9");
}

TEST_F(ColumnRules, NumberLiteralsBeyondNumbersRangeOverflow) {
  EXPECT_TRUE(run("SELECT 1e400 FROM DUAL").starts_with("ORA-01426: numeric overflow")) << run("SELECT 1e400 FROM DUAL");
  EXPECT_TRUE(run("SELECT -1E126 FROM DUAL").starts_with("ORA-01426"));
  EXPECT_TRUE(run("SELECT TO_NUMBER('1') + '1e309' FROM DUAL").starts_with("ORA-01426"));
  EXPECT_EQ(run("SELECT 9.5e125, 1e-400 FROM DUAL"), "");
  // Stored into NUMBER(p,s) too, where the literal reaches the column as its text.
  EXPECT_TRUE(run("UPDATE VORNA_PCP.QUARTEIO SET PESO = 1e400").starts_with("ORA-01426"));
  EXPECT_TRUE(run("UPDATE VORNA_PCP.QUARTEIO SET PESO = 1 + '1e400'").starts_with("ORA-01426"));
}

}  // namespace
}  // namespace rs::db
