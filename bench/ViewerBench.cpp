// Opens the viewer of one source file (offscreen) with all its pages and
// prints how long the opening, a jump to the middle line and a repaint of
// each page take.
// Usage: korvane-bench-viewer FILE
#include <QApplication>
#include <QTabWidget>

#include <chrono>
#include <cstdio>
#include <memory>
#include <string>

#include "analysis/CodeTree.h"
#include "log/KvDisplay.h"
#include "pascal/run/Run.h"
#include "pascal/source/PasFile.h"
#include "ui/FileView.h"

using namespace korvane;
using Clock = std::chrono::steady_clock;

namespace {

double Ms(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  const std::string path =
      argc > 1 ? argv[1] : "/usr/share/fpcsrc/3.2.2/packages/odata/src/sharepoint.pp";
  TKVDisplay display;
  TkvRun run;
  auto start = Clock::now();
  TkvPasFile* file = TkvPasFile::CreateFromFile(run, path, &display);
  const double loadMs = Ms(start);

  start = Clock::now();
  auto frm = std::make_unique<TkvFileView>(nullptr, nullptr);
  frm->ShowPasFile(file, "bench.dpr");
  frm->resize(1000, 800);
  frm->show();
  const int32_t middle = int32_t(file->Lines.size() / 2);
  frm->ShowLine(middle);
  QApplication::processEvents();
  const double openMs = Ms(start);

  double pageMs[3] = {};
  QWidget* pages[3] = {frm->tbLine, frm->tbTree, frm->tbExp};
  for (int i = 0; i < 3; ++i) {
    start = Clock::now();
    frm->pgCode->setCurrentWidget(pages[i]);
    frm->grab();
    pageMs[i] = Ms(start);
  }
  std::printf(
      "file=%s lines=%zu tree_rows=%zu load_parse_ms=%.1f open_all_pages_ms=%.1f "
      "lines_page_ms=%.1f tree_page_ms=%.1f objects_page_ms=%.1f\n",
      path.c_str(), file->Lines.size(), frm->CodeTree().Count(), loadMs, openMs, pageMs[0],
      pageMs[1], pageMs[2]);
  return 0;
}
