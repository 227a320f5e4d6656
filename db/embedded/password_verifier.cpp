#include "db/embedded/password_verifier.h"

#include <charconv>
#include <random>

#include "base/errors.h"
#include "db/embedded/pbkdf2.h"

namespace rs::db::embedded {

namespace {

constexpr std::string_view kScheme = "pbkdf2-sha256$";

std::string hex(const std::vector<uint8_t>& bytes) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out;
  for (uint8_t b : bytes) {
    out += kHex[b >> 4];
    out += kHex[b & 15];
  }
  return out;
}

void checkCount(uint32_t iterations) {
  if (iterations == 0 || iterations > kMaxPasswordIterations)
    throw Error("The password iteration count must lie between 1 and " + std::to_string(kMaxPasswordIterations));
}

}  // namespace

PasswordVerifier makeVerifier(std::string_view password, uint32_t iterations) {
  checkCount(iterations);
  std::random_device rd;
  std::vector<uint8_t> saltBytes(16);
  for (uint8_t& b : saltBytes) b = static_cast<uint8_t>(rd() & 0xff);
  PasswordVerifier v;
  v.salt = hex(saltBytes);
  v.verifier = std::string(kScheme) + std::to_string(iterations) + "$" + hex(pbkdf2HmacSha256(password, v.salt, iterations));
  return v;
}

bool verifierMatches(std::string_view salt, std::string_view verifier, std::string_view password) {
  if (verifier.substr(0, kScheme.size()) != kScheme) return false;
  std::string_view rest = verifier.substr(kScheme.size());
  const size_t dollar = rest.find('$');
  if (dollar == std::string_view::npos || dollar == 0) return false;
  uint32_t iterations = 0;
  auto [end, ec] = std::from_chars(rest.data(), rest.data() + dollar, iterations);
  if (ec != std::errc() || end != rest.data() + dollar || iterations == 0 || iterations > kMaxPasswordIterations)
    return false;
  const std::string_view expected = rest.substr(dollar + 1);
  const std::string computed = hex(pbkdf2HmacSha256(password, salt, iterations));
  // Compare without an early exit.
  if (computed.size() != expected.size()) return false;
  unsigned diff = 0;
  for (size_t i = 0; i < computed.size(); ++i) diff |= static_cast<unsigned>(computed[i] ^ expected[i]);
  return diff == 0;
}

}  // namespace rs::db::embedded
