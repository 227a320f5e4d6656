#pragma once
// Masks the floating-point exceptions for its lifetime and gives the
// caller's control words back at the end.
//
// Hosts written in Delphi run with the x87 and SSE exceptions unmasked; the
// module's code (SQLite, the C++ library, the report's arithmetic) expects
// them masked and may make a NaN or an infinity on purpose, which unmasked
// would be a hardware exception. Every entry from the host runs under one:
// the exports, and every window procedure, since a window shown without
// waiting gets its messages through the host's own loop.
#include <cstdint>

#if !defined(__i386__) && !defined(__x86_64__)
#include <cfenv>
#endif

namespace rs {

// The defined fields of the x87 control word: exception masks (bits 0-5),
// precision (8-9), rounding (10-11) and infinity control (12). Bits 6, 7
// and 13-15 are reserved: the processor reads bit 6 back as 1 whatever was
// loaded (0x1332 reads 0x1372), an emulator may read back what was loaded.
// Two control words are the same when these bits are.
constexpr uint16_t kX87ControlFields = 0x1F3F;

constexpr bool sameX87Control(uint16_t a, uint16_t b) {
  return ((a ^ b) & kX87ControlFields) == 0;
}

class FloatingPointGuard {
 public:
  FloatingPointGuard() noexcept {
#if defined(__i386__) || defined(__x86_64__)
    // The word is given back exactly as it was read, reserved bits included.
    __asm__ volatile("fnstcw %0" : "=m"(x87_));
    const uint16_t masked = x87_ | 0x3F;
    __asm__ volatile("fldcw %0" : : "m"(masked));
    __asm__ volatile("stmxcsr %0" : "=m"(mxcsr_));
    const uint32_t sseMasked = mxcsr_ | 0x1F80;
    __asm__ volatile("ldmxcsr %0" : : "m"(sseMasked));
#else
    // Saves the environment, clears the flags and stops no more on them.
    std::feholdexcept(&env_);
#endif
  }
  ~FloatingPointGuard() {
#if defined(__i386__) || defined(__x86_64__)
    __asm__ volatile("fnclex");  // no pending x87 exception of ours
    __asm__ volatile("fldcw %0" : : "m"(x87_));
    const uint32_t restored = mxcsr_ & ~0x3Fu;  // no pending flags of ours
    __asm__ volatile("ldmxcsr %0" : : "m"(restored));
#else
    std::feclearexcept(FE_ALL_EXCEPT);
    std::fesetenv(&env_);
#endif
  }
  FloatingPointGuard(const FloatingPointGuard&) = delete;
  FloatingPointGuard& operator=(const FloatingPointGuard&) = delete;

 private:
#if defined(__i386__) || defined(__x86_64__)
  uint16_t x87_ = 0;
  uint32_t mxcsr_ = 0;
#else
  std::fenv_t env_{};
#endif
};

}  // namespace rs
