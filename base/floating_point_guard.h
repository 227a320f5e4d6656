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

// The floating-point control words of this thread at one moment.
class FloatingPointWords {
 public:
  static FloatingPointWords read() noexcept {
    FloatingPointWords w;
#if defined(__i386__) || defined(__x86_64__)
    __asm__ volatile("fnstcw %0" : "=m"(w.x87_));
    __asm__ volatile("stmxcsr %0" : "=m"(w.mxcsr_));
#else
    std::fegetenv(&w.env_);
#endif
    return w;
  }
  // Loads them, with no exception pending or flagged by the code that ran
  // since (the word is loaded exactly as read, reserved bits included).
  void load() const noexcept {
#if defined(__i386__) || defined(__x86_64__)
    __asm__ volatile("fnclex");
    __asm__ volatile("fldcw %0" : : "m"(x87_));
    const uint32_t unflagged = mxcsr_ & ~0x3Fu;
    __asm__ volatile("ldmxcsr %0" : : "m"(unflagged));
#else
    std::feclearexcept(FE_ALL_EXCEPT);
    std::fesetenv(&env_);
#endif
  }
  // Every exception masked, precision and rounding kept.
  static void maskAll() noexcept {
#if defined(__i386__) || defined(__x86_64__)
    const FloatingPointWords now = read();
    const uint16_t masked = now.x87_ | 0x3F;
    __asm__ volatile("fldcw %0" : : "m"(masked));
    const uint32_t sseMasked = now.mxcsr_ | 0x1F80;
    __asm__ volatile("ldmxcsr %0" : : "m"(sseMasked));
#else
    std::fenv_t env;
    std::feholdexcept(&env);  // clears the flags and stops no more on them
#endif
  }

 private:
#if defined(__i386__) || defined(__x86_64__)
  uint16_t x87_ = 0;
  uint32_t mxcsr_ = 0;
#else
  std::fenv_t env_{};
#endif
};

class FloatingPointGuard {
 public:
  FloatingPointGuard() noexcept : caller_(FloatingPointWords::read()) {
    if (!outermost_) outermost_ = this;
    FloatingPointWords::maskAll();
  }
  ~FloatingPointGuard() {
    if (outermost_ == this) outermost_ = nullptr;
    caller_.load();
  }
  FloatingPointGuard(const FloatingPointGuard&) = delete;
  FloatingPointGuard& operator=(const FloatingPointGuard&) = delete;

 private:
  friend class HostFloatingPoint;
  FloatingPointWords caller_;
  // The first guard on this thread's stack: the words it read are the
  // host's.
  static inline thread_local const FloatingPointGuard* outermost_ = nullptr;
};

// Gives the host its own control words back for its lifetime, inside a
// guard: where the module's loops hand messages to the host's windows (its
// modal loops, a message box's or a system dialog's, the messages let
// through while a run waits), so that the host's code runs with its own
// exceptions unmasked. The module's window procedures reached from there
// take their own guard. At the end the module's words are in effect again,
// with nothing the host's code left pending. Outside a guard it does
// nothing.
class HostFloatingPoint {
 public:
  HostFloatingPoint() noexcept : module_(FloatingPointWords::read()), host_(FloatingPointGuard::outermost_) {
    if (host_) host_->caller_.load();
  }
  ~HostFloatingPoint() {
    if (host_) module_.load();
  }
  HostFloatingPoint(const HostFloatingPoint&) = delete;
  HostFloatingPoint& operator=(const HostFloatingPoint&) = delete;

 private:
  FloatingPointWords module_;
  const FloatingPointGuard* host_;
};

}  // namespace rs
