#include "base/sha256.h"

#include <gtest/gtest.h>

#include <string>

namespace rs {
namespace {

struct HashCase {
  std::string input;
  const char* hex;
};
void PrintTo(const HashCase& c, std::ostream* os) { *os << c.input.size() << " bytes " << std::string(c.hex, 8); }

class Sha256 : public ::testing::TestWithParam<HashCase> {};

TEST_P(Sha256, Digest) {
  const HashCase& c = GetParam();
  EXPECT_EQ(sha256Hex(c.input), c.hex) << "length " << c.input.size();
}

// FIPS 180-4 example vectors (NIST CSVP "SHA256ShortMsg"/examples), plus
// lengths around the padding boundaries (checked against Python's hashlib).
INSTANTIATE_TEST_SUITE_P(
    Vectors, Sha256,
    ::testing::Values(
        HashCase{"", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
        HashCase{"abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
        HashCase{"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
                 "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
        HashCase{"abcdefghbcdefghicdefghijdefghijkefghijklfghijklmghijklmnhijklmnoijklmnopjklmnopqklmnopqrlmnopqrsmnopq"
                 "rstnopqrstu",
                 "cf5b16a778af8380036ce59e7b0492370b249b11e8f07a51afac45037afee9d1"},
        HashCase{std::string(1000000, 'a'), "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
        HashCase{std::string(55, 'a'), "9f4390f8d30c2dd92ec9f095b65e2b9ae9b0a925a5258e241c9f1e910f734318"},
        HashCase{std::string(56, 'a'), "b35439a4ac6f0948b6d6f9e3c6af0f5f590ce20f1bde7090ef7970686ec6738a"},
        HashCase{std::string(63, 'a'), "7d3e74a05d7db15bce4ad9ec0658ea98e3f06eeecf16b4c6fff2da457ddc2f34"},
        HashCase{std::string(64, 'a'), "ffe054fe7ae0cb6dc65c3af9b61d5209f439851db43d0ba5997337df154668eb"},
        HashCase{std::string(65, 'a'), "635361c48bb9eab14198e76ea8ab7f1a41685d6ad62aa9146d301d4f17eb0ae0"},
        HashCase{std::string(119, 'a'), "31eba51c313a5c08226adf18d4a359cfdfd8d2e816b13f4af952f7ea6584dcfb"},
        HashCase{std::string(120, 'a'), "2f3d335432c70b580af0e8e1b3674a7c020d683aa5f73aaaedfdc55af904c21c"}));

TEST(Sha256, BinaryDigestMatchesHex) {
  const auto d = sha256("abc");
  EXPECT_EQ(d[0], 0xba);
  EXPECT_EQ(d[31], 0xad);
}

TEST(Sha256, BytesAboveAscii) {
  // "ação" in UTF-8; checked against Python's hashlib.
  EXPECT_EQ(sha256Hex("a\xC3\xA7\xC3\xA3o"), "0664077f33cc3ebbaa4bbdacac0eb70e740983080f01dce29929e73b7785a7ad");
}

}  // namespace
}  // namespace rs
