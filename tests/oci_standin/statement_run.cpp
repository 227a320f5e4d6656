#include "tests/oci_standin/statement_run.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstring>
#include <limits>
#include <thread>

#include "base/text_encoding.h"
#include "tests/oci_standin/describe.h"
#include "tests/oci_standin/external_types.h"
#include "tests/oci_standin/server_calls.h"
#include "tests/oci_standin/standin_state.h"

namespace rs::oci_standin {

namespace {

// A long call that no break stops gives up after this long, failing, so
// that a client that never breaks fails its test instead of hanging it.
constexpr int kLongCallLimitMs = 30000;

bool isDml(ub2 type) {
  return type == kStmtInsert || type == kStmtUpdate || type == kStmtDelete || type == kStmtMerge;
}

// A call a test asked to run long: as a server's long statement, it runs
// until a break reaches the server. With a late break the call ends on its
// own and leaves the break to the next call. Unbroken, it ends at the call
// time limit the client set (OCI_ATTR_CALL_TIMEOUT: ORA-03156, "OCI call
// timed out"; clients 18.1 and later), or at the stand-in's own limit.
void runLong(SvcCtxHandle* svc) {
  State& s = state();
  ServerHandle& server = *svc->server;
  int limit = s.longCallLimitMs.load();
  bool timedOutByClient = limit != 0;
  if (limit == 0 && svc->callTimeoutMs != 0 && s.major >= 18) {
    limit = static_cast<int>(std::min<ub4>(svc->callTimeoutMs, std::numeric_limits<int>::max()));
    timedOutByClient = true;
  }
  if (limit == 0) limit = kLongCallLimitMs;
  s.executing = 1;
  for (int waited = 0; !server.breakPending && !server.lateBreak && waited < limit; ++waited)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  s.executing = 0;
  if (server.lateBreak) return;  // the call ends; landLateBreak() delivers the break
  if (!server.breakPending) {
    if (timedOutByClient) throw db::DatabaseError("ORA-03156", "OCI call timed out");
    throw db::DatabaseError("ORA-03113", "end-of-file on communication channel (the stand-in's long call was never "
                                         "broken)");
  }
  server.breakPending = false;
  if (svc->session && svc->session->server) svc->session->server->clearCancel();
  throw db::DatabaseError("ORA-01013", "user requested cancel of current operation");
}

// Whether the placeholder :`name` appears after a WHERE in `sql` (words
// compared in upper case; quoted text is not told apart).
bool boundInWhereClause(const std::string& sql, const std::string& name) {
  const std::string text = asciiUpper(sql);
  auto isWordChar = [](char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '$' || c == '#';
  };
  size_t where = std::string::npos;
  for (size_t at = text.find("WHERE"); at != std::string::npos; at = text.find("WHERE", at + 1))
    if ((at == 0 || !isWordChar(text[at - 1])) && (at + 5 >= text.size() || !isWordChar(text[at + 5]))) {
      where = at;
      break;
    }
  if (where == std::string::npos) return false;
  const std::string placeholder = ":" + name;
  for (size_t at = text.find(placeholder, where); at != std::string::npos; at = text.find(placeholder, at + 1)) {
    const size_t end = at + placeholder.size();
    if (end >= text.size() || !isWordChar(text[end])) return true;
  }
  return false;
}

// A late break reaches the server once its call has ended.
struct LandLateBreak {
  SvcCtxHandle* svc;
  ~LandLateBreak() {
    if (svc && svc->server && svc->server->lateBreak.exchange(false)) svc->server->breakPending = true;
  }
};

// The value row `row` of a bind sends.
db::Value boundValue(const BindHandle& b, ub4 row) {
  const auto* base = static_cast<const uint8_t*>(b.value);
  const void* at = base ? base + static_cast<size_t>(row) * static_cast<size_t>(b.size) : nullptr;
  // OCIBindByName: without an array of lengths every value is value_sz
  // bytes long; without indicators none is null.
  const ub4 length = b.lengths ? b.lengths[row] : static_cast<ub4>(b.size);
  const sb2 indicator = b.indicators ? b.indicators[row] : 0;
  return convertBind(b.dty, at, length, indicator);
}

void record(const BindHandle& b, ub4 row, const db::Value& v) {
  State& s = state();
  if (b.name != s.recordedVariable) return;
  std::lock_guard<std::mutex> hold(s.lock);
  if (b.dty == SQLT_CHR || b.dty == SQLT_LBI || b.dty == SQLT_BIN || b.dty == SQLT_STR || b.dty == SQLT_AFC) {
    if (s.sentTexts.size() >= kMaxRecords) return;
    const bool null = b.indicators && b.indicators[row] == -1;
    const size_t length = b.lengths ? b.lengths[row] : static_cast<size_t>(b.size);
    const auto* p = static_cast<const char*>(b.value) + static_cast<size_t>(row) * static_cast<size_t>(b.size);
    s.sentTexts.emplace_back(null ? "" : std::string(p, std::min(length, kTextKept)));
    s.sentTextLengths.push_back(null ? static_cast<size_t>(-1) : length);
  } else if (s.sentNumbers.size() < kMaxRecords) {
    s.sentNumbers.push_back(v.isNull() ? -1e300 : (v.isInteger() || v.isFloat()) ? v.asDouble() : -2e300);
  }
}

db::Binds bindsOfRow(const StmtHandle& stmt, ub4 row) {
  db::Binds binds;
  binds.reserve(stmt.binds.size());
  for (const auto& b : stmt.binds) {
    db::Value v = boundValue(*b, row);
    record(*b, row, v);
    binds.emplace_back(b->name, std::move(v));
  }
  return binds;
}

// Puts row `row` of the result into element `element` of every define.
// Returns the OCI return for the row: success, or success with information
// when a value was truncated into a define that has an indicator.
bool deliverRow(StmtHandle& stmt, size_t row, ub4 element, const std::string& nlsDateFormat) {
  bool truncated = false;
  for (const auto& d : stmt.defines) {
    const size_t col = d->position - 1;
    if (col >= stmt.columns.size()) continue;
    const db::Cell& cell = stmt.rows.cell(row, col);
    const bool isNull = std::holds_alternative<std::monostate>(cell);
    sb2* indicator = d->indicators ? d->indicators + element : nullptr;
    ub2* length = d->lengths ? d->lengths + element : nullptr;
    ub2* code = d->codes ? d->codes + element : nullptr;
    if (d->dty == SQLT_BLOB) {
      // A LOB is fetched as a locator into the descriptor the client
      // allocated (OCI Programmer's Guide, "LOB and BFILE Operations",
      // defining a LOB: the define buffer holds OCILobLocator pointers).
      auto** slot = reinterpret_cast<LobHandle**>(static_cast<uint8_t*>(d->value) +
                                                  static_cast<size_t>(element) * static_cast<size_t>(d->size));
      LobHandle* locator = *slot;
      if (!isHandle(locator, kDtypeLob))
        throw db::DatabaseError("ORA-22275", "invalid LOB locator specified");
      if (isNull) {
        if (!indicator) throw db::DatabaseError("ORA-01405", "fetched column value is NULL");
        *indicator = -1;
        if (code) *code = 1405;
        continue;
      }
      if (stmt.columns[col].dataType != kTypeBlob)
        throw db::DatabaseError("ORA-00932", "inconsistent datatypes: expected BLOB got " +
                                                 std::string(stmt.columns[col].dataType == kTypeRaw ? "BINARY" : "CHAR"));
      const auto& bytes = std::get<db::Blob>(cell);
      locator->bytes = std::make_shared<const std::vector<uint8_t>>(bytes);
      // A LOB that a query computes, rather than reads from a column, is a
      // temporary LOB, which the client frees (OCI Programmer's Guide,
      // "Temporary LOB Support": SQL functions returning LOBs create them;
      // OCILobFreeTemporary frees one). A temporary LOB the locator held and
      // the client did not free stays on the server (only
      // OCILobFreeTemporary or the session's end frees one): fetching over
      // its locator loses it.
      locator->temporary = stmt.columns[col].computed;
      locator->temporaryCount = locator->temporary ? stmt.session->temporaryLobs : nullptr;
      if (locator->temporary) {
        ++*locator->temporaryCount;
        state().temporaryLobs++;
      }
      if (indicator) *indicator = 0;
      if (length) *length = static_cast<ub2>(sizeof(void*));
      if (code) *code = 0;
      continue;
    }
    const ServerValue value = serverValueOf(cell, stmt.rows.column(col).type);
    void* buffer = static_cast<uint8_t*>(d->value) + static_cast<size_t>(element) * static_cast<size_t>(d->size);
    const FetchOutcome out = convertForFetch(value, d->dty, buffer, d->size, nlsDateFormat);
    if (out.null) {
      // OCI Programmer's Guide, "Indicator Variables": a null fetched
      // without an indicator variable is error ORA-01405.
      if (!indicator) throw db::DatabaseError("ORA-01405", kFetchedNullText);
      *indicator = -1;
      if (code) *code = 1405;
      continue;
    }
    if (out.returnCode == 1406) {
      // The same section: a value truncated into its define sets the
      // indicator to the value's length before truncation (-2 when that
      // does not fit an sb2) and the column return code 1406; without an
      // indicator the fetch fails with ORA-01406.
      if (!indicator) throw db::DatabaseError("ORA-01406", kTruncatedText);
      truncated = true;
    }
    if (indicator) *indicator = indicatorOf(out);
    if (length) *length = static_cast<ub2>(out.returnedLength);
    if (code) *code = out.returnCode;
  }
  return truncated;
}

// Delivers up to `wanted` rows from the client's buffer into the defines.
ub4 deliver(StmtHandle& stmt, ub4 wanted, bool& truncated) {
  const std::string format = stmt.session->server->state().nlsDateFormat;
  const size_t available = stmt.rowsAtClient - stmt.nextRow;
  const ub4 n = static_cast<ub4>(std::min<size_t>(wanted, available));
  for (ub4 i = 0; i < n; ++i) {
    // Rows converted before a failing one count as fetched.
    stmt.rowsFetched = i;
    if (deliverRow(stmt, stmt.nextRow, i, format)) truncated = true;
    ++stmt.nextRow;
    ++stmt.rowCount;
  }
  stmt.rowsFetched = n;
  return n;
}

// One round trip's worth of rows: the rows asked for plus the prefetch
// (Oracle Database Reference, CLIENT_PREFETCH_ROWS: with a prefetch of 100
// and a fetch of 10 rows, 110 rows come back, 100 kept in the client's
// buffer for the next fetches). The server tells the end of the result with
// the last rows; a batch that came back full leaves the end for another
// round trip to tell.
void roundTripRows(StmtHandle& stmt, size_t asked) {
  const size_t total = stmt.rows.rowCount();
  const size_t batch = asked + stmt.prefetchRows;
  const size_t sent = std::min(batch, total - stmt.rowsAtClient);
  stmt.rowsAtClient += sent;
  if (sent < batch) stmt.endSent = true;
}

// The documented answer of a fetch that returned fewer rows than asked: the
// last rows, with OCI_NO_DATA (OCIStmtFetch2: OCI_NO_DATA when there are no
// more rows; OCI_ATTR_ROWS_FETCHED tells how many this call returned).
sword fetchStatus(ub4 asked, ub4 got, bool truncated, Handle* err) {
  if (got < asked) return kNoData;
  if (truncated) {
    // OCIStmtFetch2 returns OCI_SUCCESS_WITH_INFO for a truncated column,
    // with the record ORA-24345.
    setError(err, 24345, "ORA-24345: A Truncation or null fetch error occurred");
    return kSuccessWithInfo;
  }
  return kSuccess;
}

sword runQuery(SvcCtxHandle* svc, StmtHandle& stmt, Handle* err, ub4 iters) {
  SessionHandle& session = *stmt.session;
  std::vector<std::string> declared;
  stmt.rows = serverCall(svc, Trip::Execute, [&] {
    const db::Binds binds = bindsOfRow(stmt, 0);
    return session.server->query(stmt.sql, binds, declared);
  });
  stmt.executed = true;
  stmt.columns.clear();
  for (size_t c = 0; c < stmt.rows.columnCount(); ++c)
    stmt.columns.push_back(describeColumn(stmt.rows.column(c).name, declared[c], stmt.rows.column(c).type));
  stmt.nextRow = stmt.rowsAtClient = 0;
  stmt.endSent = stmt.exhausted = false;
  stmt.rowCount = stmt.rowsFetched = 0;
  // OCIStmtExecute: for a query, iters rows are fetched into the defines
  // with the execute; 0 only executes (and describes). The prefetch rows
  // come back with the execute's round trip.
  roundTripRows(stmt, iters);
  if (iters == 0) return kSuccess;
  bool truncated = false;
  const ub4 got = deliver(stmt, iters, truncated);
  if (got < iters) stmt.exhausted = true;
  return fetchStatus(iters, got, truncated, err);
}

}  // namespace

sword executeStatement(SvcCtxHandle* svc, StmtHandle& stmt, Handle* err, ub4 iters, ub4 rowOffset, ub4 mode) {
  State& s = state();
  SessionHandle& session = activeSession(svc);
  if (stmt.session != &session)
    throw unimplemented("runs a statement only on the session it was prepared on");
  stmt.svc = svc;
  const LandLateBreak late{svc};
  const int n = s.executes++;
  {
    std::lock_guard<std::mutex> hold(s.lock);
    if (s.executeRecords.size() < kMaxRecords) {
      ExecuteRecord r{iters, mode, "", {}};
      for (const auto& b : stmt.binds) {
        r.binds += (r.binds.empty() ? ":" : ",:") + b->name;
        r.types.emplace_back(b->name, b->dty);
      }
      s.executeRecords.push_back(std::move(r));
    }
  }
  if (mode & ~(kCommitOnSuccess)) throw unimplemented("runs no execute mode but OCI_DEFAULT and OCI_COMMIT_ON_SUCCESS");
  if (rowOffset != 0) throw unimplemented("starts an array execute at its first row only");
  if (!s.faultsHeld && s.longExecuteAt == n + 1) serverCall(svc, Trip::Execute, [&] { runLong(svc); });
  if (!s.faultsHeld && s.failExecuteAt == n + 1)
    serverCall(svc, Trip::Execute, [&] {
      if (s.failureDropsConnection) svc->server->status = kServerNotConnected;
      throw errorFromText(s.executeError);
    });
  // SQL Language Reference, "LONG Data Type": LONG and LONG RAW values may
  // not appear in WHERE clauses (nor in functions, expressions, GROUP BY...):
  // a value bound as LONG RAW (SQLT_LBI) or LONG (SQLT_LNG) compared there
  // fails with ORA-00997. Only the WHERE clause is checked here.
  for (const auto& b : stmt.binds)
    if ((b->dty == SQLT_LBI || b->dty == SQLT_LNG) && boundInWhereClause(stmt.sql, b->name))
      serverCall(svc, Trip::Execute, [&] { throw db::DatabaseError("ORA-00997", "illegal use of LONG datatype"); });
  sword result = kSuccess;
  if (stmt.statementType == kStmtSelect) {
    result = runQuery(svc, stmt, err, iters);
  } else {
    // OCIStmtExecute: iters is the number of times a non-query runs (one
    // per row of its array binds) and may not be 0: ORA-24333.
    if (iters == 0) throw db::DatabaseError("ORA-24333", "zero iteration count");
    stmt.rowCount = 0;
    serverCall(svc, Trip::Execute, [&] {
      if (iters == 1) {
        session.server->execute(stmt.sql, bindsOfRow(stmt, 0));
      } else {
        // One round trip carries every row. A row that fails stops the
        // execute; the rows before it stay done, pending in the
        // transaction (OCI Programmer's Guide, "Binding and Defining in
        // OCI", array DML: the rows processed before the error are not
        // undone). The engine runs the array all or nothing, so after a
        // failure the rows are run again one by one up to the failing
        // one; a cancelled array stays undone, as its transaction.
        std::vector<std::string> names;
        std::vector<std::vector<db::Value>> columns(stmt.binds.size());
        for (const auto& b : stmt.binds) names.push_back(b->name);
        for (ub4 r = 0; r < iters; ++r) {
          db::Binds row = bindsOfRow(stmt, r);
          for (size_t c = 0; c < row.size(); ++c) columns[c].push_back(std::move(row[c].second));
        }
        try {
          session.server->executeArray(stmt.sql, names, columns);
        } catch (const db::DatabaseError& e) {
          if (e.code() == "ORA-01013" || !session.server->transactionPending()) throw;
          for (ub4 r = 0; r < iters; ++r) {
            db::Binds row;
            for (size_t c = 0; c < names.size(); ++c) row.emplace_back(names[c], columns[c][r]);
            session.server->execute(stmt.sql, row);  // throws at the failing row
            ++stmt.rowCount;
            if (isDml(stmt.statementType)) s.pendingRows++;
          }
          throw;
        }
      }
      stmt.rowCount = iters;
      if (isDml(stmt.statementType)) s.pendingRows += iters;
    });
    stmt.executed = true;
  }
  if (mode & kCommitOnSuccess) {
    // OCI_COMMIT_ON_SUCCESS: the transaction is committed when the execute
    // succeeds, in the same round trip (OCIStmtExecute, "mode").
    session.server->commit();
    s.committed();
  }
  if (!s.faultsHeld && s.infoExecuteAt == n + 1 && result == kSuccess) {
    setError(err, errorFromText(s.executeInfo));
    result = kSuccessWithInfo;
  }
  return result;
}

sword fetchRows(StmtHandle& stmt, Handle* err, ub4 rows) {
  State& s = state();
  const int n = ++s.fetches;
  if (!stmt.executed || !stmt.svc) throw db::DatabaseError("ORA-24338", "statement handle not executed");
  if (stmt.statementType != kStmtSelect) throw db::DatabaseError("ORA-24333", "zero iteration count");
  SvcCtxHandle* svc = stmt.svc;
  activeSession(svc);
  const LandLateBreak late{svc};
  if (!s.faultsHeld && s.longFetchAt == n) serverCall(svc, Trip::Fetch, [&] { runLong(svc); });
  // A fetch after the result ended is out of sequence (Error Messages
  // reference, ORA-01002).
  if (stmt.exhausted) throw db::DatabaseError("ORA-01002", "fetch out of sequence");
  if (rows == 0) {
    // OCIStmtFetch2: nrows 0 cancels the cursor.
    stmt.nextRow = stmt.rowsAtClient = stmt.rows.rowCount();
    stmt.endSent = stmt.exhausted = true;
    stmt.rowsFetched = 0;
    return kSuccess;
  }
  const size_t buffered = stmt.rowsAtClient - stmt.nextRow;
  if (buffered < rows && !stmt.endSent) serverCall(svc, Trip::Fetch, [&] { roundTripRows(stmt, rows - buffered); });
  else meetPendingBreak(svc);
  bool truncated = false;
  const ub4 got = deliver(stmt, rows, truncated);
  if (got < rows) stmt.exhausted = true;
  return fetchStatus(rows, got, truncated, err);
}

}  // namespace rs::oci_standin
