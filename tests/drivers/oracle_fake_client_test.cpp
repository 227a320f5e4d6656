// The Oracle driver's session code run against a stand-in client library
// (fake_oci_client.c), since no Oracle client can run here: the client is
// loaded once and kept, old clients are refused, a failed environment says
// why, every variable is bound before anything is sent, failed statements
// leave the statement cache without leaking, array executes go in chunks
// of one transaction with every execute counted, and a cancel breaks the
// running call from another thread and resets the session for the next.
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <stdlib.h>

#include <fstream>
#include <chrono>
#include <functional>
#include <future>
#include <thread>
#include <optional>
#include <sstream>

#include "db/database_error.h"
#include "db/oracle/oci_api.h"
#include "db/oracle/oracle_driver.h"
#include "drivers/raised_error.h"

namespace rs::db::oracle {
namespace {

using test::raised;
using test::Raised;

constexpr const char* kFake = RS_FAKE_OCI_CLIENT;
constexpr const char* kPassword = "Segredo-Oracle-42";
constexpr const char* kInsert = "INSERT INTO VORNA.CLAUSULA_IN ( CHAVE , NUMERO ) VALUES ( :CHAVE , :DADOS )";

bool isLoaded(const std::string& path) {
  std::ifstream maps("/proc/self/maps");
  std::stringstream all;
  all << maps.rdbuf();
  return all.str().find(path) != std::string::npos;
}

// The driver with RASTREABILIDADE_OCI_LIBRARY naming the stand-in, and the
// stand-in's record and faults reached through its fake_oci_* functions.
class FakeClient : public ::testing::Test {
 public:
  void SetUp() override {
    releaseClient();
    if (const char* old = getenv("RASTREABILIDADE_OCI_LIBRARY")) saved_ = old;
    setenv("RASTREABILIDADE_OCI_LIBRARY", kFake, 1);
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
    if (!pinned_) pinned_ = dlopen(kFake, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(pinned_, nullptr) << dlerror();
    call<void (*)()>("fake_oci_reset")();
  }
  void unpin() {
    if (pinned_) dlclose(pinned_);
    pinned_ = nullptr;
  }

  // A function of the loaded stand-in (it must be loaded).
  template <typename Fn>
  Fn call(const char* name) {
    void* h = dlopen(kFake, RTLD_NOW | RTLD_LOCAL | RTLD_NOLOAD);
    EXPECT_NE(h, nullptr) << "the stand-in client is not loaded";
    if (!h) throw std::runtime_error("not loaded");
    void* fn = dlsym(h, name);
    dlclose(h);  // the driver's or the test's own reference keeps it
    if (!fn) throw std::runtime_error(name);
    return reinterpret_cast<Fn>(fn);
  }
  int count(const char* name) { return call<int (*)()>(name)(); }

  std::unique_ptr<DriverSession> open() {
    return openSession({"//db.example:1521/ERP", "rastreio", kPassword});
  }

  std::optional<std::string> saved_;
  void* pinned_ = nullptr;
};

TEST_F(FakeClient, TheClientIsLoadedOnceAndKeptAfterItsSessionsClose) {
  open().reset();
  // The last session is closed, the client stays.
  EXPECT_TRUE(isLoaded(kFake));
  EXPECT_EQ(count("fake_oci_env_creations"), 1);
  open().reset();
  // The same instance served the second session: a reload would have
  // started the stand-in's count again at 1.
  EXPECT_EQ(count("fake_oci_env_creations"), 2);
  EXPECT_EQ(count("fake_oci_live_handles"), 0);
  // Only the module's release lets it go.
  releaseClient();
  EXPECT_FALSE(isLoaded(kFake));
  releaseClient();  // twice is harmless
}

TEST_F(FakeClient, ASessionOpenAtTheReleaseKeepsTheClientUntilItCloses) {
  std::unique_ptr<DriverSession> s = open();
  releaseClient();
  EXPECT_TRUE(isLoaded(kFake));
  s->execute("DELETE VORNA.CLAUSULA_IN WHERE CHAVE = :K", {{"K", Value::integer(1)}});
  s.reset();
  EXPECT_FALSE(isLoaded(kFake));
}

TEST_F(FakeClient, AClientOlderThanElevenTwoIsRefusedAndReleased) {
  pin();
  call<void (*)(int, int)>("fake_oci_set_version")(10, 2);
  const Raised r = raised([&] { open(); });
  for (const char* part : {"could not be loaded", "is version 10.2.0.0.0", "11.2 or later", kFake})
    EXPECT_NE(r.message.find(part), std::string::npos) << r.message;
  EXPECT_EQ(count("fake_oci_env_creations"), 0);  // no client code ran
  unpin();
  EXPECT_FALSE(isLoaded(kFake));  // the driver kept no hold on it
}

TEST_F(FakeClient, AFailedEnvironmentSaysWhyAndFreesItsHandle) {
  pin();
  call<void (*)(const char*)>("fake_oci_fail_environment")("ORA-01804: failure to initialize timezone information");
  const Raised r = raised([&] { open(); });
  for (const char* part : {"could not create its environment", "OCIEnvNlsCreate returned -1",
                           "ORA-01804: failure to initialize timezone information", "version 19.24.0.0.0", kFake})
    EXPECT_NE(r.message.find(part), std::string::npos) << r.message;
  EXPECT_EQ(r.message.find(kPassword), std::string::npos) << r.message;
  EXPECT_EQ(count("fake_oci_live_handles"), 0);
  // A working client is kept even when its first connect failed.
  EXPECT_TRUE(isLoaded(kFake));
}

TEST_F(FakeClient, AVariableWithoutAValueFailsBeforeAnythingIsSent) {
  std::unique_ptr<DriverSession> s = open();
  const std::vector<std::pair<const char*, std::function<void()>>> calls = {
      {"execute", [&] { s->execute(kInsert, {{"CHAVE", Value::integer(1)}}); }},
      {"query",
       [&] {
         s->query("SELECT NUMERO FROM VORNA.CLAUSULA_IN WHERE CHAVE = :CHAVE AND NUMERO > :Dados",
                  {{"CHAVE", Value::integer(1)}});
       }},
      {"array execute", [&] { s->executeArray(kInsert, {"chave"}, {{Value::integer(1), Value::integer(2)}}); }},
  };
  for (const auto& [what, run] : calls) {
    const Raised r = raised(run);
    EXPECT_EQ(r.code, "ORA-01008") << what;
    EXPECT_NE(r.message.find(":DADOS"), std::string::npos) << what << ": " << r.message;
  }
  EXPECT_EQ(count("fake_oci_prepares"), 0);
  EXPECT_EQ(count("fake_oci_executes"), 0);
  EXPECT_EQ(s->statementsSent(), 0u);
}

TEST_F(FakeClient, EveryVariableIsBoundOnEveryExecuteOfACachedStatement) {
  std::unique_ptr<DriverSession> s = open();
  for (int i = 0; i < 3; ++i) s->execute(kInsert, {{"CHAVE", Value::integer(1)}, {"DADOS", Value::dbl(i)}});
  EXPECT_EQ(count("fake_oci_cache_hits"), 2);  // the statement came back from the cache
  for (int i = 0; i < 3; ++i)
    EXPECT_STREQ(call<const char* (*)(int)>("fake_oci_execute_binds")(i), ":CHAVE,:DADOS") << i;
  EXPECT_EQ(s->statementsSent(), 3u);
}

struct FailureCase {
  const char* what;
  std::function<void(FakeClient&)> fault;
  const char* code;
};

TEST_F(FakeClient, AFailedStatementLeavesTheCacheAndNoHandleBehind) {
  const std::vector<FailureCase> cases = {
      {"execute fails",
       [](FakeClient& t) {
         t.call<void (*)(int, const char*)>("fake_oci_fail_execute")(1, "ORA-00001: unique constraint violated");
       },
       "ORA-00001"},
      // The type is read in the statement's constructor, after the prepare.
      {"reading its type fails",
       [](FakeClient& t) { t.call<void (*)(int)>("fake_oci_fail_statement_type")(1); }, "ORA-03113"},
  };
  pin();
  for (const FailureCase& c : cases) {
    SCOPED_TRACE(c.what);
    call<void (*)()>("fake_oci_reset")();
    std::unique_ptr<DriverSession> s = open();
    const int handles = count("fake_oci_live_handles");
    c.fault(*this);
    const Raised r = raised([&] { s->execute(kInsert, {{"CHAVE", Value::integer(1)}, {"DADOS", Value::dbl(1)}}); });
    EXPECT_EQ(r.code, c.code) << r.message;
    EXPECT_EQ(count("fake_oci_releases"), count("fake_oci_prepares"));
    EXPECT_EQ(count("fake_oci_cache_deletes"), 1);
    EXPECT_EQ(count("fake_oci_live_handles"), handles) << "a statement handle leaked";
    call<void (*)()>("fake_oci_clear_faults")();
    s->execute(kInsert, {{"CHAVE", Value::integer(1)}, {"DADOS", Value::dbl(1)}});
    EXPECT_EQ(count("fake_oci_cache_hits"), 0) << "the broken statement came back from the cache";
    // A statement that succeeded does go back to the cache.
    s->execute(kInsert, {{"CHAVE", Value::integer(1)}, {"DADOS", Value::dbl(2)}});
    EXPECT_EQ(count("fake_oci_cache_hits"), 1);
  }
}

struct ChunkCase {
  int rows;
  std::vector<unsigned> executes;
};

TEST_F(FakeClient, ArrayRowsGoInChunksOfOneTransactionEachExecuteCounted) {
  const std::vector<ChunkCase> cases = {
      {1, {1}},
      {32767, {32767}},
      {32768, {32767, 1}},
      {70000, {32767, 32767, 4466}},
  };
  pin();
  for (const ChunkCase& c : cases) {
    SCOPED_TRACE(c.rows);
    call<void (*)()>("fake_oci_reset")();
    std::unique_ptr<DriverSession> s = open();
    std::vector<Value> keys(c.rows, Value::integer(5)), values;
    for (int i = 0; i < c.rows; ++i) values.push_back(Value::dbl(i + 0.5));
    s->executeArray(kInsert, {"CHAVE", "DADOS"}, {keys, values});

    ASSERT_EQ(count("fake_oci_executes"), static_cast<int>(c.executes.size()));
    EXPECT_EQ(s->statementsSent(), c.executes.size());
    for (size_t i = 0; i < c.executes.size(); ++i) {
      EXPECT_EQ(call<unsigned (*)(int)>("fake_oci_execute_iters")(static_cast<int>(i)), c.executes[i]) << i;
      const bool last = i + 1 == c.executes.size();
      EXPECT_EQ(call<unsigned (*)(int)>("fake_oci_execute_mode")(static_cast<int>(i)),
                last ? oci::OCI_COMMIT_ON_SUCCESS : oci::OCI_DEFAULT)
          << i;
    }
    // Every row reached the client once, in order, from its own chunk.
    ASSERT_EQ(call<size_t (*)()>("fake_oci_sent_count")(), static_cast<size_t>(c.rows));
    auto sent = call<double (*)(size_t)>("fake_oci_sent");
    for (int i = 0; i < c.rows; ++i) ASSERT_EQ(sent(i), i + 0.5) << i;
    EXPECT_EQ(count("fake_oci_rollbacks"), 0);
  }
}

TEST_F(FakeClient, AFailedChunkRollsBackTheEarlierOnes) {
  pin();
  call<void (*)(int, const char*)>("fake_oci_fail_execute")(
      2, "ORA-01400: cannot insert NULL into (\"VORNA\".\"CLAUSULA_IN\".\"CHAVE\")");
  std::unique_ptr<DriverSession> s = open();
  std::vector<Value> keys(70000, Value::integer(5)), values(70000, Value::dbl(1));
  const Raised r = raised([&] { s->executeArray(kInsert, {"CHAVE", "DADOS"}, {keys, values}); });
  EXPECT_EQ(r.code, "ORA-01400") << r.message;
  EXPECT_EQ(count("fake_oci_executes"), 2);  // the third was never sent
  EXPECT_EQ(s->statementsSent(), 2u);
  for (int i = 0; i < 2; ++i) EXPECT_EQ(call<unsigned (*)(int)>("fake_oci_execute_mode")(i), oci::OCI_DEFAULT) << i;
  EXPECT_EQ(count("fake_oci_rollbacks"), 1);
  EXPECT_EQ(count("fake_oci_cache_deletes"), 1);
}

// Runs `statement` on a second thread, waits until the stand-in's long
// execute is under way, cancels the session from this thread and returns
// the error the statement ended with. The stand-in gives up on its own
// after 30 s without a break, so a driver that never breaks fails here.
Raised cancelWhileExecuting(FakeClient& t, DriverSession& s, const std::function<void()>& statement) {
  std::future<Raised> done = std::async(std::launch::async, [&] { return raised(statement); });
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (!t.count("fake_oci_executing") && std::chrono::steady_clock::now() < deadline &&
         done.wait_for(std::chrono::milliseconds(1)) != std::future_status::ready) {
  }
  s.cancel();
  return done.get();
}

TEST_F(FakeClient, CancelBreaksTheRunningCallAndResetsTheSession) {
  pin();
  call<void (*)(int)>("fake_oci_long_execute")(1);
  std::unique_ptr<DriverSession> s = open();
  const int handles = count("fake_oci_live_handles");
  const Raised r = cancelWhileExecuting(
      *this, *s, [&] { s->execute(kInsert, {{"CHAVE", Value::integer(1)}, {"DADOS", Value::dbl(1)}}); });
  EXPECT_EQ(r.code, "ORA-01013") << r.message;
  EXPECT_NE(r.message.find("user requested cancel of current operation"), std::string::npos) << r.message;
  EXPECT_EQ(count("fake_oci_breaks"), 1);
  EXPECT_EQ(count("fake_oci_resets"), 1);
  EXPECT_EQ(count("fake_oci_cache_deletes"), 1) << "the broken statement went back to the cache";
  EXPECT_EQ(count("fake_oci_live_handles"), handles) << "a statement handle leaked";
  // The stand-in takes nothing more until the reset: the next statement
  // runs only because the driver reset the session.
  s->execute(kInsert, {{"CHAVE", Value::integer(1)}, {"DADOS", Value::dbl(2)}});
  EXPECT_EQ(count("fake_oci_executes"), 2);
}

TEST_F(FakeClient, ACancelledChunkIsRolledBackAfterTheReset) {
  pin();
  call<void (*)(int)>("fake_oci_long_execute")(2);
  std::unique_ptr<DriverSession> s = open();
  std::vector<Value> keys(70000, Value::integer(5)), values(70000, Value::dbl(1));
  const Raised r =
      cancelWhileExecuting(*this, *s, [&] { s->executeArray(kInsert, {"CHAVE", "DADOS"}, {keys, values}); });
  EXPECT_EQ(r.code, "ORA-01013") << r.message;
  EXPECT_EQ(count("fake_oci_executes"), 2);  // the third chunk was never sent
  // The stand-in refuses a rollback before the reset: this one counted.
  EXPECT_EQ(count("fake_oci_rollbacks"), 1);
}

struct PendingCase {
  const char* what;
  bool clear;
  const char* next;  // the next statement's outcome
  int executes;      // executes the stand-in saw of the two statements
};

TEST_F(FakeClient, ARequestWhileNoCallRunsSendsNoBreakAndStopsOnlyTheNextStatement) {
  const std::vector<PendingCase> cases = {
      {"pending", false, "ORA-01013", 1},
      {"cleared", true, "(no error)", 2},
  };
  pin();
  for (const PendingCase& c : cases) {
    SCOPED_TRACE(c.what);
    call<void (*)()>("fake_oci_reset")();
    std::unique_ptr<DriverSession> s = open();
    s->cancel();
    if (c.clear) s->clearCancel();
    const Raised r = raised([&] { s->execute(kInsert, {{"CHAVE", Value::integer(1)}, {"DADOS", Value::dbl(1)}}); });
    EXPECT_EQ(r.code, c.next) << r.message;
    s->execute(kInsert, {{"CHAVE", Value::integer(1)}, {"DADOS", Value::dbl(2)}});
    EXPECT_EQ(count("fake_oci_executes"), c.executes);
    EXPECT_EQ(s->statementsSent(), static_cast<uint64_t>(c.executes));
    // A break with no call to stop would hit the next call on a real server.
    EXPECT_EQ(count("fake_oci_breaks"), 0);
  }
}

}  // namespace
}  // namespace rs::db::oracle
