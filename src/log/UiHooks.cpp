#include "log/UiHooks.h"

#include <atomic>
#include <chrono>
#include <thread>

namespace korvane {

namespace {

UiHooks gNoUi;
UiHooks* gUi = &gNoUi;
// The thread that installed the hooks: the window's. Workers run the same
// code and must not touch the event loop, nor the counters below.
std::atomic<std::thread::id> gUiThread{};

bool OnUiThread() {
  return std::this_thread::get_id() == gUiThread.load(std::memory_order_relaxed);
}

// Short enough that STOP, paints and timer ticks feel immediate.
std::chrono::milliseconds gYieldInterval(15);
// Reading the clock costs more than the rest of a navigation step, so only
// every so many calls look at it.
unsigned gCallsPerClockCheck = 64;

unsigned gCallsSinceCheck = 0;
std::chrono::steady_clock::time_point gLastYield{};
// Handlers run during a yield may log, and logging yields: a yield inside a
// yield would let the event loop recurse without bound.
bool gInYield = false;

void ProcessEventsOnce() {
  if (gInYield) return;
  gInYield = true;
  struct Reset {
    ~Reset() { gInYield = false; }
  } reset;
  gUi->ProcessEvents();
}

}  // namespace

void SetUiHooks(UiHooks* hooks) {
  gUi = hooks ? hooks : &gNoUi;
  gUiThread.store(hooks ? std::this_thread::get_id() : std::thread::id(),
                  std::memory_order_relaxed);
}

UiHooks& Ui() {
  return *gUi;
}

void SetYieldRate(std::chrono::milliseconds interval, unsigned callsPerClockCheck) {
  gYieldInterval = interval;
  gCallsPerClockCheck = callsPerClockCheck ? callsPerClockCheck : 1;
}

void YieldToUiNow() {
  if (!OnUiThread()) return;
  gCallsSinceCheck = 0;
  gLastYield = std::chrono::steady_clock::now();
  ProcessEventsOnce();
}

void YieldToUi() {
  if (!OnUiThread()) return;
  if (++gCallsSinceCheck < gCallsPerClockCheck) return;
  gCallsSinceCheck = 0;
  auto now = std::chrono::steady_clock::now();
  if (now - gLastYield < gYieldInterval) return;
  gLastYield = now;
  ProcessEventsOnce();
}

}  // namespace korvane
