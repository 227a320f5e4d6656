// The same cases on every driver: what the module needs of a database
// session, checked against the embedded database always and against Oracle
// when a test schema is configured (see driver_targets.h).
#include <gtest/gtest.h>

#include <functional>

#include "db/database_error.h"
#include "db/query.h"
#include "db/session_lost.h"
#include "drivers/driver_targets.h"
#include "drivers/raised_error.h"
#include "session/database_routines.h"
#include "support/test_database.h"

namespace rs::test {
namespace {

db::RowSet select(db::Connection& c, std::vector<std::string> lines, const db::Binds& binds = {}) {
  db::Query q(c);
  q.setSql(std::move(lines));
  for (const auto& [name, value] : binds) q.setValue(name, value);
  q.open();
  return q.takeRows();
}

void run(db::Connection& c, std::vector<std::string> lines, const db::Binds& binds = {}) {
  db::Query q(c);
  q.setSql(std::move(lines));
  for (const auto& [name, value] : binds) q.setValue(name, value);
  q.execSQL();
}

int64_t countOf(db::Connection& c, int key) {
  return select(c, {"SELECT COUNT(*) N FROM VORNA.CLAUSULA_IN WHERE CHAVE = :K"}, {{"K", db::Value::integer(key)}})
      .field(0, "N")
      .asInteger();
}

class DriverSuite : public ::testing::TestWithParam<std::string> {
 protected:
  void SetUp() override {
    std::string whyNot;
    target = makeTarget(GetParam(), whyNot);
    if (!target) GTEST_SKIP() << whyNot;
    lib = target->library();
    // Leftovers of an earlier run on a shared schema.
    run(conn(), {"DELETE VORNA.TESTE_DRIVER"});
  }
  db::Connection& conn() { return lib->DBXConnection; }

