// Builds a file report of N rows (default 100,000) the way the builders do,
// then times a rebuild that finds every row by path, and a re-sort.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "analysis/FileReports.h"
#include "analysis/ReportRows.h"
#include "analysis/SummaryTree.h"
#include "log/HeapPages.h"

using namespace korvane;

namespace {

double Seconds(std::chrono::steady_clock::time_point since) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

// Build and lookup both take their paths from here, so the text searched for equals the text
// stored: PathOf(200, 7) gives "/src/folder200/Unit7.pas".
std::string PathOf(int folder, int file) {
  std::string path = "/src/folder";
  path += std::to_string(folder);
  path += "/Unit";
  path += std::to_string(file);
  path += ".pas";
  return path;
}

}  // namespace

int main(int argc, char** argv) {
  korvane::UseLargeHeapPages();
  // Text that is not a number gives 0, and then neither loop runs and both trees passes time an
  // empty tree.
  const int rows = argc > 1 ? std::atoi(argv[1]) : 100000;
  const int perFolder = 100;
  TkvSummaryTree summary;
  TkvFileReports reports(&summary, nullptr);
  TkvReportTree& vst = reports.vstUnits;

  auto start = std::chrono::steady_clock::now();
  vst.BeginUpdate();
  // i counts rows, not folders: one heading plus up to 99 files fill a step of 100. The default
  // makes 1,000 headings and 99,000 files. A count that ends inside a folder gives one row more
  // than asked: 250 gives 3 headings and 99 + 99 + 50 files, 251 rows.
  for (int i = 0; i < rows; i += perFolder) {
    TkvReportRow* heading = AddParentToTreeList(vst, nullptr, "Folder" + std::to_string(i), 0);
    for (int j = 0; j < perFolder - 1 && i + j < rows; ++j) {
      TkvReportRow* row = AddFileItemToTreeList(vst, heading, PathOf(i, j), 3);
      // Mixed values that are the same on every run: i = 100 and j = 3 give 3121 % 1000 = 121.
      FileRec(*row).RefCount = (i * 31 + j * 7) % 1000;
    }
  }
  vst.EndUpdate();
  const double build = Seconds(start);

  start = std::chrono::steady_clock::now();
  vst.BeginUpdate();
  // Headings are not looked up, so a complete default run prints 99000 here against 100000 rows.
  size_t found = 0;
  for (int i = 0; i < rows; i += perFolder)
    for (int j = 0; j < perFolder - 1 && i + j < rows; ++j)
      if (TkvReportRow* row = FindUnitNodeByFileName(vst, nullptr, PathOf(i, j), false)) {
        FileRec(*row).Loc = j;
        ++found;
      }
  vst.EndUpdate();
  const double rebuild = Seconds(start);

  start = std::chrono::steady_clock::now();
  vst.HeaderClick(0);
  const double resort = Seconds(start);

  std::printf("rows %zu found %zu build %.3f s rebuild %.3f s resort %.3f s\n", vst.RowCount(),
              found, build, rebuild, resort);
  return 0;
}
