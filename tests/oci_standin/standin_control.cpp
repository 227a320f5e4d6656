// The stand-in's own functions, for tests: what it counted and recorded,
// and the faults to inject. A test loads the library itself first (dlopen /
// LoadLibrary of the same file), so that the driver gets the same instance.
#include <cstring>
#include <string>

#include "tests/oci_standin/oci_export.h"
#include "tests/oci_standin/standin_state.h"

using namespace rs::oci_standin;

namespace {

int tripIndex(const char* name) {
  for (int t = 0; t < static_cast<int>(Trip::Count); ++t)
    if (name && std::strcmp(name, tripName(static_cast<Trip>(t))) == 0) return t;
  return -1;
}

std::string text(const char* s) { return s ? s : ""; }

}  // namespace

OCI_STANDIN_EXPORT void oci_standin_reset() { state().reset(); }
// Statements meet no fault while on (a test's own set-up statements).
OCI_STANDIN_EXPORT void oci_standin_hold_faults(int on) { state().faultsHeld = on != 0; }
// Counts and records start again; faults, environments and handles stay.
OCI_STANDIN_EXPORT void oci_standin_reset_counts() { state().resetCounts(); }

// Round trips since the reset: all of them (null), or of one kind
// ("attach", "logon", "logoff", "detach", "execute", "fetch", "lob", "ping",
// "commit", "rollback"); -1 for an unknown kind.
OCI_STANDIN_EXPORT long oci_standin_round_trips(const char* kind) {
  if (!kind) {
    long all = 0;
    for (const auto& t : state().trips) all += t.load();
    return all;
  }
  const int i = tripIndex(kind);
  return i < 0 ? -1 : state().trips[i].load();
}

// Faults.
OCI_STANDIN_EXPORT void oci_standin_set_version(int major, int minor) {
  state().major = major;
  state().minor = minor;
}
OCI_STANDIN_EXPORT void oci_standin_fail_environment(const char* message) { state().environmentError = text(message); }
OCI_STANDIN_EXPORT void oci_standin_fail_statement_type(int on) { state().failStatementType = on != 0; }
// The n-th execute since the reset (1-based) fails with `message`.
OCI_STANDIN_EXPORT void oci_standin_fail_execute(int nth, const char* message) {
  state().failExecuteAt = nth;
  state().executeError = text(message);
}
OCI_STANDIN_EXPORT void oci_standin_fail_prepare(const char* message) { state().prepareError = text(message); }
OCI_STANDIN_EXPORT void oci_standin_fail_rollbacks(int count, const char* message) {
  state().failRollbacks = count;
  state().rollbackError = text(message);
}
// The server answers the connect step `step` ("attach": the listener and
// the server's handshake; "logon": the session's authentication) `ms` late.
// The client waits at most the server handle's OCI_ATTR_RECEIVE_TIMEOUT for
// an answer; past it the call fails with ORA-12609 (TNS:Receive timeout
// occurred: what clients 11.2 and later answer, 11.1 ORA-03113; the
// attribute is documented from the 12.2 OCI Programmer's Guide, Server
// Handle Attributes, and is there from 11.1). The stand-in's clock jumps:
// a timeout shorter than the delay fails at once. Without one the call
// waits the delay, at most 10 s, and then fails with ORA-03113 as a test's
// hang.
OCI_STANDIN_EXPORT void oci_standin_slow_connect(const char* step, int ms) {
  state().slowStep = text(step);
  state().slowAnswerMs = ms;
}
// The n-th execute since the reset runs, then answers
// OCI_SUCCESS_WITH_INFO with `message` as its record (OCIStmtExecute: DDL
// creating a stored procedure that does not compile answers so, with
// ORA-24344 "success with compilation error").
OCI_STANDIN_EXPORT void oci_standin_execute_info(int nth, const char* message) {
  state().infoExecuteAt = nth;
  state().executeInfo = text(message);
}
// The failing execute (oci_standin_fail_execute) also breaks the connection:
// the server handle's OCI_ATTR_SERVER_STATUS turns OCI_SERVER_NOT_CONNECTED
// whatever the error's code (OCI Programmer's Guide, Server Handle
// Attributes, OCI_ATTR_SERVER_STATUS: the client's own view of the
// connection).
OCI_STANDIN_EXPORT void oci_standin_failure_drops_connection(int on) { state().failureDropsConnection = on != 0; }
// The n-th OCILobRead2 since the reset (1-based) fails with `message`.
OCI_STANDIN_EXPORT void oci_standin_fail_lob_read(int nth, const char* message) {
  state().failLobReadAt = nth;
  state().lobReadError = text(message);
}
OCI_STANDIN_EXPORT void oci_standin_clear_faults() {
  State& s = state();
  s.environmentError.clear();
  s.failStatementType = false;
  s.failExecuteAt = 0;
  s.prepareError.clear();
  s.failRollbacks = 0;
}
// The n-th execute (or fetch) since the reset runs until a break.
OCI_STANDIN_EXPORT void oci_standin_long_execute(int nth) { state().longExecuteAt = nth; }
OCI_STANDIN_EXPORT void oci_standin_long_fetch(int nth) { state().longFetchAt = nth; }
// A long call not broken ends after `ms` with ORA-03156 (a call time limit).
OCI_STANDIN_EXPORT void oci_standin_long_call_limit(int ms) { state().longCallLimitMs = ms; }
// A break reaches the server only after the call ended on its own.
OCI_STANDIN_EXPORT void oci_standin_late_break(int on) { state().lateBreak = on != 0; }
// OCIBreak does not return while on (a network gone).
OCI_STANDIN_EXPORT void oci_standin_block_breaks(int on) { state().blockBreaks = on != 0; }
// OCIBreak fails, sending nothing.
OCI_STANDIN_EXPORT void oci_standin_fail_breaks(int on) { state().failBreaks = on != 0; }

