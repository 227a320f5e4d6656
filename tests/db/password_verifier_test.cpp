// The password verifiers of the embedded server: PBKDF2-HMAC-SHA256 against
// published vectors (RFC 7914, section 11, and the RFC 6070 inputs with
// SHA-256), on the platform's library and on the portable derivation alike;
// the iteration count kept with each verifier.
#include <gtest/gtest.h>

#include <string>

#include "base/errors.h"
#include "db/embedded/password_verifier.h"
#include "db/embedded/pbkdf2.h"

namespace rs::db::embedded {
namespace {

std::string hex(const std::vector<uint8_t>& bytes) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out;
  for (uint8_t b : bytes) out += std::string{kHex[b >> 4], kHex[b & 15]};
  return out;
}

struct Vector {
  std::string password, salt;
  uint32_t iterations;
  size_t length;
  const char* expected;
};

const Vector kVectors[] = {
    {"password", "salt", 1, 32, "120fb6cffcf8b32c43e7225256c4f837a86548c92ccc35480805987cb70be17b"},
    {"password", "salt", 2, 32, "ae4d0c95af6b46d32d0adff928f06dd02a303f8ef3c251dfd6e2d85a95474c43"},
    {"password", "salt", 4096, 32, "c5e478d59288c841aa530db6845c4c8d962893a001ce4e11a4963873aa98134a"},
    {"passwordPASSWORDpassword", "saltSALTsaltSALTsaltSALTsaltSALTsalt", 4096, 40,
     "348c89dbcbd32b2f32d814b8116e84cf2b17347ebc1800181c4e2a1fb8dd53e1c635518c7dac47e9"},
    {std::string("pass\0word", 9), std::string("sa\0lt", 5), 4096, 16, "89b69d0516f829893c696226650a8687"},
    {"passwd", "salt", 1, 64,
     "55ac046e56e3089fec1691c22544b605f94185216dde0465e68b9d57c20dacbc"
     "49ca9cccf179b645991664b39d77ef317c71b845b1e30bd509112041d3a19783"},
    {"Password", "NaCl", 80000, 64,
     "4ddcd8f60b98be21830cee5ef22701f9641a4418d04c0414aeff08876b34ab56"
     "a1d425a1225833549adb841b51c9b3176a272bdebba1d078478f62b397f33c8d"},
};

TEST(Pbkdf2Test, MatchesThePublishedVectors) {
  for (const Vector& v : kVectors) {
    EXPECT_EQ(hex(pbkdf2HmacSha256(v.password, v.salt, v.iterations, v.length)), v.expected)
        << v.iterations << " iterations, " << v.length << " bytes";
    EXPECT_EQ(hex(portablePbkdf2HmacSha256(v.password, v.salt, v.iterations, v.length)), v.expected)
        << "portable: " << v.iterations << " iterations, " << v.length << " bytes";
  }
  EXPECT_THROW(pbkdf2HmacSha256("password", "salt", 0), Error);
}

TEST(PasswordVerifierTest, KeepsItsIterationCountAndSalt) {
  const PasswordVerifier a = makeVerifier("senha", 1000), b = makeVerifier("senha", 1000);
  EXPECT_EQ(a.verifier.rfind("pbkdf2-sha256$1000$", 0), 0u) << a.verifier;
  EXPECT_EQ(a.salt.size(), 32u);
  EXPECT_NE(a.salt, b.salt) << "each verifier has its own salt";
  EXPECT_NE(a.verifier, b.verifier);
  EXPECT_TRUE(verifierMatches(a.salt, a.verifier, "senha"));
  EXPECT_FALSE(verifierMatches(a.salt, a.verifier, "Senha"));
  EXPECT_FALSE(verifierMatches(a.salt, a.verifier, ""));

  // A verifier made with another count checks by its own count.
  const PasswordVerifier c = makeVerifier("senha", 2000);
  EXPECT_TRUE(verifierMatches(c.salt, c.verifier, "senha"));
  std::string otherCount = c.verifier;
  otherCount.replace(otherCount.find("2000"), 4, "1000");
  EXPECT_FALSE(verifierMatches(c.salt, otherCount, "senha"));

  // The default is the production count.
  EXPECT_EQ(makeVerifier("x").verifier.rfind("pbkdf2-sha256$600000$", 0), 0u);
  EXPECT_THROW(makeVerifier("x", 0), Error);
  EXPECT_THROW(makeVerifier("x", kMaxPasswordIterations + 1), Error);
}

TEST(PasswordVerifierTest, RefusesOtherForms) {
  const PasswordVerifier v = makeVerifier("senha", 10);
  const std::string key = v.verifier.substr(v.verifier.rfind('$') + 1);
  // The plain SHA-256 hex of older databases, and broken or absurd counts.
  for (const std::string& bad : {key, "sha256$10$" + key, "pbkdf2-sha256$$" + key, "pbkdf2-sha256$0$" + key,
                                 "pbkdf2-sha256$x10$" + key, "pbkdf2-sha256$4294967295$" + key,
                                 "pbkdf2-sha256$10$" + key.substr(1), std::string()})
    EXPECT_FALSE(verifierMatches(v.salt, bad, "senha")) << bad;
}

}  // namespace
}  // namespace rs::db::embedded
