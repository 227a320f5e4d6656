#include "base/floating_point_guard.h"

#include <gtest/gtest.h>

#include <cfenv>
#include <cmath>
#include <cstdint>

namespace rs {
namespace {

#if defined(__i386__) || defined(__x86_64__)

uint16_t x87Control() {
  uint16_t word = 0;
  __asm__ volatile("fnstcw %0" : "=m"(word));
  return word;
}
void loadX87Control(uint16_t word) { __asm__ volatile("fnclex\n\tfldcw %0" : : "m"(word)); }
uint32_t mxcsr() {
  uint32_t word = 0;
  __asm__ volatile("stmxcsr %0" : "=m"(word));
  return word;
}
void loadMxcsr(uint32_t word) { __asm__ volatile("ldmxcsr %0" : : "m"(word)); }

// Any case leaves the test process's own floating-point state as it was.
class FloatingPointGuardTest : public ::testing::Test {
 protected:
  void SetUp() override { std::fegetenv(&saved_); }
  void TearDown() override {
    __asm__ volatile("fnclex");
    std::fesetenv(&saved_);
  }

 private:
  std::fenv_t saved_{};
};

TEST(X87Control, ComparesTheDefinedFieldsOnly) {
  struct Case {
    uint16_t a, b;
    bool same;
  };
  const Case cases[] = {
      {0x1332, 0x1332, true},
      {0x1332, 0x1372, true},   // bit 6 as the processor reads it back
      {0x1332, 0x13B2, true},   // bit 7
      {0x037F, 0xE37F, true},   // bits 13-15
      {0x1332, 0x1333, false},  // invalid operation masked
      {0x1332, 0x1312, false},  // underflow unmasked
      {0x1332, 0x1232, false},  // double instead of extended precision
      {0x1332, 0x1732, false},  // rounding down instead of to nearest
      {0x1332, 0x0332, false},  // infinity control
  };
  for (const Case& c : cases) EXPECT_EQ(sameX87Control(c.a, c.b), c.same) << std::hex << c.a << " " << c.b;
}

// The control words of hosts: a Delphi client's, the processor's default,
// single precision with rounding toward zero, double precision rounding up.
TEST_F(FloatingPointGuardTest, MasksEveryExceptionInsideAndGivesTheHostItsWordsBack) {
  const uint16_t hostWords[] = {0x1332, 0x037F, 0x0C72, 0x0A60};
  // SSE: invalid, zero-divide and overflow unmasked, rounding down.
  const uint32_t hostMxcsr = (0x1F80 & ~(0x0080u | 0x0200u | 0x0400u)) | 0x2000;
  for (uint16_t written : hostWords) {
    SCOPED_TRACE(written);
    loadX87Control(written);
    loadMxcsr(hostMxcsr);
    const uint16_t host = x87Control();  // as the processor keeps it
    ASSERT_TRUE(sameX87Control(host, written));
    {
      FloatingPointGuard guard;
      const uint16_t inside = x87Control();
      EXPECT_EQ(inside & 0x3F, 0x3F);
      EXPECT_TRUE(sameX87Control(inside, host | 0x3F)) << std::hex << inside;  // precision, rounding kept
      EXPECT_EQ(mxcsr() & 0x1F80, 0x1F80u);
      EXPECT_EQ(mxcsr() & 0x6000, hostMxcsr & 0x6000);
      volatile double zero = 0;
      EXPECT_TRUE(std::isinf(1.0 / zero));  // a trap if unmasked
      volatile long double lzero = 0;
      EXPECT_TRUE(std::isinf(1.0L / lzero));  // the x87's own division
    }
    EXPECT_TRUE(sameX87Control(x87Control(), host)) << std::hex << x87Control();
    EXPECT_EQ(mxcsr() & ~0x3Fu, hostMxcsr & ~0x3Fu);
    EXPECT_EQ(mxcsr() & 0x3F, 0u);  // no exception flag of the guarded code left behind
    uint16_t status = 0;
    __asm__ volatile("fnstsw %0" : "=m"(status));
    EXPECT_EQ(status & 0x3F, 0);  // nor a pending x87 exception
  }
}

#endif

}  // namespace
}  // namespace rs
