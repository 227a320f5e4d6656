// The shipped library, loaded as the host loads it, called through its
// exports. Each test loads a fresh copy, so the load and unload sequences
// run every time.
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <optional>
#include <string>
#include <vector>

#include "db/query.h"
#include "module/rastreabilidade.h"
#include "support/test_database.h"

namespace {

using DBSyncXEFn = decltype(&DBSyncXE);
using SetEmpresaFn = decltype(&SetEmpresa);
using LibExitFn = decltype(&LibExit);
using LastErrorFn = decltype(&RastreabilidadeLastError);

class LoadedModule {
 public:
  LoadedModule() {
    handle_ = dlopen(RS_MODULE_LIBRARY, RTLD_NOW | RTLD_LOCAL);
    if (!handle_) throw std::runtime_error(dlerror());
    dbSync = reinterpret_cast<DBSyncXEFn>(dlsym(handle_, "DBSyncXE"));
    setEmpresa = reinterpret_cast<SetEmpresaFn>(dlsym(handle_, "SetEmpresa"));
    libExit = reinterpret_cast<LibExitFn>(dlsym(handle_, "LibExit"));
    lastError = reinterpret_cast<LastErrorFn>(dlsym(handle_, "RastreabilidadeLastError"));
  }
  ~LoadedModule() { dlclose(handle_); }
  LoadedModule(const LoadedModule&) = delete;
  LoadedModule& operator=(const LoadedModule&) = delete;

  std::string sync(const std::string& text) {
    dbSync(nullptr, nullptr, text.c_str());
    return lastError();
  }

  DBSyncXEFn dbSync;
  SetEmpresaFn setEmpresa;
  LibExitFn libExit;
  LastErrorFn lastError;

