// Analyses a project in the window (offscreen), then opens the Unit Graph and
// measures how long it takes until the picture is shown, the longest wait of
// the event loop meanwhile, and how long STOP takes to end a layout.
// Usage: korvane-bench-unit-graph PROJECT LIBRARY_FOLDER [own|libraries|all]
#include <QApplication>
#include <QEventLoop>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>

#include "analysis/Settings.h"
#include "log/HeapPages.h"
#include "log/ProgramInfo.h"
#include "log/UiHooks.h"
#include "ui/MainWindow.h"
#include "ui/UnitGraphView.h"

namespace fs = std::filesystem;
using namespace korvane;
using Clock = std::chrono::steady_clock;

namespace {

// Keeps the fraction: 1,500 microseconds give 1.5.
double Ms(Clock::duration d) {
  return std::chrono::duration<double, std::milli>(d).count();
}

// Lets Qt handle its events whenever the analysis yields through the hooks; the other hooks keep
// their UiHooks behaviour.
class Quiet : public UiHooks {
 public:
  void ProcessEvents() override { QCoreApplication::processEvents(); }
};

}  // namespace

int main(int argc, char** argv) {
  korvane::UseLargeHeapPages();
  TkvGraphScope scope = TkvGraphScope::Own;
  // The scope word is optional, and argv[3] is read only when it exists. A word GraphScopeByName
  // does not accept ends in the usage text.
  if (argc < 3 || (argc > 3 && !GraphScopeByName(argv[3], scope))) {
    std::fprintf(stderr, "usage: korvane-bench-unit-graph PROJECT LIBRARY_FOLDER [SCOPE]\n");
    return 2;
  }
  fs::path home = fs::temp_directory_path() / "korvane-bench";
  fs::create_directories(home);
  SetProgramFolder(home.string());
  QApplication app(argc, argv);
  Quiet quiet;
  SetUiHooks(&quiet);
  TfrmParser window;
  TkvSettings& s = window.Settings();
  s.edProjFile = fs::absolute(argv[1]).string();
  s.rbSingleProj = true;
  s.lbxSearchPath = {fs::absolute(argv[2]).string()};
  s.cbxSearchPathEnabled = true;
  s.cbxSaveSet = false;
  s.edTempDir = (home / "temp").string();
  window.StartProcess();

  double longestGapMs = 0;
  Clock::time_point last = Clock::now();
  QTimer beat;  // each beat that runs marks a turn of the event loop
  beat.setInterval(5);
  QObject::connect(&beat, &QTimer::timeout, [&] {
    const auto now = Clock::now();
    // A gap is the time between two beats. Undisturbed it is near 5 ms; if the loop is blocked for
    // 120 ms, the next beat records about 120.
    longestGapMs = std::max(longestGapMs, Ms(now - last));
    last = now;
  });
  beat.start();
  const auto start = Clock::now();
  // Set again so that the first gap counts from the opening, not from the setup above.
  last = start;
  window.OpenUnitGraph();
  const auto opened = Clock::now();
  auto* view =
      qobject_cast<TkvUnitGraphView*>(window.FindFormByCaption(TkvUnitGraphView::kCaption));
  if (!view) return 1;
  QEventLoop wait;
  // Connected before Relayout, so that the end of the new layout cannot be missed.
  QObject::connect(view, &TkvUnitGraphView::LayoutEnded, &wait, &QEventLoop::quit);
  if (scope != TkvGraphScope::Own) {
    view->SetScope(scope);
    view->Relayout();
  }
  // A layout that has already ended sends no further signal, and exec would then wait for good.
  if (view->LayingOut()) wait.exec();
  const auto shown = Clock::now();
  std::printf(
      "graph: scope=%s units=%zu uses=%zu open_call_ms=%.1f shown_after_ms=%.1f "
      "longest_event_gap_ms=%.1f (%s)\n",
      GraphScopeName(scope), view->Shown().Nodes.size(), view->Shown().Edges.size(),
      Ms(opened - start), Ms(shown - start), longestGapMs, view->StatusText().toUtf8().constData());
  // Starts another layout just to stop it. The 50 ms let it get under way, but LayoutEnded still
  // quits the same loop, so a small graph may finish first. The line then prints
  // laying_out_before=no, and stop_ms says nothing about ending a layout.
  view->Relayout();
  QTimer::singleShot(50, &wait, &QEventLoop::quit);
  wait.exec();
  const bool running = view->LayingOut();
  const auto stopAt = Clock::now();
  view->Stop();
  std::printf("stop: laying_out_before=%s stop_ms=%.1f\n", running ? "yes" : "no",
              Ms(Clock::now() - stopAt));
  // The hooks point at a local of main, so they are taken back before it goes out of scope.
  SetUiHooks(nullptr);
  return 0;
}
