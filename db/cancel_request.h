#pragma once
// A request to stop a session's statement, made from any thread (the
// window's thread while a worker runs the report's statements) and met by
// the thread that runs them: at a statement's start, or by the driver's
// own way of stopping the call that is running.
#include <atomic>
#include <functional>
#include <mutex>

#include "db/database_error.h"

namespace rs::db {

// The server's code and text for a statement stopped at the user's request.
inline constexpr const char* kCancelledCode = "ORA-01013";
DatabaseError cancelledError();

class CancelRequest {
 public:
  // Any thread. Records the request; when a statement is running, calls
  // `stopRunning` (under the request's lock, so that the statement cannot
  // end and the next one start in between).
  void raise(const std::function<void()>& stopRunning);
  // Any thread. Forgets a request that no statement has met yet.
  void clear();
  // Cheap enough to poll while a statement runs.
  bool pending() const noexcept { return pending_.load(std::memory_order_acquire); }

  // The statement thread, while one statement runs.
  class Running {
   public:
    // Consumes a pending request instead of starting: `cancelled()` then
    // says so and the statement must not run.
    explicit Running(CancelRequest& request);
    ~Running();
    Running(const Running&) = delete;
    Running& operator=(const Running&) = delete;
    bool cancelled() const { return cancelled_; }
    // stopRunning ran for an earlier statement that ended on its own
    // before the stop reached it: the driver may have to reset the session.
    bool stopWasSent() const { return stopWasSent_; }

   private:
    CancelRequest& request_;
    bool cancelled_ = false;
    bool stopWasSent_ = false;
  };

  // The statement thread, after a statement failed because of the
  // request: forgets it. Returns whether stopRunning ran for it.
  bool consume();

 private:
  std::mutex mutex_;
  std::atomic<bool> pending_{false};
  bool running_ = false;
  bool stopSent_ = false;
};

}  // namespace rs::db