 private:
  void* handle_;
};

std::string connectionText(const rs::test::TestDatabase& db, const std::string& company = "1",
                           const std::string& password = rs::test::kTestPassword) {
  return "SERVER NAME=" + db.connectIdentifier() + "\r\nUSER NAME=" + rs::test::kTestUser + "\r\nPASSWORD=" + password +
         "\r\nDEFAULT COMPANY=" + company + "\r\n";
}

// What the database says about the module's session can't be read through
// the exports; a second session sees the server-side effects that matter.
class ExportsTest : public ::testing::Test {
 protected:
  void SetUp() override { setenv("RASTREABILIDADE_ROLE_PASSWORD", rs::test::kTestRolePassword, 1); }
  void TearDown() override { unsetenv("RASTREABILIDADE_ROLE_PASSWORD"); }
  rs::test::TestDatabase db;
};

TEST_F(ExportsTest, SessionThroughTheExports) {
  LoadedModule m;
  EXPECT_EQ(m.sync(connectionText(db)), "");
  m.setEmpresa(2);
  EXPECT_STREQ(m.lastError(), "");
  // Reconnecting with other parameters works and replaces the session.
  EXPECT_EQ(m.sync(connectionText(db, "2")), "");
  m.libExit();
  EXPECT_STREQ(m.lastError(), "");
}

TEST_F(ExportsTest, FailuresReachTheHostAsMessages) {
  LoadedModule m;
  // Before DBSyncXE there is no database to talk to.
  m.setEmpresa(1);
  EXPECT_NE(std::string(m.lastError()).find("no database is set"), std::string::npos) << m.lastError();

  std::string error = m.sync(connectionText(db, "1", "errada"));
  EXPECT_NE(error.find("ORA-01017"), std::string::npos) << error;
  EXPECT_EQ(error.find("errada"), std::string::npos);

  error = m.sync("SERVER NAME =" + db.connectIdentifier());  // a blank before "=" is another name
  EXPECT_NE(error.find("no database is set"), std::string::npos) << error;

  error = m.sync("SERVER NAME=embedded:/nao/existe.db\r\nUSER NAME=a\r\nPASSWORD=b");
  EXPECT_NE(error.find("ORA-12154"), std::string::npos) << error;

  // A success clears the last error.
  EXPECT_EQ(m.sync(connectionText(db)), "");
  m.libExit();
}

TEST_F(ExportsTest, WrongOrMissingRolePassword) {
  setenv("RASTREABILIDADE_ROLE_PASSWORD", "WRONG123", 1);
  {
    LoadedModule m;
    const std::string error = m.sync(connectionText(db));
    EXPECT_NE(error.find("ORA-01979"), std::string::npos) << error;
    EXPECT_EQ(error.find("WRONG123"), std::string::npos);
    m.libExit();
  }
  setenv("RASTREABILIDADE_ROLE_PASSWORD", "bad value", 1);
  {
    LoadedModule m;
    const std::string error = m.sync(connectionText(db));
    EXPECT_NE(error.find("capital letters A-Z and digits only"), std::string::npos) << error;
    EXPECT_EQ(error.find("bad value"), std::string::npos);
    m.libExit();
  }
}

TEST_F(ExportsTest, LibExitRightAfterLoadTouchesNoDatabase) {
  LoadedModule m;
  m.libExit();
  EXPECT_STREQ(m.lastError(), "");
  // Released: later calls are refused with a message, never a crash.
  EXPECT_NE(m.sync(connectionText(db)), "");
}

TEST_F(ExportsTest, NullConnectionTextIsAnError) {
  LoadedModule m;
  m.dbSync(nullptr, nullptr, nullptr);
  EXPECT_NE(std::string(m.lastError()), "");
  m.libExit();
}

// ---- how hosts end ---------------------------------------------------------

// The smallest host (bare_host.c) in a process of its own: it loads the
// library, maybe uses it, maybe calls LibExit, maybe unloads it, and exits.
// However it ends, the process must end normally with exit code 0 (the
// module's unload handler once freed its tables a second time at exit,
// after the C++ runtime had destroyed them).
struct HostEnding {
  bool use, libExit, unload;
};
void PrintTo(const HostEnding& h, std::ostream* os) {
  *os << (h.use ? "use" : "no-use") << (h.libExit ? "+LibExit" : "") << (h.unload ? "+dlclose" : "+exit-loaded");
}

class HostExit : public ExportsTest, public ::testing::WithParamInterface<HostEnding> {};

TEST_P(HostExit, ProcessEndsNormally) {
  const HostEnding& h = GetParam();
  std::vector<std::string> args = {RS_BARE_HOST, RS_MODULE_LIBRARY};
  if (h.use) args.insert(args.end(), {"use", db.path(), rs::test::kTestUser});
  if (h.libExit) args.push_back("libexit");
  if (h.unload) args.push_back("dlclose");
  setenv("RASTREABILIDADE_PASSWORD", rs::test::kTestPassword, 1);
  const pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    execv(argv[0], argv.data());
    _exit(127);
  }
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  unsetenv("RASTREABILIDADE_PASSWORD");
  ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

INSTANTIATE_TEST_SUITE_P(Endings, HostExit,
                         ::testing::Values(HostEnding{false, false, false}, HostEnding{false, true, false},
                                           HostEnding{false, false, true}, HostEnding{false, true, true},
                                           HostEnding{true, false, false}, HostEnding{true, true, false},
                                           HostEnding{true, false, true}, HostEnding{true, true, true}),
                         [](const auto& info) {
                           const HostEnding& h = info.param;
                           return std::string(h.use ? "Used" : "Unused") + (h.libExit ? "LibExit" : "NoLibExit") +
                                  (h.unload ? "Unloaded" : "ExitLoaded");
                         });

// LibExit twice, and LibExit followed by the unload handler, each find
// nothing left to release the second time.
TEST_F(ExportsTest, ReleaseIsSafeToReachTwice) {
  LoadedModule m;
  EXPECT_EQ(m.sync(connectionText(db)), "");
  m.libExit();
  EXPECT_STREQ(m.lastError(), "");
  m.libExit();
  EXPECT_STREQ(m.lastError(), "");
}  // ~LoadedModule unloads after LibExit

// ---- the company reaches the server ----------------------------------------

// Every SQLite connection opened in this process, the loaded module's among
// them: the library uses the process's one SQLite, so a connection hook
// set here sees the embedded server's sessions, and the server's own
// function VORNA.PKG_VORNA.GET_EMPRESA can be asked on the module's session
// directly, without going through anything of the module.
std::vector<sqlite3*> openedConnections;
int recordConnection(sqlite3* db, char**, const sqlite3_api_routines*) {
  openedConnections.push_back(db);
  return SQLITE_OK;
}

std::optional<double> serverCompany(sqlite3* db) {
  sqlite3_stmt* s = nullptr;
  if (sqlite3_prepare_v2(db, "SELECT VORNA__PKG_VORNA__GET_EMPRESA()", -1, &s, nullptr) != SQLITE_OK) return {};
  std::optional<double> company;
  if (sqlite3_step(s) == SQLITE_ROW && sqlite3_column_type(s, 0) != SQLITE_NULL) company = sqlite3_column_double(s, 0);
  sqlite3_finalize(s);
  return company;
}

TEST_F(ExportsTest, DefaultCompanyAndSetEmpresaReachTheServer) {
  LoadedModule m;
  openedConnections.clear();
  ASSERT_EQ(sqlite3_auto_extension(reinterpret_cast<void (*)()>(&recordConnection)), SQLITE_OK);
  const std::string error = m.sync(connectionText(db, "12"));
  sqlite3_cancel_auto_extension(reinterpret_cast<void (*)()>(&recordConnection));
  ASSERT_EQ(error, "");
  ASSERT_EQ(openedConnections.size(), 1u) << "the module's session";
  sqlite3* session = openedConnections[0];
  EXPECT_EQ(serverCompany(session), 12.0);
  m.setEmpresa(2.5);
  EXPECT_STREQ(m.lastError(), "");
  EXPECT_EQ(serverCompany(session), 2.5);
  // Reconnecting brings "DEFAULT COMPANY" back.
  openedConnections.clear();
  ASSERT_EQ(sqlite3_auto_extension(reinterpret_cast<void (*)()>(&recordConnection)), SQLITE_OK);
  EXPECT_EQ(m.sync(connectionText(db, "7,5")), "");
  sqlite3_cancel_auto_extension(reinterpret_cast<void (*)()>(&recordConnection));
  ASSERT_EQ(openedConnections.size(), 1u);
  EXPECT_EQ(serverCompany(openedConnections[0]), 7.5);
  m.libExit();
}

}  // namespace
