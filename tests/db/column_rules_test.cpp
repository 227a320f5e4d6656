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
    run("SET ROLE VORNA_USER IDENTIFIED BY " + std::string(test::kTestRolePassword));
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
}

}  // namespace
}  // namespace rs::db
