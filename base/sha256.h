#pragma once
// SHA-256, for storing password verifiers instead of passwords.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace rs {

std::array<uint8_t, 32> sha256(std::string_view data);
std::string sha256Hex(std::string_view data);  // lower-case hex

}  // namespace rs
