// rastreabilidade interrupted in the middle of a big report (the demo plant
// with 100,000 entry lots: about 780 PDF pages, 35,000 entry rows; a few
// seconds a run): a signal, kill -9 and a full disk each leave the previous
// outputs as they were, and no temporary file remains (at once after a
// signal the tool can catch; after the next run for kill -9).
#include <gtest/gtest.h>
#include <sched.h>
#include <signal.h>
#include <sys/mount.h>

#include <cerrno>
#include <cstring>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "support/run_command.h"
#include "support/temp_dir.h"
#include "tool_child.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

const std::vector<std::string> kPasswords = {"RASTREABILIDADE_PASSWORD=demo-test",
                                             "RASTREABILIDADE_ROLE_PASSWORD=DEMOROLE1"};

std::string readFile(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// Every file under `dir` but temporary ones, by relative path, with its
// content.
std::map<std::string, std::string> contents(const fs::path& dir) {
  std::map<std::string, std::string> files;
  for (const auto& e : fs::recursive_directory_iterator(dir))
    if (e.is_regular_file() && e.path().extension() != ".tmp")
      files[fs::relative(e.path(), dir).string()] = readFile(e.path());
  return files;
}

std::set<std::string> temporaryFiles(const fs::path& dir) {
  std::set<std::string> names;
  for (const auto& e : fs::recursive_directory_iterator(dir))
    if (e.path().extension() == ".tmp") names.insert(fs::relative(e.path(), dir).string());
  return names;
}

class CliOnABigPlant : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    plant = new rs::test::TempDir;
    const std::string env = "RASTREABILIDADE_PASSWORD=demo-test RASTREABILIDADE_ROLE_PASSWORD=DEMOROLE1 ";
    const std::string db = plant->file("grande.db");
    ASSERT_EQ(rs::test::runCommand(env + RS_DB_TOOL + " demo " + db + " --user demo --lots 100000 --seed 7").exitCode,
              0);
    // The previous outputs every test starts from.
    const fs::path previous = plant->path() / "anterior";
    fs::create_directory(previous);
    rs::test::ToolChild run(RS_CLI_TOOL, arguments(previous), childOptions(plant->path() / "anterior.log"));
    const rs::test::ChildEnd end = run.wait();
    ASSERT_TRUE(end.exited && end.exitCode == 0) << run.output();
  }
  static void TearDownTestSuite() {
    delete plant;
    plant = nullptr;
  }

  CliOnABigPlant() {
    fs::copy(plant->path() / "anterior", out, fs::copy_options::recursive);
    previous = contents(out);
  }

  static std::vector<std::string> arguments(const fs::path& out) {
    return {"--db",  "embedded:" + plant->file("grande.db"),
            "--user", "demo",
            "--no-production-dates",
            "--pdf",  (out / "relatorio.pdf").string(),
            "--xlsx", (out / "relatorio.xlsx").string(),
            "--csv",  (out / "csv").string()};
  }

  // A run that is writing its outputs: the PDF is in its temporary file,
  // the CSV files and the workbook are being written.
  std::unique_ptr<rs::test::ToolChild> runUntilWriting(const rs::test::ChildOptions& options) {
    auto child = std::make_unique<rs::test::ToolChild>(RS_CLI_TOOL, arguments(out), options);
    const bool writing = child->runningWhen(
        [&] {
          for (const auto& e : fs::directory_iterator(out))
            if (e.path().extension() == ".tmp" && e.path().filename().string().starts_with(".relatorio.pdf.") &&
                fs::file_size(e.path()) > 0)
              return true;
          return false;
        },
        60s);
    EXPECT_TRUE(writing) << "the run ended before it was interrupted\n" << child->output();
    return child;
  }

  static rs::test::ChildOptions childOptions(const fs::path& log) {
    rs::test::ChildOptions o;
    o.environment = kPasswords;
    o.output = log;
    return o;
  }
  rs::test::ChildOptions options() const { return childOptions(log.path() / "run.log"); }

  static rs::test::TempDir* plant;
  rs::test::TempDir dir, log;
  fs::path out = dir.path() / "saida";
  std::map<std::string, std::string> previous;
};

rs::test::TempDir* CliOnABigPlant::plant = nullptr;

