// Creates the embedded ERP database that the 32-bit host test logs on to
// when the linux build's database tool is not there: one user with the
// role, companies 1 and 2, both permitted to the user. Built for the same
// target as the library under test, so the file is made by the same SQLite
// the library reads it with.
//
//   rs_abi_make_database <file> <user>
//
// The passwords come from RASTREABILIDADE_PASSWORD (the user's) and
// RASTREABILIDADE_ROLE_PASSWORD, as for the database tool. The file must not
// exist yet.
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>

#include "db/embedded/embedded_database.h"

namespace {
std::string fromEnvironment(const char* name) {
  const char* value = std::getenv(name);
  if (!value || !*value) throw std::runtime_error(std::string(name) + " is not set");
  return value;
}
}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: %s <file> <user>\n", argv[0]);
    return 2;
  }
  const std::string file = argv[1];
  const std::string user = argv[2];
  try {
    namespace embedded = rs::db::embedded;
    // A test database: few PBKDF2 iterations, so that logons under the
    // emulators stay quick.
    embedded::EmbeddedAdmin admin = embedded::EmbeddedAdmin::create(
        {.path = file,
         .userName = user,
         .password = fromEnvironment("RASTREABILIDADE_PASSWORD"),
         .rolePassword = fromEnvironment("RASTREABILIDADE_ROLE_PASSWORD"),
         .passwordIterations = 1000});
    admin.addCompany({1, "FRIGORIFICO TESTE MATRIZ", "CAMPO GRANDE", "MS", "1234", std::nullopt});
    admin.addCompany({2, "FRIGORIFICO TESTE FILIAL", "DOURADOS", "MS", "5678", std::nullopt});
    admin.permitCompany(user, 1);
    admin.permitCompany(user, 2);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "cannot create the test database '%s': %s\n", file.c_str(), e.what());
    return 1;
  }
  std::printf("created %s: user %s, companies 1 and 2\n", file.c_str(), user.c_str());
  return 0;
}
