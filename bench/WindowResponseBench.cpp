// Analyses a project in the window (offscreen) and measures how long the
// event loop waits between turns while the analysis runs, how long STOP
// takes to end it, and how much the live log memo costs. With --own the
// library folder is the base folder too: its units are the project's own,
// so the findings are made at the end of the run.
// Usage: korvane-bench-window [--own] PROJECT LIBRARY_FOLDER [STOP_AFTER_MS]
#include <QApplication>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "analysis/AnalysisDriver.h"
#include "analysis/Settings.h"
#include "log/HeapPages.h"
#include "log/KvDisplay.h"
#include "log/ProgramInfo.h"
#include "log/UiHooks.h"
#include "pascal/run/Run.h"
#include "ui/MainWindow.h"

namespace fs = std::filesystem;
using namespace korvane;
using Clock = std::chrono::steady_clock;

namespace {

double Ms(Clock::duration d) {
  return std::chrono::duration<double, std::milli>(d).count();
}

struct RunFigures {
  double seconds = 0;
  double longestGapMs = 0;
  double stopLatencyMs = -1;
  size_t units = 0;
};

// Answers every question with Yes, except whether to build the reports
// after a stop (not part of what is measured).
class Answers : public UiHooks {
 public:
  void ProcessEvents() override { QCoreApplication::processEvents(); }
  TMsgAnswer Ask(const std::string& q, bool, TMsgAnswer) override {
    return q == "Terminated Process?" ? TMsgAnswer::Yes : TMsgAnswer::No;
  }
};

RunFigures Run(const std::string& project, const std::string& library, int stopAfterMs, bool memo,
               bool own) {
  TfrmParser window;
  Answers answers;
  SetUiHooks(&answers);
  window.Settings().edProjFile = project;
  window.Settings().rbSingleProj = true;
  window.Settings().lbxSearchPath = {library};
  window.Settings().cbxSearchPathEnabled = true;
  window.Settings().rbUserBase = own;
  window.Settings().edBasePath = own ? library : std::string();
  window.Settings().cbxSaveSet = false;
  window.Settings().edTempDir = (fs::temp_directory_path() / "korvane-bench").string();
  // The live log at the default level, or no live log at all.
  window.kv()->KVDisplay()->FDebugShow = memo;

  RunFigures f;
  Clock::time_point last = Clock::now();
  QTimer beat;  // each beat that runs marks a turn of the event loop
  beat.setInterval(5);
  QObject::connect(&beat, &QTimer::timeout, [&] {
    auto now = Clock::now();
    f.longestGapMs = std::max(f.longestGapMs, Ms(now - last));
    last = now;
  });
  Clock::time_point stopAt{};
  if (stopAfterMs > 0)
    QTimer::singleShot(stopAfterMs, [&] {
      stopAt = Clock::now();
      window.StopProcess();
    });
  beat.start();
  auto start = Clock::now();
  last = start;
  window.StartProcess();
  auto end = Clock::now();
  f.seconds = std::chrono::duration<double>(end - start).count();
  if (stopAt != Clock::time_point{}) f.stopLatencyMs = Ms(end - stopAt);
  f.units = window.Driver().Run().GlobalUnitList.size();
  SetUiHooks(nullptr);
  return f;
}

}  // namespace

int main(int argc, char** argv) {
  korvane::UseLargeHeapPages();
  const bool own = argc > 1 && std::string(argv[1]) == "--own";
  if (own) {
    argv[1] = argv[0];
    ++argv;
    --argc;
  }
  if (argc < 3) {
    std::fprintf(stderr,
                 "usage: korvane-bench-window [--own] PROJECT LIBRARY_FOLDER [STOP_AFTER_MS]\n");
    return 2;
  }
  fs::path home = fs::temp_directory_path() / "korvane-bench";
  fs::create_directories(home);
  SetProgramFolder(home.string());
  QApplication app(argc, argv);
  std::string project = fs::absolute(argv[1]).string();
  std::string library = fs::absolute(argv[2]).string();
  int stopAfter = argc > 3 ? std::atoi(argv[3]) : 0;
  // Once first, so that both measured runs start from the same warm caches.
  Run(project, library, 0, false, own);
  RunFigures quiet = Run(project, library, 0, false, own);
  RunFigures full = Run(project, library, 0, true, own);
  std::printf("run: units=%zu seconds=%.2f (without live log %.2f) longest_event_gap_ms=%.1f\n",
              full.units, full.seconds, quiet.seconds, full.longestGapMs);
  if (stopAfter > 0) {
    RunFigures stopped = Run(project, library, stopAfter, true, own);
    std::printf("stop: after_ms=%d units=%zu stop_to_end_ms=%.1f\n", stopAfter, stopped.units,
                stopped.stopLatencyMs);
  }
  return 0;
}
