#pragma once
// A request to stop a session's statement, made from any thread (the
// window's thread while a worker runs the report's statements) and met by
// the thread that runs them: before a call to the server starts, or by the
// driver's own way of stopping the call that is running.
//
// A statement is one or more calls (an execute, each fetch, a LOB read, a
// rollback). A request made while a call runs asks the driver to stop that
// call; made at any other time it stops the next call before it is sent.
// A request met by a statement (stopped, or sent to one of its calls) ends
// with it: the statement after it is not stopped for it.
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
  // Any thread. Records the request and, when a call is running, stops it
  // with `stopNow` under the request's lock, so that the call cannot end
  // and the next one start in between, and a stop asked for a call that
  // then ends on its own is known to be on its way (takeStrayStop). Only
  // for a stop that returns at once and never blocks: an in-process
  // database's interrupt, or handing a break to a thread that sends it (a
  // break over a network that is gone may block).
  void raise(const std::function<void()>& stopNow);
  // Any thread. Forgets a request that no statement has met yet.
  void clear();
  // Cheap enough to poll while a statement runs.
  bool pending() const noexcept { return pending_.load(std::memory_order_acquire); }

  // The statement thread, while one statement runs.
  class Running {
   public:
    // Consumes a pending request instead of starting: `cancelled()` then
    // says so and the statement must not run. `oneCall`: the driver cannot
    // tell the statement's calls apart, so the whole statement is one call
    // that a stop can reach; otherwise each call is marked with Call.
    explicit Running(CancelRequest& request, bool oneCall = true);
    ~Running();
    Running(const Running&) = delete;
    Running& operator=(const Running&) = delete;
    bool cancelled() const { return cancelled_; }

   private:
    CancelRequest& request_;
    bool oneCall_;
    bool cancelled_ = false;
  };

  // The statement thread, around one call to the server inside a Running
  // statement: only then does raise() ask for a stop.
  class Call {
   public:
    // Consumes a pending request instead of starting: `cancelled()` then
    // says so and the call must not be made. A call that must run whatever
    // was asked (the rollback of a failed statement) is not `refusable`;
    // a request made while it runs still stops it.
    explicit Call(CancelRequest& request, bool refusable = true);
    ~Call();
    Call(const Call&) = delete;
    Call& operator=(const Call&) = delete;
    bool cancelled() const { return cancelled_; }

   private:
    CancelRequest& request_;
    bool cancelled_ = false;
  };

  // The statement thread, after a call failed because of the request:
  // forgets it, and the stop that reached the call.
  void consume();
  // The statement thread, between calls: whether a stop was asked for a
  // call that then ended on its own, so that the stop may still be on its
  // way and would hit the next call. Forgets it.
  bool takeStrayStop();

 private:
  std::mutex mutex_;
  std::atomic<bool> pending_{false};
  bool inCall_ = false;
  // A stop was asked for a call and has not been met by a failed call.
  bool stopUnmet_ = false;
  // A stop was asked during the statement that runs.
  bool stopThisStatement_ = false;
};

}  // namespace rs::db
