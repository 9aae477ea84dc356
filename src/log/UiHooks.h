#pragma once

#include <chrono>
#include <string>

namespace korvane {

enum class TMsgKind { Warning, Error, Information, Confirmation };
enum class TMsgAnswer { Yes, No, Cancel, Ok };

// What the core needs of a user interface. The GUI installs its own; without
// one every call is a no-op (questions get their default answer).
class UiHooks {
 public:
  virtual ~UiHooks() = default;
  // Process pending UI events at once (paints, clicks, timer ticks).
  virtual void ProcessEvents() {}
  // Sound the beep that belongs to the kind and show a modal box with one OK button.
  virtual void ShowMessageBox(TMsgKind, const std::string&) {}
  // Ask a question; buttons Yes/No, plus Cancel when withCancel is set.
  virtual TMsgAnswer Ask(const std::string&, bool withCancel, TMsgAnswer defaultAnswer) {
    (void)withCancel;
    return defaultAnswer;
  }
};

// Installs the hooks (nullptr restores the no-op hooks) for the calling
// thread, the one whose event loop they serve. Not owned.
void SetUiHooks(UiHooks* hooks);
UiHooks& Ui();

// Yields to the UI event loop, at most once per YieldInterval of wall time,
// so that hot loops may call it on every step. Only on the thread that
// installed the hooks: elsewhere (a worker) it does nothing.
void YieldToUi();
// Yields now, regardless of the rate limit; likewise only on that thread.
void YieldToUiNow();

// Sets the rate limit: at most one yield per `interval`, the clock read
// once every `callsPerClockCheck` calls.
void SetYieldRate(std::chrono::milliseconds interval, unsigned callsPerClockCheck);

}  // namespace korvane
