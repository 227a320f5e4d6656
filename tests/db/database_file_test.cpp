// Why an embedded database file cannot be used, told apart, each with what
// the user can do: at logon and for the administration alike.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>

#include "db/database_error.h"
#include "db/embedded/embedded_database.h"
#include "db/query.h"
#include "support/test_database.h"

namespace rs::db {
namespace {

// The message of the logon's failure ("" when it logs on).
std::string logonError(const std::string& path) {
  Connection c;
  c.setDatabase("embedded:" + path);
  c.setUserName(test::kTestUser);
  c.setPassword(test::kTestPassword);
  try {
    c.open();
  } catch (const DatabaseError& e) {
    EXPECT_EQ(e.code(), "ORA-12154") << e.what();
    return e.what();
  }
  return "";
}

std::string adminError(const std::string& path) {
  try {
    embedded::EmbeddedAdmin::open(path);
  } catch (const Error& e) {
    return e.what();
  }
  return "";
}

void sql(sqlite3* db, const char* text) {
  char* err = nullptr;
  ASSERT_EQ(sqlite3_exec(db, text, nullptr, nullptr, &err), SQLITE_OK) << (err ? err : "");
}

// A copy of the fixture's database, alone in its folder (no -wal, no -shm).
std::string standaloneCopy(test::TestDatabase& db, const std::string& name) {
  sql(db.admin().handle(), "PRAGMA wal_checkpoint(TRUNCATE)");
  const std::string copy = db.dir().file(name);
  std::filesystem::copy_file(db.path(), copy);
  return copy;
}

// The logon's failure in a child process set up by `setUp` (a limit or a
// user that would hamper this process).
// The text `work` returns when run in a child process (so that what it
// does to the process, a resource limit, stays there).
std::string messageFromChild(const std::function<std::string()>& work) {
  int pipeFds[2];
  if (pipe(pipeFds) != 0) return "pipe failed";
  const pid_t child = fork();
  if (child < 0) return "fork failed";
  if (child == 0) {
    close(pipeFds[0]);
    const std::string message = work();
    (void)!write(pipeFds[1], message.data(), message.size());
    _exit(0);
  }
  close(pipeFds[1]);
  std::string message;
  char buf[512];
  for (ssize_t n; (n = read(pipeFds[0], buf, sizeof buf)) > 0;) message.append(buf, static_cast<size_t>(n));
  close(pipeFds[0]);
  int status = 0;
  waitpid(child, &status, 0);
  return message;
}

std::string logonErrorInChild(const std::string& path, const std::function<void()>& setUp) {
  return messageFromChild([&] {
    setUp();
    return logonError(path);
  });
}

TEST(DatabaseFileTest, TellsWhyAFileCannotBeUsed) {
  test::TempDir dir;
  test::TestDatabase db;
  struct Case {
    const char* what;
    std::string path;
    const char* says;
  };
  const std::string garbage = dir.file("garbage.db");
  std::ofstream(garbage) << std::string(4096, 'x');
  const std::string other = dir.file("other.db");
  {
    sqlite3* raw = nullptr;
    sqlite3_open(other.c_str(), &raw);
    sql(raw, "CREATE TABLE CLIENTES (ID INTEGER)");
    sqlite3_close(raw);
  }
  const std::string old = standaloneCopy(db, "old.db");
  {
    sqlite3* raw = nullptr;
    sqlite3_open(old.c_str(), &raw);
    sql(raw, "UPDATE RS_SYS_INFO SET VERSION = 1");
    sqlite3_close(raw);
  }

  const Case cases[] = {
      {"not a database", garbage, "is not a database file"},
      {"another program's database", other, "is a database, but not an embedded ERP database"},
      {"an older format", old, "of format version 1; this program reads version 2"},
  };
  for (const Case& c : cases) {
    const std::string logon = logonError(c.path);
    EXPECT_NE(logon.find(c.says), std::string::npos) << c.what << ": " << logon;
    const std::string admin = adminError(c.path);
    EXPECT_NE(admin.find(c.says), std::string::npos) << c.what << ": " << admin;
  }
  EXPECT_EQ(logonError(db.path()), "");
}

TEST(DatabaseFileTest, SaysWhenAnotherProcessHoldsTheFile) {
  test::TestDatabase db;
  const std::string copy = standaloneCopy(db, "held.db");
  sqlite3* other = nullptr;
  ASSERT_EQ(sqlite3_open(copy.c_str(), &other), SQLITE_OK);
  sql(other, "PRAGMA locking_mode = EXCLUSIVE");
  sql(other, "BEGIN EXCLUSIVE");
  const std::string message = logonError(copy);
  EXPECT_NE(message.find("is locked by another process"), std::string::npos) << message;
  sql(other, "COMMIT");
  sqlite3_close(other);
  EXPECT_EQ(logonError(copy), "");
}

// A database in a folder its user may not write to: the -shm file WAL needs
// cannot be made beside it. (A user other than root: root writes anywhere.)
TEST(DatabaseFileTest, SaysWhenTheFolderIsReadOnly) {
  test::TestDatabase db;
  test::TempDir dir;
  const std::string folder = dir.file("read-only");
  std::filesystem::create_directory(folder);
  sql(db.admin().handle(), "PRAGMA wal_checkpoint(TRUNCATE)");
  const std::string copy = folder + "/erp.db";
  std::filesystem::copy_file(db.path(), copy);
  std::filesystem::permissions(copy, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write |
                                         std::filesystem::perms::group_read | std::filesystem::perms::others_read);
  std::filesystem::permissions(dir.path(), std::filesystem::perms::all);
  std::filesystem::permissions(folder, std::filesystem::perms::owner_all | std::filesystem::perms::group_read |
                                           std::filesystem::perms::group_exec | std::filesystem::perms::others_read |
                                           std::filesystem::perms::others_exec);
  const std::string message = logonErrorInChild(copy, [] {
    if (geteuid() == 0 && setuid(65534) != 0) _exit(1);  // nobody
  });
  EXPECT_NE(message.find("the file or its folder is read-only"), std::string::npos) << message;
}

TEST(DatabaseFileTest, SaysWhenTheFileSizeLimitStopsIt) {
  test::TestDatabase db;
  const std::string copy = standaloneCopy(db, "limited.db");
  const std::string message = logonErrorInChild(copy, [] {
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit limit{1024, 1024};
    setrlimit(RLIMIT_FSIZE, &limit);
  });
  EXPECT_NE(message.find("file-size limit of this process (1024 bytes"), std::string::npos) << message;
}

// A statement that meets the limit while it writes says so, rather than
// "disk I/O error"; nothing of it is stored.
TEST(DatabaseFileTest, SaysWhenTheFileSizeLimitStopsAStatement) {
  test::TestDatabase db;
  const std::string message = messageFromChild([&] {
    std::string error = "(no error)";
    try {
      auto c = db.connection();
      test::enableTestRole(*c);
      std::signal(SIGXFSZ, SIG_IGN);
      rlimit limit{256 * 1024, 256 * 1024};
      setrlimit(RLIMIT_FSIZE, &limit);
      Query update(*c);
      update.addLine("UPDATE VORNA_FIS.EMPRESA SET LOGOTIPO = :B");
      update.setValue("B", Value::blob(Blob(1024 * 1024, 0x5A)));
      update.execSQL();
    } catch (const DatabaseError& e) {
      error = e.what();
    }
    return error;
  });
  EXPECT_TRUE(message.starts_with("ORA-01114: IO error writing to the database file: the file-size limit of this "
                                  "process (262144 bytes, ulimit -f) was reached"))
      << message;
  sqlite3_stmt* s = nullptr;
  sqlite3_prepare_v2(db.admin().handle(), "SELECT MAX(LENGTH(LOGOTIPO)) FROM VORNA_FIS__EMPRESA", -1, &s, nullptr);
  ASSERT_EQ(sqlite3_step(s), SQLITE_ROW);
  EXPECT_LT(sqlite3_column_int64(s, 0), 1024 * 1024);
  sqlite3_finalize(s);
}

}  // namespace
}  // namespace rs::db
