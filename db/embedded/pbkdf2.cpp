#include "db/embedded/pbkdf2.h"

#include <algorithm>
#include <array>
#include <string>

#include "base/errors.h"
#include "base/sha256.h"

#if defined(_WIN32)
#include <windows.h>
#include <bcrypt.h>
#elif defined(RS_HAVE_OPENSSL)
#include <openssl/evp.h>
#endif

namespace rs::db::embedded {

namespace {

// HMAC-SHA256 (RFC 2104) with the key's padded blocks hashed once.
class HmacSha256 {
 public:
  explicit HmacSha256(std::string_view key) : inner_(pad(key, 0x36)), outer_(pad(key, 0x5c)) {}

  std::array<uint8_t, 32> operator()(std::string_view message) const {
    const auto innerDigest = inner_.digest(message);
    return outer_.digest(std::string_view(reinterpret_cast<const char*>(innerDigest.data()), innerDigest.size()));
  }

 private:
  static std::array<uint8_t, 64> pad(std::string_view key, uint8_t with) {
    std::array<uint8_t, 64> block{};
    if (key.size() > block.size()) {
      const auto digest = sha256(key);
      std::copy(digest.begin(), digest.end(), block.begin());
    } else {
      std::copy(key.begin(), key.end(), block.begin());
    }
    for (uint8_t& b : block) b ^= with;
    return block;
  }

  Sha256AfterBlock inner_, outer_;
};

void checkIterations(uint32_t iterations) {
  if (iterations == 0) throw Error("PBKDF2 needs at least one iteration");
}

}  // namespace

std::vector<uint8_t> portablePbkdf2HmacSha256(std::string_view password, std::string_view salt, uint32_t iterations,
                                              size_t length) {
  checkIterations(iterations);
  const HmacSha256 prf(password);
  std::vector<uint8_t> out;
  for (uint32_t blockIndex = 1; out.size() < length; ++blockIndex) {
    std::string first(salt);
    for (int shift = 24; shift >= 0; shift -= 8) first += static_cast<char>((blockIndex >> shift) & 0xff);
    std::array<uint8_t, 32> u = prf(first);
    std::array<uint8_t, 32> t = u;
    for (uint32_t i = 1; i < iterations; ++i) {
      u = prf(std::string_view(reinterpret_cast<const char*>(u.data()), u.size()));
      for (size_t k = 0; k < t.size(); ++k) t[k] ^= u[k];
    }
    out.insert(out.end(), t.begin(), t.begin() + static_cast<std::ptrdiff_t>(std::min(t.size(), length - out.size())));
  }
  return out;
}

std::vector<uint8_t> pbkdf2HmacSha256(std::string_view password, std::string_view salt, uint32_t iterations,
                                      size_t length) {
  checkIterations(iterations);
  std::vector<uint8_t> out(length);
#if defined(_WIN32)
  BCRYPT_ALG_HANDLE algorithm = nullptr;
  if (!BCRYPT_SUCCESS(
          BCryptOpenAlgorithmProvider(&algorithm, BCRYPT_SHA256_ALGORITHM, nullptr, BCRYPT_ALG_HANDLE_HMAC_FLAG)))
    throw Error("Windows cannot provide HMAC-SHA256 (BCryptOpenAlgorithmProvider failed)");
  const NTSTATUS status = BCryptDeriveKeyPBKDF2(
      algorithm, reinterpret_cast<PUCHAR>(const_cast<char*>(password.data())), static_cast<ULONG>(password.size()),
      reinterpret_cast<PUCHAR>(const_cast<char*>(salt.data())), static_cast<ULONG>(salt.size()), iterations,
      out.data(), static_cast<ULONG>(out.size()), 0);
  BCryptCloseAlgorithmProvider(algorithm, 0);
  if (!BCRYPT_SUCCESS(status)) throw Error("Windows cannot derive the password key (BCryptDeriveKeyPBKDF2 failed)");
#elif defined(RS_HAVE_OPENSSL)
  if (PKCS5_PBKDF2_HMAC(password.data(), static_cast<int>(password.size()),
                        reinterpret_cast<const unsigned char*>(salt.data()), static_cast<int>(salt.size()),
                        static_cast<int>(iterations), EVP_sha256(), static_cast<int>(out.size()), out.data()) != 1)
    throw Error("OpenSSL cannot derive the password key (PKCS5_PBKDF2_HMAC failed)");
#else
  out = portablePbkdf2HmacSha256(password, salt, iterations, length);
#endif
  return out;
}

}  // namespace rs::db::embedded
