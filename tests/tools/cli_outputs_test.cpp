// What rastreabilidade's outputs may land on: never the database or its
// companion files, never one file for two outputs (whatever names or links
// lead there), devices and FIFOs written where they are, sockets refused,
// links followed; and its secrets stay out of core dumps.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "reporting/output_file.h"
#include "small_plant.h"
#include "support/bound_socket.h"
#include "support/run_command.h"
#include "support/temp_dir.h"
#include "tool_child.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using Result = rs::test::CommandResult;
using rs::test::runCommand;

const std::string kEnv = std::string("RASTREABILIDADE_PASSWORD=") + rs::test::kTestPassword +
                         " RASTREABILIDADE_ROLE_PASSWORD=" + rs::test::kTestRolePassword + " ";
constexpr const char* kFirstStatement = "Lendo as caixas produzidas";

Result runCli(const std::string& args) { return runCommand(kEnv + RS_CLI_TOOL + std::string(" ") + args); }

std::string readFile(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

std::set<std::string> names(const fs::path& dir) {
  std::set<std::string> out;
  for (const auto& e : fs::directory_iterator(dir)) out.insert(e.path().filename().string());
  return out;
}

struct stat statOf(const fs::path& p) {
  struct stat s {};
  EXPECT_EQ(::lstat(p.c_str(), &s), 0) << p;
  return s;
}

class CliTargets : public ::testing::Test {
 protected:
  CliTargets() {
    rs::test::addSmallPlant(db);
  }
  std::string base(const std::string& database) const {
    return "--db embedded:" + database + " --user " + rs::test::kTestUser +
           " --company 1 --production 2026-03-10..2026-03-10";
  }
  std::string base() const { return base(db.path()); }
  fs::path folder() const { return db.dir().path(); }

  rs::test::TestDatabase db;
};

struct RefusedCase {
  std::string database;  // the --db file as given
  std::string outputs;   // the output options
  std::string message;
};

// SQLite keeps the -wal and -shm files beside the database while it is open
// and a -journal in other journal modes: an output on any of those names
// would corrupt it, whether the file is there at this moment or not, and
// through whatever names reach them.
TEST_F(CliTargets, TheDatabaseAndItsCompanionFilesAreNeverOutputs) {
  const fs::path real = db.path();
  const std::string name = real.filename().string();
  fs::create_symlink(real, folder() / "atalho.db");
  fs::create_symlink(folder(), folder() / "mesma-pasta");
  fs::create_directory(folder() / "sub");
  const std::string d = folder().string();
  const std::vector<RefusedCase> cases = {
      {real, "--pdf " + d + "/./" + name + "-wal", "is the database's -wal file"},
      {real, "--xlsx " + real.string() + "-shm", "is the database's -shm file"},
      {real, "--pdf " + d + "/sub/../" + name + "-journal", "is the database's -journal file"},
      {real, "--pdf " + d + "/mesma-pasta/" + name + "-wal", "is the database's -wal file"},
      {real, "--pdf " + d + "/mesma-pasta/" + name, "is the database file"},
      {real, "--csv " + real.string() + "-journal", "is the database's -journal file"},
      // The database named through a link: its files beside the real file
      // (where SQLite keeps them) and beside the link's name.
      {d + "/atalho.db", "--pdf " + real.string() + "-wal", "is the database's -wal file"},
      {d + "/atalho.db", "--pdf " + d + "/atalho.db-journal", "is the database's -journal file"},
      {d + "/atalho.db", "--pdf " + real.string(), "is the database file"},
  };
  const std::set<std::string> before = names(folder());
  for (const RefusedCase& c : cases) {
    SCOPED_TRACE(c.outputs);
    const Result r = runCli(base(c.database) + " " + c.outputs);
    EXPECT_EQ(r.exitCode, 2) << r.output;
    EXPECT_NE(r.output.find(c.message), std::string::npos) << r.output;
    EXPECT_EQ(r.output.find(kFirstStatement), std::string::npos) << "no statement may run\n" << r.output;
  }
  EXPECT_EQ(readFile(real).rfind("SQLite format 3", 0), 0u);
  EXPECT_EQ(names(folder()), before);
}

// A database name is a file path, never an SQLite URI: "file:NAME" is the
// file of that name, not NAME, so the run reads the file its output checks
// guard (read as a URI, a run with --pdf NAME replaced the database it read).
TEST_F(CliTargets, ADatabaseNameIsNeverReadAsAnSqliteUri) {
  const std::string name = fs::path(db.path()).filename().string();
  const std::string here = "cd " + folder().string() + " && " + kEnv;
  // Beside the plant's database, one named "file:" and its name: the company, no production.
  const Result created = runCommand(here + RS_DB_TOOL + " create ./file:" + name + " --user " + rs::test::kTestUser);
  ASSERT_EQ(created.exitCode, 0) << created.output;
  auto report = [&](const std::string& database, const std::string& csv) {
    const Result r = runCommand(here + RS_CLI_TOOL + " " + base(database) + " --csv " + csv);
    EXPECT_EQ(r.exitCode, 0) << r.output;
    return readFile(folder() / csv / "relatorio.csv");
  };
  const std::string asNamed = report("file:" + name, "a");
  EXPECT_EQ(asNamed, report("./file:" + name, "b"));
  EXPECT_NE(asNamed, report(name, "c"));
}

// Two outputs that land on one file, new or existing: one would be lost
// while both say "wrote". The names are relative to the output folder, as
// a user types them there.
TEST_F(CliTargets, TwoOutputsOfOneFileAreRefused) {
  const fs::path out = folder() / "saida";
  fs::create_directories(out / "sub");
  fs::create_directory_symlink(out, folder() / "atalho");
  std::ofstream(out / "existente.pdf") << "previous";
  fs::create_symlink(out / "existente.pdf", out / "link.pdf");
  const std::vector<RefusedCase> cases = {
      {"", "--pdf n1.pdf --xlsx ./n1.pdf", "--xlsx './n1.pdf' is also written by --pdf"},
      {"", "--pdf sub/../n1.pdf --xlsx n1.pdf", "is also written by --pdf"},
      {"", "--pdf " + (out / "n1.pdf").string() + " --xlsx n1.pdf", "is also written by --pdf"},
      {"", "--csv novo --pdf ./novo/relatorio.csv", "is also written by --csv"},
      {"", "--csv . --pdf ../atalho/entradas.csv", "is also written by --csv"},
      {"", "--pdf ../atalho/n2.pdf --xlsx n2.pdf", "is also written by --pdf"},
      {"", "--pdf existente.pdf --xlsx link.pdf", "is also written by --pdf"},
  };
  for (const RefusedCase& c : cases) {
    SCOPED_TRACE(c.outputs);
    const Result r = runCommand("cd " + out.string() + " && " + kEnv + RS_CLI_TOOL + " " + base() + " " + c.outputs);
    EXPECT_EQ(r.exitCode, 2) << r.output;
    EXPECT_NE(r.output.find(c.message), std::string::npos) << r.output;
    EXPECT_EQ(r.output.find(kFirstStatement), std::string::npos) << "no statement may run\n" << r.output;
  }
  EXPECT_EQ(names(out), (std::set<std::string>{"existente.pdf", "link.pdf", "sub"}));
  EXPECT_EQ(readFile(out / "existente.pdf"), "previous");
}

TEST_F(CliTargets, EmptyOutputNamesAreUsageErrors) {
  for (const char* option : {"--csv", "--pdf", "--xlsx"}) {
    SCOPED_TRACE(option);
    const Result r = runCli(base() + " " + option + " ''");
    EXPECT_EQ(r.exitCode, 2) << r.output;
    EXPECT_NE(r.output.find(std::string(option) + " needs a "), std::string::npos) << r.output;
    EXPECT_EQ(r.output.find("filesystem error"), std::string::npos) << r.output;
  }
}

// Devices and FIFOs are written where they are, never replaced by a
// regular file. The system's /dev/null and /dev/full are written only after
// this process has seen that the output code writes them directly: a
// regression stops the test before the tool could replace them (the tests
// run as root).
TEST_F(CliTargets, DevicesAndFifosAreWrittenWhereTheyAre) {
  for (const char* device : {"/dev/null", "/dev/full"}) {
    ASSERT_EQ(rs::reporting::targetKind(device), rs::reporting::TargetKind::Device) << device;
    rs::reporting::OutputFile probe{fs::path(device)};
    ASSERT_TRUE(probe.writesDirectly()) << device;
    ASSERT_EQ(probe.tempPath(), fs::path(device));
  }
  const Result null = runCli(base() + " --pdf /dev/null --xlsx /dev/null");
  EXPECT_NE(null.exitCode, 0) << "two outputs on one file\n" << null.output;
  const Result pdf = runCli(base() + " --pdf /dev/null");
  EXPECT_EQ(pdf.exitCode, 0) << pdf.output;
  EXPECT_NE(pdf.output.find("wrote /dev/null"), std::string::npos) << pdf.output;
  // /dev/full: every write fails with ENOSPC, and the run says so in the
  // system's words. The CSV files reach it through a link in their folder.
  const fs::path csvFull = folder() / "csv-cheio";
  fs::create_directory(csvFull);
  fs::create_symlink("/dev/full", csvFull / "relatorio.csv");
  for (const std::string& target : std::vector<std::string>{"--pdf /dev/full", "--xlsx /dev/full", "--csv " + csvFull.string()}) {
    SCOPED_TRACE(target);
    const Result full = runCli(base() + " " + target);
    EXPECT_EQ(full.exitCode, 1) << full.output;
    const bool said = full.output.find("/dev/full\": No space left on device") != std::string::npos ||
                      full.output.find("relatorio.csv\": No space left on device") != std::string::npos;
    EXPECT_TRUE(said) << full.output;
    EXPECT_EQ(full.output.find("wrote"), std::string::npos) << full.output;
  }
  for (const auto& [device, number] : {std::pair{"/dev/null", makedev(1, 3)}, std::pair{"/dev/full", makedev(1, 7)}}) {
    const struct stat s = statOf(device);
    EXPECT_TRUE(S_ISCHR(s.st_mode)) << device;
    EXPECT_EQ(s.st_rdev, number) << device;
  }

  // A FIFO: its reader gets the whole PDF; no temporary file beside it.
  const fs::path fifo = folder() / "saida.fifo";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  std::string received;
  std::thread reader([&] { received = readFile(fifo); });
  const Result piped = runCli(base() + " --pdf " + fifo.string());
  reader.join();
  EXPECT_EQ(piped.exitCode, 0) << piped.output;
  EXPECT_EQ(received.rfind("%PDF-", 0), 0u);
  EXPECT_NE(received.find("%%EOF", received.size() - 8), std::string::npos);
  EXPECT_TRUE(S_ISFIFO(statOf(fifo).st_mode));
  // A workbook needs to go back in its file: refused before the run.
  const Result workbook = runCli(base() + " --xlsx " + fifo.string());
  EXPECT_EQ(workbook.exitCode, 2) << workbook.output;
  EXPECT_NE(workbook.output.find("is a FIFO"), std::string::npos) << workbook.output;
  EXPECT_TRUE(S_ISFIFO(statOf(fifo).st_mode));

  // A socket is no file to write: refused, and left as it was.
  const fs::path socketPath = folder() / "saida.sock";
  rs::test::BoundSocket socket(socketPath);
  ASSERT_TRUE(socket.bound());
  const Result toSocket = runCli(base() + " --pdf " + socketPath.string());
  EXPECT_EQ(toSocket.exitCode, 1) << toSocket.output;
  EXPECT_NE(toSocket.output.find("it is a socket"), std::string::npos) << toSocket.output;
  EXPECT_EQ(toSocket.output.find(kFirstStatement), std::string::npos) << toSocket.output;
  EXPECT_TRUE(S_ISSOCK(statOf(socketPath).st_mode));
  for (const std::string& n : names(folder())) EXPECT_EQ(n.find(".tmp"), std::string::npos) << n;
}

// A symbolic link is followed: the file it points to is replaced (through a
// temporary file beside it) and the link stays a link. One that points
// nowhere is refused: the tool would make a file wherever it points.
TEST_F(CliTargets, ALinkIsFollowedAndTheFileItPointsToReplaced) {
  const fs::path real = folder() / "arquivo" / "relatorio.pdf";
  fs::create_directory(real.parent_path());
  std::ofstream(real) << "previous";
  const fs::path link = folder() / "ultimo.pdf";
  fs::create_symlink(real, link);
  const Result r = runCli(base() + " --pdf " + link.string());
  ASSERT_EQ(r.exitCode, 0) << r.output;
  EXPECT_TRUE(fs::is_symlink(fs::symlink_status(link)));
  EXPECT_EQ(fs::read_symlink(link), real);
  EXPECT_EQ(readFile(real).rfind("%PDF-", 0), 0u);
  EXPECT_EQ(names(real.parent_path()), std::set<std::string>{"relatorio.pdf"});

  const fs::path dangling = folder() / "perdido.pdf";
  fs::create_symlink(folder() / "nao-existe" / "x.pdf", dangling);
  const Result lost = runCli(base() + " --pdf " + dangling.string());
  EXPECT_EQ(lost.exitCode, 1) << lost.output;
  EXPECT_NE(lost.output.find("which does not exist"), std::string::npos) << lost.output;
  EXPECT_FALSE(fs::exists(folder() / "nao-existe"));
}

// The tools hold the user's and the role's passwords in memory: a crash
// must not write them into a core file. Each tool is stopped by SIGQUIT
// (whose default action dumps core) while it waits (the report tool on a
// FIFO, the database tool on a lock); a process
// that does not refuse dumps, started the same way, shows that this system
// writes them at all.
TEST_F(CliTargets, TheToolsWriteNoCoreDump) {
  rs::test::TempDir work;
  rs::test::ChildOptions options;
  options.environment = {"RASTREABILIDADE_PASSWORD=" + std::string(rs::test::kTestPassword),
                         "RASTREABILIDADE_ROLE_PASSWORD=" + std::string(rs::test::kTestRolePassword)};
  options.output = work.path() / "run.log";
  options.workingFolder = work.path();
  options.coreDumps = true;
  {
    rs::test::ToolChild control("/bin/sleep", {"30"}, options);
    std::this_thread::sleep_for(100ms);
    control.signal(SIGQUIT);
    if (!control.wait().dumpedCore) GTEST_SKIP() << "this system writes no core dumps here";
  }
  for (const auto& e : fs::directory_iterator(work.path()))
    if (e.path().filename().string().starts_with("core")) fs::remove(e.path());

  const fs::path fifo = work.path() / "espera.fifo";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  {
    // No reader: once its report is run the tool waits to open the FIFO.
    SCOPED_TRACE("rastreabilidade");
    rs::test::ToolChild report(RS_CLI_TOOL,
                               {"--db", db.connectIdentifier(), "--user", rs::test::kTestUser, "--pdf", fifo.string()},
                               options);
    const bool started = report.runningWhen([&] { return report.output().find(kFirstStatement) != std::string::npos; },
                                            30s);
    EXPECT_TRUE(started) << report.output();
    report.signal(SIGQUIT);
    const rs::test::ChildEnd end = report.wait();
    EXPECT_EQ(end.signal, SIGQUIT) << report.output();
    EXPECT_FALSE(end.dumpedCore);
  }
  {
    // A script runs only from a regular file: the tool waits instead for
    // the write lock this test holds on the database (ten seconds at most).
    SCOPED_TRACE("rastreabilidade-db");
    const fs::path script = work.path() / "espera.sql";
    std::ofstream(script) << "DELETE VORNA_PCP.TABELA_PCP;\n";
    sqlite3* lock = nullptr;
    ASSERT_EQ(sqlite3_open(db.path().c_str(), &lock), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(lock, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
    rs::test::ToolChild admin(RS_DB_TOOL, {"run", db.path(), script.string(), "--user", rs::test::kTestUser}, options);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_TRUE(admin.runningWhen([&] { return std::chrono::steady_clock::now() - start > 1500ms; }, 5s))
        << admin.output();
    admin.signal(SIGQUIT);
    const rs::test::ChildEnd end = admin.wait();
    sqlite3_close(lock);
    EXPECT_EQ(end.signal, SIGQUIT) << admin.output();
    EXPECT_FALSE(end.dumpedCore);
  }
  for (const auto& e : fs::directory_iterator(work.path()))
    EXPECT_FALSE(e.path().filename().string().starts_with("core")) << e.path();
}

}  // namespace
