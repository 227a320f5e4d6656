// The shared database routines on a real embedded session.
#include <gtest/gtest.h>

#include "base/errors.h"
#include "db/database_error.h"
#include "session/bmp_codec.h"
#include "session/database_routines.h"
#include "tests/session/session_fixture.h"

namespace rs::session {
namespace {

using test::makeLibrary;
using test::TestDatabase;

class RoutinesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    lib = makeLibrary(db);
    lib->DBXConnection.setParam("DEFAULT COMPANY", "1");
  }
  db::Connection& conn() { return lib->DBXConnection; }

  std::vector<std::string> list(int key) { return test::filterList(conn(), key); }

  TestDatabase db;
  std::unique_ptr<TGlobal_Library> lib;
};

struct InsertCase {
  const char* what;
  db::Value value;
  const char* row;  // NUMERO|DATA|CARACTER
};

class InsereClausulaInTest : public RoutinesTest, public ::testing::WithParamInterface<InsertCase> {};

TEST_P(InsereClausulaInTest, WritesTheValueIntoTheColumnOfItsType) {
  InsereClausulaIn(conn(), 2, GetParam().value);
  EXPECT_EQ(list(2), (std::vector<std::string>{GetParam().row})) << GetParam().what;
  EXPECT_TRUE(list(1).empty());
}

INSTANTIATE_TEST_SUITE_P(
    TypeCodes, InsereClausulaInTest,
    ::testing::Values(InsertCase{"16-bit integer", db::Value::smallInt(-7), "-7||"},
                      InsertCase{"32-bit integer", db::Value::integer(123456), "123456||"},
                      InsertCase{"32-bit float", db::Value::single(2.5f), "2.5||"},
                      InsertCase{"64-bit float", db::Value::dbl(3.25), "3.25||"},
                      InsertCase{"currency", db::Value::currency(1.23456), "1.2346||"},
                      InsertCase{"8-bit unsigned", db::Value::byte(2), "2||"},
                      InsertCase{"date", db::Value::date(TDateTime::fromDate(2026, 12, 15)), "|2026-12-15|"},
                      InsertCase{"8-bit text", db::Value::ansiString("MI"), "||MI"},
                      InsertCase{"UTF-16 text", db::Value::unicodeString("EXPORTAÇÃO"), "||EXPORTAÇÃO"}));

TEST_F(RoutinesTest, InsereClausulaInRefusesOtherKindsBeforeSendingAnything) {
  InsereClausulaIn(conn(), 1, db::Value::integer(5));
  const uint64_t sent = conn().statementsSent();
  for (const db::Value& v : {db::Value::int64(5), db::Value::boolean(true), db::Value::null(), db::Value(),
                             db::Value::shortInt(1), db::Value::word(1), db::Value::longWord(1),
                             db::Value::uint64(1), db::Value::blob({1})}) {
    try {
      InsereClausulaIn(conn(), 1, v);
      FAIL() << "accepted type code " << static_cast<int>(v.type());
    } catch (const rs::Error& e) {
      EXPECT_STREQ(e.what(), "Tipo de dado inválido!");
    }
  }
  EXPECT_EQ(conn().statementsSent(), sent);
  EXPECT_EQ(list(1), (std::vector<std::string>{"5||"}));
}

TEST_F(RoutinesTest, LimpaClausulaInEmptiesOneKeyOnly) {
  LimpaClausulaIn(conn(), 3);  // nothing there: fine
  InsereClausulaIn(conn(), 1, db::Value::integer(1));
  InsereClausulaIn(conn(), 1, db::Value::integer(2));
  InsereClausulaIn(conn(), 3, db::Value::ansiString("MI"));
  LimpaClausulaIn(conn(), 1);
  EXPECT_TRUE(list(1).empty());
  EXPECT_EQ(list(3).size(), 1u);
}

TEST_F(RoutinesTest, TwoSessionsKeepTheirOwnListsAndCompanies) {
  auto other = makeLibrary(db);
  other->DBXConnection.setParam("DEFAULT COMPANY", "2");
  InsereClausulaIn(conn(), 1, db::Value::integer(10));
  InsereClausulaIn(other->DBXConnection, 1, db::Value::integer(20));
  LimpaClausulaIn(other->DBXConnection, 3);
  EXPECT_EQ(list(1), (std::vector<std::string>{"10||"}));
  EXPECT_TRUE(GetLogotipo(conn()).has_value());               // company 1 has a logo
  EXPECT_FALSE(GetLogotipo(other->DBXConnection).has_value());  // company 2 has none
}

TEST_F(RoutinesTest, GetLogotipoDecodesTheCompanysBitmap) {
  auto logo = GetLogotipo(conn());
  ASSERT_TRUE(logo.has_value());
  Bitmap expected = test::testLogo();
  EXPECT_EQ(logo->width, expected.width);
  EXPECT_EQ(logo->height, expected.height);
  EXPECT_EQ(logo->rgb, expected.rgb);
}

TEST_F(RoutinesTest, GetLogotipoGivesNothingSilently) {
  // A PNG's first bytes: another image format is not a bitmap.
  const std::vector<uint8_t> png = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A, 0, 0, 0, 13, 'I', 'H', 'D', 'R',
                                    0, 0, 0, 1, 0, 0, 0, 1, 8, 2, 0, 0, 0};
  std::vector<uint8_t> truncated = encodeBmp(test::testLogo());
  truncated.resize(40);
  const std::vector<std::pair<const char*, std::function<void()>>> cases = {
      {"no row for the company", [&] { lib->SetEmpresa(99); }},
      {"null logo", [&] { lib->SetEmpresa(2); }},
      {"PNG stored as logo", [&] { db.admin().setLogo(1, png); lib->SetEmpresa(1); }},
      {"truncated bitmap", [&] { db.admin().setLogo(1, truncated); lib->SetEmpresa(1); }},
      {"broken session", [&] { conn().setDatabase("embedded:/nao/existe.db"); }},
  };
  for (const auto& [what, arrange] : cases) {
    arrange();
    EXPECT_FALSE(GetLogotipo(conn()).has_value()) << what;
  }
}

TEST_F(RoutinesTest, GetDataHoraServidorReadsTheServerClock) {
  db.admin().setServerClock(TDateTime::fromParts({2026, 12, 15, 23, 59, 59, 0}), 0);
  EXPECT_EQ(GetDataHoraServidor(conn()), TDateTime::fromParts({2026, 12, 15, 23, 59, 59, 0}));
  conn().setPassword("errada");
  EXPECT_THROW(GetDataHoraServidor(conn()), db::DatabaseError);
}

}  // namespace
}  // namespace rs::session
