#pragma once
// One Oracle server session through the client library (internal to the
// Oracle driver). Every text crosses the client as UTF-8. Statements are
// prepared through the session's statement cache, every variable of the
// text bound on every execute (a missing value fails before anything is
// sent), and a statement that failed leaves the cache. Queries are
// described, then fetched in arrays with a prefetch; each statement commits
// on success. An array execute goes in executes of at most
// kMaxRowsPerExecute rows and kArrayExecuteBytes of values, one transaction
// committed by the last; each execute counts as a statement sent.
// A cancel request made while a round trip runs (an execute, a fetch, a LOB
// read, a rollback) breaks it: OCIBreak, sent from a thread of the
// session's own so that the requesting thread never waits on the network;
// the call fails with ORA-01013 and the session takes the next one as it
// is (blocking mode: no OCIReset). A request made at any other time stops
// the next round trip before it is sent. A break that may have landed
// after its call ended is met by one OCIPing before the next statement.
//
// Transactions: an array's failed execute rolls back the earlier ones; a
// rollback that fails (after one retry when a break stopped it) closes the
// session for good: it refuses every further statement, and is dropped
// with its connection (OCIServerDetach, which the server rolls back), never
// ended with OCISessionEnd, which would commit what it left open. A session
// that ends normally rolls back first for the same reason. Every round trip
// has a time limit on clients 18.1 and later (kCallTimeoutMs), so that a
// network that is gone ends a call with an error instead of a hang.
#include <atomic>
#include <memory>
#include <string>
#include <vector>

#include "db/cancel_request.h"
#include "db/driver.h"
#include "db/oracle/break_sender.h"
#include "db/oracle/oci_api.h"

namespace rs::db::oracle {

class ClientLibrary;
struct FetchColumn;  // one select-list item's fetch arrays

// Rows asked of the server per round trip while a result is fetched.
// Over a WAN the round trips are what a plant waits for: the six-week
// report on the 100,000-lot demo plant (38,064 rows, 10 statements) takes
// 304 round trips at 100 rows, 83 at 500, 46 at 1,000, 28 at 2,000, 17 at
// 5,000 and 13 at 10,000 (bench/oracle_round_trips_bench.cpp). At 5,000 the
// fetches (7) already cost fewer round trips than the statements' own
// executes, which no fetch size removes; doubling it again saves four round
// trips and doubles what the client holds for them (the prefetched rows,
// about 0.5-1.1 MB at the report's row sizes, and the fetch arrays of
// narrow results, up to 5,000 rows of their width; wide rows stay capped by
// the fetch buffer). The lookups fit in the execute's prefetch either way.
inline constexpr unsigned kPrefetchRows = 5000;

// The longest one round trip may take (OCI_ATTR_CALL_TIMEOUT): far beyond
// the report's slowest statement on a loaded server, only a backstop for a
// network that is gone without the client noticing.
inline constexpr oci::ub4 kCallTimeoutMs = 30u * 60u * 1000u;
// The longest the client waits for the network and the server while it
// connects and logs on (OCI_ATTR_SEND_TIMEOUT and OCI_ATTR_RECEIVE_TIMEOUT,
// every client the driver takes): a server or listener that does not
// answer, or a logon that hangs, ends in an error (ORA-12609) instead of
// holding the window's connect. A host that never takes the TCP connection
// is left to the system's own connect time limit.
inline constexpr oci::ub4 kConnectTimeoutMs = 60u * 1000u;
// Client major version from which the call time limit exists.
inline constexpr int kCallTimeoutMajor = 18;

class OracleSession final : public DriverSession {
 public:
  // Connects through `library` (kept loaded while the session lives);
  // throws DatabaseError with the server's code and text (never holding
  // the password) and releases everything it had allocated.
  OracleSession(std::shared_ptr<ClientLibrary> library, const ConnectParams& params);
  ~OracleSession() override;
  OracleSession(const OracleSession&) = delete;
  OracleSession& operator=(const OracleSession&) = delete;

  void execute(const std::string& sql, const Binds& binds) override;
  RowSet query(const std::string& sql, const Binds& binds) override;
  void executeArray(const std::string& sql, const std::vector<std::string>& names,
                    const std::vector<std::vector<Value>>& columns) override;
  uint64_t statementsSent() const override { return sent_.load(); }
  void cancel() override;
  void clearCancel() override;

