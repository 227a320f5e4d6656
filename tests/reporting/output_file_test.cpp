// Output files: the previous file survives every failed write, nothing
// half-written or temporary is left behind, and the file identity test.
#include "reporting/output_file.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <functional>
#include <iterator>
#include <set>
#include <string>

#include "base/errors.h"
#include "reporting/pdf_writer.h"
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

TEST_F(OutputFileTest, TargetsThatCannotBeWrittenFailAtOnce) {
  fs::create_directory(dir.path() / "pasta");
  for (const fs::path& bad : {dir.path() / "pasta", dir.path() / "nao-existe" / "relatorio.pdf", dir.path() / ""}) {
    SCOPED_TRACE(bad.string());
    EXPECT_THROW(OutputFile{bad}, IoError);
  }
  EXPECT_EQ(folderContents(dir.path()), std::set<std::string>{"pasta"});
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
