// Output files: the previous file survives every failed write, nothing
// half-written or temporary is left behind; devices and FIFOs are written
// where they are, links followed, sockets refused; stale temporary files
// of our naming are cleared; and the file identity test.
#include "reporting/output_file.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "base/errors.h"
#include "reporting/pdf_writer.h"
#include "support/bound_socket.h"
#include "support/temp_dir.h"

namespace rs::reporting {
namespace {

namespace fs = std::filesystem;

std::string readFile(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

void writeFile(const fs::path& p, const std::string& text) { std::ofstream(p, std::ios::binary) << text; }

std::set<std::string> folderContents(const fs::path& dir) {
  std::set<std::string> names;
  for (const auto& e : fs::directory_iterator(dir)) names.insert(e.path().filename().string());
  return names;
}

class OutputFileTest : public ::testing::Test {
 protected:
  test::TempDir dir;
  fs::path target = dir.path() / "relatorio.pdf";
};

TEST_F(OutputFileTest, TheTargetChangesOnlyOnCommit) {
  writeFile(target, "old report");
  {
    OutputFile out(target);
    EXPECT_EQ(out.tempPath().parent_path(), dir.path());  // same folder: the rename is atomic
    writeFile(out.tempPath(), "new report");
    EXPECT_EQ(readFile(target), "old report");
    out.commit();
    EXPECT_TRUE(out.committed());
    out.commit();  // a second commit does nothing
  }
  EXPECT_EQ(readFile(target), "new report");
  EXPECT_EQ(folderContents(dir.path()), std::set<std::string>{"relatorio.pdf"});
}

TEST_F(OutputFileTest, AnAbandonedWriteLeavesThePreviousFileAndNoTemporaryFile) {
  writeFile(target, "old report");
  {
    OutputFile out(target);
    writeFile(out.tempPath(), "half a rep");
  }
  EXPECT_EQ(readFile(target), "old report");
  EXPECT_EQ(folderContents(dir.path()), std::set<std::string>{"relatorio.pdf"});
  // No previous file: nothing at all afterwards.
  fs::remove(target);
  { OutputFile out(target); }
  EXPECT_TRUE(folderContents(dir.path()).empty());
}

// A commit that fails (the target became a folder while the report was
// written) says so, and the temporary file still goes with the OutputFile:
// the folder is what stays, untouched.
TEST_F(OutputFileTest, ACommitThatFailsLeavesNoTemporaryFile) {
  {
    OutputFile out(target);
    writeFile(out.tempPath(), "new report");
    fs::create_directory(target);
    writeFile(target / "dentro.txt", "kept");
    EXPECT_THROW(out.commit(), IoError);
    EXPECT_FALSE(out.committed());
  }
  EXPECT_EQ(folderContents(dir.path()), std::set<std::string>{"relatorio.pdf"});
  EXPECT_EQ(folderContents(target), std::set<std::string>{"dentro.txt"});
}

TEST_F(OutputFileTest, TargetsThatCannotBeWrittenFailAtOnceAndStayAsTheyWere) {
  fs::create_directory(dir.path() / "pasta");
  rs::test::BoundSocket socket(dir.path() / "saida.sock");
  ASSERT_TRUE(socket.bound());
  fs::create_symlink(dir.path() / "nao-existe" / "x.pdf", dir.path() / "perdido.pdf");
  fs::create_symlink(dir.path() / "pasta", dir.path() / "para-pasta");
  fs::create_symlink(dir.path() / "laco-b.pdf", dir.path() / "laco-a.pdf");
  fs::create_symlink(dir.path() / "laco-a.pdf", dir.path() / "laco-b.pdf");
  struct Case {
    fs::path target;
    const char* message;
  };
  const std::vector<Case> cases = {
      {dir.path() / "pasta", "it is a folder"},
      {dir.path() / "para-pasta", "it is a folder"},
      {dir.path() / "nao-existe" / "relatorio.pdf", "does not exist"},
      {dir.path() / "", "No output file name"},
      {dir.path() / "saida.sock", "it is a socket"},
      {dir.path() / "perdido.pdf", "which does not exist"},
      {dir.path() / "laco-a.pdf", "it is a symbolic link in a loop of links"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.target.string());
    try {
      OutputFile out(c.target);
      ADD_FAILURE() << "accepted";
    } catch (const IoError& e) {
      EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
    }
  }
  EXPECT_EQ(folderContents(dir.path()),
            (std::set<std::string>{"pasta", "para-pasta", "perdido.pdf", "saida.sock", "laco-a.pdf", "laco-b.pdf"}));
  EXPECT_EQ(targetKind(dir.path() / "saida.sock"), TargetKind::Socket);
  EXPECT_FALSE(fs::exists(dir.path() / "nao-existe"));
}

TEST_F(OutputFileTest, TheKindOfTargetIsWhatTheNameLeadsTo) {
  writeFile(target, "old report");
  fs::create_directory(dir.path() / "pasta");
  ASSERT_EQ(::mkfifo((dir.path() / "fila").c_str(), 0600), 0);
  fs::create_symlink(target, dir.path() / "link.pdf");
  fs::create_symlink(dir.path() / "fila", dir.path() / "link-fila");
  fs::create_symlink(dir.path() / "nada", dir.path() / "perdido");
  const std::vector<std::pair<fs::path, TargetKind>> cases = {
      {target, TargetKind::RegularFile},
      {dir.path() / "link.pdf", TargetKind::RegularFile},
      {dir.path() / "novo.pdf", TargetKind::None},
      {dir.path() / "perdido", TargetKind::None},
      {dir.path() / "pasta", TargetKind::Folder},
      {dir.path() / "fila", TargetKind::Fifo},
      {dir.path() / "link-fila", TargetKind::Fifo},
      {"/dev/null", TargetKind::Device},
  };
  for (const auto& [path, kind] : cases) EXPECT_EQ(targetKind(path), kind) << path;
}

// Names resolve through links in the folders and in an existing final
// name; a new name keeps its own, after its folder's real path.
TEST_F(OutputFileTest, ResolvedTargetsFollowLinksAndDots) {
  writeFile(target, "old report");
  fs::create_directory(dir.path() / "sub");
  fs::create_directory_symlink(dir.path(), dir.path() / "mesma");
  fs::create_symlink(target, dir.path() / "link.pdf");
  const fs::path real = fs::canonical(dir.path());
  const std::vector<std::pair<fs::path, fs::path>> cases = {
      {target, real / "relatorio.pdf"},
      {dir.path() / "sub" / ".." / "relatorio.pdf", real / "relatorio.pdf"},
      {dir.path() / "mesma" / "relatorio.pdf", real / "relatorio.pdf"},
      {dir.path() / "link.pdf", real / "relatorio.pdf"},
      {dir.path() / "mesma" / "sub" / "novo.pdf", real / "sub" / "novo.pdf"},
      {dir.path() / "mesma" / "sub" / ".." / "novo.pdf", real / "novo.pdf"},
      {dir.path() / "mesma" / "nova-pasta" / "novo.csv", real / "nova-pasta" / "novo.csv"},
  };
  for (const auto& [given, expected] : cases) EXPECT_EQ(resolvedTarget(given), expected) << given;
}

// A link stays a link: the file it points to is replaced, through a
// temporary file in that file's own folder.
TEST_F(OutputFileTest, ALinkIsFollowed) {
  const fs::path archive = dir.path() / "arquivo";
  fs::create_directory(archive);
  writeFile(archive / "2026-12.pdf", "old report");
  const fs::path link = dir.path() / "ultimo.pdf";
  fs::create_symlink(archive / "2026-12.pdf", link);
  {
    OutputFile out(link);
    EXPECT_FALSE(out.writesDirectly());
    EXPECT_EQ(out.tempPath().parent_path(), fs::canonical(archive));
    writeFile(out.tempPath(), "new report");
    out.commit();
  }
  EXPECT_TRUE(fs::is_symlink(fs::symlink_status(link)));
  EXPECT_EQ(readFile(archive / "2026-12.pdf"), "new report");
  EXPECT_EQ(folderContents(archive), std::set<std::string>{"2026-12.pdf"});
  EXPECT_EQ(folderContents(dir.path()), (std::set<std::string>{"arquivo", "ultimo.pdf"}));
}

// A FIFO is written in place: its reader gets the data, and neither commit
// nor an abandoned write touches the FIFO itself.
TEST_F(OutputFileTest, AFifoIsWrittenInPlaceAndNeverRemoved) {
  const fs::path fifo = dir.path() / "fila";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  std::string received;
  std::thread reader([&] { received = readFile(fifo); });
  {
    OutputFile out(fifo);
    ASSERT_TRUE(out.writesDirectly());
    ASSERT_EQ(out.tempPath(), fifo);
    writeFile(out.tempPath(), "report through a pipe");
    out.commit();
  }
  reader.join();
  EXPECT_EQ(received, "report through a pipe");
  // Through a link, the same: written into the FIFO, the link kept.
  const fs::path link = dir.path() / "link-fila";
  fs::create_symlink(fifo, link);
  std::thread linkReader([&] { received = readFile(fifo); });
  {
    OutputFile out(link);
    ASSERT_TRUE(out.writesDirectly());
    writeFile(out.tempPath(), "through the link");
    out.commit();
  }
  linkReader.join();
  EXPECT_EQ(received, "through the link");
  EXPECT_TRUE(fs::is_symlink(fs::symlink_status(link)));
  fs::remove(link);
  { OutputFile abandoned(fifo); }
  struct stat s {};
  ASSERT_EQ(::lstat(fifo.c_str(), &s), 0);
  EXPECT_TRUE(S_ISFIFO(s.st_mode));
  EXPECT_EQ(folderContents(dir.path()), std::set<std::string>{"fila"});
}

// The system's /dev/null and /dev/full, written only once the OutputFile
// has shown it writes them directly (so a regression cannot replace them:
// the tests run as root). /dev/full refuses every write: the PDF writer
// reports it; an abandoned write leaves the device.
TEST_F(OutputFileTest, DevicesAreWrittenInPlace) {
  PdfWriter writer;
  Page page;
  page.number = 1;
  ImageStore images;
  writer.addPage(page, images);
  for (const char* device : {"/dev/null", "/dev/full"}) {
    SCOPED_TRACE(device);
    OutputFile out{fs::path(device)};
    ASSERT_TRUE(out.writesDirectly());
    ASSERT_EQ(out.tempPath(), fs::path(device));
    if (std::string(device) == "/dev/null") {
      writer.saveTo(out);
      out.commit();
    } else {
      EXPECT_THROW(writer.saveTo(out), IoError);
    }
  }
  for (const char* device : {"/dev/null", "/dev/full"}) {
    struct stat s {};
    ASSERT_EQ(::stat(device, &s), 0);
    EXPECT_TRUE(S_ISCHR(s.st_mode)) << device;
  }
}

// Only our own leftovers go, and only once no run can still be writing
// them: the exact naming for this target, a regular file, a day old.
TEST_F(OutputFileTest, StaleTemporaryFilesOfTheTargetAreRemovedWhenItIsMade) {
  using namespace std::chrono_literals;
  struct Case {
    std::string name;
    std::chrono::hours age;
    bool removed;
  };
  const std::vector<Case> cases = {
      {".relatorio.pdf.0123abcd.tmp", 25h, true},    // a killed run's
      {".relatorio.pdf.ffffffff.tmp", 24h * 30, true},
      {".relatorio.pdf.0123abcd.tmp.x", 25h, false},  // not our naming
      {".relatorio.pdf.89abcdef.tmp", 1h, false},    // perhaps a run writing now
      {".relatorio.pdf.0123ABCD.tmp", 25h, false},   // our hex is lowercase
      {".relatorio.pdf.0123abc.tmp", 25h, false},    // 7 digits
      {".relatorio.pdf.0123abcde.tmp", 25h, false},  // 9 digits
      {".relatorio.pdf.0123abcg.tmp", 25h, false},
      {"relatorio.pdf.0123abcd.tmp", 25h, false},    // no leading dot
      {".outro.pdf.0123abcd.tmp", 25h, false},       // another target's
      {".relatorio.pdf.tmp", 25h, false},
      {"relatorio.pdf", 25h, false},                 // the target itself
  };
  const auto now = fs::file_time_type::clock::now();
  for (const Case& c : cases) {
    writeFile(dir.path() / c.name, "x");
    fs::last_write_time(dir.path() / c.name, now - c.age);
  }
  // Named like ours, but not files this code made: a folder, a link, a
  // second name of the user's notes and, where the test may give a file
  // away (as root), another user's file.
  fs::create_directory(dir.path() / ".relatorio.pdf.aaaaaaaa.tmp");
  fs::create_symlink(dir.path() / "relatorio.pdf", dir.path() / ".relatorio.pdf.bbbbbbbb.tmp");
  fs::last_write_time(dir.path() / ".relatorio.pdf.aaaaaaaa.tmp", now - 48h);
  writeFile(dir.path() / "notas.txt", "the user's");
  fs::create_hard_link(dir.path() / "notas.txt", dir.path() / ".relatorio.pdf.cccccccc.tmp");
  fs::last_write_time(dir.path() / "notas.txt", now - 48h);
  std::set<std::string> kept{".relatorio.pdf.aaaaaaaa.tmp", ".relatorio.pdf.bbbbbbbb.tmp",
                             ".relatorio.pdf.cccccccc.tmp", "notas.txt"};
  const fs::path others = dir.path() / ".relatorio.pdf.dddddddd.tmp";
  writeFile(others, "another user's");
  fs::last_write_time(others, now - 48h);
  if (::chown(others.c_str(), 65534, 65534) == 0) kept.insert(others.filename().string());
  else fs::remove(others);
  for (const Case& c : cases)
    if (!c.removed) kept.insert(c.name);
  {
    OutputFile out(target);
    std::set<std::string> now = folderContents(dir.path());
    now.erase(out.tempPath().filename().string());
    EXPECT_EQ(now, kept);
  }
  EXPECT_EQ(readFile(target), "x");
}

// The names Windows keeps for its devices, in any folder and with any
// extension; OutputFile refuses them there (NUL is no /dev/null: the
// writers need a file).
TEST(WindowsDeviceNames, AreKnownWhereverTheyStand) {
  for (const char* device : {"NUL", "nul", "nul.pdf", "CON", "con.csv", "PRN", "AUX", "COM1", "com9.xlsx", "LPT1",
                             "Com1 ", "NUL.", "CONIN$", "conout$", "saida/NUL", "CON/relatorio.csv",
                             "C:/relatorios/lpt3.pdf", "//./PhysicalDrive0"}) {
    EXPECT_TRUE(isWindowsDeviceName(device)) << device;
  }
  for (const char* file : {"relatorio.pdf", "NULO.pdf", "CONTA.csv", "COM10.pdf", "COM.pdf", "LPT.xlsx",
                           "saida/null", "console/relatorio.csv", "a.nul"}) {
    EXPECT_FALSE(isWindowsDeviceName(file)) << file;
  }
}

// A name near the file systems' limit of 255 bytes: the temporary name
// (14 bytes more) is made from the name cut short, at a character's start,
// and a day-old one of that naming is still recognised as stale.
TEST_F(OutputFileTest, ALongNameGetsAShorterTemporaryName) {
  using namespace std::chrono_literals;
  const std::string cedilla = "\xC3\xA7";  // "ç", two bytes
  std::string ccs;
  for (int i = 0; i < 125; ++i) ccs += cedilla;
  struct Case {
    std::string name;
    std::string stem;  // the temporary names' start
  };
  const std::vector<Case> cases = {
      {std::string(237, 'a') + ".pdf", "." + std::string(237, 'a') + ".pdf"},  // 241 bytes: fits as it is
      {std::string(238, 'a') + ".pdf", "." + std::string(238, 'a') + ".pd"},  // 242: cut to 241
      {std::string(251, 'a') + ".pdf", "." + std::string(241, 'a')},
      // 254 bytes of two-byte characters: the cut at 241 would split one.
      {ccs + ".pdf", "." + ccs.substr(0, 240)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name.size());
    const fs::path target = dir.path() / c.name;
    const fs::path stale = dir.path() / (c.stem + ".0123abcd.tmp");
    writeFile(stale, "a killed run's");
    fs::last_write_time(stale, fs::file_time_type::clock::now() - 25h);
    {
      OutputFile out(target);
      const std::string temp = out.tempPath().filename().string();
      EXPECT_TRUE(temp.starts_with(c.stem + ".")) << temp;
      EXPECT_EQ(temp.size(), c.stem.size() + 13);
      EXPECT_FALSE(fs::exists(stale));
      writeFile(out.tempPath(), "new report");
      out.commit();
    }
    EXPECT_EQ(readFile(target), "new report");
    EXPECT_EQ(folderContents(dir.path()), std::set<std::string>{c.name});
    fs::remove(target);
  }
}

// The file-size limit (RLIMIT_FSIZE) strikes in the middle of a write, in a
// child process so that the limit stays there. The PDF writer must report
// the failure, and the previous report must be there, whole, afterwards.
TEST_F(OutputFileTest, AFileSizeLimitInTheMiddleOfAWriteKeepsThePreviousFile) {
  const std::string previous(3000, 'p');
  writeFile(target, previous);
  const pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    signal(SIGXFSZ, SIG_IGN);  // writes beyond the limit then fail with EFBIG
    const rlimit limit{1024, 1024};
    setrlimit(RLIMIT_FSIZE, &limit);
    PdfOptions options;
    options.compress = false;  // a page of text well over the limit
    PdfWriter writer(options);
    Page page;
    page.number = 1;
    for (int i = 0; i < 200; ++i) {
      TextRun run;
      run.text = "linha de texto " + std::to_string(i);
      run.left = 10;
      run.top = 10 + i;
      run.width = 80;
      run.height = 4;
      page.items.push_back(run);
    }
    ImageStore images;
    writer.addPage(page, images);
    try {
      writer.saveToFile(target.string());
    } catch (const IoError&) {
      _exit(0);  // the failure was reported
    } catch (...) {
      _exit(2);
    }
    _exit(1);  // the write "succeeded"
  }
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << "1: the write was reported as done; 2: another error";
  EXPECT_EQ(readFile(target), previous);
  EXPECT_EQ(folderContents(dir.path()), std::set<std::string>{"relatorio.pdf"});
}

TEST_F(OutputFileTest, SameFileComparesFilesNotNames) {
  const fs::path a = dir.path() / "a.db", b = dir.path() / "b.db";
  writeFile(a, "database");
  writeFile(b, "database");
  fs::create_hard_link(a, dir.path() / "hard.db");
  fs::create_symlink(a, dir.path() / "link.db");
  EXPECT_TRUE(sameFile(a, a));
  EXPECT_TRUE(sameFile(a, dir.path() / "." / "a.db"));
  EXPECT_TRUE(sameFile(a, dir.path() / "hard.db"));
  EXPECT_TRUE(sameFile(a, dir.path() / "link.db"));
  EXPECT_FALSE(sameFile(a, b));  // same content, another file
  EXPECT_FALSE(sameFile(a, dir.path() / "missing.db"));
  EXPECT_FALSE(sameFile(dir.path() / "missing.db", dir.path() / "missing.db"));
}

}  // namespace
}  // namespace rs::reporting
