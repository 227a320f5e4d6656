/*
 * Runs connection texts through parseConnectionText and compares the four strings it returns with
 * the expected ones. Each row of the table at the end becomes a test of its own, so another
 * parsing rule needs only another row.
 */
#include "module/connection_text.h"

#include <gtest/gtest.h>

namespace rs::module {
namespace {

struct TextCase {
  const char* what;
  std::string text;
  // Filled by position: server, user, password, company. A parameter the text lacks is expected as
  // an empty string.
  ConnectionText expected;
};

class ConnectionTextTest : public ::testing::TestWithParam<TextCase> {};

TEST_P(ConnectionTextTest, ReadsTheFourParameters) {
  const ConnectionText got = parseConnectionText(GetParam().text);
  const ConnectionText& want = GetParam().expected;
  // EXPECT lets one run report every field that differs; the row's label is printed because the
  // generated test names carry only an index.
  EXPECT_EQ(got.serverName, want.serverName) << GetParam().what;
  EXPECT_EQ(got.userName, want.userName) << GetParam().what;
  EXPECT_EQ(got.password, want.password) << GetParam().what;
  EXPECT_EQ(got.defaultCompany, want.defaultCompany) << GetParam().what;
}

// The first "=" ends the name: "PASSWORD= a=b " gives " a=b ". "SERVER NAME =a" therefore doesn't
// count as a duplicate, and the later "SERVER NAME=b" supplies "b".
INSTANTIATE_TEST_SUITE_P(
    Cases, ConnectionTextTest,
    ::testing::Values(
        TextCase{"CR LF lines", "SERVER NAME=erp\r\nUSER NAME=u\r\nPASSWORD=p\r\nDEFAULT COMPANY=12", {"erp", "u", "p", "12"}},
        TextCase{"lone LF and lone CR", "SERVER NAME=erp\nUSER NAME=u\rPASSWORD=p\n\rDEFAULT COMPANY=3", {"erp", "u", "p", "3"}},
        TextCase{"blank before = is another name", "SERVER NAME =erp\r\nUSER NAME=u", {"", "u", "", ""}},
        TextCase{"small letters match", "server name=erp\r\nuser name=u\r\npassword=p", {"erp", "u", "p", ""}},
        TextCase{"the first of duplicates counts", "USER NAME=first\r\nUSER NAME=second", {"", "first", "", ""}},
        TextCase{"missing DEFAULT COMPANY is empty", "SERVER NAME=erp", {"erp", "", "", ""}},
        TextCase{"value keeps blanks and later =", "PASSWORD= a=b \r\nDEFAULT COMPANY=", {"", "", " a=b ", ""}},
        TextCase{"lines without = and other names ignored", "junk\r\nLANGUAGE=pt\r\nSERVER NAME=x", {"x", "", "", ""}},
        TextCase{"blank after the name is part of it", "SERVER NAME =a\r\nSERVER NAME=b", {"b", "", "", ""}},
        TextCase{"empty text", "", {"", "", "", ""}},
        TextCase{"trailing break", "SERVER NAME=erp\r\n", {"erp", "", "", ""}}));

}  // namespace
}  // namespace rs::module
