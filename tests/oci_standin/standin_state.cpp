/*
 * Holds the one process-wide State that the exported control functions and the statement code
 * share, and puts it back to its starting values. Tests either clear counts alone, keeping their
 * faults, or clear both. Trip names double as the lookup keys for round-trip queries.
 */
#include "tests/oci_standin/standin_state.h"

namespace rs::oci_standin {

const char* tripName(Trip t) {
  switch (t) {
    case Trip::Attach: return "attach";
    case Trip::Logon: return "logon";
    case Trip::Logoff: return "logoff";
    case Trip::Detach: return "detach";
    case Trip::Execute: return "execute";
    case Trip::Fetch: return "fetch";
    case Trip::Lob: return "lob";
    case Trip::Ping: return "ping";
    case Trip::Commit: return "commit";
    case Trip::Rollback: return "rollback";
    case Trip::Count: break;
  }
  return "";
}

State& state() {
  static State s;
  return s;
}

void State::resetCounts() {
  std::lock_guard<std::mutex> hold(lock);
  for (auto& t : trips) t = 0;
  prepares = cacheHits = releases = strayReleases = cacheDeletes = rollbacks = failedRollbacks = 0;
  executes = fetches = sessionEnds = detaches = breaks = breaksReturned = resets = 0;
  pendingRows = committedRows = 0;
  executeRecords.clear();
  sentNumbers.clear();
  sentTexts.clear();
  sentTextLengths.clear();
}

void State::reset() {
  resetCounts();
  // Taken only after resetCounts() has released it: the mutex is not recursive, so locking before
  // that call would deadlock.
  std::lock_guard<std::mutex> hold(lock);
  // liveHandles and temporaryLobs keep their values, as they track objects that outlive a reset.
  envCreations = 0;
  executing = 0;
  callTimeoutMs = 0;
  receiveTimeoutMs = 0;
  recordedVariable = "DADOS";
  major = 19;
  minor = 24;
  environmentError.clear();
  failStatementType = false;
  // Executes are matched from 1, so 0 matches none.
  failExecuteAt = 0;
  executeError.clear();
  prepareError.clear();
  failRollbacks = 0;
  rollbackError.clear();
  longExecuteAt = longFetchAt = longCallLimitMs = 0;
  lateBreak = blockBreaks = failBreaks = faultsHeld = false;
  slowStep.clear();
  slowAnswerMs = 0;
  infoExecuteAt = 0;
  executeInfo.clear();
  failureDropsConnection = false;
  failLobReadAt = 0;
  lobReadError.clear();
  lobReads = 0;
}

}  // namespace rs::oci_standin
