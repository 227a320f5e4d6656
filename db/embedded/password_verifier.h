#pragma once
// Password verifiers of the embedded server's users and roles: a random salt
// and SHA-256 of salt and password. The passwords themselves are never stored.
#include <string>
#include <string_view>

namespace rs::db::embedded {

struct PasswordVerifier {
  std::string salt;      // hex
  std::string verifier;  // hex SHA-256 of salt + password
};

PasswordVerifier makeVerifier(std::string_view password);
bool verifierMatches(std::string_view salt, std::string_view verifier, std::string_view password);

}  // namespace rs::db::embedded
