#pragma once
// Sends a session's breaks from a thread of its own (internal to the Oracle
// driver). With the network gone, OCIBreak may wait for a network timeout
// or never return; the thread that asks for a cancel (the window's) must
// not wait with it, nor hold a lock the statement's thread needs.
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

namespace rs::db::oracle {

class BreakSender {
 public:
  // Starts the thread that runs `serve`; may throw (std::system_error when
  // the system has no thread to give).
  using ThreadStarter = std::function<std::thread(std::function<void()> serve)>;
  // `sendBreak` sends one break and returns why it failed (empty: sent).
  // `startThread` replaces std::thread's own start (tests).
  explicit BreakSender(std::function<std::string()> sendBreak, ThreadStarter startThread = {});
  // Waits for a break being sent.
  ~BreakSender();
  BreakSender(const BreakSender&) = delete;
  BreakSender& operator=(const BreakSender&) = delete;

  // Any thread; returns at once, never throws. Has a break sent, unless
  // one is being sent already (it serves this request too). The thread
  // starts with the first break; when it cannot start, no break is sent
  // and takeFailure() says why.
  void send() noexcept;
  // Waits until no break is being sent.
  void waitIdle();
  // Why the breaks sent since the last look failed; empty when they did not.
  std::string takeFailure();
  // Whether a break got through since the last look.
  bool takeDelivered();

 private:
  void serve();

  std::function<std::string()> sendBreak_;
  ThreadStarter startThread_;
  std::mutex mutex_;
  std::condition_variable wake_;
  std::condition_variable idle_;
  bool requested_ = false;
  bool sending_ = false;
  bool stopping_ = false;
  std::string failure_;
  bool delivered_ = false;
  std::thread thread_;
};

}  // namespace rs::db::oracle