TEST_F(CliOnABigPlant, TheStartingPointHasEveryOutput) {
  // Guards the tests below: they compare against real, whole outputs.
  ASSERT_EQ(previous.size(), 4u);
  EXPECT_EQ(previous["relatorio.pdf"].rfind("%PDF", 0), 0u);
  EXPECT_GT(previous["csv/entradas.csv"].size(), 1'000'000u);
}

// The signals a user, a service manager or a closed terminal send: the
// tool removes its temporary files and ends by that same signal.
TEST_F(CliOnABigPlant, ASignalEndsTheRunWithThePreviousOutputsAndNoTemporaryFile) {
  for (int signal : {SIGTERM, SIGINT, SIGHUP}) {
    SCOPED_TRACE(strsignal(signal));
    auto child = runUntilWriting(options());
    ASSERT_FALSE(temporaryFiles(out).empty());
    child->signal(signal);
    const rs::test::ChildEnd end = child->wait();
    EXPECT_FALSE(end.exited) << child->output();
    EXPECT_EQ(end.signal, signal) << child->output();
    EXPECT_EQ(child->output().find("wrote"), std::string::npos) << child->output();
    EXPECT_EQ(temporaryFiles(out), std::set<std::string>{});
    EXPECT_TRUE(contents(out) == previous) << "an output changed";
  }
}

// Under nohup (SIGHUP ignored) a closed terminal does not end the run: the
// tool keeps the parent's choice and writes every output.
TEST_F(CliOnABigPlant, AnIgnoredHangupLetsTheRunFinish) {
  rs::test::ChildOptions o = options();
  o.ignoredSignals = {SIGHUP};
  auto child = runUntilWriting(o);
  child->signal(SIGHUP);
  const rs::test::ChildEnd end = child->wait();
  EXPECT_TRUE(end.exited && end.exitCode == 0) << "signal " << end.signal << "\n" << child->output();
  EXPECT_NE(child->output().find("wrote " + (out / "relatorio.pdf").string()), std::string::npos) << child->output();
  EXPECT_EQ(temporaryFiles(out), std::set<std::string>{});
  EXPECT_EQ(contents(out).size(), previous.size());
}

// kill -9 cannot be caught: the temporary files stay until a later run
// finds them a day old; one younger may be another run's and stays.
TEST_F(CliOnABigPlant, AfterKillNineTheNextRunRemovesTheStaleTemporaryFiles) {
  auto child = runUntilWriting(options());
  child->signal(SIGKILL);
  EXPECT_EQ(child->wait().signal, SIGKILL);
  EXPECT_TRUE(contents(out) == previous) << "an output changed";
  const std::set<std::string> left = temporaryFiles(out);
  ASSERT_GE(left.size(), 2u) << "the killed run had its PDF and others in temporary files";
  for (const std::string& name : left) fs::last_write_time(out / name, fs::file_time_type::clock::now() - 25h);
  // Another run's temporary file, just made, and a file of the user's.
  const std::string running = ".relatorio.xlsx.0123abcd.tmp";
  std::ofstream(out / running) << "another run";
  std::ofstream(out / "notas.tmp") << "the user's";
  fs::last_write_time(out / "notas.tmp", fs::file_time_type::clock::now() - 48h);

  rs::test::ToolChild next(RS_CLI_TOOL, arguments(out), options());
  const rs::test::ChildEnd end = next.wait();
  ASSERT_TRUE(end.exited && end.exitCode == 0) << next.output();
  EXPECT_EQ(temporaryFiles(out), (std::set<std::string>{running, "notas.tmp"}));
  EXPECT_EQ(readFile(out / "relatorio.pdf").rfind("%PDF", 0), 0u);
}

