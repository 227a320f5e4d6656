// Cancelling a statement from another thread, on every driver (see
// driver_targets.h): a long query or a long array insert is stopped on the
// server with ORA-01013, nothing of it stays, and the same session runs the
// next statement; a request made while nothing runs stops the next
// statement only.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <future>
#include <thread>

#include "db/database_error.h"
#include "db/query.h"
#include "drivers/driver_targets.h"
#include "drivers/raised_error.h"
#include "support/test_database.h"

namespace rs::test {
namespace {

using namespace std::chrono_literals;

// Far beyond any run of a correct driver; a cancel that never lands fails
// the test at this point instead of hanging it.
constexpr auto kSafetyTimeout = 60s;

// Filter-list keys of the fixture: one row under kOneRow, kManyRows rows
// under kLong (four of them joined make 10^12 combinations), results under
// kTarget.
constexpr int kOneRow = 71;
constexpr int kLong = 72;
constexpr int kTarget = 73;
constexpr int kManyRows = 1000;

constexpr const char* kLongCount =
    "SELECT COUNT(*) N FROM VORNA.CLAUSULA_IN A, VORNA.CLAUSULA_IN B, VORNA.CLAUSULA_IN C, VORNA.CLAUSULA_IN D "
    "WHERE A.CHAVE = :ORIGEM AND B.CHAVE = :ORIGEM AND C.CHAVE = :ORIGEM AND D.CHAVE = :ORIGEM";
// One row per source key: quick for kOneRow, endless for kLong.
constexpr const char* kInsertCounts =
    "INSERT INTO VORNA.CLAUSULA_IN (CHAVE, NUMERO) "
    "SELECT :DESTINO, COUNT(*) FROM VORNA.CLAUSULA_IN A, VORNA.CLAUSULA_IN B, VORNA.CLAUSULA_IN C, "
    "VORNA.CLAUSULA_IN D WHERE A.CHAVE = :ORIGEM AND B.CHAVE = :ORIGEM AND C.CHAVE = :ORIGEM AND D.CHAVE = :ORIGEM";

class StatementCancel : public ::testing::TestWithParam<std::string> {
 protected:
  void SetUp() override {
    std::string whyNot;
    target = makeTarget(GetParam(), whyNot);
    if (!target) GTEST_SKIP() << whyNot;
    lib = target->library();
    std::vector<db::Value> keys, numbers;
    for (int i = 0; i < kManyRows; ++i) {
      keys.push_back(db::Value::integer(kLong));
      numbers.push_back(db::Value::integer(i));
    }
    keys.push_back(db::Value::integer(kOneRow));
    numbers.push_back(db::Value::integer(0));
    conn().session().executeArray("INSERT INTO VORNA.CLAUSULA_IN (CHAVE, NUMERO) VALUES (:CHAVE, :NUMERO)",
                                  {"CHAVE", "NUMERO"}, {keys, numbers});
  }

  db::Connection& conn() { return lib->DBXConnection; }

  int64_t count(int key) {
    db::Query q(conn());
    q.setSql({"SELECT COUNT(*) N FROM VORNA.CLAUSULA_IN WHERE CHAVE = :K"});
    q.setValue("K", db::Value::integer(key));
    q.open();
    return q.fieldByName("N").asInteger();
  }

  // Runs `statement` on a second thread, cancels it from this one once it
  // is under way on the server, and returns the error code it ended with.
  std::string cancelWhileRunning(const std::function<void()>& statement) {
    const uint64_t sentBefore = conn().statementsSent();
    std::packaged_task<std::string()> task([&] { return raised(statement).code; });
    std::future<std::string> done = task.get_future();
    std::thread worker(std::move(task));
    const auto deadline = std::chrono::steady_clock::now() + kSafetyTimeout;
    // Counted when the statement goes to the server; a moment later it is
    // deep in its work.
    while (conn().statementsSent() == sentBefore && std::chrono::steady_clock::now() < deadline)
      std::this_thread::sleep_for(1ms);
    std::this_thread::sleep_for(200ms);
    conn().cancel();
    if (done.wait_until(deadline) != std::future_status::ready) {
      ADD_FAILURE() << "the statement did not stop within " << kSafetyTimeout.count() << " s of the cancel";
      std::fflush(nullptr);
      std::_Exit(1);  // the worker still runs on this connection: no way back
    }
    worker.join();
    return done.get();
  }