 private:
  class Statement;
  struct BindBuffer;

  // Open: statements run. Lost: the server said the session is gone
  // (nothing to roll back or end). Unsafe: a rollback failed, so rows may
  // be pending: no further statement, and no OCISessionEnd.
  enum class State { Open, Lost, Unsafe };

  void connect(const ConnectParams& params);
  void release() noexcept;
  // Runs one statement unless a cancel request stops it first or the
  // session is Unsafe; meets a stray break first.
  template <typename Run>
  auto interruptible(Run&& run) -> decltype(run());
  // One round trip: marked for the cancel request (a break is sent only
  // while one runs), refused with ORA-01013 when a request is pending
  // unless it must run (`refusable` false). Returns the call's status.
  template <typename Call>
  oci::sword roundTrip(Call&& call, bool refusable = true);
  // A break asked for a call that ended on its own may still arrive and
  // would stop the next call: one OCIPing meets it.
  void absorbStrayBreak();
  // Rolls back the open transaction, once more when a break stopped the
  // rollback; false, with the client's reason, when it failed.
  bool rollback(std::string& why) noexcept;
  // The rows sent before `failure` are rolled back; when that fails the
  // session turns Unsafe and the error says so.
  [[noreturn]] void rollBackAndRethrow(const std::exception_ptr& failure);
  std::string unsafeMessage() const;
  // Sends one break (the break thread); why it failed, empty when sent.
  std::string sendBreak();
  // Throws the client's error for a failed call; success with information
  // is success, but for DDL whose object did not compile (ORA-24344). A call
  // stopped by a break (ORA-01013) forgets the request; a lost session's
  // code, or a server handle whose connection is down, marks the session
  // Lost (the error then is a SessionLostError).
  void check(oci::sword rc);
  // The server handle's status (OCI_ATTR_SERVER_STATUS) says the connection
  // is up; true when it cannot tell.
  bool serverConnected() const;
  [[noreturn]] void fail(oci::sword rc);
  // The first diagnostic record of an error or environment handle, without
  // its trailing line break; empty when it has none.
  std::string diagnostic(void* handle, oci::ub4 type, oci::sb4* code = nullptr) const;
  // The bind buffers of one execute: one per variable the text uses; throws
  // ORA-01008 naming the first one `binds` has no value for.
  std::vector<BindBuffer> singleRowBinds(const std::string& sql, const Binds& binds);
  void runExecute(const std::string& sql, const Binds& binds);
  RowSet runQuery(const std::string& sql, const Binds& binds);
  void runExecuteArray(const std::string& sql, const std::vector<std::string>& names,
                       const std::vector<std::vector<Value>>& columns);
  // Binds every buffer (all its rows) to the statement.
  void bind(Statement& st, std::vector<BindBuffer>& buffers);
  // The fetched value of row `row` of a column's arrays.
  Cell cellOf(FetchColumn& column, size_t row);
  Blob readLob(oci::OCILobLocator* locator);
  // Frees the temporary LOB a locator holds, if it holds one.
  void freeTemporaryLob(oci::OCILobLocator* locator);

  // The library outlives every handle taken from it: declared first,
  // destroyed last.
  std::shared_ptr<ClientLibrary> library_;
  oci::Functions api_{};
  oci::OCIEnv* env_ = nullptr;
  oci::OCIError* err_ = nullptr;
  // The break's own error handle: it is sent from another thread while a
  // call uses err_.
  oci::OCIError* breakErr_ = nullptr;
  oci::OCIServer* server_ = nullptr;
  oci::OCISvcCtx* svc_ = nullptr;
  oci::OCISession* session_ = nullptr;
  bool attached_ = false;
  bool begun_ = false;
  oci::ub4 callTimeoutMs_ = 0;  // 0: the client sets no limit
  State state_ = State::Open;
  std::string unsafeReason_;
  std::atomic<uint64_t> sent_{0};
  CancelRequest cancel_;
  // Stopped (its thread joined) before any handle is freed.
  std::unique_ptr<BreakSender> breaker_;
};

}  // namespace rs::db::oracle
