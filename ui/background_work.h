#pragma once
// Long work off the user-interface thread. The work runs on a worker thread
// while the user-interface thread keeps handling window messages, so the
// windows repaint, a progress display moves and a cancel button works.
//
// The work must not touch windows (the widget layer refuses calls from
// another thread); what it has to say goes through its step reports. Each
// step is handed to the user-interface thread, shown, and the messages
// waiting are handled before the work goes on: what the user did before a
// step was shown is seen before the next step starts.
#include <chrono>
#include <functional>
#include <string>
#include <string_view>

namespace rs::ui {

// Called by the work, on its thread, at the start of each step.
using StepReport = std::function<void(std::string_view step)>;

struct BackgroundWorkDisplay {
  // A new step (on the user-interface thread).
  std::function<void(const std::string& step)> onStep;
  // Every `tickInterval` while the work runs (on the user-interface thread):
  // where a display shows the time spent.
  std::function<void()> onTick;
  std::chrono::milliseconds tickInterval{250};
  // A quit request (WM_QUIT) came while the work runs (on the user-interface
  // thread): where the work is asked to stop. No message is handled after
  // it; the request stays queued for the host's own loop.
  std::function<void()> onQuit;
  // The waiting ends before the work has (a quit request, after onQuit, or
  // a display handler that threw): where the work is asked to stop, so the
  // call does not wait for all of it. Must not throw.
  std::function<void()> onAbandon;
};

// Runs `work` on a worker thread and returns when it has ended, rethrowing
// its exception here, after one more round of the messages waiting then.
// Must be called on the user-interface thread.
//
// The waiting ends early when a quit request arrives (after onQuit; also
// one that came in the last round of messages, after the work had ended)
// or when a display handler throws: the work is then abandoned (onAbandon),
// its step reports return at once without being shown, and this call still
// waits for it to end (it must not outlive what it uses) without handling
// messages. A display handler's exception reaches the caller before the
// work's.
void runInBackground(const std::function<void(const StepReport& step)>& work, const BackgroundWorkDisplay& display);

// Whether a runInBackground is going on. The messages it lets through may
// reach the host's own code, which may call the module again: such calls
// must wait for the work's end rather than share what it uses.
bool backgroundWorkRunning();

}  // namespace rs::ui