// Counts.
OCI_STANDIN_EXPORT int oci_standin_executing() { return state().executing; }
OCI_STANDIN_EXPORT int oci_standin_breaks() { return state().breaks; }
OCI_STANDIN_EXPORT int oci_standin_breaks_returned() { return state().breaksReturned; }
OCI_STANDIN_EXPORT int oci_standin_resets() { return state().resets; }
OCI_STANDIN_EXPORT int oci_standin_pings() { return static_cast<int>(state().trips[static_cast<int>(Trip::Ping)]); }
OCI_STANDIN_EXPORT int oci_standin_env_creations() { return state().envCreations; }
OCI_STANDIN_EXPORT int oci_standin_live_handles() { return state().liveHandles; }
OCI_STANDIN_EXPORT int oci_standin_prepares() { return state().prepares; }
OCI_STANDIN_EXPORT int oci_standin_cache_hits() { return state().cacheHits; }
OCI_STANDIN_EXPORT int oci_standin_releases() { return state().releases; }
OCI_STANDIN_EXPORT int oci_standin_stray_releases() { return state().strayReleases; }
OCI_STANDIN_EXPORT int oci_standin_cache_deletes() { return state().cacheDeletes; }
OCI_STANDIN_EXPORT int oci_standin_rollbacks() { return state().rollbacks; }
OCI_STANDIN_EXPORT int oci_standin_failed_rollbacks() { return state().failedRollbacks; }
OCI_STANDIN_EXPORT int oci_standin_executes() { return state().executes; }
OCI_STANDIN_EXPORT int oci_standin_fetches() { return state().fetches; }
OCI_STANDIN_EXPORT int oci_standin_session_ends() { return state().sessionEnds; }
OCI_STANDIN_EXPORT int oci_standin_detaches() { return state().detaches; }
OCI_STANDIN_EXPORT unsigned oci_standin_call_timeout() { return state().callTimeoutMs; }
// The receive time limit last set on a server handle (0: none).
OCI_STANDIN_EXPORT unsigned oci_standin_receive_timeout() { return state().receiveTimeoutMs; }
// Temporary LOBs (a BLOB a query computed) the live sessions hold: neither
// freed with OCILobFreeTemporary nor gone with their session. Freeing the
// locator (OCIDescriptorFree) frees none.
OCI_STANDIN_EXPORT long oci_standin_temporary_lobs() { return state().temporaryLobs; }
// Iterations of DML executed and not yet committed or rolled back, and
// those committed, since the reset.
OCI_STANDIN_EXPORT long oci_standin_pending_rows() { return state().pendingRows; }
OCI_STANDIN_EXPORT long oci_standin_committed_rows() { return state().committedRows; }

// The record of each execute since the reset.
OCI_STANDIN_EXPORT unsigned oci_standin_execute_iters(int i) {
  std::lock_guard<std::mutex> hold(state().lock);
  const auto& r = state().executeRecords;
  return i >= 0 && static_cast<size_t>(i) < r.size() ? r[static_cast<size_t>(i)].iters : 0;
}
OCI_STANDIN_EXPORT unsigned oci_standin_execute_mode(int i) {
  std::lock_guard<std::mutex> hold(state().lock);
  const auto& r = state().executeRecords;
  return i >= 0 && static_cast<size_t>(i) < r.size() ? r[static_cast<size_t>(i)].mode : 0;
}
// The placeholders bound at execute i: ":A,:B".
OCI_STANDIN_EXPORT const char* oci_standin_execute_binds(int i) {
  std::lock_guard<std::mutex> hold(state().lock);
  const auto& r = state().executeRecords;
  return i >= 0 && static_cast<size_t>(i) < r.size() ? r[static_cast<size_t>(i)].binds.c_str() : "";
}

// The external type variable `name` (upper case, no colon) was bound with
// at execute i; 0 when it was not bound.
OCI_STANDIN_EXPORT unsigned oci_standin_execute_bind_type(int i, const char* name) {
  std::lock_guard<std::mutex> hold(state().lock);
  const auto& r = state().executeRecords;
  if (i < 0 || static_cast<size_t>(i) >= r.size()) return 0;
  for (const auto& [bound, type] : r[static_cast<size_t>(i)].types)
    if (bound == text(name)) return type;
  return 0;
}

// The values sent for the recorded variable (DADOS unless set).
OCI_STANDIN_EXPORT void oci_standin_record_variable(const char* name) { state().recordedVariable = text(name); }
OCI_STANDIN_EXPORT size_t oci_standin_sent_count() { return state().sentNumbers.size(); }
OCI_STANDIN_EXPORT double oci_standin_sent(size_t i) {
  const auto& v = state().sentNumbers;
  return i < v.size() ? v[i] : -1;
}
OCI_STANDIN_EXPORT size_t oci_standin_sent_text_count() { return state().sentTexts.size(); }
OCI_STANDIN_EXPORT const char* oci_standin_sent_text(size_t i) {
  const auto& v = state().sentTexts;
  return i < v.size() ? v[i].c_str() : "";
}
OCI_STANDIN_EXPORT size_t oci_standin_sent_text_length(size_t i) {
  const auto& v = state().sentTextLengths;
  return i < v.size() ? v[i] : 0;
}
