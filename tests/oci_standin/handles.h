#pragma once
// The stand-in's handles and descriptors. Every one starts with a tag and
// its type, so that a handle passed where another type is expected, or one
// already freed, is answered with OCI_INVALID_HANDLE as the client
// documents for invalid handles instead of being used.
#include <atomic>
#include <cstdint>
#include <list>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "db/embedded/embedded_session.h"
#include "db/row_set.h"
#include "tests/oci_standin/oci_constants.h"

namespace rs::oci_standin {

inline constexpr uint32_t kLiveTag = 0x4f434953;  // "OCIS"

struct Handle {
  explicit Handle(ub4 t) : type(t) {}
  virtual ~Handle() { tag = 0; }
  Handle(const Handle&) = delete;
  Handle& operator=(const Handle&) = delete;
  uint32_t tag = kLiveTag;
  ub4 type;
};

// One diagnostic record, as OCIErrorGet returns it.
struct ErrorRecord {
  sb4 code = 0;          // 942 for ORA-00942
  std::string message;   // "ORA-00942: table or view does not exist"
};

struct ErrorHandle : Handle {
  ErrorHandle() : Handle(kHtypeError) {}
  std::vector<ErrorRecord> records;
};

struct EnvHandle : Handle {
  EnvHandle() : Handle(kHtypeEnv) {}
  std::vector<ErrorRecord> records;  // a failed environment creation's
};

struct SessionHandle;

// The connection to the "server": the embedded database file that the
// connect identifier names.
struct ServerHandle : Handle {
  ServerHandle() : Handle(kHtypeServer) {}
  bool attached = false;
  std::string database;  // the file
  std::atomic<ub4> status{kServerNotConnected};
  ub4 receiveTimeoutMs = 0;
  ub4 sendTimeoutMs = 0;
  // A break that reached the server and no call has met yet.
  std::atomic<bool> breakPending{false};
  // A break a test made arrive late: it reaches the server when the call
  // it was sent for has ended (then it is pending).
  std::atomic<bool> lateBreak{false};
  // The sessions begun on this connection: a detach ends their server side.
  std::vector<SessionHandle*> sessions;
};

struct StmtHandle;

struct SessionHandle : Handle {
  SessionHandle() : Handle(kHtypeSession) {}
  std::string userName, password;
  std::unique_ptr<db::embedded::EmbeddedSession> server;  // while begun
  ServerHandle* connection = nullptr;                      // where it was begun
  bool statementCache = false;
  // Statements released to the cache, by text.
  std::list<StmtHandle*> cache;
  // Temporary LOBs the session created and the client has not freed
  // (shared with their locators, which may outlive the session).
  std::shared_ptr<std::atomic<long>> temporaryLobs = std::make_shared<std::atomic<long>>(0);
};

struct SvcCtxHandle : Handle {
  SvcCtxHandle() : Handle(kHtypeSvcCtx) {}
  ServerHandle* server = nullptr;
  SessionHandle* session = nullptr;
  ub4 callTimeoutMs = 0;
};

struct BindHandle : Handle {
  BindHandle() : Handle(kHtypeBind) {}
  std::string name;  // upper case, without the colon
  void* value = nullptr;
  sb4 size = 0;
  ub2 dty = 0;
  sb2* indicators = nullptr;
  ub2* lengths = nullptr;
};

struct DefineHandle : Handle {
  DefineHandle() : Handle(kHtypeDefine) {}
  ub4 position = 0;
  void* value = nullptr;
  sb4 size = 0;
  ub2 dty = 0;
  sb2* indicators = nullptr;
  ub2* lengths = nullptr;
  ub2* codes = nullptr;
};

// A select-list item as the server describes it.
struct ColumnDescription {
  std::string name;
  ub2 dataType = 0;
  ub2 dataSize = 0;
  sb2 precision = 0;
  sb1 scale = 0;
  ub1 charUsed = 0;   // 1: the size counts characters
  ub2 charSize = 0;   // characters, for text
  bool computed = false;  // an expression, not a column
};

struct ParamHandle : Handle {
  ParamHandle() : Handle(kDtypeParam) {}
  ColumnDescription column;
};

struct LobHandle : Handle {
  LobHandle() : Handle(kDtypeLob) {}
  std::shared_ptr<const std::vector<uint8_t>> bytes;  // null: not yet filled by a fetch
  bool temporary = false;
  std::shared_ptr<std::atomic<long>> temporaryCount;  // the session's, while temporary
};

struct StmtHandle : Handle {
  StmtHandle() : Handle(kHtypeStmt) {}
  ~StmtHandle() override;
  std::string sql;
  ub2 statementType = kStmtUnknown;
  SessionHandle* session = nullptr;  // of the service context it was prepared on
  SvcCtxHandle* svc = nullptr;       // of its last execute, which its fetches go through
  std::vector<std::unique_ptr<BindHandle>> binds;
  std::vector<std::unique_ptr<DefineHandle>> defines;
  ub4 prefetchRows = 1;  // the client's default
  // The result of the last execute of a query.
  bool executed = false;
  std::vector<ColumnDescription> columns;
  db::RowSet rows;
  size_t nextRow = 0;      // the next row to hand to the client
  size_t rowsAtClient = 0; // rows already sent to the client (prefetched or fetched), counted from the first
  bool endSent = false;    // the server has said there are no more rows
  bool exhausted = false;  // a fetch has returned OCI_NO_DATA
  ub4 rowsFetched = 0;     // rows the last fetch returned
  ub4 rowCount = 0;        // rows processed so far
};

// True when `h` is a live handle of `type`.
bool isHandle(const void* h, ub4 type);

}  // namespace rs::oci_standin
