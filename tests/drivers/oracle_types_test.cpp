// The Oracle driver's conversions that run without a client: the DATE wire
// form, the row-set type of a described column, the server's messages, the
// bind variables of a text and the kinds of array binds.
#include <gtest/gtest.h>

#include "base/errors.h"
#include "db/database_error.h"
#include "db/oracle/oci_api.h"
#include "db/oracle/oracle_types.h"

namespace rs::db::oracle {
namespace {

// One moment and its seven wire bytes: century, year of the century, month, day, hour, minute,
// second. For 2026-12-15 09:30:15 the year splits into 20 and 26, which gives 120, 126, 12, 15,
// 10, 31, 16. The last of the parts is milliseconds, which have no byte.
struct DateCase {
  const char* what;
  DateParts parts;
  std::array<uint8_t, 7> bytes;
};

class OracleDateTest : public ::testing::TestWithParam<DateCase> {};

TEST_P(OracleDateTest, EncodesAndDecodes) {
  const DateCase& c = GetParam();
  const TDateTime t = TDateTime::fromParts(c.parts);
  EXPECT_EQ(encodeDate(t), c.bytes) << c.what;
  // The way back equals t only because the cases all have 0 milliseconds. A case with others would
  // lose them in encodeDate and fail here.
  EXPECT_EQ(decodeDate(c.bytes.data()), t) << c.what;
}

// The prefix puts these under Cases/OracleDateTest, apart from the plain test below that shares
// the suite name, so a filter on OracleDateTest.* alone does not run them.
INSTANTIATE_TEST_SUITE_P(
    Cases, OracleDateTest,
    ::testing::Values(
        // Century and year of the century each carry 100; the time fields 1.
        DateCase{"a report date", {2026, 12, 15, 9, 30, 15, 0}, {120, 126, 12, 15, 10, 31, 16}},
        DateCase{"midnight", {2026, 1, 1, 0, 0, 0, 0}, {120, 126, 1, 1, 1, 1, 1}},
        DateCase{"a year ending in 00", {2000, 2, 29, 23, 59, 59, 0}, {120, 100, 2, 29, 24, 60, 60}},
        DateCase{"day 0 of the day count", {1899, 12, 30, 0, 0, 0, 0}, {118, 199, 12, 30, 1, 1, 1}},
        // Before day 0 the day count runs backwards but the time forwards.
        DateCase{"before day 0", {1850, 6, 1, 6, 0, 0, 0}, {118, 150, 6, 1, 7, 1, 1}},
        DateCase{"first valid day", {1, 1, 1, 0, 0, 0, 0}, {100, 101, 1, 1, 1, 1, 1}},
        DateCase{"last valid second", {9999, 12, 31, 23, 59, 59, 0}, {199, 199, 12, 31, 24, 60, 60}}));

TEST(OracleDateTest, DropsMillisecondsAndRefusesWhatADateCannotHold) {
  // 23:59:59.999 stays second 59 of its day: a DATE holds no fractions, and
  // rounding up would move it to the next year.
  EXPECT_EQ(encodeDate(TDateTime::fromParts({2026, 12, 31, 23, 59, 59, 999})),
            (std::array<uint8_t, 7>{120, 126, 12, 31, 24, 60, 60}));
  // A billion days is over two million years, far past 9999-12-31, the last day the table above
  // encodes.
  EXPECT_THROW(encodeDate(TDateTime(1e9)), ConversionError);
  // With the 100s taken off, the first two bytes are -1 and -10, a year before year 1, whose own
  // bytes are 100 and 101.
  const uint8_t beforeChrist[7] = {99, 90, 1, 1, 1, 1, 1};
  EXPECT_THROW(decodeDate(beforeChrist), ConversionError);
}

// A column as the server describes it and the row-set type it must get. Precision and scale decide
// only for NUMBER; the other types are listed with one pair each.
struct TypeCase {
  uint16_t dataType;
  int16_t precision;
  int8_t scale;
  FieldType type;
};

TEST(OracleColumnTypeTest, MapsEveryKindTheModuleReads) {
  using namespace oci;
  // A NUMBER of scale 0 gets an integer type that holds all its digits, and the rows pin both ends
  // of each band: 99 fits SByte but 999 does not, 9999 fits Int16 but 99999 does not. Nine digits
  // already go to Int64, although 999,999,999 would fit 32 bits. Any other scale means Double,
  // even -2, whose values are whole hundreds.
  const std::vector<TypeCase> cases = {
      {TYPE_NUMBER, 1, 0, FieldType::SByte},    {TYPE_NUMBER, 2, 0, FieldType::SByte},
      {TYPE_NUMBER, 3, 0, FieldType::Int16},    {TYPE_NUMBER, 4, 0, FieldType::Int16},
      {TYPE_NUMBER, 5, 0, FieldType::Int32},    {TYPE_NUMBER, 8, 0, FieldType::Int32},
      {TYPE_NUMBER, 9, 0, FieldType::Int64},    {TYPE_NUMBER, 18, 0, FieldType::Int64},
      {TYPE_NUMBER, 19, 0, FieldType::Double},  // wider than 64 bits can hold
      {TYPE_NUMBER, 12, 3, FieldType::Double},  {TYPE_NUMBER, 2, 1, FieldType::Double},
      {TYPE_NUMBER, 0, -127, FieldType::Double},   // NUMBER, and expressions such as SUM
      {TYPE_NUMBER, 126, -127, FieldType::Double},  // FLOAT
      {TYPE_NUMBER, 5, -2, FieldType::Double},
      {TYPE_BINARY_DOUBLE, 0, 0, FieldType::Double},
      {TYPE_DATE, 0, 0, FieldType::DateTime},   {TYPE_TIMESTAMP, 0, 6, FieldType::DateTime},
      {TYPE_TIMESTAMP_EXTERNAL, 0, 6, FieldType::DateTime},
      {TYPE_VARCHAR2, 0, 0, FieldType::Text},   {TYPE_CHAR, 0, 0, FieldType::Text},
      {TYPE_ROWID, 0, 0, FieldType::Text},      {TYPE_RAW, 0, 0, FieldType::Blob},
      {TYPE_BLOB, 0, 0, FieldType::Blob},
  };
  for (const TypeCase& c : cases) {
    ColumnInfo info;
    info.name = "X";
    info.dataType = c.dataType;
    info.precision = c.precision;
    info.scale = c.scale;
    // The scale is an int8_t, which a stream would print as a character, hence the int().
    EXPECT_EQ(fieldTypeOf(info), c.type) << "type " << c.dataType << " (" << c.precision << "," << int(c.scale) << ")";
  }
  // A CLOB has no row-set type. The refusal must name the column, so that the user can tell which
  // one of a wide query to change.
  ColumnInfo clob;
  clob.name = "OBSERVACAO";
  clob.dataType = TYPE_CLOB;
  try {
    fieldTypeOf(clob);
    // FAIL records the failure and returns from the test; it does not throw, so the handler below
    // cannot swallow it. An exception of another type is not caught and fails the test too.
    FAIL() << "a CLOB was taken";
  } catch (const DatabaseError& e) {
    EXPECT_NE(std::string(e.what()).find("OBSERVACAO"), std::string::npos) << e.what();
  }
}

TEST(OracleMessageTest, SplitsTheCodeFromTheText) {
  struct Case {
    const char* message;
    const char* code;
    const char* text;
  };
  // The code is letters, a dash and digits before the first colon; ORA is not the only prefix. A
  // colon alone makes no code, and neither does a prefix without digits: the code is then empty
  // and the whole message stays in the text. Only the line end at the very end is dropped, not
  // those inside a stack.
  const std::vector<Case> cases = {
      {"ORA-01017: invalid username/password; logon denied\n", "ORA-01017", "invalid username/password; logon denied"},
      {"ORA-12154: TNS:could not resolve the connect identifier specified\n", "ORA-12154",
       "TNS:could not resolve the connect identifier specified"},
      // A PL/SQL error keeps its whole stack after the first code.
      {"ORA-06550: line 1, column 7:\nPLS-00201: identifier 'VORNA.X' must be declared\nORA-06550: line 1, column 7:\n"
       "PL/SQL: Statement ignored\n",
       "ORA-06550",
       "line 1, column 7:\nPLS-00201: identifier 'VORNA.X' must be declared\nORA-06550: line 1, column 7:\n"
       "PL/SQL: Statement ignored"},
      {"OCI-22057: bad integer length", "OCI-22057", "bad integer length"},
      {"no code here: just text", "", "no code here: just text"},
      {"ORA-: not a code", "", "ORA-: not a code"},
  };
  for (const Case& c : cases) {
    const ServerMessage m = splitServerMessage(c.message);
    EXPECT_EQ(m.code, c.code) << c.message;
    EXPECT_EQ(m.text, c.text) << c.message;
  }
}

TEST(OracleBindNamesTest, FindsEachVariableOnceOutsideTextAndComments) {
  struct Case {
    const char* sql;
    std::vector<std::string> names;
  };
  // Names come back in upper case, in order of first appearance. The fourth text hides :x, :y, :z
  // and :B in two literals, a q-quote holding a lone quote mark, and a quoted identifier. Its line
  // comment ends at the line break, so :e after it counts. In y:=:b the first colon belongs to the
  // assignment and the second starts a variable.
  const std::vector<Case> cases = {
      {"BEGIN VORNA.PKG_VORNA.SET_EMPRESA(:empresa); END;", {"EMPRESA"}},
      // The report's entries statement writes one name in two letter cases.
      {"AND LP.id_linha_producao = DECODE(:id_linha_Producao, 0, LP.id_linha_producao, :id_linha_producao)",
       {"ID_LINHA_PRODUCAO"}},
      {"INSERT INTO VORNA.CLAUSULA_IN ( CHAVE , \r\nNUMERO ) \r\nVALUES ( :CHAVE , :DADOS )", {"CHAVE", "DADOS"}},
      {"SELECT ':x', 'it''s :y', q'[:z ' ]', \"A:B\" FROM T WHERE C = :c -- :d\n AND E = :e /* :f */", {"C", "E"}},
      {"BEGIN x := :a; y:=:b; END;", {"A", "B"}},
      {"SELECT TO_CHAR(SYSDATE, 'HH24:MI:SS') FROM DUAL WHERE 1 = :1", {"1"}},
      {"SELECT 1 FROM DUAL", {}},
  };
  for (const Case& c : cases) EXPECT_EQ(bindNamesIn(c.sql), c.names) << c.sql;
}

// An array bind has one type for all its rows, so the kind must suit each value. Nulls fit any
// kind, and an integer beside a double widens to Float.
TEST(OracleArrayBindTest, OneKindCarriesEveryValueOfAColumn) {
  const Value n = Value::null();
  EXPECT_EQ(arrayBindKind({Value::integer(1), n, Value::smallInt(2)}, "X"), BindKind::Integer);
  EXPECT_EQ(arrayBindKind({Value::integer(1), Value::dbl(2.5)}, "X"), BindKind::Float);
  EXPECT_EQ(arrayBindKind({n, Value::ansiString("")}, "X"), BindKind::Null);
  EXPECT_EQ(arrayBindKind({Value::ansiString("MI"), Value::unicodeString("ME")}, "X"), BindKind::Text);
  // A date holds a number of days but is no number.
  EXPECT_EQ(arrayBindKind({Value::date(TDateTime(46000)), n}, "X"), BindKind::Date);
  // Mixed kinds are refused rather than converted, even where the number equals the date's day
  // count or the text reads as a number.
  EXPECT_THROW(arrayBindKind({Value::date(TDateTime(46000)), Value::dbl(46000)}, "X"), rs::Error);
  EXPECT_THROW(arrayBindKind({Value::integer(1), Value::ansiString("1")}, "DADOS"), rs::Error);
}

}  // namespace
}  // namespace rs::db::oracle
