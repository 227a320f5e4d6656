#pragma once
// Password verifiers of the embedded server's users and roles: a random salt
// and PBKDF2-HMAC-SHA256 of the password with that salt (pbkdf2.h). The
// verifier text carries its iteration count, "pbkdf2-sha256$<n>$<hex key>",
// so the count can be raised for new passwords while older verifiers still
// check. The passwords themselves are never stored.
#include <cstdint>
#include <string>
#include <string_view>

namespace rs::db::embedded {

// The count for real databases (OWASP's figure for PBKDF2-HMAC-SHA256).
inline constexpr uint32_t kDefaultPasswordIterations = 600000;
// Beyond this a logon would take minutes: such a verifier is refused.
inline constexpr uint32_t kMaxPasswordIterations = 100000000;

struct PasswordVerifier {
  std::string salt;      // hex of 16 random bytes
  std::string verifier;  // "pbkdf2-sha256$<iterations>$<hex of 32 bytes>"
};

// Throws Error for a count of 0 or above kMaxPasswordIterations.
PasswordVerifier makeVerifier(std::string_view password, uint32_t iterations = kDefaultPasswordIterations);
// False also for a verifier of another form (such as the plain SHA-256 hex
// of older databases) or an out-of-range count.
bool verifierMatches(std::string_view salt, std::string_view verifier, std::string_view password);

}  // namespace rs::db::embedded
