#pragma once
// A session on a test database holding slaughter destinations: five of
// type 'D' (one inactive, one with a quotation mark, one accented, one in
// small letters) and one of another type that the picker never lists.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <memory>

#include "session/session_fixture.h"
#include "support/test_database.h"
#include "ui/headless/screen.h"

namespace rs::test {

class DestinosFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    ui::headless::resetScreen();
    char* err = nullptr;
    ASSERT_EQ(sqlite3_exec(db_.admin().handle(), R"sql(
INSERT INTO VORNA_PEC__DESTINO_ABATE (ID_DESTINO_ABATE, SIGLA, DESCRICAO, TIPO_DESTINO, ATIVO) VALUES
  (1, 'UE', 'UNIÃO EUROPEIA', 'D', 1),
  (2, 'CHN', 'CHINA', 'D', 1),
  (3, 'HL', 'HILTON', 'D', 0),
  (4, 'DOR', 'CARNES D''ORO', 'D', 1),
  (5, 'ue2', 'DESCRIÇÃO', 'D', 1),
  (6, 'XX', 'OUTRO TIPO', 'M', 1);
)sql",
                           nullptr, nullptr, &err),
              SQLITE_OK)
        << err;
    library_ = makeLibrary(db_);
  }
  void TearDown() override { ui::headless::resetScreen(); }

  db::Connection& connection() { return library_->DBXConnection; }

  TestDatabase db_;
  std::unique_ptr<session::TGlobal_Library> library_;
};

}  // namespace rs::test
