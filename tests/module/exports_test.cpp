// The shipped library, loaded as the host loads it, called through its
// exports. Each test loads a fresh copy, so the load and unload sequences
// run every time.
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <stdlib.h>

#include <string>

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

}  // namespace
