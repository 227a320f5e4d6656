// NUMBER arithmetic in decimal, to Oracle's 40 significant digits: the
// digits where a quotient stops, how it rounds there, and terms too far
// apart to be written out in full.
#include <gtest/gtest.h>

#include "db/database_error.h"
#include "db/embedded/decimal_arithmetic.h"

namespace rs::db::embedded {
namespace {

struct Case {
  const char* a;
  char op;
  const char* b;
  const char* expected;  // Oracle's text of the result
};

std::string apply(const Case& c) {
  const Decimal a = parseOracleNumber(c.a), b = parseOracleNumber(c.b);
  switch (c.op) {
    case '+': return oracleNumberText(decimalAdd(a, b));
    case '-': return oracleNumberText(decimalSubtract(a, b));
    case '*': return oracleNumberText(decimalMultiply(a, b));
    default: return oracleNumberText(decimalDivide(a, b));
  }
}

TEST(DecimalArithmetic, KeepsFortySignificantDigitsRoundedHalfAwayFromZero) {
  const Case cases[] = {
      {"298.169", '/', "5", "59.6338"},
      {"1", '/', "3", ".3333333333333333333333333333333333333333"},
      {"2", '/', "3", ".6666666666666666666666666666666666666667"},   // rounded up at the 40th digit
      {"-2", '/', "3", "-.6666666666666666666666666666666666666667"},  // away from zero
      {"1", '/', "8", ".125"},                                         // a quotient that ends stops there
      {"123456789", '/', ".001", "123456789000"},
      {"0.5", '-', "1e-17", ".49999999999999999"},
      {"1e-17", '-', "0.5", "-.49999999999999999"},
      {"0.1", '+', "0.2", ".3"},
      {"5", '-', "5", "0"},
      {"99999", '+', "1", "100000"},
      {"1.5", '*', "-1.5", "-2.25"},
      {"0.1", '*', "3", ".3"},
      // A term wholly below the other's 40 digits only decides how it rounds.
      {"1", '+', "1e-100000", "1"},
      {"1", '-', "1e-100000", "1"},
      {"12345678901234567890123456789012345678905", '-', "1e-100000", "1.23456789012345678901234567890123456789E+40"},
      {"12345678901234567890123456789012345678905", '+', "1e-100000", "1.234567890123456789012345678901234567891E+40"},
      {"1e-125", '/', "1e10", "0"},  // below NUMBER's range
  };
  for (const Case& c : cases) EXPECT_EQ(apply(c), c.expected) << c.a << ' ' << c.op << ' ' << c.b;
}

TEST(DecimalArithmetic, FailsAsOracleDoes) {
  const auto code = [](const Case& c) {
    try {
      apply(c);
    } catch (const DatabaseError& e) {
      return e.code();
    }
    return std::string("no error");
  };
  EXPECT_EQ(code({"1", '/', "0", ""}), "ORA-01476");
  EXPECT_EQ(code({"1e100", '*', "1e100", ""}), "ORA-01426");
}

}  // namespace
}  // namespace rs::db::embedded