  std::unique_ptr<DriverTarget> target;
  std::unique_ptr<session::TGlobal_Library> lib;
};

std::string targetName(const ::testing::TestParamInfo<std::string>& info) { return info.param; }

TEST_P(StatementCancel, ALongQueryStopsAndTheSessionRunsTheNextStatement) {
  const std::string code = cancelWhileRunning([&] {
    db::Query q(conn());
    q.setSql({kLongCount});
    q.setValue("ORIGEM", db::Value::integer(kLong));
    q.open();
  });
  EXPECT_EQ(code, "ORA-01013");
  // The same session, not a new one: the filter list is still there.
  EXPECT_TRUE(conn().connected());
  EXPECT_EQ(count(kLong), kManyRows);
  EXPECT_EQ(count(kLong), kManyRows) << "a second statement after the cancel";
}

TEST_P(StatementCancel, ACancelledArrayInsertLeavesNoRow) {
  // Three quick rows, then one that runs until it is cancelled.
  std::vector<db::Value> targets(4, db::Value::integer(kTarget));
  std::vector<db::Value> sources = {db::Value::integer(kOneRow), db::Value::integer(kOneRow),
                                    db::Value::integer(kOneRow), db::Value::integer(kLong)};
  const std::string code = cancelWhileRunning(
      [&] { conn().session().executeArray(kInsertCounts, {"DESTINO", "ORIGEM"}, {targets, sources}); });
  EXPECT_EQ(code, "ORA-01013");
  EXPECT_EQ(count(kTarget), 0) << "rows of a cancelled array insert stayed";
  // The session writes again, and a quick array of the same text completes.
  conn().session().executeArray(kInsertCounts, {"DESTINO", "ORIGEM"},
                                {{db::Value::integer(kTarget)}, {db::Value::integer(kOneRow)}});
  EXPECT_EQ(count(kTarget), 1);
}

// A request made while no statement runs, then what the next statements do.
struct PendingCase {
  const char* what;
  bool clearFirst;
  const char* first;   // the next statement's outcome
  const char* second;  // the one after it
};

TEST_P(StatementCancel, ARequestBetweenStatementsStopsOnlyTheNextUnlessCleared) {
  const std::vector<PendingCase> cases = {
      {"pending", false, "ORA-01013", "(no error)"},
      {"cleared", true, "(no error)", "(no error)"},
  };
  for (const PendingCase& c : cases) {
    SCOPED_TRACE(c.what);
    const uint64_t sentBefore = conn().statementsSent();
    conn().cancel();
    if (c.clearFirst) conn().clearCancel();
    EXPECT_EQ(raised([&] { count(kOneRow); }).code, c.first);
    EXPECT_EQ(raised([&] { EXPECT_EQ(count(kOneRow), 1); }).code, c.second);
    // A statement stopped before it started was never sent.
    EXPECT_EQ(conn().statementsSent() - sentBefore, std::string(c.first) == "ORA-01013" ? 1u : 2u);
  }
}

// A cancel racing a quick statement: it may reach the statement, or arrive
// as its last call ends (a break the server then holds for the next call).
// Once the request is cleared, the next statement runs whatever happened.
TEST_P(StatementCancel, ACancelThatMissesItsStatementNeverStopsTheNext) {
  for (int delayUs : {0, 50, 200, 500, 1000, 2000, 5000}) {
    SCOPED_TRACE(delayUs);
    std::thread worker([&] { raised([&] { count(kOneRow); }); });
    std::this_thread::sleep_for(std::chrono::microseconds(delayUs));
    conn().cancel();
    worker.join();
    conn().clearCancel();
    EXPECT_EQ(raised([&] { EXPECT_EQ(count(kOneRow), 1); }).code, "(no error)");
  }
}

TEST_P(StatementCancel, WithoutASessionCancelDoesNothing) {
  conn().close();
  conn().cancel();
  EXPECT_FALSE(conn().connected());
  // The next statement opens a session that knows of no request.
  EXPECT_EQ(count(kOneRow), 0);  // a new session's filter list is empty
  conn().close();
  conn().clearCancel();
  EXPECT_EQ(count(kOneRow), 0);
}

INSTANTIATE_TEST_SUITE_P(Drivers, StatementCancel, ::testing::Values("embedded", "oracle"), targetName);

}  // namespace
}  // namespace rs::test
