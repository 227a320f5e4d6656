#include "support/test_database.h"

#include "db/query.h"
#include "session/bmp_codec.h"

namespace rs::test {

Bitmap testLogo() {
  Bitmap b;
  b.width = 4;
  b.height = 2;
  for (int y = 0; y < b.height; ++y)
    for (int x = 0; x < b.width; ++x) {
      b.rgb.push_back(static_cast<uint8_t>(255 - x * 60));
      b.rgb.push_back(static_cast<uint8_t>(y * 100));
      b.rgb.push_back(static_cast<uint8_t>(x * 60));
    }
  return b;
}

namespace {
db::embedded::EmbeddedAdmin makeDatabase(const std::string& path) {
  auto admin = db::embedded::EmbeddedAdmin::create(
      {.path = path, .userName = kTestUser, .password = kTestPassword, .rolePassword = kTestRolePassword,
       .passwordIterations = kTestPasswordIterations});
  db::embedded::Company one;
  one.code = 1;
  one.name = "FRIGORÍFICO TESTE LTDA";
  one.city = "CAMPO GRANDE";
  one.state = "MS";
  one.sif = "1234";
  one.logo = session::encodeBmp(testLogo());
  admin.addCompany(one);
  db::embedded::Company two;
  two.code = 2;
  two.name = "FILIAL SEM LOGO";
  admin.addCompany(two);
  admin.permitCompany(kTestUser, 1);
  return admin;
}
}  // namespace

TestDatabase::TestDatabase() : path_(dir_.file("erp.db")), admin_(makeDatabase(path_)) {}

std::unique_ptr<db::Connection> TestDatabase::connection(const std::string& name) const {
  auto c = std::make_unique<db::Connection>(name);
  c->setDatabase(connectIdentifier());
  c->setUserName(kTestUser);
  c->setPassword(kTestPassword);
  return c;
}

void enableTestRole(db::Connection& connection) {
  db::Query role(connection);
  role.addLine(std::string("SET ROLE VORNA_USER IDENTIFIED BY ") + kTestRolePassword);
  role.execSQL();
}

}  // namespace rs::test
