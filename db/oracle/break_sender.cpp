#include "db/oracle/break_sender.h"

#include <utility>

namespace rs::db::oracle {

BreakSender::BreakSender(std::function<std::string()> sendBreak, ThreadStarter startThread)
    : sendBreak_(std::move(sendBreak)), startThread_(std::move(startThread)) {
  if (!startThread_) startThread_ = [](std::function<void()> serve) { return std::thread(std::move(serve)); };
}

BreakSender::~BreakSender() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  wake_.notify_all();
  if (thread_.joinable()) thread_.join();
}

void BreakSender::send() noexcept {
  {
    std::lock_guard lock(mutex_);
    if (requested_ || sending_) return;
    // The request is recorded only once a thread will serve it: one left
    // without a thread would keep waitIdle() waiting for good, and the next
    // statement with it.
    if (!thread_.joinable()) {
      try {
        thread_ = startThread_([this] { serve(); });
      } catch (const std::exception& e) {
        failure_ = std::string("the break thread could not start: ") + e.what();
        return;
      } catch (...) {
        failure_ = "the break thread could not start";
        return;
      }
    }
    requested_ = true;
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
