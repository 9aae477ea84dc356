// Times the code reports (object trees, undefined names, hard-coded data).
//   korvane-bench-code FOLDER [--refer-all]
//                                  a program that uses every unit below the
//                                  folder (fpc-source: /usr/share/fpcsrc),
//                                  analysed with linking on, then the reports;
//                                  --refer-all gives every declaration of the
//                                  loaded files one reference, for a run whose
//                                  resolution records none
//   korvane-bench-code --rows N    a run filled by hand with N referred
//                                  declarations, N literals and N/10
//                                  undefined names (default 100,000)
// Prints each build and rebuild, the rows made, and the longest stretch
// between two turns of the event loop while the reports were built.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "FolderProject.h"
#include "analysis/CodeReports.h"
#include "analysis/SummaryTree.h"
#include "log/HeapPages.h"
#include "log/KvDisplay.h"
#include "log/UiHooks.h"
#include "pascal/model/PasObjects.h"
#include "pascal/run/Run.h"
#include "pascal/source/PasFile.h"

namespace fs = std::filesystem;
using namespace korvane;
using Clock = std::chrono::steady_clock;

namespace {

double Seconds(Clock::time_point since) {
  return std::chrono::duration<double>(Clock::now() - since).count();
}

// Processor time of this process, which a busy machine does not inflate.
double CpuSeconds(std::clock_t since) {
  return double(std::clock() - since) / CLOCKS_PER_SEC;
}

// Measures the longest wait between two turns of the event loop.
class GapMeter : public UiHooks {
 public:
  void ProcessEvents() override {
    const auto now = Clock::now();
    longest = std::max(longest, std::chrono::duration<double, std::milli>(now - last).count());
    last = now;
  }
  void Restart() {
    last = Clock::now();
    longest = 0;
  }
  Clock::time_point last = Clock::now();
  double longest = 0;
};

// Declarations, literals and undefined names made by hand; the objects live
// as long as the run's files.
void FillRun(TkvRun& run, TKVDisplay& display, int rows,
             std::vector<std::unique_ptr<TkvPasBaseObject>>& objects) {
  static TkvPasBaseObject referrer;
  const int perFile = 100;
  for (int i = 0; i < rows; i += perFile) {
    TkvPasFile* file = TkvPasFile::Create(run, "", &display);
    for (int j = 0; j < perFile && i + j < rows; ++j) {
      auto decl = std::make_unique<TkvPasVar>(nullptr, file);
      decl->FName = "Var" + std::to_string(i + j);
      decl->FType = (j % 3) ? "Integer" : "string";
      decl->RefList.assign(size_t(1 + (i + j) % 7), &referrer);
      file->RefList.push_back(decl.get());
      objects.push_back(std::move(decl));
      auto literal = std::make_unique<TkvPasData>(nullptr, file);
      literal->FName = "'text " + std::to_string(i + j) + "'";
      literal->FObjectType = "String";
      literal->RefList.assign(2, &referrer);
      file->DataList.push_back(std::move(literal));
    }
  }
  for (int k = 0; k < rows / 10; ++k) {
    auto record = std::make_unique<TkvPasBaseObject>();
    record->FName = "Undefined" + std::to_string(k);
    record->RefList.assign(3, &referrer);
    run.GlobalUndefList->Add(std::move(record));
  }
}

// One reference to every declaration of every file, recorded as resolution
// records it.
void ReferAll(TkvRun& run) {
  static TkvPasBaseObject referrer;
  for (const auto& file : run.GlobalUnitList) {
    TkvPasFile* f = file.get();
    const auto refer = [f](TkvPasBaseObject& aObj) {
      if (!aObj.RefList.empty()) return;
      aObj.RefList.push_back(&referrer);
      f->RefList.push_back(&aObj);
    };
    if (f->FInterface) ForEachDescendant(*f->FInterface, refer);
    if (f->FImplementation) ForEachDescendant(*f->FImplementation, refer);
  }
}

void BuildAll(TkvCodeReports& code, GapMeter& meter, const char* what) {
  meter.Restart();
  const auto wall = Clock::now();
  std::clock_t cpu = std::clock();
  code.BuildUndefList();
  const double undef = CpuSeconds(cpu);
  cpu = std::clock();
  code.BuildObjectRefList();
  const double objects = CpuSeconds(cpu);
  cpu = std::clock();
  code.BuildDataList();
  const double data = CpuSeconds(cpu);
  size_t rows = 0;
  for (TkvReportTree* vst : code.ObjectTrees()) rows += vst->RowCount();
  std::printf(
      "%s: wall=%.3f s cpu=%.3f s (undefined %.3f, objects %.3f, data %.3f) object_rows=%zu "
      "undefined_rows=%zu data_rows=%zu longest_event_gap_ms=%.1f\n",
      what, Seconds(wall), undef + objects + data, undef, objects, data, rows,
      code.vstLeftUndef.RowCount(), code.vstData.RowCount(), meter.longest);
}

}  // namespace

int main(int argc, char** argv) {
  korvane::UseLargeHeapPages();
  if (argc < 2) {
    std::fprintf(stderr, "usage: korvane-bench-code FOLDER [--refer-all] | --rows N\n");
    return 2;
  }
  TKVDisplay display;
  PrepareBenchHome(display);
  GapMeter meter;
  SetUiHooks(&meter);
  SetYieldRate(std::chrono::milliseconds(15), 64);

  TkvRun run;
  std::vector<std::unique_ptr<TkvPasBaseObject>> objects;
  if (std::string(argv[1]) == "--rows") {
    run.CreateRunLists();
    FillRun(run, display, argc > 2 ? std::atoi(argv[2]) : 100000, objects);
  } else {
    AnalyseFolder(run, display, fs::absolute(argv[1]));
    if (argc > 2 && std::string(argv[2]) == "--refer-all") ReferAll(run);
  }
  size_t refs = 0, literals = 0;
  for (const auto& f : run.GlobalUnitList) {
    refs += f->RefList.size();
    literals += f->DataList.size();
  }
  std::printf("recorded: referred_declarations=%zu literal_entries=%zu undefined=%zu\n", refs,
              literals, run.GlobalUndefList ? run.GlobalUndefList->Count() : 0);

  TkvSummaryTree summary;
  TkvCodeReports code(&summary, nullptr);
  code.Run = &run;
  BuildAll(code, meter, "build");
  BuildAll(code, meter, "rebuild");
  const auto start = Clock::now();
  code.vstVars.HeaderClick(0);
  std::printf("resort by name: %.3f s\n", Seconds(start));
  code.Clear();
  SetUiHooks(nullptr);
  run.ClearUnitList();
  return 0;
}
