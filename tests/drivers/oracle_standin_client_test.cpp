// The Oracle driver's session code run against a stand-in client library
// (oci_standin_client.c), since no Oracle client can run here: the client is
// loaded once and kept, old clients are refused, a failed environment says
// why, every variable is bound before anything is sent, failed statements
// leave the statement cache without leaking, array executes go in chunks
// of one transaction with every execute counted and every row's length
// sent, a failed rollback never leads to a commit, a cancel breaks only a
// running call (from a thread of its own, never the requesting one) and the
// session takes the next call without a reset, and a lost session is
// dropped without ending it.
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

#include "db/connection.h"
#include "db/database_error.h"
#include "db/oracle/oci_api.h"
#include "db/oracle/oracle_driver.h"
#include "db/oracle/oracle_session.h"
#include "db/session_lost.h"
#include "drivers/raised_error.h"
#include "drivers/standin_client_fixture.h"
#include "support/oci_standin.h"
#include "support/test_database.h"

namespace rs::db::oracle {
namespace {

using test::raised;
using test::Raised;

using namespace standin_fixture;

TEST_F(StandInClient, TheClientIsLoadedOnceAndKeptAfterItsSessionsClose) {
  open().reset();
  // The last session is closed, the client stays.
  EXPECT_TRUE(isLoaded(kStandIn));
  EXPECT_EQ(count("oci_standin_env_creations"), 1);
  open().reset();
  // The same instance served the second session: a reload would have
  // started the stand-in's count again at 1.
  EXPECT_EQ(count("oci_standin_env_creations"), 2);
  EXPECT_EQ(count("oci_standin_live_handles"), 0);
  // Only the module's release lets it go.
  releaseClient();
  EXPECT_FALSE(isLoaded(kStandIn));
  releaseClient();  // twice is harmless
}

TEST_F(StandInClient, ASessionOpenAtTheReleaseKeepsTheClientUntilItCloses) {
  std::unique_ptr<DriverSession> s = open();
  releaseClient();
  EXPECT_TRUE(isLoaded(kStandIn));
  s->execute("DELETE VORNA.CLAUSULA_IN WHERE CHAVE = :K", {{"K", Value::integer(1)}});
  s.reset();
  EXPECT_FALSE(isLoaded(kStandIn));
}

TEST_F(StandInClient, AClientOlderThanElevenTwoIsRefusedAndReleased) {
  pin();
  call<void (*)(int, int)>("oci_standin_set_version")(10, 2);
  const Raised r = raised([&] { open(); });
  for (const char* part : {"could not be loaded", "is version 10.2.0.0.0", "11.2 or later", kStandIn})
    EXPECT_NE(r.message.find(part), std::string::npos) << r.message;
  EXPECT_EQ(count("oci_standin_env_creations"), 0);  // no client code ran
  unpin();
  EXPECT_FALSE(isLoaded(kStandIn));  // the driver kept no hold on it
}

TEST_F(StandInClient, AFailedEnvironmentSaysWhyAndFreesItsHandle) {
  pin();
  call<void (*)(const char*)>("oci_standin_fail_environment")("ORA-01804: failure to initialize timezone information");
  const Raised r = raised([&] { open(); });
  for (const char* part : {"could not create its environment", "OCIEnvNlsCreate returned -1",
                           "ORA-01804: failure to initialize timezone information", "version 19.24.0.0.0", kStandIn})
    EXPECT_NE(r.message.find(part), std::string::npos) << r.message;
  EXPECT_EQ(r.message.find(kPassword), std::string::npos) << r.message;
  EXPECT_EQ(count("oci_standin_live_handles"), 0);
  // A working client is kept even when its first connect failed.
  EXPECT_TRUE(isLoaded(kStandIn));
}

TEST_F(StandInClient, AVariableWithoutAValueFailsBeforeAnythingIsSent) {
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
  EXPECT_EQ(count("oci_standin_prepares"), 0);
  EXPECT_EQ(count("oci_standin_executes"), 0);
  EXPECT_EQ(sent(*s), 0u);
}

TEST_F(StandInClient, EveryVariableIsBoundOnEveryExecuteOfACachedStatement) {
  std::unique_ptr<DriverSession> s = open();
  for (int i = 0; i < 3; ++i) s->execute(kInsert, {{"CHAVE", Value::integer(1)}, {"DADOS", Value::dbl(i)}});
  EXPECT_EQ(count("oci_standin_cache_hits"), 2);  // the statement came back from the cache
  for (int i = 0; i < 3; ++i)
    EXPECT_STREQ(call<const char* (*)(int)>("oci_standin_execute_binds")(i), ":CHAVE,:DADOS") << i;
  EXPECT_EQ(sent(*s), 3u);
}

struct FailureCase {
  const char* what;
  std::function<void(StandInClient&)> fault;
  const char* code;
};

TEST_F(StandInClient, AFailedStatementLeavesTheCacheAndNoHandleBehind) {
  const std::vector<FailureCase> cases = {
      {"execute fails",
       [](StandInClient& t) {
         t.call<void (*)(int, const char*)>("oci_standin_fail_execute")(1, "ORA-00001: unique constraint violated");
       },
       "ORA-00001"},
      // The type is read in the statement's constructor, after the prepare.
      {"reading its type fails",
       [](StandInClient& t) { t.call<void (*)(int)>("oci_standin_fail_statement_type")(1); }, "ORA-03113"},
  };
  pin();
  for (const FailureCase& c : cases) {
    SCOPED_TRACE(c.what);
    call<void (*)()>("oci_standin_reset")();
    std::unique_ptr<DriverSession> s = open();
    const int handles = count("oci_standin_live_handles");
    c.fault(*this);
    const Raised r = raised([&] { s->execute(kInsert, {{"CHAVE", Value::integer(1)}, {"DADOS", Value::dbl(1)}}); });
    EXPECT_EQ(r.code, c.code) << r.message;
    EXPECT_EQ(count("oci_standin_releases"), count("oci_standin_prepares"));
    EXPECT_EQ(count("oci_standin_cache_deletes"), 1);
    EXPECT_EQ(count("oci_standin_live_handles"), handles) << "a statement handle leaked";
    call<void (*)()>("oci_standin_clear_faults")();
    s->execute(kInsert, {{"CHAVE", Value::integer(1)}, {"DADOS", Value::dbl(1)}});
    EXPECT_EQ(count("oci_standin_cache_hits"), 0) << "the broken statement came back from the cache";
    // A statement that succeeded does go back to the cache.
    s->execute(kInsert, {{"CHAVE", Value::integer(1)}, {"DADOS", Value::dbl(2)}});
    EXPECT_EQ(count("oci_standin_cache_hits"), 1);
  }
}

struct ChunkCase {
  int rows;
  std::vector<unsigned> executes;
};

TEST_F(StandInClient, ArrayRowsGoInChunksOfOneTransactionEachExecuteCounted) {
  const std::vector<ChunkCase> cases = {
      {1, {1}},
      {32767, {32767}},
      {32768, {32767, 1}},
      {70000, {32767, 32767, 4466}},
  };
  pin();
  for (const ChunkCase& c : cases) {
    SCOPED_TRACE(c.rows);
    call<void (*)()>("oci_standin_reset")();
    std::unique_ptr<DriverSession> s = open();
    std::vector<Value> keys(c.rows, Value::integer(5)), values;
    for (int i = 0; i < c.rows; ++i) values.push_back(Value::dbl(i + 0.5));
    s->executeArray(kInsert, {"CHAVE", "DADOS"}, {keys, values});

    ASSERT_EQ(count("oci_standin_executes"), static_cast<int>(c.executes.size()));
    EXPECT_EQ(sent(*s), c.executes.size());
    for (size_t i = 0; i < c.executes.size(); ++i) {
      EXPECT_EQ(call<unsigned (*)(int)>("oci_standin_execute_iters")(static_cast<int>(i)), c.executes[i]) << i;
      const bool last = i + 1 == c.executes.size();
      EXPECT_EQ(call<unsigned (*)(int)>("oci_standin_execute_mode")(static_cast<int>(i)),
                last ? oci::OCI_COMMIT_ON_SUCCESS : oci::OCI_DEFAULT)
          << i;
    }
    // Every row reached the client once, in order, from its own chunk.
    ASSERT_EQ(call<size_t (*)()>("oci_standin_sent_count")(), static_cast<size_t>(c.rows));
    auto sent = call<double (*)(size_t)>("oci_standin_sent");
    for (int i = 0; i < c.rows; ++i) ASSERT_EQ(sent(i), i + 0.5) << i;
    EXPECT_EQ(count("oci_standin_rollbacks"), 0);
  }
}

TEST_F(StandInClient, AFailedChunkRollsBackTheEarlierOnes) {
  pin();
  call<void (*)(int, const char*)>("oci_standin_fail_execute")(
      2, "ORA-01400: cannot insert NULL into (\"VORNA\".\"CLAUSULA_IN\".\"CHAVE\")");
  std::unique_ptr<DriverSession> s = open();
  std::vector<Value> keys(70000, Value::integer(5)), values(70000, Value::dbl(1));
  const Raised r = raised([&] { s->executeArray(kInsert, {"CHAVE", "DADOS"}, {keys, values}); });
  EXPECT_EQ(r.code, "ORA-01400") << r.message;
  EXPECT_EQ(count("oci_standin_executes"), 2);  // the third was never sent
  EXPECT_EQ(sent(*s), 2u);
  for (int i = 0; i < 2; ++i) EXPECT_EQ(call<unsigned (*)(int)>("oci_standin_execute_mode")(i), oci::OCI_DEFAULT) << i;
  EXPECT_EQ(count("oci_standin_rollbacks"), 1);
  EXPECT_EQ(count("oci_standin_cache_deletes"), 1);
}

// A text filter list of n values, as the filter-list insert binds it: the
// values differ in length, and the last of each case (alone in its execute
// when the rows are one more than a multiple of 32,767) is shorter than the
// widest.
std::string filterText(int i) { return "L" + std::to_string(i) + std::string(i % 5, '.'); }

TEST_F(StandInClient, EveryTextOfAnArrayIsSentWithItsOwnLength) {
  pin();
  for (const int rows : {1, 32767, 32768, 65535, 65536}) {
    SCOPED_TRACE(rows);
    call<void (*)()>("oci_standin_reset")();
    std::unique_ptr<DriverSession> s = open();
    std::vector<Value> keys(rows, Value::integer(9)), texts;
    for (int i = 0; i < rows; ++i) texts.push_back(Value::ansiString(filterText(i)));
    s->executeArray(kInsert, {"CHAVE", "DADOS"}, {keys, texts});
    ASSERT_EQ(call<size_t (*)()>("oci_standin_sent_text_count")(), static_cast<size_t>(rows));
    auto text = call<const char* (*)(size_t)>("oci_standin_sent_text");
    auto length = call<size_t (*)(size_t)>("oci_standin_sent_text_length");
    for (int i = 0; i < rows; ++i) {
      const std::string expected = filterText(i);
      ASSERT_EQ(length(i), expected.size()) << "value " << i << " was sent padded or cut";
      ASSERT_EQ(std::string(text(i)), expected) << i;
    }
  }
}

// A value bound on its own travels at its own size, with no length array:
// an empty one (Oracle keeps no empty text or bytes: it is a null) must go
// as a null, not as one zero byte of the buffer's least size.
struct OwnSizeCase {
  const char* what;
  std::vector<Value> rows;  // one: bound as a single value
  std::vector<size_t> sent;  // each row's length as received; npos a null
};

TEST_F(StandInClient, EmptyTextAndBytesGoAsNullsAndOtherValuesAtTheirOwnLength) {
  constexpr size_t kNull = std::string::npos;
  const std::vector<OwnSizeCase> cases = {
      {"text", {Value::ansiString("ABC")}, {3}},
      {"empty text", {Value::ansiString("")}, {kNull}},
      {"bytes", {Value::blob({1, 2, 3})}, {3}},
      {"empty bytes", {Value::blob({})}, {kNull}},
      {"an array of bytes", {Value::blob({}), Value::blob({7}), Value::blob({8, 9})}, {kNull, 1, 2}},
  };
  pin();
  for (const OwnSizeCase& c : cases) {
    SCOPED_TRACE(c.what);
    call<void (*)()>("oci_standin_reset")();
    std::unique_ptr<DriverSession> s = open();
    if (c.rows.size() == 1)
      s->execute(kInsert, {{"CHAVE", Value::integer(1)}, {"DADOS", c.rows[0]}});
    else
      s->executeArray(kInsert, {"CHAVE", "DADOS"}, {std::vector<Value>(c.rows.size(), Value::integer(1)), c.rows});
    ASSERT_EQ(call<size_t (*)()>("oci_standin_sent_text_count")(), c.sent.size());
    auto length = call<size_t (*)(size_t)>("oci_standin_sent_text_length");
    for (size_t i = 0; i < c.sent.size(); ++i) EXPECT_EQ(length(i), c.sent[i]) << i;
  }
}

TEST_F(StandInClient, AFailedPrepareReleasesNothing) {
  pin();
  std::unique_ptr<DriverSession> s = open();
  const int handles = count("oci_standin_live_handles");
  call<void (*)(const char*)>("oci_standin_fail_prepare")("ORA-00942: table or view does not exist");
  const Raised r = raised([&] { s->execute(kInsert, {{"CHAVE", Value::integer(1)}, {"DADOS", Value::dbl(1)}}); });
  EXPECT_EQ(r.code, "ORA-00942") << r.message;
  EXPECT_EQ(count("oci_standin_stray_releases"), 0) << "what a failed prepare left was released as a statement";
  EXPECT_EQ(count("oci_standin_live_handles"), handles);
  s->execute(kInsert, {{"CHAVE", Value::integer(1)}, {"DADOS", Value::dbl(1)}});
  EXPECT_EQ(count("oci_standin_executes"), 1);
}

struct TimeLimitCase {
  int major, minor;
  unsigned limit;  // the call time limit the session sets, 0 none
};

TEST_F(StandInClient, EveryCallHasATimeLimitOnClientsThatHaveOne) {
  const std::vector<TimeLimitCase> cases = {{19, 24, kCallTimeoutMs}, {18, 1, kCallTimeoutMs}, {12, 2, 0}};
  pin();
  for (const TimeLimitCase& c : cases) {
    SCOPED_TRACE(std::to_string(c.major) + "." + std::to_string(c.minor));
    call<void (*)()>("oci_standin_reset")();
    releaseClient();  // the version is read when the client loads
    call<void (*)(int, int)>("oci_standin_set_version")(c.major, c.minor);
    open().reset();
    EXPECT_EQ(call<unsigned (*)()>("oci_standin_call_timeout")(), c.limit);
  }
}

// Rows pending on the server when a session ends: ending it commits them,
// so they must have been rolled back or the session dropped instead.
struct RollbackCase {
  const char* what;
  int failures;           // rollbacks that fail
  const char* error;      // with this error
  int rollbacksTried;     // after the failed chunk
  bool sessionUsable;     // the next statement runs
};

TEST_F(StandInClient, AFailedRollbackNeverLeadsToACommit) {
  const std::vector<RollbackCase> cases = {
      {"rolled back", 0, "", 1, true},
      {"a stray break stops the rollback, the retry succeeds", 1,
       "ORA-01013: user requested cancel of current operation", 2, true},
      {"stopped twice", 2, "ORA-01013: user requested cancel of current operation", 2, false},
      {"fails outright", 1, "ORA-00604: error occurred at recursive SQL level 1", 1, false},
  };
  pin();
  for (const RollbackCase& c : cases) {
    SCOPED_TRACE(c.what);
    call<void (*)()>("oci_standin_reset")();
    std::unique_ptr<DriverSession> s = open();
    call<void (*)(int, const char*)>("oci_standin_fail_execute")(2, "ORA-12899: value too large for column");
    call<void (*)(int, const char*)>("oci_standin_fail_rollbacks")(c.failures, c.error);
    std::vector<Value> keys(40000, Value::integer(5)), values(40000, Value::dbl(1));
    const Raised r = raised([&] { s->executeArray(kInsert, {"CHAVE", "DADOS"}, {keys, values}); });
    EXPECT_EQ(r.code, "ORA-12899") << r.message;
    EXPECT_EQ(count("oci_standin_rollbacks") + count("oci_standin_failed_rollbacks"), c.rollbacksTried);
    call<void (*)()>("oci_standin_clear_faults")();

    const Raised next = raised([&] { s->execute(kInsert, {{"CHAVE", Value::integer(1)}, {"DADOS", Value::dbl(2)}}); });
    if (c.sessionUsable) {
      EXPECT_EQ(next.code, "(no error)") << next.message;
      EXPECT_EQ(count("oci_standin_committed_rows"), 1);
    } else {
      EXPECT_NE(r.message.find("rollback failed"), std::string::npos) << r.message;
      EXPECT_NE(next.message.find("takes no further statement"), std::string::npos) << next.message;
      EXPECT_NE(next.message.find(std::string(c.error).substr(0, 9)), std::string::npos) << next.message;
      EXPECT_EQ(count("oci_standin_executes"), 2) << "a statement ran on a session with rows pending";
      const Raised again = raised([&] { s->query("SELECT NUMERO FROM VORNA.CLAUSULA_IN", {}); });
      EXPECT_EQ(again.message, next.message);
    }
    s.reset();
    // The first chunk's 32,767 rows were never committed, not even by the
    // session's end.
    EXPECT_EQ(count("oci_standin_committed_rows"), c.sessionUsable ? 1 : 0);
    EXPECT_EQ(count("oci_standin_session_ends"), c.sessionUsable ? 1 : 0);
    EXPECT_EQ(count("oci_standin_detaches"), 1);
  }
}

// Ending a session commits what it left open: it is ended only once a
// rollback succeeded, and dropped with its connection otherwise. A cancel
// request no statement met (a click as the run ended) does not stop the
// closing rollback.
struct ClosingCase {
  const char* what;
  bool rollbackFails;
  bool cancelPending;
};

TEST_F(StandInClient, ASessionIsEndedOnlyAfterARollback) {
  const std::vector<ClosingCase> cases = {
      {"rolled back", false, false},
      {"the rollback fails", true, false},
      {"a cancel request is pending", false, true},
  };
  pin();
  for (const ClosingCase& c : cases) {
    SCOPED_TRACE(c.what);
    call<void (*)()>("oci_standin_reset")();
    std::unique_ptr<DriverSession> s = open();
    s->execute(kInsert, {{"CHAVE", Value::integer(1)}, {"DADOS", Value::dbl(2)}});
    if (c.rollbackFails)
      call<void (*)(int, const char*)>("oci_standin_fail_rollbacks")(1, "ORA-03113: end-of-file on communication channel");
    if (c.cancelPending) s->cancel();
    s.reset();
    EXPECT_EQ(count("oci_standin_rollbacks") + count("oci_standin_failed_rollbacks"), 1);
    EXPECT_EQ(count("oci_standin_session_ends"), c.rollbackFails ? 0 : 1);
    EXPECT_EQ(count("oci_standin_detaches"), 1);
    EXPECT_EQ(count("oci_standin_breaks"), 0);
  }
}

TEST_F(StandInClient, ALostSessionIsDroppedWithoutEndingIt) {
  pin();
  for (const char* error : {"ORA-03113: end-of-file on communication channel", "ORA-03114: not connected to ORACLE",
                            "ORA-03135: connection lost contact", "ORA-00028: your session has been killed"}) {
    SCOPED_TRACE(error);
    call<void (*)()>("oci_standin_reset")();
    std::unique_ptr<DriverSession> s = open();
    call<void (*)(int, const char*)>("oci_standin_fail_execute")(1, error);
    const Raised r = raised([&] { s->execute(kInsert, {{"CHAVE", Value::integer(1)}, {"DADOS", Value::dbl(1)}}); });
    EXPECT_EQ(r.message, error);
    EXPECT_TRUE(isSessionLostCode(r.code));
    s.reset();
    EXPECT_EQ(count("oci_standin_session_ends"), 0);
    EXPECT_EQ(count("oci_standin_rollbacks") + count("oci_standin_failed_rollbacks"), 0);
    EXPECT_EQ(count("oci_standin_detaches"), 1);
  }
}

// Runs `statement` on a second thread, waits until the stand-in's long
// call is under way, cancels from this thread and returns the error the
// statement ended with. The stand-in gives up on its own after 30 s without
// a break, so a driver that never breaks fails here.
Raised cancelWhileRunning(StandInClient& t, const std::function<void()>& cancel, const std::function<void()>& statement) {
  std::future<Raised> done = std::async(std::launch::async, [&] { return raised(statement); });
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (!t.count("oci_standin_executing") && std::chrono::steady_clock::now() < deadline &&
         done.wait_for(std::chrono::milliseconds(1)) != std::future_status::ready) {
  }
  cancel();
  return done.get();
}

// Where the cancel meets the statement: during its execute, during a fetch.
struct RunningCancelCase {
  const char* what;
  const char* longCall;  // the stand-in's function that makes that call long
  bool query;
};

TEST_F(StandInClient, ACancelBreaksTheRunningCallAndTheNextStatementRuns) {
  const std::vector<RunningCancelCase> cases = {
      {"during the execute", "oci_standin_long_execute", false},
      {"during a fetch", "oci_standin_long_fetch", true},
  };
  pin();
  for (const RunningCancelCase& c : cases) {
    SCOPED_TRACE(c.what);
    call<void (*)()>("oci_standin_reset")();
    call<void (*)(int)>(c.longCall)(1);
    std::unique_ptr<DriverSession> s = open();
    const int handles = count("oci_standin_live_handles");
    auto statement = [&] {
      if (c.query)
        s->query("SELECT NUMERO N FROM VORNA.CLAUSULA_IN WHERE CHAVE = :CHAVE", {{"CHAVE", Value::integer(1)}});
      else
        s->execute(kInsert, {{"CHAVE", Value::integer(1)}, {"DADOS", Value::dbl(1)}});
    };
    const Raised r = cancelWhileRunning(*this, [&] { s->cancel(); }, statement);
    EXPECT_EQ(r.code, "ORA-01013") << r.message;
    EXPECT_EQ(r.message, "ORA-01013: user requested cancel of current operation");
    EXPECT_EQ(count("oci_standin_breaks"), 1);
    EXPECT_EQ(count("oci_standin_cache_deletes"), 1) << "the broken statement went back to the cache";
    EXPECT_EQ(count("oci_standin_live_handles"), handles) << "a statement handle leaked";
    // The same session runs the next statement as it is: no reset, and no
    // ping either (the break was met by the call it stopped).
    EXPECT_EQ(raised(statement).code, "(no error)");
    EXPECT_EQ(count("oci_standin_resets"), 0);
    EXPECT_EQ(count("oci_standin_pings"), 0);
  }
}

TEST_F(StandInClient, ABreakThatArrivesAfterItsCallEndedIsMetBeforeTheNextStatement) {
  pin();
  call<void (*)(int)>("oci_standin_long_execute")(1);
  call<void (*)(int)>("oci_standin_late_break")(1);
  std::unique_ptr<DriverSession> s = open();
  auto insert = [&] { s->execute(kInsert, {{"CHAVE", Value::integer(1)}, {"DADOS", Value::dbl(1)}}); };
  // The statement ended on its own before the break reached the server.
  const Raised first = cancelWhileRunning(*this, [&] { s->cancel(); }, insert);
  EXPECT_EQ(first.code, "(no error)") << first.message;
  EXPECT_EQ(count("oci_standin_breaks"), 1);
  // The break is still on its way: without the ping it would stop this
  // statement, which nobody cancelled.
  EXPECT_EQ(raised(insert).code, "(no error)");
  EXPECT_EQ(count("oci_standin_pings"), 1);
  EXPECT_EQ(count("oci_standin_executes"), 2);
  EXPECT_EQ(raised(insert).code, "(no error)");
  EXPECT_EQ(count("oci_standin_pings"), 1) << "a ping without a break to meet";
  EXPECT_EQ(count("oci_standin_resets"), 0);
}

TEST_F(StandInClient, ACancelledChunkIsRolledBackAndNothingCommits) {
  pin();
  call<void (*)(int)>("oci_standin_long_execute")(2);
  std::unique_ptr<DriverSession> s = open();
  std::vector<Value> keys(70000, Value::integer(5)), values(70000, Value::dbl(1));
  const Raised r = cancelWhileRunning(
      *this, [&] { s->cancel(); }, [&] { s->executeArray(kInsert, {"CHAVE", "DADOS"}, {keys, values}); });
  EXPECT_EQ(r.code, "ORA-01013") << r.message;
  EXPECT_EQ(count("oci_standin_executes"), 2);  // the third chunk was never sent
  EXPECT_EQ(count("oci_standin_rollbacks"), 1);
  EXPECT_EQ(count("oci_standin_pending_rows"), 0);
  s.reset();
  EXPECT_EQ(count("oci_standin_committed_rows"), 0);
  EXPECT_EQ(count("oci_standin_resets"), 0);
}

// The break for a chunk reaches the server only after that chunk ended on
// its own: the next chunk is not sent, and the rollback that must follow
// meets the break, so it is tried again rather than given up.
TEST_F(StandInClient, ABreakLandingOnTheRollbackOfACancelledArrayIsMetAndTheRollbackRetried) {
  pin();
  call<void (*)(int)>("oci_standin_long_execute")(1);
  call<void (*)(int)>("oci_standin_late_break")(1);
  std::unique_ptr<DriverSession> s = open();
  std::vector<Value> keys(40000, Value::integer(5)), values(40000, Value::dbl(1));
  const Raised r = cancelWhileRunning(
      *this, [&] { s->cancel(); }, [&] { s->executeArray(kInsert, {"CHAVE", "DADOS"}, {keys, values}); });
  EXPECT_EQ(r.code, "ORA-01013") << r.message;
  EXPECT_EQ(count("oci_standin_executes"), 1) << "a chunk was sent after the cancel";
  EXPECT_EQ(count("oci_standin_failed_rollbacks"), 1);  // the break, met
  EXPECT_EQ(count("oci_standin_rollbacks"), 1);
  EXPECT_EQ(count("oci_standin_pending_rows"), 0);
  // The break was met by the rollback: the session runs the next statement
  // without a ping.
  EXPECT_EQ(raised([&] { s->execute(kInsert, {{"CHAVE", Value::integer(1)}, {"DADOS", Value::dbl(2)}}); }).code,
            "(no error)");
  EXPECT_EQ(count("oci_standin_pings"), 0);
  s.reset();
  EXPECT_EQ(count("oci_standin_committed_rows"), 1);  // the later statement's row only
  EXPECT_EQ(count("oci_standin_session_ends"), 1);
}

struct PendingCase {
  const char* what;
  bool clear;
  const char* next;  // the next statement's outcome
  int executes;      // executes the stand-in saw of the two statements
};

TEST_F(StandInClient, ARequestWhileNoCallRunsSendsNoBreakAndStopsOnlyTheNextStatement) {
  const std::vector<PendingCase> cases = {
      {"pending", false, "ORA-01013", 1},
      {"cleared", true, "(no error)", 2},
  };
  pin();
  for (const PendingCase& c : cases) {
    SCOPED_TRACE(c.what);
    call<void (*)()>("oci_standin_reset")();
    std::unique_ptr<DriverSession> s = open();
    s->cancel();
    if (c.clear) s->clearCancel();
    const Raised r = raised([&] { s->execute(kInsert, {{"CHAVE", Value::integer(1)}, {"DADOS", Value::dbl(1)}}); });
    EXPECT_EQ(r.code, c.next) << r.message;
    s->execute(kInsert, {{"CHAVE", Value::integer(1)}, {"DADOS", Value::dbl(2)}});
    EXPECT_EQ(count("oci_standin_executes"), c.executes);
    EXPECT_EQ(sent(*s), static_cast<uint64_t>(c.executes));
    // A break with no call to stop would hit the next call on a real server.
    // Counted once the session is closed: a break on its way is sent, or
    // given up, before the close returns.
    s.reset();
    EXPECT_EQ(count("oci_standin_breaks"), 0);
    EXPECT_EQ(count("oci_standin_resets"), 0);
  }
}

// The window's road: Connection::cancel() on its thread while OCIBreak
// cannot get through (a network that is gone).
TEST_F(StandInClient, ACancelReturnsAtOnceWhileTheBreakBlocks) {
  pin();
  call<void (*)(int)>("oci_standin_long_execute")(1);
  call<void (*)(int)>("oci_standin_block_breaks")(1);
  Connection conn;
  conn.setDatabase(kIdentifier);
  conn.setUserName(test::kTestUser);
  conn.setPassword(kPassword);
  conn.open();
  auto waitFor = [&](const char* counter, int value) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (count(counter) < value && std::chrono::steady_clock::now() < deadline)
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return count(counter) >= value;
  };
  std::future<Raised> done = std::async(std::launch::async, [&] {
    return raised([&] { conn.session().execute(kInsert, {{"CHAVE", Value::integer(1)}, {"DADOS", Value::dbl(1)}}); });
  });
  ASSERT_TRUE(waitFor("oci_standin_executing", 1));
  conn.cancel();
  // OCIBreak was called and has not returned, and the cancel has: it ran
  // on another thread. A second click returns too.
  ASSERT_TRUE(waitFor("oci_standin_breaks", 1));
  conn.cancel();
  EXPECT_EQ(count("oci_standin_breaks_returned"), 0);
  EXPECT_EQ(done.wait_for(std::chrono::milliseconds(50)), std::future_status::timeout);
  // The network comes back: the break lands and the statement stops.
  call<void (*)(int)>("oci_standin_block_breaks")(0);
  const Raised r = done.get();
  EXPECT_EQ(r.code, "ORA-01013") << r.message;
  EXPECT_EQ(count("oci_standin_breaks"), 1) << "the second click sent a break of its own while one was under way";
}

struct BreakFailureCase {
  int major, minor;
  bool noTimeLimitNote;
};

// A break that fails is reported with the error of the call it could not
// stop (here the call time limit, as a client 18.1 or later ends it).
TEST_F(StandInClient, ABreakThatFailsIsReportedWithTheCallsError) {
  const std::vector<BreakFailureCase> cases = {{19, 24, false}, {12, 2, true}};
  pin();
  for (const BreakFailureCase& c : cases) {
    SCOPED_TRACE(c.major);
    call<void (*)()>("oci_standin_reset")();
    releaseClient();
    call<void (*)(int, int)>("oci_standin_set_version")(c.major, c.minor);
    call<void (*)(int)>("oci_standin_long_execute")(1);
    call<void (*)(int)>("oci_standin_long_call_limit")(300);
    call<void (*)(int)>("oci_standin_fail_breaks")(1);
    std::unique_ptr<DriverSession> s = open();
    auto insert = [&] { s->execute(kInsert, {{"CHAVE", Value::integer(1)}, {"DADOS", Value::dbl(1)}}); };
    const Raised r = cancelWhileRunning(*this, [&] { s->cancel(); }, insert);
    EXPECT_EQ(r.code, "ORA-03156") << r.message;
    EXPECT_NE(r.message.find("the cancel request could not be sent: ORA-12152: TNS:unable to send break message"),
              std::string::npos)
        << r.message;
    EXPECT_EQ(r.message.find("sets no time limit on a call: 18.1 or later does") != std::string::npos,
              c.noTimeLimitNote)
        << r.message;
    // The session goes on; the failed break was nothing to meet.
    EXPECT_EQ(raised(insert).code, "(no error)");
    EXPECT_EQ(count("oci_standin_pings"), 0);
  }
}

}  // namespace
}  // namespace rs::db::oracle
