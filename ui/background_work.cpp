#include "ui/background_work.h"

#include <condition_variable>
#include <exception>
#include <mutex>
#include <optional>
#include <thread>

#include "ui/application.h"

namespace rs::ui {

namespace {

// Nested runs are possible (a run's messages may start another window's).
int runningWork = 0;

// What the two threads share, under one mutex.
struct Handover {
  std::mutex mutex;
  std::condition_variable stepShown;
  std::optional<std::string> pendingStep;  // reported, not yet shown
  // Nobody shows steps any more: a report returns at once.
  bool abandoned = false;
  bool finished = false;
  std::exception_ptr failure;
};

// Shows the steps and handles the messages until the work has finished, a
// quit request came or a display handler threw.
void waitForWork(Handover& h, Application& app, const BackgroundWorkDisplay& display) {
  // A quit request ends the waiting as it ends a modal loop; handling the
  // messages further would only meet it again at once.
  const auto quitting = [&app, &display] {
    if (!app.quitRequested()) return false;
    if (display.onQuit) display.onQuit();
    return true;
  };
  auto nextTick = std::chrono::steady_clock::now() + display.tickInterval;
  for (;;) {
    if (quitting()) break;
    std::optional<std::string> step;
    bool finished = false;
    {
      std::lock_guard lock(h.mutex);
      finished = h.finished && !h.pendingStep;
      step = h.pendingStep;
    }
    if (finished) {
      // A last round: what the user did while the work was ending (a
      // cancel, a close) is seen before the caller looks at the outcome,
      // and so is a quit request that came in it.
      app.processMessages();
      quitting();
      break;
    }
    if (step) {
      if (display.onStep) display.onStep(*step);
      app.processMessages();
      {
        std::lock_guard lock(h.mutex);
        h.pendingStep.reset();
      }
      h.stepShown.notify_all();
      continue;
    }
    const auto now = std::chrono::steady_clock::now();
    if (now >= nextTick) {
      if (display.onTick) display.onTick();
      nextTick = now + display.tickInterval;
    }
    app.waitForMessages(std::chrono::duration_cast<std::chrono::milliseconds>(nextTick - now));
    app.processMessages();
  }
}

}  // namespace

void runInBackground(const std::function<void(const StepReport& step)>& work, const BackgroundWorkDisplay& display) {
  Application& app = application();
  app.checkThread();
  ++runningWork;
  struct Running {
    ~Running() { --runningWork; }
  } running;
  Handover h;

  const StepReport report = [&h, &app](std::string_view step) {
    std::unique_lock lock(h.mutex);
    if (h.abandoned) return;
    h.pendingStep = std::string(step);
    app.wake();
    h.stepShown.wait(lock, [&h] { return !h.pendingStep || h.abandoned; });
    h.pendingStep.reset();
  };

  {
    std::thread worker([&] {
      std::exception_ptr failure;
      try {
        work(report);
      } catch (...) {
        failure = std::current_exception();
      }
      {
        std::lock_guard lock(h.mutex);
        h.finished = true;
        h.failure = failure;
      }
      app.wake();
    });

    // The worker is joined whatever happens here: a display handler that
    // throws, or a quit request, must not leave it running (std::thread would
    // end the process), nor waiting for a step nobody will show.
    struct Join {
      std::thread& worker;
      Handover& h;
      const BackgroundWorkDisplay& display;
      ~Join() {
        bool stillWorking = false;
        {
          std::lock_guard lock(h.mutex);
          h.abandoned = true;  // a waiting report goes on, later ones return at once
          stillWorking = !h.finished;
        }
        h.stepShown.notify_all();
        if (stillWorking && display.onAbandon) display.onAbandon();
        worker.join();
      }
    } join{worker, h, display};

    waitForWork(h, app, display);
  }  // the worker has ended here, whatever ended the waiting
  if (h.failure) std::rethrow_exception(h.failure);
}

bool backgroundWorkRunning() { return runningWork > 0; }

}  // namespace rs::ui
