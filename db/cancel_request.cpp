#include "db/cancel_request.h"

namespace rs::db {

DatabaseError cancelledError() { return DatabaseError(kCancelledCode, "user requested cancel of current operation"); }

void CancelRequest::raise(const std::function<void()>& stopRunning) {
  std::lock_guard lock(mutex_);
  pending_.store(true, std::memory_order_release);
  if (running_) {
    stopSent_ = true;
    stopRunning();
  }
}

void CancelRequest::clear() {
  std::lock_guard lock(mutex_);
  pending_.store(false, std::memory_order_release);
}

bool CancelRequest::consume() {
  std::lock_guard lock(mutex_);
  pending_.store(false, std::memory_order_release);
  const bool stopWasSent = stopSent_;
  stopSent_ = false;
  return stopWasSent;
}

CancelRequest::Running::Running(CancelRequest& request) : request_(request) {
  std::lock_guard lock(request_.mutex_);
  stopWasSent_ = request_.stopSent_;
  request_.stopSent_ = false;
  if (request_.pending_.load(std::memory_order_acquire)) {
    request_.pending_.store(false, std::memory_order_release);
    cancelled_ = true;
    return;
  }
  request_.running_ = true;
}

CancelRequest::Running::~Running() {
  std::lock_guard lock(request_.mutex_);
  request_.running_ = false;
}

}  // namespace rs::db
