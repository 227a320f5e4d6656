// Inputs the dialect fuzzer once failed on (tests/fuzz/regressions), run
// through a real session: each may succeed or fail with an error, but the
// translation must never emit text SQLite cannot read (which the embedded
// server reports as ORA-00600).
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "db/database_error.h"
#include "db/query.h"
#include "support/test_database.h"

namespace rs::db {
namespace {

std::vector<std::string> regressionFiles() {
  std::vector<std::string> out;
  for (const auto& entry : std::filesystem::directory_iterator(RS_SOURCE_DIR "/tests/fuzz/regressions"))
    out.push_back(entry.path().filename().string());
  std::sort(out.begin(), out.end());
  return out;
}

class FuzzRegression : public ::testing::TestWithParam<std::string> {};

TEST_P(FuzzRegression, FailsCleanlyOrRuns) {
  std::ifstream in(RS_SOURCE_DIR "/tests/fuzz/regressions/" + GetParam(), std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  test::TestDatabase db;
  auto c = db.connection();
  test::enableTestRole(*c);
  Query q(*c);
  q.addLine(text.str());
  try {
    q.open();
  } catch (const DatabaseError& e) {
    EXPECT_NE(e.code(), "ORA-00600") << e.what();
  }
}

INSTANTIATE_TEST_SUITE_P(Inputs, FuzzRegression, ::testing::ValuesIn(regressionFiles()),
                         [](const auto& info) {
                           std::string name;
                           for (char ch : info.param) name += std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
                           return name;
                         });

}  // namespace
}  // namespace rs::db
