#include "db/oracle/break_sender.h"

#include <utility>

namespace rs::db::oracle {

BreakSender::BreakSender(std::function<std::string()> sendBreak) : sendBreak_(std::move(sendBreak)) {}

BreakSender::~BreakSender() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  wake_.notify_all();
  if (thread_.joinable()) thread_.join();
}

void BreakSender::send() {
  {
    std::lock_guard lock(mutex_);
    if (requested_ || sending_) return;
    requested_ = true;
    if (!thread_.joinable()) thread_ = std::thread([this] { serve(); });
  }
  wake_.notify_one();
}

void BreakSender::waitIdle() {
  std::unique_lock lock(mutex_);
  idle_.wait(lock, [this] { return !requested_ && !sending_; });
}

std::string BreakSender::takeFailure() {
  std::lock_guard lock(mutex_);
  return std::exchange(failure_, {});
}

bool BreakSender::takeDelivered() {
  std::lock_guard lock(mutex_);
  return std::exchange(delivered_, false);
}

void BreakSender::serve() {
  std::unique_lock lock(mutex_);
  for (;;) {
    wake_.wait(lock, [this] { return requested_ || stopping_; });
    if (!requested_) return;  // stopping, nothing left to send
    requested_ = false;
    sending_ = true;
    lock.unlock();
    std::string why;
    try {
      why = sendBreak_();
    } catch (const std::exception& e) {
      why = e.what();
    }
    lock.lock();
    sending_ = false;
    if (why.empty())
      delivered_ = true;
    else
      failure_ = std::move(why);
    idle_.notify_all();
  }
}

}  // namespace rs::db::oracle
