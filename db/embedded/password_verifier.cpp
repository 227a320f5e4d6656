#include "db/embedded/password_verifier.h"

#include <random>

#include "base/sha256.h"

namespace rs::db::embedded {

PasswordVerifier makeVerifier(std::string_view password) {
  std::random_device rd;
  static constexpr char kHex[] = "0123456789abcdef";
  std::string salt;
  for (int i = 0; i < 32; ++i) salt += kHex[rd() % 16];
  return {salt, sha256Hex(salt + std::string(password))};
}

bool verifierMatches(std::string_view salt, std::string_view verifier, std::string_view password) {
  const std::string computed = sha256Hex(std::string(salt) + std::string(password));
  // Compare without an early exit.
  if (computed.size() != verifier.size()) return false;
  unsigned diff = 0;
  for (size_t i = 0; i < computed.size(); ++i) diff |= static_cast<unsigned>(computed[i] ^ verifier[i]);
  return diff == 0;
}

}  // namespace rs::db::embedded
