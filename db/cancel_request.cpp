#include "db/cancel_request.h"

namespace rs::db {

DatabaseError cancelledError() { return DatabaseError(kCancelledCode, "user requested cancel of current operation"); }

void CancelRequest::raise(const std::function<void()>& stopNow) {
  std::lock_guard lock(mutex_);
  pending_.store(true, std::memory_order_release);
  if (!inCall_) return;
  stopUnmet_ = true;
  stopThisStatement_ = true;
  stopNow();
}

void CancelRequest::clear() {
  std::lock_guard lock(mutex_);
  pending_.store(false, std::memory_order_release);
}

void CancelRequest::consume() {
  std::lock_guard lock(mutex_);
  pending_.store(false, std::memory_order_release);
  stopUnmet_ = false;
}

bool CancelRequest::takeStrayStop() {
  std::lock_guard lock(mutex_);
  const bool stray = stopUnmet_;
  stopUnmet_ = false;
  return stray;
}

CancelRequest::Running::Running(CancelRequest& request, bool oneCall) : request_(request), oneCall_(oneCall) {
  std::lock_guard lock(request_.mutex_);
  request_.stopThisStatement_ = false;
  if (request_.pending_.load(std::memory_order_acquire)) {
    request_.pending_.store(false, std::memory_order_release);
    cancelled_ = true;
    return;
  }
  if (oneCall_) request_.inCall_ = true;
}

CancelRequest::Running::~Running() {
  std::lock_guard lock(request_.mutex_);
  if (oneCall_) request_.inCall_ = false;
  // The statement the request reached is over, however it ended.
  if (request_.stopThisStatement_) request_.pending_.store(false, std::memory_order_release);
  request_.stopThisStatement_ = false;
}

CancelRequest::Call::Call(CancelRequest& request, bool refusable) : request_(request) {
  std::lock_guard lock(request_.mutex_);
  if (refusable && request_.pending_.load(std::memory_order_acquire)) {
    request_.pending_.store(false, std::memory_order_release);
    cancelled_ = true;
    return;
  }
  request_.inCall_ = true;
}

CancelRequest::Call::~Call() {
  if (cancelled_) return;
  std::lock_guard lock(request_.mutex_);
  request_.inCall_ = false;
}

}  // namespace rs::db
