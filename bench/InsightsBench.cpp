// Analyses a program that uses every unit found under a folder, the folder
// being the project's own code (its base folder and search path), and works
// out the findings. Prints the processor time of the analysis's own thread,
// of reading each file's tokens as its analysis ends, and of the findings
// made once the run is over, and their share of the analysis; then the
// findings made again from a finished run (every file's tokens read then,
// from a cold cache), the least of a few tries.
#include <time.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "FolderProject.h"
#include "analysis/Findings.h"
#include "analysis/FindingsScan.h"
#include "log/FilePaths.h"
#include "log/HeapPages.h"
#include "log/KvDisplay.h"
#include "pascal/run/Run.h"
#include "pascal/source/PasFile.h"

namespace fs = std::filesystem;
using namespace korvane;

namespace {

double ThreadCpuSeconds() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

// Times what the scan does as each file's analysis ends.
class TkvTimedWatcher : public TkvFileWatcher {
 public:
  explicit TkvTimedWatcher(TkvTokenScan& aScan) : FScan(aScan) {}
  void FileAnalysed(const TkvPasFile& aFile) override {
    const double start = ThreadCpuSeconds();
    FScan.FileAnalysed(aFile);
    Seconds += ThreadCpuSeconds() - start;
  }
  double Seconds = 0;

 private:
  TkvTokenScan& FScan;
};

}  // namespace

int main(int argc, char** argv) {
  UseLargeHeapPages();
  int tries = 3;
  if (argc == 4 && std::string(argv[1]) == "--tries") {
    tries = std::max(1, std::atoi(argv[2]));
    argv += 2;
    argc -= 2;
  }
  if (argc != 2) {
    std::fprintf(stderr, "usage: korvane-bench-insights [--tries N] FOLDER\n");
    return 2;
  }
  const fs::path root = fs::absolute(argv[1]);
  const std::vector<std::string> names = UnitNames(root);
  TKVDisplay display;
  const std::string program =
      WriteProgramUsing(PrepareBenchHome(display), "InsightsProject", names);

  TkvRun run;
  TkvTokenScan scan(run);
  TkvTimedWatcher watcher(scan);
  run.FileWatcher = &watcher;
  TkvPasFile* project = TkvPasFile::Create(run, program, &display);
  project->IsProjectFile = project->IsMainFile = true;
  project->FLoadUses = project->FLoadInclude = project->FLinkRef = true;
  // References recorded as the window and the command line record them.
  project->FFullScan = project->FRefAll = project->FOwnRef = true;
  project->FSearchPath = {root.string()};
  project->FSearchInSubDir = true;
  project->UserBaseFolder = IncludeTrailingDelimiter(root.string());
  project->FUserBaseSearchInSubDir = true;
  const double analysisStart = ThreadCpuSeconds();
  project->LoadFile(program);
  project->Parse();
  const double analysisSeconds = ThreadCpuSeconds() - analysisStart - watcher.Seconds;
  run.FileWatcher = nullptr;
  run.StopPreReading();

  size_t ownFiles = 0;
  for (const auto& f : run.GlobalUnitList) ownFiles += IsOwnFile(*f);
  const double findStart = ThreadCpuSeconds();
  const std::vector<TkvFinding> findings = FindInsights(run, &scan);
  const double findSeconds = ThreadCpuSeconds() - findStart;
  const auto counts = CountByKind(findings);
  std::printf("units=%zu loaded=%zu own_files=%zu findings=%zu", names.size(),
              run.GlobalUnitList.size(), ownFiles, findings.size());
  for (size_t k = 0; k < counts.size(); ++k)
    std::printf(" %s=%zu", FindingKindName(TkvFindingKind(k)), counts[k]);
  const double findingsSeconds = watcher.Seconds + findSeconds;
  std::printf(
      "\nanalysis_cpu_seconds=%.3f scan_as_analysed_cpu_seconds=%.3f "
      "findings_after_cpu_seconds=%.3f "
      "findings_share_of_analysis=%.1f%%\n",
      analysisSeconds, watcher.Seconds, findSeconds,
      analysisSeconds > 0 ? 100.0 * findingsSeconds / analysisSeconds : 0.0);

  double coldSeconds = 0;
  for (int i = 0; i < tries; ++i) {
    const double start = ThreadCpuSeconds();
    const std::vector<TkvFinding> again = FindInsights(run);
    const double seconds = ThreadCpuSeconds() - start;
    coldSeconds = i == 0 ? seconds : std::min(coldSeconds, seconds);
    if (again.size() != findings.size()) {
      std::fprintf(stderr, "findings differ: %zu after the run, %zu made again\n", findings.size(),
                   again.size());
      return 1;
    }
  }
  std::printf("findings_from_finished_run_cpu_seconds=%.3f (least of %d)\n", coldSeconds, tries);
  return 0;
}
