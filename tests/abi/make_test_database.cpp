// Creates the embedded ERP database that the 32-bit host test logs on to:
// one user with the role, companies 1 and 2, both permitted to the user.
// Built for the same target as the library under test, so the file is made
// by the same SQLite the library reads it with.
//
//   rs_abi_make_database <file> <user> <password> <role password>
//
// An existing file (and its WAL companions) is replaced.
#include <cstdio>
#include <exception>
#include <filesystem>
#include <string>

#include "db/embedded/embedded_database.h"

int main(int argc, char** argv) {
  if (argc != 5) {
    std::fprintf(stderr, "usage: %s <file> <user> <password> <role password>\n", argv[0]);
    return 2;
  }
  const std::string file = argv[1];
  try {
    for (const char* suffix : {"", "-wal", "-shm"}) std::filesystem::remove(file + suffix);

    namespace embedded = rs::db::embedded;
    embedded::EmbeddedAdmin admin = embedded::EmbeddedAdmin::create({file, argv[2], argv[3], argv[4]});
    admin.addCompany({1, "FRIGORIFICO TESTE MATRIZ", "Campo Grande", "MS", "1234", std::nullopt});
    admin.addCompany({2, "FRIGORIFICO TESTE FILIAL", "Dourados", "MS", "5678", std::nullopt});
    admin.permitCompany(argv[2], 1);
    admin.permitCompany(argv[2], 2);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "cannot create the test database '%s': %s\n", file.c_str(), e.what());
    return 1;
  }
  std::printf("created %s (user %s, companies 1 and 2)\n", file.c_str(), argv[2]);
  return 0;
}
