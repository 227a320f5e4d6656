// Faults of the Oracle driver's session found by review, each with the case
// that shows it, run against the client stand-in (or, for the break
// thread, against the break sender alone).
#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <stdexcept>
#include <system_error>
#include <thread>

#include "db/oracle/break_sender.h"
#include "db/oracle/oci_api.h"
#include "db/session_lost.h"
#include "drivers/raised_error.h"
#include "drivers/standin_client_fixture.h"

namespace rs::db::oracle {
namespace {

using test::raised;
using test::Raised;
using namespace standin_fixture;

class DriverFaults : public StandInClient {};

struct SlowConnectCase {
  const char* step;
  int major, minor;
};

// The server answers a connect step ten minutes late: the connect fails at
// the driver's time limit (the stand-in's clock jumps to it) instead of
// waiting, on an 11.2 client (no call time limit) as on a 19c one.
TEST_F(DriverFaults, AConnectThatHangsEndsAtTheNetworkTimeLimit) {
  const std::vector<SlowConnectCase> cases = {{"attach", 19, 24}, {"logon", 19, 24}, {"attach", 11, 2},
                                              {"logon", 11, 2}};
  pin();
  for (const SlowConnectCase& c : cases) {
    SCOPED_TRACE(std::string(c.step) + " on " + std::to_string(c.major) + "." + std::to_string(c.minor));
    call<void (*)()>("oci_standin_reset")();
    releaseClient();  // the version is read when the client loads
    call<void (*)(int, int)>("oci_standin_set_version")(c.major, c.minor);
    call<void (*)(const char*, int)>("oci_standin_slow_connect")(c.step, 10 * 60 * 1000);
    const auto start = std::chrono::steady_clock::now();
    const Raised r = raised([&] { openSession({kIdentifier, test::kTestUser, kPassword}); });
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
    EXPECT_EQ(r.code, "ORA-12609") << r.message;
    EXPECT_EQ(r.message.find(kPassword), std::string::npos) << r.message;
    EXPECT_EQ(count("oci_standin_live_handles"), 0);
  }
  // A logon that answers within the limit is no fault; after it the
  // receive limit is lifted: a report's statement may wait far longer for
  // its first row.
  call<void (*)()>("oci_standin_reset")();
  releaseClient();
  call<void (*)(const char*, int)>("oci_standin_slow_connect")("logon", 200);
  std::unique_ptr<DriverSession> s = open();
  EXPECT_EQ(call<unsigned (*)()>("oci_standin_receive_timeout")(), 0u);
}

struct ComputedBlobCase {
  const char* sql;
  size_t rows;
  long temporaryLobs;  // that the server made for the query
};

// Each computed BLOB is freed once read: freeing its locator does not, and
// the next fetch of a result longer than one fetch's rows (500) reuses the
// locators.
TEST_F(DriverFaults, ABlobTheQueryComputedIsFreedOnTheServer) {
  std::unique_ptr<DriverSession> s = open();
  s->executeArray(kInsert, {"CHAVE", "DADOS"},
                  {std::vector<Value>(501, Value::integer(3)), std::vector<Value>(501, Value::dbl(1))});
  const std::vector<ComputedBlobCase> cases = {
      {"SELECT LOGOTIPO FROM VORNA_FIS.EMPRESA WHERE CODIGO_EMPRESA = 1", 1, 0},
      {"SELECT NVL(LOGOTIPO, LOGOTIPO) L FROM VORNA_FIS.EMPRESA WHERE CODIGO_EMPRESA = 1", 1, 1},
      {"SELECT (SELECT NVL(LOGOTIPO, LOGOTIPO) FROM VORNA_FIS.EMPRESA WHERE CODIGO_EMPRESA = 1) L "
       "FROM VORNA.CLAUSULA_IN WHERE CHAVE = 3",
       501, 501},
  };
  for (const ComputedBlobCase& c : cases) {
    SCOPED_TRACE(c.sql);
    call<void (*)()>("oci_standin_reset_counts")();
    const RowSet rows = s->query(c.sql, {});
    ASSERT_EQ(rows.rowCount(), c.rows);
    for (size_t r = 0; r < c.rows; ++r) ASSERT_FALSE(std::get<Blob>(rows.cell(r, 0)).empty()) << r;
    EXPECT_EQ(call<long (*)()>("oci_standin_temporary_lobs")(), 0) << "temporary LOBs were left on the server";
    // Each value's length and read, and each temporary LOB's free.
    EXPECT_EQ(call<long (*)(const char*)>("oci_standin_round_trips")("lob"),
              static_cast<long>(2 * c.rows) + c.temporaryLobs);
  }
}

// A read that fails leaves the temporary LOBs of the rows not read in
// their locators: they are freed with them.
TEST_F(DriverFaults, TheTemporaryLobsOfAFailedQueryAreFreedToo) {
  std::unique_ptr<DriverSession> s = open();
  s->executeArray(kInsert, {"CHAVE", "DADOS"},
                  {std::vector<Value>(3, Value::integer(3)), std::vector<Value>(3, Value::dbl(1))});
  call<void (*)(int, const char*)>("oci_standin_fail_lob_read")(2, "ORA-01555: snapshot too old");
  const Raised r = raised([&] {
    s->query("SELECT (SELECT NVL(LOGOTIPO, LOGOTIPO) FROM VORNA_FIS.EMPRESA WHERE CODIGO_EMPRESA = 1) L "
             "FROM VORNA.CLAUSULA_IN WHERE CHAVE = 3",
             {});
  });
  EXPECT_EQ(r.code, "ORA-01555") << r.message;
  EXPECT_EQ(call<long (*)()>("oci_standin_temporary_lobs")(), 0) << "temporary LOBs were left on the server";
}

// The codes after which the session is gone: the session is dropped with
// its connection, neither rolled back nor ended.
TEST_F(DriverFaults, ASessionIsKnownLostByItsCodeOrByTheConnectionsStatus) {
  struct LostCase {
    const char* error;
    bool dropsConnection;  // the client found the connection broken
  };
  const std::vector<LostCase> cases = {
      {"ORA-00045: your session has been terminated with no replay", false},
      {"ORA-01041: internal error. hostdef extension doesn't exist", false},
      {"ORA-01043: user side memory corruption", false},
      {"ORA-12571: TNS:packet writer failure", false},
      {"ORA-27146: post/wait initialization failed", false},
      {"ORA-56600: an illegal OCI function call was issued", false},
      {"ORA-12609: TNS:Receive timeout occurred", true},
  };
  pin();
  for (const LostCase& c : cases) {
    SCOPED_TRACE(c.error);
    call<void (*)()>("oci_standin_reset")();
    std::unique_ptr<DriverSession> s = open();
    call<void (*)(int, const char*)>("oci_standin_fail_execute")(1, c.error);
    call<void (*)(int)>("oci_standin_failure_drops_connection")(c.dropsConnection);
    bool lost = false;
    try {
      s->execute(kInsert, {{"CHAVE", Value::integer(1)}, {"DADOS", Value::dbl(1)}});
    } catch (const DatabaseError& e) {
      EXPECT_EQ(std::string(e.what()), c.error);
      lost = isSessionLost(e);
    }
    EXPECT_TRUE(lost);
    s.reset();
    EXPECT_EQ(count("oci_standin_session_ends"), 0);
    EXPECT_EQ(count("oci_standin_rollbacks") + count("oci_standin_failed_rollbacks"), 0);
    EXPECT_EQ(count("oci_standin_detaches"), 1);
  }
  // An error on a healthy connection loses nothing.
  call<void (*)()>("oci_standin_reset")();
  std::unique_ptr<DriverSession> s = open();
  call<void (*)(int, const char*)>("oci_standin_fail_execute")(1, "ORA-12609: TNS:Receive timeout occurred");
  const Raised r = raised([&] { s->execute(kInsert, {{"CHAVE", Value::integer(1)}, {"DADOS", Value::dbl(1)}}); });
  EXPECT_EQ(r.code, "ORA-12609");
  EXPECT_FALSE(isSessionLostCode(r.code));
  s.reset();
  EXPECT_EQ(count("oci_standin_session_ends"), 1);
}

// Bytes compared in a WHERE clause must go as RAW: Oracle refuses LONG RAW
// there (ORA-00997). Longer than RAW's 2000 bytes, they go as LONG RAW,
// which a BLOB column's value takes.
TEST_F(DriverFaults, BytesAreBoundAsRawUpToRawsLimit) {
  std::unique_ptr<DriverSession> s = open();
  const RowSet rows = s->query("SELECT CODIGO_EMPRESA FROM VORNA_FIS.EMPRESA WHERE :B IS NOT NULL",
                               {{"B", Value::blob({1, 2})}});
  EXPECT_EQ(rows.rowCount(), 2u);

  struct SizeCase {
    size_t bytes;
    unsigned type;
  };
  const char* update = "UPDATE VORNA_FIS.EMPRESA SET LOGOTIPO = :B WHERE CODIGO_EMPRESA = 2";
  const std::vector<SizeCase> cases = {{1, oci::SQLT_BIN}, {2000, oci::SQLT_BIN}, {2001, oci::SQLT_LBI},
                                       {70000, oci::SQLT_LBI}};
  for (const SizeCase& c : cases) {
    SCOPED_TRACE(c.bytes);
    call<void (*)()>("oci_standin_reset_counts")();
    const Blob value(c.bytes, 0x5a);
    s->execute(update, {{"B", Value::blob(value)}});
    EXPECT_EQ(call<unsigned (*)(int, const char*)>("oci_standin_execute_bind_type")(0, "B"), c.type);
    const RowSet back = s->query("SELECT LOGOTIPO FROM VORNA_FIS.EMPRESA WHERE CODIGO_EMPRESA = 2", {});
    EXPECT_EQ(std::get<Blob>(back.cell(0, 0)), value);
  }
  // An array takes the type of its widest value.
  call<void (*)()>("oci_standin_reset_counts")();
  s->executeArray(update, {"B"}, {{Value::blob({1}), Value::blob(Blob(2001, 1))}});
  EXPECT_EQ(call<unsigned (*)(int, const char*)>("oci_standin_execute_bind_type")(0, "B"), oci::SQLT_LBI);
}

struct InfoCase {
  const char* info;
  const char* code;  // what the statement raises
};

// Success with information is success, but for DDL whose object does not
// compile: a script's step that failed.
TEST_F(DriverFaults, DdlThatDoesNotCompileIsAnErrorThoughTheClientSaysSuccessWithInfo) {
  const std::vector<InfoCase> cases = {
      {"ORA-24344: success with compilation error", "ORA-24344"},
      {"ORA-28002: the password will expire within 7 days", "(no error)"},
  };
  pin();
  for (const InfoCase& c : cases) {
    SCOPED_TRACE(c.info);
    call<void (*)()>("oci_standin_reset")();
    std::unique_ptr<DriverSession> s = open();
    call<void (*)(int, const char*)>("oci_standin_execute_info")(1, c.info);
    const Raised r = raised([&] { s->execute(kInsert, {{"CHAVE", Value::integer(1)}, {"DADOS", Value::dbl(1)}}); });
    EXPECT_EQ(r.code, c.code) << r.message;
    if (std::string(c.code) != "(no error)") {
      EXPECT_EQ(r.message, c.info);
    }
    // The session goes on.
    EXPECT_EQ(raised([&] { s->execute(kInsert, {{"CHAVE", Value::integer(2)}, {"DADOS", Value::dbl(2)}}); }).code,
              "(no error)");
  }
}

// A break thread that cannot start: the request returns, nothing waits for
// a break that was never sent, and the reason is kept for the statement's
// error. The next request starts the thread.
TEST(BreakSenderFaults, AThreadThatCannotStartLeavesNothingWaiting) {
  std::atomic<int> sent{0};
  int starts = 0;
  BreakSender sender([&] { return ++sent, std::string(); },
                     [&](std::function<void()> serve) {
                       if (++starts == 1)
                         throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again));
                       return std::thread(std::move(serve));
                     });
  sender.send();
  std::future<void> idle = std::async(std::launch::async, [&] { sender.waitIdle(); });
  ASSERT_EQ(idle.wait_for(std::chrono::seconds(5)), std::future_status::ready) << "waitIdle waits for no break";
  EXPECT_NE(sender.takeFailure().find("the break thread could not start"), std::string::npos);
  EXPECT_FALSE(sender.takeDelivered());
  EXPECT_EQ(sent, 0);
  sender.send();
  sender.waitIdle();
  EXPECT_EQ(sent, 1);
  EXPECT_TRUE(sender.takeDelivered());
}

}  // namespace
}  // namespace rs::db::oracle
