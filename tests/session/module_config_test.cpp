// The role password from the module's configuration.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <fstream>

#include "session/module_config.h"
#include "support/temp_dir.h"

namespace rs::session {
namespace {

class ModuleConfigTest : public ::testing::Test {
 protected:
  void SetUp() override {
    unsetenv(kRolePasswordVariable);
    ini = dir.path() / "rastreabilidade.ini";
    setConfigurationFile(ini);
  }
  void TearDown() override {
    unsetenv(kRolePasswordVariable);
    setConfigurationFile({});
  }
  void writeIni(const std::string& text) { std::ofstream(ini, std::ios::binary) << text; }

  test::TempDir dir;
  std::filesystem::path ini;
};

TEST_F(ModuleConfigTest, ReadsTheIniFileBesideTheLibrary) {
  writeIni("\xEF\xBB\xBF; module settings\r\n[Outros]\r\nRolePassword=NOTTHIS1\r\n[database]\r\n rolepassword = ROLE2026ABC \r\n");
  EXPECT_EQ(readRolePassword(), "ROLE2026ABC");
}

TEST_F(ModuleConfigTest, EnvironmentVariableTakesPrecedence) {
  writeIni("[Database]\nRolePassword=FROMFILE1\n");
  setenv(kRolePasswordVariable, "FROMENV2", 1);
  EXPECT_EQ(readRolePassword(), "FROMENV2");
}

struct BadCase {
  const char* ini;  // nullptr: no file
  const char* message;
};

class BadConfigTest : public ModuleConfigTest, public ::testing::WithParamInterface<BadCase> {};

TEST_P(BadConfigTest, FailsClearlyWithoutShowingTheValue) {
  if (GetParam().ini) writeIni(GetParam().ini);
  try {
    readRolePassword();
    FAIL();
  } catch (const ConfigurationError& e) {
    const std::string what = e.what();
    EXPECT_NE(what.find(GetParam().message), std::string::npos) << what;
    EXPECT_EQ(what.find("secret"), std::string::npos) << what;
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, BadConfigTest,
                         ::testing::Values(BadCase{nullptr, "No role password is configured"},
                                           BadCase{"[Database]\nRolePassword=\n", "No role password is configured"},
                                           BadCase{"[Database]\nRolePassword=secret\n", "capital letters A-Z and digits only"},
                                           BadCase{"[Database]\nRolePassword=SECRET secret\n", "capital letters"},
                                           BadCase{"[Database]\nRolePassword=X;secret\n", "capital letters"},
                                           // SET ROLE would refuse it: not an identifier
                                           BadCase{"[Database]\nRolePassword=1E5\n", "start with a capital letter"},
                                           // nor a reserved word: IDENTIFIED BY SELECT is a syntax error
                                           BadCase{"[Database]\nRolePassword=SELECT\n", "reserved words"}));

// The message names where the password was looked for: the INI file by its
// full path, or, in a program without one (the command-line tools), only
// the environment variable; never an empty file name.
TEST_F(ModuleConfigTest, MissingPasswordNamesWhereItLooked) {
  auto message = [] {
    try {
      readRolePassword();
    } catch (const ConfigurationError& e) {
      return std::string(e.what());
    }
    return std::string("no error");
  };
  const std::string withFile = message();
  EXPECT_NE(withFile.find("'" + ini.string() + "'"), std::string::npos) << withFile;
  EXPECT_NE(withFile.find(kRolePasswordVariable), std::string::npos) << withFile;

  setConfigurationFile({});
  const std::string withoutFile = message();
  EXPECT_EQ(withoutFile, std::string("No role password is configured: set the environment variable ") +
                             kRolePasswordVariable);
}

TEST_F(ModuleConfigTest, UnreadableFileIsAnError) {
  std::filesystem::create_directory(ini);  // a folder where the file should be
  EXPECT_THROW(readRolePassword(), ConfigurationError);
}

}  // namespace
}  // namespace rs::session