// demo makes a new database under a temporary name and gives it its own
// only when complete: a report started meanwhile finds no database, never
// a half-made one that is "not an embedded ERP database".
TEST(CliDuringDemo, AReportStartedWhileDemoMakesTheDatabaseFindsNoneYet) {
  rs::test::TempDir dir;
  const fs::path db = dir.path() / "demo.db";
  rs::test::ChildOptions o;
  o.environment = kPasswords;
  o.output = dir.path() / "demo.log";
  rs::test::ToolChild demo(RS_DB_TOOL, {"demo", db.string(), "--user", "demo", "--lots", "20000"}, o);
  const bool making = demo.runningWhen(
      [&] {
        for (const auto& e : fs::directory_iterator(dir.path()))
          if (e.path().filename().string().starts_with(".demo.db.")) return true;
        return false;
      },
      30s);
  ASSERT_TRUE(making) << "no temporary database while demo ran\n" << demo.output();
  EXPECT_FALSE(fs::exists(db));
  const std::string report = std::string(RS_CLI_TOOL) + " --db embedded:" + db.string() + " --user demo --pdf " +
                             (dir.path() / "r.pdf").string();
  const rs::test::CommandResult early = rs::test::runCommand(
      "RASTREABILIDADE_PASSWORD=demo-test RASTREABILIDADE_ROLE_PASSWORD=DEMOROLE1 " + report);
  ASSERT_TRUE(demo.running()) << "demo ended before the report ran: nothing shown";
  EXPECT_EQ(early.exitCode, 1) << early.output;
  EXPECT_NE(early.output.find("no database file '" + db.string() + "'"), std::string::npos) << early.output;

  const rs::test::ChildEnd end = demo.wait();
  ASSERT_TRUE(end.exited && end.exitCode == 0) << demo.output();
  const rs::test::CommandResult later = rs::test::runCommand(
      "RASTREABILIDADE_PASSWORD=demo-test RASTREABILIDADE_ROLE_PASSWORD=DEMOROLE1 " + report);
  EXPECT_EQ(later.exitCode, 0) << later.output;
  std::set<std::string> names;
  for (const auto& e : fs::directory_iterator(dir.path())) names.insert(e.path().filename().string());
  EXPECT_EQ(names, (std::set<std::string>{"demo.db", "demo.log", "r.pdf"}));
}

// A small file system (tmpfs) mounted over a folder, in a mount namespace
// of this test process's own: the host's mounts never see it, and it is
// unmounted with the object. Needs the right to mount (root in CI).
class SmallDisk {
 public:
  SmallDisk(const fs::path& at, size_t bytes) : at_(at) {
    fs::create_directories(at);
    if (::unshare(CLONE_NEWNS) != 0) return;
    if (::mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) return;
    const std::string size = "size=" + std::to_string(bytes);
    mounted_ = ::mount("tmpfs", at.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, size.c_str()) == 0;
  }
  ~SmallDisk() {
    if (mounted_) ::umount2(at_.c_str(), MNT_DETACH);
  }
  SmallDisk(const SmallDisk&) = delete;
  SmallDisk& operator=(const SmallDisk&) = delete;
  bool mounted() const { return mounted_; }

 private:
  fs::path at_;
  bool mounted_ = false;
};

// A full disk: the previous outputs fill a small file system but for 1 MB,
// so the new PDF (1.4 MB, the first output written) does not fit. The run
// reports it and replaces nothing. (A file-size limit cannot stand in here:
// the database itself, 20 MB, is written at offsets beyond any limit the
// outputs would reach; the direct-write path meets a full device through
// /dev/full in cli_outputs_test.)
TEST_F(CliOnABigPlant, AFullDiskFailsTheRunAndKeepsThePreviousOutputs) {
  size_t used = 0;
  for (const auto& [name, content] : previous) used += content.size();
  const fs::path disk = dir.path() / "disco";
  SmallDisk small(disk, used + 256 * 1024 + 1024 * 1024);  // tmpfs counts in pages: room for the folders
  if (!small.mounted()) GTEST_SKIP() << "cannot mount a small file system here (needs root): " << std::strerror(errno);
  fs::copy(out, disk, fs::copy_options::recursive);
  ASSERT_TRUE(contents(disk) == previous);
  rs::test::ToolChild run(RS_CLI_TOOL, arguments(disk), options());
  const rs::test::ChildEnd end = run.wait();
  EXPECT_TRUE(end.exited) << run.output();
  EXPECT_EQ(end.exitCode, 1) << run.output();
  EXPECT_NE(run.output().find("Cannot write file \"" + (disk / "relatorio.pdf").string() + "\""), std::string::npos)
      << run.output();
  EXPECT_EQ(run.output().find("wrote"), std::string::npos) << run.output();
  EXPECT_EQ(temporaryFiles(disk), std::set<std::string>{});
  EXPECT_TRUE(contents(disk) == previous) << "an output changed";
}

}  // namespace
