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
// A cancel request breaks the running call (OCIBreak, from the requesting
// thread); the call fails with ORA-01013 and the session is reset for the
// next one. A request made while no call runs stops the next statement
// before it is sent.
#include <atomic>
#include <memory>
#include <string>
#include <vector>

#include "db/cancel_request.h"
#include "db/driver.h"
#include "db/oracle/oci_api.h"

namespace rs::db::oracle {

class ClientLibrary;
struct FetchColumn;  // one select-list item's fetch arrays

// Rows asked of the server per round trip while a result is fetched.
inline constexpr unsigned kPrefetchRows = 500;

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

  void connect(const ConnectParams& params);
  void release() noexcept;
  // Runs one statement unless a cancel request stops it first; resets the
  // session when a break was sent for a call that ended on its own.
  template <typename Run>
  auto interruptible(Run&& run) -> decltype(run());
  // Throws the client's error for a failed call; success with information
  // is success. A call stopped by a break (ORA-01013) forgets the request
  // and resets the session first, so that it takes the next call (the
  // rollback of an array's earlier chunks included).
  void check(oci::sword rc);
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
  std::atomic<uint64_t> sent_{0};
  CancelRequest cancel_;
};

}  // namespace rs::db::oracle
