// rastreabilidade through the Oracle driver: the same plant, served by the
// Oracle client stand-in under a connect identifier, must give the same PDF,
// workbook and CSV files, byte for byte, as read by the embedded driver. Two
// plants: the demo plant (many lots, every kind of order) and the
// rounding-boundary plant (weights with no exact binary form); on each the
// report's defaults and explicit filters (orders, destinations, pieces: the
// filter lists go through the driver's array inserts).
#include <gtest/gtest.h>

#include <algorithm>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <ostream>
#include <memory>
#include <string>
#include <vector>

#include "support/oci_standin.h"
#include "support/run_command.h"
#include "support/temp_dir.h"

namespace {

namespace fs = std::filesystem;
using rs::test::runCommand;

const std::string kEnv = "RASTREABILIDADE_PASSWORD=planta-test RASTREABILIDADE_ROLE_PASSWORD=PLANTAROLE ";
const std::string kOracleIdentifier = "//standin.test:1521/ERP";

std::string readFile(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// The local date `daysAgo` days before now, as yyyy-mm-dd.
std::string localDate(int daysAgo) {
  std::time_t t = std::time(nullptr) - std::time_t(daysAgo) * 86400;
  std::tm tm{};
  localtime_r(&t, &tm);
  char text[16];
  std::strftime(text, sizeof text, "%Y-%m-%d", &tm);
  return text;
}

std::string quoted(const std::string& s) { return "'" + s + "'"; }

// The plants, made once for every case: each a database file whose user is
// "planta", its server clock stopped on the plant's day.
struct Plants {
  rs::test::TempDir dir;
  std::map<std::string, std::string> files;
  std::string error;
};
Plants* plants = nullptr;

std::string makePlants(Plants& p) {
  const std::string demo = p.dir.file("demo.db");
  const std::string today = localDate(0);
  for (const std::string& step :
       {std::string(" create ") + quoted(demo) + " --user planta",
        // The demo's days are counted back from the computer's today; the
        // server clock fixed at its noon, both runs have the same today.
        " demo " + quoted(demo) + " --lots 2000 --seed 7", " set-clock " + quoted(demo) + " --fixed '" + today + " 12:00:00'"}) {
    const rs::test::CommandResult r = runCommand(kEnv + RS_DB_TOOL + step);
    if (r.exitCode != 0) return "rastreabilidade-db" + step + ": " + r.output;
  }
  p.files["demo"] = demo;

  const std::string boundary = p.dir.file("boundary.db");
  for (const std::string& step :
       {std::string(" create ") + quoted(boundary) + " --user planta",
        " run " + quoted(boundary) + " " + quoted(RS_SOURCE_DIR "/tests/e2e/boundary-plant.sql") + " --user planta",
        " set-clock " + quoted(boundary) + " --fixed '2026-01-15 10:00:00'"}) {
    const rs::test::CommandResult r = runCommand(kEnv + RS_DB_TOOL + step);
    if (r.exitCode != 0) return "rastreabilidade-db" + step + ": " + r.output;
  }
  p.files["boundary"] = boundary;
  return "";
}

struct OutputsCase {
  const char* name;
  const char* plant;
  std::string filters;
};
void PrintTo(const OutputsCase& c, std::ostream* os) { *os << c.name << " (" << c.plant << ":" << c.filters << ")"; }

std::vector<OutputsCase> outputsCases() {
  const std::string twoWeeks = " --production " + localDate(14) + ".." + localDate(0);
  return {
      {"DemoLastTwoWeeks", "demo", twoWeeks},
      {"DemoTypedFilters", "demo",
       twoWeeks + " --slaughter " + localDate(45) + ".." + localDate(0) + 
           // The demo's production orders are 100000 and up, ten for 2000
           // lots; the last one typed does not exist.
           " --orders 100000,100001,100003,100004,100006,100009,100012" +
           " --destinations UE,CHN,HL,RUS --pieces traseiro,dianteiro"},
      {"DemoNoProductionDates", "demo", " --no-production-dates --slaughter " + localDate(3) + ".." + localDate(0)},
      {"BoundaryPlantDay", "boundary", ""},
      {"BoundaryTypedFilters", "boundary", " --orders 500,501 --destinations UE --pieces traseiro,dianteiro"},
  };
}

class OracleDriverOutputs : public ::testing::TestWithParam<OutputsCase> {
 protected:
  static void SetUpTestSuite() {
    plants = new Plants;
    plants->error = makePlants(*plants);
  }
  static void TearDownTestSuite() {
    delete plants;
    plants = nullptr;
  }

  // The report of `plant` with `filters` written into `out` through the
  // connection text `db`; `extraEnv` goes before the command.
  void runReport(const std::string& extraEnv, const std::string& db, const fs::path& out) {
    fs::create_directories(out);
    const rs::test::CommandResult r =
        runCommand(kEnv + extraEnv + RS_CLI_TOOL + " --db " + quoted(db) + " --user planta" + GetParam().filters +
                   " --pdf " + quoted((out / "relatorio.pdf").string()) + " --xlsx " +
                   quoted((out / "relatorio.xlsx").string()) + " --csv " + quoted((out / "csv").string()));
    ASSERT_EQ(r.exitCode, 0) << db << "\n" << r.output;
  }
};

TEST_P(OracleDriverOutputs, SameBytesAsTheEmbeddedDriver) {
  ASSERT_TRUE(plants->error.empty()) << plants->error;
  const std::string file = plants->files.at(GetParam().plant);
  const fs::path embedded = plants->dir.path() / GetParam().name / "embedded";
  const fs::path oracle = plants->dir.path() / GetParam().name / "oracle";

  ASSERT_NO_FATAL_FAILURE(runReport("", "embedded:" + file, embedded));
  ASSERT_NO_FATAL_FAILURE(runReport("RASTREABILIDADE_OCI_LIBRARY=" + quoted(rs::test::ociStandInLibrary()) +
                                        " RS_OCI_STANDIN_DATABASES=" + quoted(kOracleIdentifier + "=" + file) + " ",
                                    kOracleIdentifier, oracle));

  // The case must have something to compare: boxes in the report.
  const std::string relatorio = readFile(embedded / "csv" / "relatorio.csv");
  EXPECT_GT(std::count(relatorio.begin(), relatorio.end(), '\n'), 1) << "no rows in\n" << relatorio;

  for (const char* name : {"relatorio.pdf", "relatorio.xlsx", "csv/relatorio.csv", "csv/entradas.csv"}) {
    SCOPED_TRACE(name);
    const std::string want = readFile(embedded / name);
    const std::string got = readFile(oracle / name);
    ASSERT_FALSE(want.empty());
    if (want == got) continue;
    size_t at = 0;
    while (at < want.size() && at < got.size() && want[at] == got[at]) ++at;
    const size_t from = at < 60 ? 0 : at - 60;
    ADD_FAILURE() << "the Oracle driver's " << name << " differs from byte " << at << " (sizes " << want.size()
                  << " and " << got.size() << ")\nembedded: " << want.substr(from, 160)
                  << "\noracle:   " << got.substr(from, 160);
  }
}

INSTANTIATE_TEST_SUITE_P(Plants, OracleDriverOutputs, ::testing::ValuesIn(outputsCases()),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
