#pragma once
// The Oracle driver's tests against the client stand-in (tests/oci_standin):
// the driver pointed at the stand-in (RASTREABILIDADE_OCI_LIBRARY) serving
// a fresh embedded database, and the stand-in's record and faults reached
// through its oci_standin_* functions.
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <stdlib.h>

#include <fstream>
#include <memory>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>

#include "db/oracle/oracle_driver.h"
#include "support/oci_standin.h"
#include "support/test_database.h"

namespace rs::db::oracle::standin_fixture {

inline const std::string kStandInPath = test::ociStandInLibrary();
inline const char* const kStandIn = kStandInPath.c_str();
inline constexpr const char* kIdentifier = "//db.example:1521/ERP";
inline constexpr const char* kPassword = test::kTestPassword;
inline constexpr const char* kInsert = "INSERT INTO VORNA.CLAUSULA_IN ( CHAVE , NUMERO ) VALUES ( :CHAVE , :DADOS )";

inline bool isLoaded(const std::string& path) {
  std::ifstream maps("/proc/self/maps");
  std::stringstream all;
  all << maps.rdbuf();
  return all.str().find(path) != std::string::npos;
}

// The driver with RASTREABILIDADE_OCI_LIBRARY naming the stand-in, and the
// stand-in's record and faults reached through its oci_standin_* functions.
class StandInClient : public ::testing::Test {
 public:
  void SetUp() override {
    releaseClient();
    if (const char* old = getenv("RASTREABILIDADE_OCI_LIBRARY")) saved_ = old;
    database_ = std::make_unique<test::TestDatabase>();
    test::useOciStandIn(kIdentifier, database_->path());
  }
  void TearDown() override {
    releaseClient();
    unpin();
    if (saved_)
      setenv("RASTREABILIDADE_OCI_LIBRARY", saved_->c_str(), 1);
    else
      unsetenv("RASTREABILIDADE_OCI_LIBRARY");
  }

  // Loads the stand-in on the test's own account, so that faults can be set
  // before the driver loads it (it then gets this same instance).
  void pin() {
    if (!pinned_) pinned_ = dlopen(kStandIn, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(pinned_, nullptr) << dlerror();
    call<void (*)()>("oci_standin_reset")();
  }
  void unpin() {
    if (pinned_) dlclose(pinned_);
    pinned_ = nullptr;
  }

  // A function of the loaded stand-in (it must be loaded).
  template <typename Fn>
  Fn call(const char* name) {
    void* h = dlopen(kStandIn, RTLD_NOW | RTLD_LOCAL | RTLD_NOLOAD);
    EXPECT_NE(h, nullptr) << "the stand-in client is not loaded";
    if (!h) throw std::runtime_error("not loaded");
    void* fn = dlsym(h, name);
    dlclose(h);  // the driver's or the test's own reference keeps it
    if (!fn) throw std::runtime_error(name);
    return reinterpret_cast<Fn>(fn);
  }
  int count(const char* name) { return call<int (*)()>(name)(); }

  // A session with the ERP role on, as the module's first statement turns
  // it on (a real server shows the ERP tables only then); the stand-in's
  // counts start after it, its faults count from there.
  std::unique_ptr<DriverSession> open() {
    std::unique_ptr<DriverSession> s = openSession({kIdentifier, test::kTestUser, kPassword});
    call<void (*)(int)>("oci_standin_hold_faults")(1);
    s->execute(std::string("SET ROLE VORNA_USER IDENTIFIED BY ") + test::kTestRolePassword, {});
    call<void (*)(int)>("oci_standin_hold_faults")(0);
    call<void (*)()>("oci_standin_reset_counts")();
    return s;
  }
  // Statements the session sent after the role.
  static uint64_t sent(const DriverSession& s) { return s.statementsSent() - 1; }

  std::optional<std::string> saved_;
  void* pinned_ = nullptr;
  std::unique_ptr<test::TestDatabase> database_;
};

}  // namespace rs::db::oracle::standin_fixture