  std::unique_ptr<DriverTarget> target;
  std::unique_ptr<session::TGlobal_Library> lib;
};

std::string targetName(const ::testing::TestParamInfo<std::string>& info) { return info.param; }

TEST_P(DriverSuite, ConnectRunsTheSetUpAndSetEmpresaChangesTheCompany) {
  // SetUp's first statement opened the session: role, regional parameters
  // and company 1 from "DEFAULT COMPANY" ran in that order, or it failed.
  auto company = [&] {
    return select(conn(), {"SELECT VORNA.PKG_VORNA.GET_EMPRESA X FROM DUAL"}).field(0, "X").asFloat();
  };
  EXPECT_EQ(company(), 1.0);
  lib->SetEmpresa(2);
  EXPECT_EQ(company(), 2.0);
  // A PL/SQL call with a fractional number bound as floating point.
  run(conn(), {session::kSetEmpresaSql}, {{"EMPRESA", db::Value::dbl(12.5)}});
  EXPECT_EQ(company(), 12.5);

  // A quoted alias keeps its letter case.
  const db::RowSet now = select(conn(), {"SELECT SYSDATE \"Data\" FROM DUAL"});
  EXPECT_EQ(now.column(0).name, "Data");
  // The permission view sees the user's company only.
  const db::RowSet allowed = select(conn(), {"SELECT CODIGO_EMPRESA FROM VORNA.EMPRESAS_PERMITIDAS"});
  ASSERT_EQ(allowed.rowCount(), 1u);
  EXPECT_EQ(allowed.field(0, "CODIGO_EMPRESA").asInteger(), 1);
}

// One row written through binds of every kind, read back with the row-set
// type each column kind maps to.
struct ColumnCase {
  const char* column;
  db::Value bound;
  db::FieldType type;
  db::Cell read;
};

db::Blob pattern(size_t n) {
  db::Blob b(n);
  for (size_t i = 0; i < n; ++i) b[i] = static_cast<uint8_t>((i * 7919) >> 3);
  return b;
}

const TDateTime kMoment = TDateTime::fromParts({2026, 12, 15, 9, 30, 15, 0});

std::vector<ColumnCase> columnCases() {
  return {
      {"ID", db::Value::integer(1), db::FieldType::Int64, int64_t{1}},  // NUMBER(9)
      {"B", db::Value::integer(-12), db::FieldType::SByte, int64_t{-12}},
      {"S", db::Value::smallInt(1234), db::FieldType::Int16, int64_t{1234}},
      {"I", db::Value::integer(12345678), db::FieldType::Int32, int64_t{12345678}},
      {"L", db::Value::int64(123456789012), db::FieldType::Int64, int64_t{123456789012}},
      {"D", db::Value::dbl(1234.567), db::FieldType::Double, 1234.567},
      // A whole value in a decimal column is still a decimal.
      {"N", db::Value::currency(5), db::FieldType::Double, 5.0},
      {"DT", db::Value::date(kMoment), db::FieldType::DateTime, kMoment.days()},
      {"T", db::Value::unicodeString("EXPORTAÇÃO São José"), db::FieldType::Text,
       std::string("EXPORTAÇÃO São José")},
      {"C", db::Value::ansiString("MS"), db::FieldType::Text, std::string("MS")},
      // Past the sizes that travel in one piece.
      {"BL", db::Value::blob(pattern(70000)), db::FieldType::Blob, pattern(70000)},
  };
}

std::string columnList(const std::vector<ColumnCase>& cases, const std::string& prefix = "") {
  std::string out;
  for (const auto& c : cases) out += (out.empty() ? "" : ", ") + prefix + c.column;
  return out;
}

// Inserts one row of VORNA.TESTE_DRIVER, each column bound to valueOf(case).
void insertRow(db::Connection& c, const std::vector<ColumnCase>& cases,
               const std::function<db::Value(const ColumnCase&)>& valueOf) {
  db::Binds binds;
  for (const auto& k : cases) binds.push_back({k.column, valueOf(k)});
  run(c, {"INSERT INTO VORNA.TESTE_DRIVER (" + columnList(cases) + ")", "VALUES (" + columnList(cases, ":") + ")"},
      binds);
}

TEST_P(DriverSuite, EveryColumnKindRoundTripsWithItsType) {
  const auto cases = columnCases();
  insertRow(conn(), cases, [](const ColumnCase& c) { return c.bound; });
  const db::RowSet r = select(conn(), {"SELECT " + columnList(cases) + " FROM VORNA.TESTE_DRIVER"});
  ASSERT_EQ(r.rowCount(), 1u);
  for (size_t i = 0; i < cases.size(); ++i) {
    EXPECT_EQ(r.column(i).type, cases[i].type) << cases[i].column << " is " << db::fieldTypeName(r.column(i).type);
    EXPECT_TRUE(r.cell(0, i) == cases[i].read) << cases[i].column;
  }
}

TEST_P(DriverSuite, BindsCompareAsTheirKindsAndARepeatedNameTakesOneValue) {
  insertRow(conn(), columnCases(), [](const ColumnCase& c) { return c.bound; });
  auto matches = [&](const std::string& condition, const db::Binds& b) {
    const db::RowSet r = select(conn(), {"SELECT COUNT(*) N FROM VORNA.TESTE_DRIVER WHERE " + condition}, b);
    return r.field(0, "N").asInteger();
  };
  EXPECT_EQ(matches("DT = :D", {{"D", db::Value::date(kMoment)}}), 1);
  // A date is a date to the second, not a number of days.
  EXPECT_EQ(matches("DT = :D", {{"D", db::Value::date(TDateTime(kMoment.days() + 1.0 / 86400))}}), 0);
  EXPECT_EQ(matches("T = :T", {{"T", db::Value::ansiString("EXPORTAÇÃO São José")}}), 1);
  EXPECT_EQ(matches("L = :L", {{"L", db::Value::dbl(123456789012.0)}}), 1);
  // The way the report's statements repeat a name in two letter cases.
  EXPECT_EQ(matches("ID = :id_linha AND ID + 0 = :id_Linha AND :ID_LINHA = 1", {{"ID_LINHA", db::Value::dbl(1)}}), 1);
}

// Values at the edges of each column's kind, one row each, read back as
// written through every driver: the widest NUMBERs a column holds (the
// embedded server keeps NUMBER as a double, so a 38-digit value is the
// double nearest it), negative and tiny ones, the scale's last digit, DATE
// at the calendar's ends and at midnight, text at its column's size in
// two-byte characters, and a large BLOB.
struct EdgeCase {
  const char* what;
  const char* column;
  db::Value bound;
  db::Cell read;
};

std::vector<EdgeCase> edgeCases() {
  std::string cedillas;
  for (int i = 0; i < 40; ++i) cedillas += "ç";
  const auto day = [](int y, int m, int d, int h, int n, int sec) { return TDateTime::fromParts({y, m, d, h, n, sec, 0}); };
  return {
      {"38 digits", "N", db::Value::dbl(12345678901234567890123456789012345678.0),
       12345678901234567890123456789012345678.0},
      {"negative, 38 digits", "N", db::Value::dbl(-9.9999999999999999e37), -9.9999999999999999e37},
      {"tiny", "N", db::Value::dbl(1e-129), 1e-129},
      {"negative fraction", "N", db::Value::dbl(-0.000001), -0.000001},
      {"scale's last digit", "D", db::Value::dbl(-123456789.001), -123456789.001},
      {"widest NUMBER(12)", "L", db::Value::int64(999999999999), int64_t{999999999999}},
      {"lowest NUMBER(12)", "L", db::Value::int64(-999999999999), int64_t{-999999999999}},
      {"NUMBER(2) at its ends", "B", db::Value::integer(-99), int64_t{-99}},
      {"year 1", "DT", db::Value::date(day(1, 1, 1, 0, 0, 0)), day(1, 1, 1, 0, 0, 0).days()},
      {"year 9999", "DT", db::Value::date(day(9999, 12, 31, 23, 59, 59)), day(9999, 12, 31, 23, 59, 59).days()},
      {"midnight", "DT", db::Value::date(day(2026, 12, 18, 0, 0, 0)), day(2026, 12, 18, 0, 0, 0).days()},
      {"40 two-byte characters", "T", db::Value::unicodeString(cedillas), cedillas},
      {"10 MB BLOB", "BL", db::Value::blob(pattern(10u << 20)), pattern(10u << 20)},
  };
}

TEST_P(DriverSuite, ValuesAtTheEdgesOfTheirKindsComeBackAsWritten) {
  int id = 100;
  for (const EdgeCase& c : edgeCases()) {
    SCOPED_TRACE(c.what);
    run(conn(), {std::string("INSERT INTO VORNA.TESTE_DRIVER (ID, ") + c.column + ") VALUES (:ID, :V)"},
        {{"ID", db::Value::integer(++id)}, {"V", c.bound}});
    const db::RowSet r = select(conn(), {std::string("SELECT ") + c.column + " FROM VORNA.TESTE_DRIVER WHERE ID = :ID"},
                                {{"ID", db::Value::integer(id)}});
    ASSERT_EQ(r.rowCount(), 1u);
    EXPECT_TRUE(r.cell(0, 0) == c.read) << db::Field(r, 0, 0).asString();
  }
}

// CHAR(2) holds two characters: 'M' comes back as 'M '. A literal meets it
// blank-padded; a bound text is VARCHAR2 (the driver binds text as such)
// and meets it as written, as does a VARCHAR2 column.
TEST_P(DriverSuite, CharColumnsArePaddedAndCompareAsOracleCompares) {
  run(conn(), {"INSERT INTO VORNA.TESTE_DRIVER (ID, T, C) VALUES (1, 'M', :C)"}, {{"C", db::Value::ansiString("M")}});
  EXPECT_EQ(select(conn(), {"SELECT C FROM VORNA.TESTE_DRIVER"}).field(0, "C").asString(), "M ");
  auto matches = [&](const std::string& condition, const db::Binds& b = {}) {
    return select(conn(), {"SELECT COUNT(*) N FROM VORNA.TESTE_DRIVER WHERE " + condition}, b).field(0, "N").asInteger();
  };
  EXPECT_EQ(matches("C = 'M'"), 1);
  EXPECT_EQ(matches("C = 'M   '"), 1);
  EXPECT_EQ(matches("C = :C", {{"C", db::Value::ansiString("M")}}), 0);
  EXPECT_EQ(matches("C = :C", {{"C", db::Value::ansiString("M ")}}), 1);
  EXPECT_EQ(matches("RTRIM(C) = :C", {{"C", db::Value::ansiString("M")}}), 1);
  EXPECT_EQ(matches("C = T"), 0);
  EXPECT_EQ(matches("LENGTH(C) = 2"), 1);
}

TEST_P(DriverSuite, NullsOfEveryKindStayNullsOfTheirColumnsType) {
  const auto cases = columnCases();
  insertRow(conn(), cases, [](const ColumnCase& c) {
    const std::string column = c.column;
    if (column == "ID") return c.bound;
    // An empty text is a null too, as on Oracle.
    return column == "T" ? db::Value::unicodeString("") : db::Value::null();
  });
  const db::RowSet r = select(conn(), {"SELECT " + columnList(cases) + " FROM VORNA.TESTE_DRIVER"});
  ASSERT_EQ(r.rowCount(), 1u);
  for (size_t i = 1; i < cases.size(); ++i) {
    EXPECT_TRUE(r.field(0, i).isNull()) << cases[i].column;
    EXPECT_EQ(r.column(i).type, cases[i].type) << cases[i].column;
  }
  EXPECT_TRUE(select(conn(), {"SELECT '' A FROM DUAL"}).field(0, "A").isNull());
}

TEST_P(DriverSuite, TheCompanyLogoIsReadFromItsBlob) {
  auto logo = session::GetLogotipo(conn());
  ASSERT_TRUE(logo.has_value());
  const Bitmap expected = testLogo();
  EXPECT_EQ(logo->width, expected.width);
  EXPECT_EQ(logo->height, expected.height);
  EXPECT_EQ(logo->rgb, expected.rgb);
  lib->SetEmpresa(2);  // a company without a logo
  EXPECT_FALSE(session::GetLogotipo(conn()).has_value());
}

struct ErrorCase {
  const char* what;
  std::vector<std::string> sql;
  const char* code;
};

TEST_P(DriverSuite, ErrorsCarryTheServersCodeAndLeaveTheSessionUsable) {
  const std::vector<ErrorCase> cases = {
      {"unknown table", {"SELECT X FROM VORNA_PCP.NAO_EXISTE"}, "ORA-00942"},
      {"unknown procedure", {"BEGIN VORNA.NAO_EXISTE; END;"}, "ORA-06550"},
      {"bind without a value", {"DELETE VORNA.CLAUSULA_IN WHERE CHAVE = :Chave"}, "ORA-01008"},
      {"null into a required column", {"INSERT INTO VORNA.CLAUSULA_IN (CHAVE, NUMERO) VALUES (NULL, 1)"}, "ORA-01400"},
      {"wrong role password", {"SET ROLE VORNA_USER IDENTIFIED BY WRONG1234"}, "ORA-01979"},
  };
  for (const ErrorCase& c : cases) {
    const Raised r = raised([&] { run(conn(), c.sql); });
    EXPECT_EQ(r.code, c.code) << c.what << ": " << r.message;
    // Oracle's form: "ORA-nnnnn: text".
    EXPECT_EQ(r.message.rfind(std::string(c.code) + ": ", 0), 0u) << r.message;
    EXPECT_EQ(r.message.find("WRONG1234"), std::string::npos) << r.message;
  }
  run(conn(), {"SET ROLE VORNA_USER IDENTIFIED BY " + target->rolePassword()});
  EXPECT_EQ(countOf(conn(), 1), 0);

  auto other = target->connection();
  other->setPassword(target->password() + "-errada");
  const Raised logon = raised([&] { other->open(); });
  EXPECT_EQ(logon.code, "ORA-01017") << logon.message;
  EXPECT_EQ(logon.message.find(target->password()), std::string::npos);
  EXPECT_FALSE(other->connected());
}

// The filter-list insert, bound once with n rows.
struct ArrayCase {
  const char* name;
  const char* column;
  std::function<db::Value(int)> value;
  int rows;
};

class ArrayInsert : public DriverSuite {};

// Rows one Oracle execute carries at most; a driver may send more in one.
constexpr int kRowsPerExecute = 32767;

TEST_P(ArrayInsert, SendsAllRowsInAsFewStatementsAsTheRowsAllow) {
  const std::vector<ArrayCase> cases = {
      {"none", "NUMERO", [](int i) { return db::Value::dbl(i); }, 0},
      {"one date", "DATA", [](int i) { return db::Value::date(TDateTime::fromDate(2026, 1, 1 + i)); }, 1},
      {"10000 numbers", "NUMERO", [](int i) { return db::Value::dbl(i + 0.5); }, 10000},
      {"10000 texts", "CARACTER", [](int i) { return db::Value::ansiString("D" + std::to_string(100000 + i)); }, 10000},
      {"40000 numbers, past one execute's rows", "NUMERO", [](int i) { return db::Value::integer(i); }, 40000},
      // Texts of different lengths whose last row goes alone in its execute
      // and is shorter than the widest: sent at the widest length it would
      // be stored padded (and the filter never match).
      {"32768 texts of different lengths", "CARACTER",
       [](int i) { return db::Value::ansiString("F" + std::to_string(100000 + i) + std::string(i % 5, '.')); },
       kRowsPerExecute + 1},
  };
  for (const ArrayCase& c : cases) {
    SCOPED_TRACE(c.name);
    run(conn(), {"DELETE VORNA.CLAUSULA_IN WHERE CHAVE = 5"});
    std::vector<db::Value> keys, values;
    for (int i = 0; i < c.rows; ++i) {
      keys.push_back(db::Value::integer(5));
      values.push_back(c.value(i));
    }
    const uint64_t before = conn().statementsSent();
    conn().session().executeArray(
        std::string("INSERT INTO VORNA.CLAUSULA_IN ( CHAVE , ") + c.column + " ) VALUES ( :CHAVE , :DADOS )",
        {"CHAVE", "DADOS"}, {keys, values});
    const uint64_t sent = conn().statementsSent() - before;
    if (c.rows > 0) {
      EXPECT_GE(sent, 1u);
      EXPECT_LE(sent, static_cast<uint64_t>((c.rows + kRowsPerExecute - 1) / kRowsPerExecute));
    }

    const std::string column = c.column;
    const db::RowSet r =
        select(conn(), {"SELECT " + column + " V FROM VORNA.CLAUSULA_IN", "WHERE CHAVE = 5 ORDER BY " + column});
    ASSERT_EQ(r.rowCount(), static_cast<size_t>(c.rows));
    for (int i = 0; i < c.rows; ++i) {
      const db::Value expected = c.value(i);
      if (expected.isText())
        ASSERT_EQ(r.field(i, "V").asString(), expected.asText()) << i;
      else
        ASSERT_EQ(r.field(i, "V").asFloat(), expected.asDouble()) << i;
    }
  }
}

TEST_P(ArrayInsert, IsAllOrNothing) {
  // A row that fails in the first execute, and one in the second: the rows
  // of the executes before it are gone too.
  for (const int failing : {6, kRowsPerExecute + 6}) {
    SCOPED_TRACE(failing);
    run(conn(), {"DELETE VORNA.CLAUSULA_IN WHERE CHAVE = 4"});
    std::vector<db::Value> keys, values;
    for (int i = 0; i <= failing + 3; ++i) {
      keys.push_back(i == failing ? db::Value::null() : db::Value::integer(4));
      values.push_back(db::Value::integer(i));
    }
    const Raised r = raised([&] {
      conn().session().executeArray("INSERT INTO VORNA.CLAUSULA_IN ( CHAVE , NUMERO ) VALUES ( :CHAVE , :DADOS )",
                                    {"CHAVE", "DADOS"}, {keys, values});
    });
    EXPECT_EQ(r.code, "ORA-01400") << r.message;
    // And they stay gone after the next statement's commit.
    EXPECT_EQ(countOf(conn(), 4), 0);
    session::InsereClausulaIn(conn(), 4, db::Value::integer(99));
    EXPECT_EQ(countOf(conn(), 4), 1);
  }
}

TEST_P(DriverSuite, FilterListsArePrivateToEachSessionAndOutliveCommits) {
  auto second = target->library();
  db::Connection& a = conn();
  db::Connection& b = second->DBXConnection;
  session::InsereClausulaInLista(a, 1, {db::Value::dbl(10), db::Value::dbl(11)});
  session::InsereClausulaInLista(b, 1, {db::Value::dbl(20)});
  session::InsereClausulaIn(a, 3, db::Value::ansiString("MI"));  // another commit on a
  EXPECT_EQ(countOf(a, 1), 2);
  EXPECT_EQ(countOf(b, 1), 1);
  EXPECT_EQ(select(b, {"SELECT NUMERO FROM VORNA.CLAUSULA_IN WHERE CHAVE = 1"}).field(0, "NUMERO").asFloat(), 20.0);
  // A new session starts with empty lists.
  b.close();
  EXPECT_EQ(countOf(b, 1), 0);
  EXPECT_EQ(countOf(a, 1), 2);
}

// A session killed on the server: every call then fails with a code that
// says the session is lost (which one depends on the server and the
// network), and closing and opening the connection gives a working one.
TEST_P(DriverSuite, AKilledSessionAnswersAsLostUntilTheConnectionOpensAgain) {
  session::InsereClausulaIn(conn(), 1, db::Value::dbl(1));
  std::string whyNot;
  if (!target->killSession(conn(), whyNot)) GTEST_SKIP() << whyNot;
  for (int call = 0; call < 2; ++call) {
    const Raised r = raised([&] { countOf(conn(), 1); });
    EXPECT_TRUE(db::isSessionLostCode(r.code)) << "call " << call << ": " << r.message;
  }
  conn().close();
  EXPECT_EQ(countOf(conn(), 1), 0);  // a new session, its filter list empty
}

INSTANTIATE_TEST_SUITE_P(Drivers, DriverSuite, ::testing::Values("embedded", "oracle"), targetName);
INSTANTIATE_TEST_SUITE_P(Drivers, ArrayInsert, ::testing::Values("embedded", "oracle"), targetName);

}  // namespace
}  // namespace rs::test
