// SaveLog: the three line forms, the day's file per name, refused names.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "base/clock.h"
#include "base/errors.h"
#include "base/format_settings.h"
#include "session/global_library.h"
#include "support/temp_dir.h"

namespace rs::session {
namespace {

std::string readFile(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

class SaveLogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    saved = moduleFormatSettings();
    moduleFormatSettings().dateSeparator = '/';
    moduleFormatSettings().timeSeparator = ':';
    lib.setLogFolder(dir.path() / "LogPDV");
  }
  void TearDown() override { moduleFormatSettings() = saved; }

  FormatSettings saved;
  test::TempDir dir;
  TGlobal_Library lib{[] { return std::string("UNUSED1"); }};
  ScopedLocalClock clock{[] { return TDateTime::fromParts({2024, 3, 5, 14, 7, 9, 0}); }};
};

TEST_F(SaveLogTest, WritesEachLineFormIntoTheDaysFile) {
  lib.SaveLog("INICIO do fechamento", "ABC");
  lib.SaveLog("Pedido 12 enviado", "ABC");
  lib.SaveLog("erro: inicio e fim em minúsculas", "ABC");
  lib.SaveLog("FIM do fechamento", "ABC");
  lib.SaveLog("FIM e INICIO juntos", "ABC");
  EXPECT_EQ(readFile(dir.path() / "LogPDV" / "ABC240305.txt"),
            "INICIO do fechamento\r\n"
            "05/03/2024 14:07:09 - Pedido 12 enviado\r\n"
            "05/03/2024 14:07:09 - erro: inicio e fim em min\xFAsculas\r\n"  // ANSI code page
            "FIM do fechamento\r\n\r\n"
            "FIM e INICIO juntos\r\n");
}

TEST_F(SaveLogTest, EmptyNameWritesTheNotificationsFileAndEachDayItsOwn) {
  lib.SaveLog("um", "");
  {
    ScopedLocalClock nextDay([] { return TDateTime::fromParts({2024, 3, 6, 0, 0, 1, 0}); });
    lib.SaveLog("dois", "");
  }
  EXPECT_EQ(readFile(dir.path() / "LogPDV" / "Notificacoes_240305.txt"), "05/03/2024 14:07:09 - um\r\n");
  EXPECT_EQ(readFile(dir.path() / "LogPDV" / "Notificacoes_240306.txt"), "06/03/2024 00:00:01 - dois\r\n");
}

TEST_F(SaveLogTest, UsesTheRegionalSeparators) {
  moduleFormatSettings().dateSeparator = '.';
  moduleFormatSettings().timeSeparator = '-';
  lib.SaveLog("x", "SEP");
  EXPECT_EQ(readFile(dir.path() / "LogPDV" / "SEP240305.txt"), "05.03.2024 14-07-09 - x\r\n");
}

TEST_F(SaveLogTest, RefusesNamesThatLeaveTheLogFolder) {
  for (const char* bad : {"../fora", "a/b", "a\\b", "C:log", "..", "x..y"}) {
    EXPECT_THROW(lib.SaveLog("x", bad), rs::Error) << bad;
  }
  EXPECT_FALSE(std::filesystem::exists(dir.path() / "fora240305.txt"));
  EXPECT_FALSE(std::filesystem::exists(dir.path() / "LogPDV"));
}

TEST_F(SaveLogTest, FolderThatCannotBeCreatedWritesNothingSilently) {
  std::ofstream(dir.path() / "blocked") << "a file where the folder should be";
  lib.setLogFolder(dir.path() / "blocked" / "LogPDV");
  EXPECT_NO_THROW(lib.SaveLog("x", "ABC"));
  EXPECT_FALSE(std::filesystem::exists(dir.path() / "blocked" / "LogPDV"));
}

TEST(SaveLogFolderTest, DefaultsToLogPdvBesideTheExecutable) {
  TGlobal_Library lib([] { return std::string("UNUSED1"); });
  const auto exe = std::filesystem::read_symlink("/proc/self/exe");
  EXPECT_EQ(lib.logFolder(), exe.parent_path() / "LogPDV");
}

}  // namespace
}  // namespace rs::session
