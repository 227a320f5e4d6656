#pragma once
// SHA-256 (FIPS 180-4), for content digests and the portable PBKDF2.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace rs {

std::array<uint8_t, 32> sha256(std::string_view data);
std::string sha256Hex(std::string_view data);  // lower-case hex

// SHA-256 of messages that all begin with the same 64-byte block (HMAC's
// padded keys): the block is hashed once, each digest only adds the rest.
class Sha256AfterBlock {
 public:
  explicit Sha256AfterBlock(const std::array<uint8_t, 64>& firstBlock);
  std::array<uint8_t, 32> digest(std::string_view rest) const;

 private:
  uint32_t h_[8];
};

}  // namespace rs
