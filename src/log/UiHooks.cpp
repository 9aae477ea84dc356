#include "log/UiHooks.h"

#include <chrono>

namespace korvane {

namespace {

UiHooks gNoUi;
UiHooks* gUi = &gNoUi;

// Short enough that STOP, paints and timer ticks feel immediate.
constexpr auto kYieldInterval = std::chrono::milliseconds(15);
// Reading the clock costs more than the rest of a navigation step, so only
// every so many calls look at it.
constexpr unsigned kCallsPerClockCheck = 64;

unsigned gCallsSinceCheck = 0;
std::chrono::steady_clock::time_point gLastYield{};

}  // namespace

void SetUiHooks(UiHooks* hooks) {
  gUi = hooks ? hooks : &gNoUi;
}

UiHooks& Ui() {
  return *gUi;
}

void YieldToUiNow() {
  gCallsSinceCheck = 0;
  gLastYield = std::chrono::steady_clock::now();
  gUi->ProcessEvents();
}

void YieldToUi() {
  if (gUi == &gNoUi) return;
  if (++gCallsSinceCheck < kCallsPerClockCheck) return;
  gCallsSinceCheck = 0;
  auto now = std::chrono::steady_clock::now();
  if (now - gLastYield < kYieldInterval) return;
  gLastYield = now;
  gUi->ProcessEvents();
}

}  // namespace korvane
