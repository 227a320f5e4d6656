// The Oracle driver where no usable client is installed: connecting fails
// with a message that says what is missing and where it looked, nothing is
// left loaded, and the module's release still releases everything.
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <stdlib.h>

#include <fstream>
#include <optional>
#include <sstream>

#include "db/connection.h"
#include "db/database_error.h"
#include "db/oracle/oracle_driver.h"
#include "module/rastreabilidade.h"
#include "support/test_database.h"

namespace {

constexpr const char* kLibraryVariable = "RASTREABILIDADE_OCI_LIBRARY";
constexpr const char* kPassword = "Segredo-Oracle-42";

// Whether a file is mapped into this process.
bool isLoaded(const std::string& path) {
  std::ifstream maps("/proc/self/maps");
  std::stringstream all;
  all << maps.rdbuf();
  return all.str().find(path) != std::string::npos;
}

// Sets RASTREABILIDADE_OCI_LIBRARY for one test (unset: nullopt).
class ClientSetting {
 public:
  explicit ClientSetting(const std::optional<std::string>& value) {
    if (const char* old = getenv(kLibraryVariable)) saved_ = old;
    if (value)
      setenv(kLibraryVariable, value->c_str(), 1);
    else
      unsetenv(kLibraryVariable);
  }
  ~ClientSetting() {
    if (saved_)
      setenv(kLibraryVariable, saved_->c_str(), 1);
    else
      unsetenv(kLibraryVariable);
  }

 private:
  std::optional<std::string> saved_;
};

std::string connectError() {
  rs::db::Connection c("OracleConnection");
  c.setDatabase("//db.example:1521/ERP");
  c.setUserName("rastreio");
  c.setPassword(kPassword);
  try {
    c.open();
  } catch (const rs::db::DatabaseError& e) {
    EXPECT_FALSE(c.connected());
    return e.what();
  }
  ADD_FAILURE() << "connected without a client";
  return "";
}

struct NoClientCase {
  const char* what;
  std::optional<std::string> setting;
  std::vector<std::string> saying;     // parts the message must hold
  std::vector<std::string> notSaying;  // and must not
};

TEST(OracleWithoutClient, ConnectingSaysWhatIsMissingAndWhere) {
  for (const char* name : {"libclntsh.so", "libclntsh.so.23.1", "libclntsh.so.21.1", "libclntsh.so.20.1",
                           "libclntsh.so.19.1", "libclntsh.so.18.1", "libclntsh.so.12.1", "libclntsh.so.11.1"})
    if (void* h = dlopen(name, RTLD_NOW | RTLD_LOCAL)) {
      dlclose(h);
      GTEST_SKIP() << "an Oracle client is installed on this machine";
    }
  rs::db::oracle::releaseClient();  // none kept from an earlier test
  // Each file tried is named with the system's reason.
  std::vector<std::string> everyName = {"could not be loaded", kLibraryVariable};
  for (const char* name : {"libclntsh.so", "libclntsh.so.23.1", "libclntsh.so.21.1", "libclntsh.so.19.1",
                           "libclntsh.so.18.1", "libclntsh.so.12.1", "libclntsh.so.11.1"})
    everyName.push_back(std::string("'") + name + "': " + name + ": cannot open shared object file");
  const std::vector<NoClientCase> cases = {
      {"default names", std::nullopt, everyName, {}},
      {"configured path",
       std::string("/opt/oracle/nao-existe/libclntsh.so.19.1"),
       {"could not be loaded", "'/opt/oracle/nao-existe/libclntsh.so.19.1': ", "No such file or directory",
        std::string("comes from ") + kLibraryVariable},
       {"'libclntsh.so'"}},  // a configured file is tried alone
      {"a library that is no client",
       std::string(RS_NOT_AN_OCI_CLIENT),
       {"not a usable Oracle client", RS_NOT_AN_OCI_CLIENT, "lacks OCIEnvNlsCreate, OCIHandleAlloc",
        "OCIClientVersion"},
       {}},
  };
  for (const NoClientCase& c : cases) {
    ClientSetting setting(c.setting);
    const std::string message = connectError();
    for (const std::string& part : c.saying)
      EXPECT_NE(message.find(part), std::string::npos) << c.what << ": " << message;
    for (const std::string& part : c.notSaying)
      EXPECT_EQ(message.find(part), std::string::npos) << c.what << ": " << message;
    EXPECT_EQ(message.find(kPassword), std::string::npos) << message;
  }
  // The file that was no client was loaded to look at and is released again.
  EXPECT_FALSE(isLoaded(RS_NOT_AN_OCI_CLIENT));
}

// The module loaded as the host loads it, with an Oracle server name.
TEST(OracleWithoutClient, TheModuleReportsItAndLibExitReleasesEverything) {
  ClientSetting setting(std::string(RS_NOT_AN_OCI_CLIENT));
  setenv("RASTREABILIDADE_ROLE_PASSWORD", rs::test::kTestRolePassword, 1);
  void* module = dlopen(RS_MODULE_LIBRARY, RTLD_NOW | RTLD_LOCAL);
  ASSERT_NE(module, nullptr) << dlerror();
  auto dbSync = reinterpret_cast<decltype(&DBSyncXE)>(dlsym(module, "DBSyncXE"));
  auto libExit = reinterpret_cast<decltype(&LibExit)>(dlsym(module, "LibExit"));
  auto lastError = reinterpret_cast<decltype(&RastreabilidadeLastError)>(dlsym(module, "RastreabilidadeLastError"));

  const std::string text = std::string("SERVER NAME=ERP\r\nUSER NAME=rastreio\r\nPASSWORD=") + kPassword +
                           "\r\nDEFAULT COMPANY=1\r\n";
  for (int attempt = 0; attempt < 2; ++attempt) {  // a second DBSyncXE after a failed one
    dbSync(nullptr, nullptr, text.c_str());
    const std::string error = lastError();
    EXPECT_NE(error.find("OCIEnvNlsCreate"), std::string::npos) << error;
    EXPECT_EQ(error.find(kPassword), std::string::npos) << error;
    EXPECT_FALSE(isLoaded(RS_NOT_AN_OCI_CLIENT));
  }
  libExit();
  EXPECT_STREQ(lastError(), "");
  EXPECT_EQ(dlclose(module), 0);
  EXPECT_FALSE(isLoaded(RS_MODULE_LIBRARY));
  unsetenv("RASTREABILIDADE_ROLE_PASSWORD");
}

}  // namespace
