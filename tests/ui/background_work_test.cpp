// Work off the user-interface thread: how the waiting for it ends when the
// display fails or the application quits. Either way the call returns (the
// worker is never left waiting for a step nobody shows), the worker has
// ended, and nothing is handled after the end.
#include "ui/background_work.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <future>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "ui/headless/screen.h"

namespace rs::ui {
namespace {

using namespace headless;

// Work of five steps that counts the steps it got past.
struct FiveSteps {
  std::atomic<int> passed{0};
  std::function<void(const StepReport&)> work() {
    return [this](const StepReport& step) {
      for (int i = 1; i <= 5; ++i) {
        step("step " + std::to_string(i));
        ++passed;
      }
    };
  }
};

class BackgroundWorkTest : public ::testing::Test {
 protected:
  void SetUp() override { resetScreen(); }
  void TearDown() override { resetScreen(); }
};

TEST_F(BackgroundWorkTest, EveryStepIsShownWhenNothingEndsTheWaiting) {
  FiveSteps work;
  std::vector<std::string> shown;
  BackgroundWorkDisplay display;
  display.onStep = [&](const std::string& s) { shown.push_back(s); };
  runInBackground(work.work(), display);
  EXPECT_EQ(shown, (std::vector<std::string>{"step 1", "step 2", "step 3", "step 4", "step 5"}));
  EXPECT_EQ(work.passed, 5);
  EXPECT_FALSE(backgroundWorkRunning());
}

// The display fails at the second step: its error reaches the caller, and
// the work's later steps return at once (before, the worker waited for the
// next step to be shown while the caller waited for the worker).
TEST_F(BackgroundWorkTest, ADisplayThatFailsAbandonsTheWorkWhichEndsOnItsOwn) {
  FiveSteps work;
  int shown = 0;
  BackgroundWorkDisplay display;
  display.onStep = [&](const std::string&) {
    if (++shown == 2) throw std::runtime_error("display failed");
  };
  try {
    runInBackground(work.work(), display);
    ADD_FAILURE() << "the display's error did not reach the caller";
  } catch (const std::runtime_error& e) {
    EXPECT_STREQ(e.what(), "display failed");
  }
  EXPECT_EQ(shown, 2);
  EXPECT_EQ(work.passed, 5) << "the worker has ended when the call returns";
  EXPECT_FALSE(backgroundWorkRunning());
}

// The display fails while the work is in a long step (a statement that
// runs for minutes): the work is asked to stop, rather than waited for to
// its end with the window frozen.
TEST_F(BackgroundWorkTest, ADisplayThatFailsAsksTheWorkToStop) {
  using namespace std::chrono_literals;
  std::promise<void> stop;
  std::future<void> stopRequested = stop.get_future();
  bool stoppedEarly = false;
  BackgroundWorkDisplay display;
  display.onStep = [](const std::string&) { throw std::runtime_error("display failed"); };
  display.onAbandon = [&] { stop.set_value(); };
  EXPECT_THROW(runInBackground(
                   [&](const StepReport& step) {
                     step("long statement");
                     stoppedEarly = stopRequested.wait_for(10s) == std::future_status::ready;
                   },
                   display),
               std::runtime_error);
  EXPECT_TRUE(stoppedEarly) << "the work ran to its end: nobody asked it to stop";
}

// A quit request ends the waiting as it ends a modal loop: onQuit asks the
// work to stop, no message is handled after it, and the request stays
// queued for the host's loop.
TEST_F(BackgroundWorkTest, AQuitRequestEndsTheWaitingAndStaysQueued) {
  FiveSteps work;
  int quits = 0, handledAfterQuit = 0, shown = 0;
  BackgroundWorkDisplay display;
  display.onStep = [&](const std::string& s) {
    ++shown;
    if (s == "step 2")
      whileBusy([&] {
        postQuit(7);
        whileBusy([&] { ++handledAfterQuit; });  // the next round, if any
      });
  };
  display.onQuit = [&] { ++quits; };
  runInBackground(work.work(), display);
  EXPECT_EQ(quits, 1);
  EXPECT_EQ(shown, 2);
  EXPECT_EQ(handledAfterQuit, 0);
  EXPECT_EQ(work.passed, 5);
  EXPECT_TRUE(screen().quitPosted);
  EXPECT_EQ(screen().quitCode, 7);
}

// Runs work of one step that ends during the round of messages after the
// step's own (the work waits for it, so the waiting has not seen it end):
// the round lets the work end, gives the worker time to mark its end, and
// then `lastRoundInput` arrives, after this round, in the last one.
// Returns the rounds before the last.
int runWithInputInTheLastRound(std::function<void()> lastRoundInput, BackgroundWorkDisplay display) {
  using namespace std::chrono_literals;
  std::promise<void> end;
  std::future<void> ended = end.get_future();
  int rounds = 0;
  std::function<void()> workEnds = [&] {
    if (++rounds == 1) {
      whileBusy(workEnds);
      return;
    }
    end.set_value();
    std::this_thread::sleep_for(50ms);
    whileBusy(lastRoundInput);
  };
  display.onStep = [&](const std::string&) { whileBusy(workEnds); };
  runInBackground(
      [&](const StepReport& step) {
        step("last");
        ended.wait_for(10s);
      },
      display);
  return rounds;
}

// Input that arrives after the last round of messages, while the work is
// ending (a click on "&Cancela" just after the last statement), is handled
// before the call returns: the caller then sees it before it looks at the
// outcome, instead of a later loop (the preview's) taking it.
TEST_F(BackgroundWorkTest, InputArrivingWhileTheWorkEndsIsHandledBeforeTheCallReturns) {
  bool lateInputHandled = false;
  EXPECT_EQ(runWithInputInTheLastRound([&] { lateInputHandled = true; }, {}), 2);
  EXPECT_TRUE(lateInputHandled);
}

// A quit request that comes in that last round is seen too: the caller
// must not go on to show its result (the preview) while the host quits.
TEST_F(BackgroundWorkTest, AQuitRequestInTheLastRoundIsSeen) {
  int quits = 0, abandons = 0;
  BackgroundWorkDisplay display;
  display.onQuit = [&] { ++quits; };
  display.onAbandon = [&] { ++abandons; };
  EXPECT_EQ(runWithInputInTheLastRound([] { postQuit(3); }, display), 2);
  EXPECT_EQ(quits, 1) << "the quit request of the last round was missed";
  EXPECT_EQ(abandons, 0) << "the work had ended: nothing to stop";
  EXPECT_TRUE(screen().quitPosted);
}

// The work's own error reaches the caller once it has ended.
TEST_F(BackgroundWorkTest, TheWorksErrorReachesTheCaller) {
  BackgroundWorkDisplay display;
  EXPECT_THROW(runInBackground([](const StepReport& step) {
                 step("one");
                 throw std::logic_error("work failed");
               },
                               display),
               std::logic_error);
}

}  // namespace
}  // namespace rs::ui
