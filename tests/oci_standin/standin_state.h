#pragma once
// What the stand-in keeps for the whole process: the round trips it counted
// (as the server saw them), a record of what the client sent, and the
// faults a test asks for (a long call, a late or failing break, a failing
// execute, prepare or rollback, an old client version). The tests read and
// set them through the oci_standin_* functions (standin_control.cpp).
#include <atomic>
#include <cstddef>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "tests/oci_standin/oci_types.h"

namespace rs::oci_standin {

// Round trips by what they carried.
enum class Trip { Attach, Logon, Logoff, Detach, Execute, Fetch, Lob, Ping, Commit, Rollback, Count };
const char* tripName(Trip t);

struct ExecuteRecord {
  ub4 iters = 0;
  ub4 mode = 0;
  std::string binds;  // the placeholders bound, ",":-separated, in bind order
  std::vector<std::pair<std::string, ub2>> types;  // each variable's external type
};

struct State {
  std::mutex lock;  // guards what is not atomic

  // Counts.
  std::atomic<long> trips[static_cast<int>(Trip::Count)]{};
  std::atomic<int> envCreations{0}, liveHandles{0}, prepares{0}, cacheHits{0}, releases{0}, strayReleases{0},
      cacheDeletes{0}, rollbacks{0}, failedRollbacks{0}, executes{0}, fetches{0}, sessionEnds{0}, detaches{0},
      breaks{0}, breaksReturned{0}, resets{0};
  std::atomic<int> executing{0};
  std::atomic<long> pendingRows{0}, committedRows{0};
  std::atomic<ub4> callTimeoutMs{0}, receiveTimeoutMs{0};
  // Temporary LOBs the sessions hold and the client has not freed (the
  // sum of the live sessions' SessionHandle::temporaryLobs).
  std::atomic<long> temporaryLobs{0};
  std::vector<ExecuteRecord> executeRecords;
  // The values sent for the recorded variable (oci_standin_record_variable,
  // DADOS unless set): numbers, and texts or bytes (their first bytes and
  // whole lengths; a null as length (size_t)-1).
  std::string recordedVariable = "DADOS";
  std::vector<double> sentNumbers;
  std::vector<std::string> sentTexts;
  std::vector<size_t> sentTextLengths;

  // Faults.
  int major = 19, minor = 24;
  std::string environmentError;
  bool failStatementType = false;
  int failExecuteAt = 0;  // 1-based, counted from the reset
  std::string executeError;
  std::string prepareError;
  int failRollbacks = 0;
  std::string rollbackError;
  std::atomic<int> longExecuteAt{0}, longFetchAt{0}, longCallLimitMs{0};
  std::atomic<bool> lateBreak{false}, blockBreaks{false}, failBreaks{false};
  // A connect step ("attach" or "logon") whose answer comes this late.
  std::string slowStep;
  int slowAnswerMs = 0;
  // The n-th execute runs and answers OCI_SUCCESS_WITH_INFO with this
  // record.
  int infoExecuteAt = 0;
  std::string executeInfo;
  // The n-th LOB read since the reset fails with this error.
  int failLobReadAt = 0;
  std::string lobReadError;
  std::atomic<int> lobReads{0};
  // The failing execute (failExecuteAt) also breaks the connection.
  bool failureDropsConnection = false;
  // While on, statements meet none of the faults above but the
  // environment's (a test's set-up runs its own statements).
  std::atomic<bool> faultsHeld{false};

  void reset();
  // Forgets the counts and records, not the faults (nor the environments
  // and live handles): what a test counts from after its set-up.
  void resetCounts();
  void count(Trip t) { trips[static_cast<int>(t)].fetch_add(1); }
  // The pending rows, committed.
  void committed() { committedRows += pendingRows.exchange(0); }
};

State& state();

// Keeps at most this many records and values.
inline constexpr size_t kMaxRecords = 200000;
inline constexpr size_t kTextKept = 31;

}  // namespace rs::oci_standin
