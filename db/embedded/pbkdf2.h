#pragma once
// PBKDF2-HMAC-SHA256 (RFC 8018), the key derivation behind the embedded
// server's password verifiers. It runs on the platform's own library:
// OpenSSL's libcrypto on Linux, bcrypt.dll (BCryptDeriveKeyPBKDF2) on
// Windows. The 32-bit Linux build, which has no libcrypto to link, uses the
// portable derivation over base's SHA-256.
#include <cstdint>
#include <string_view>
#include <vector>

namespace rs::db::embedded {

// `length` bytes derived from `password` and `salt` with `iterations`
// rounds (at least 1). Throws Error when the platform's library fails.
std::vector<uint8_t> pbkdf2HmacSha256(std::string_view password, std::string_view salt, uint32_t iterations,
                                      size_t length = 32);

// The same derivation written out over base's SHA-256 (the 32-bit Linux
// build's, and a check of the others').
std::vector<uint8_t> portablePbkdf2HmacSha256(std::string_view password, std::string_view salt, uint32_t iterations,
                                              size_t length = 32);

}  // namespace rs::db::embedded
