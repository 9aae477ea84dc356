// Builds a program that uses every unit found under a folder, with that
// folder (and its sub-folders) as the library search path, then loads and
// parses it. Prints how long the unit look-ups take alone, the whole load
// with parsing and resolution, the processor and wall time of the run, its
// peak memory, and that memory per token, line and referring object, so that
// changes to the analysis can be compared figure by figure.
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "log/HeapPages.h"
#include "log/KvDisplay.h"
#include "log/ProgramInfo.h"
#include "pascal/bodies/CodeObjects.h"
#include "pascal/lex/Keywords.h"
#include "pascal/load/UnitLoader.h"
#include "pascal/model/PasObjects.h"
#include "pascal/run/Run.h"
#include "pascal/source/PasFile.h"

namespace fs = std::filesystem;
using namespace korvane;

namespace {

double Seconds(std::chrono::steady_clock::time_point since) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

// Resident high-water mark of the process so far, in bytes.
uintmax_t PeakResidentBytes() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return uintmax_t(usage.ru_maxrss) * 1024;
}

// Processor time of the calling thread: with workers reading ahead, the
// analysis's own thread is what the wall time cannot go below, however
// loaded the machine is.
double ThreadCpuSeconds() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

// On a virtual machine whose host takes back the memory its guest leaves
// free, the first write to a page the host took back costs many times its
// clearing, and how much of a run meets that depends on what ran a moment
// before: system seconds drift by several times. Writing `mb` megabytes in a
// child process just before the run leaves that much memory ready, as a
// machine of its own keeps it; the child's memory is not counted as ours.
void PrimeMemory(size_t mb) {
  const pid_t child = fork();
  if (child == 0) {
    const size_t bytes = mb << 20;
    void* p = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (p != MAP_FAILED) {
      madvise(p, bytes, MADV_HUGEPAGE);
      for (size_t at = 0; at < bytes; at += 4096) static_cast<volatile char*>(p)[at] = 1;
    }
    _exit(0);
  }
  if (child > 0) waitpid(child, nullptr, 0);
}

// User and system seconds of the whole process so far, every thread's.
std::pair<double, double> ProcessCpuSeconds() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return {double(usage.ru_utime.tv_sec) + double(usage.ru_utime.tv_usec) / 1e6,
          double(usage.ru_stime.tv_sec) + double(usage.ru_stime.tv_usec) / 1e6};
}

double PerItem(uintmax_t bytes, size_t count) {
  return count ? double(bytes) / double(count) : 0.0;
}

// Unit names of the .pas and .pp files below `root`, each once.
std::vector<std::string> UnitNames(const fs::path& root, size_t& folders) {
  std::set<std::string> seen;
  std::vector<std::string> names;
  std::error_code ec;
  folders = 0;
  for (fs::recursive_directory_iterator it(root, ec), end; it != end; it.increment(ec)) {
    if (ec) break;
    if (it->is_directory(ec)) ++folders;
    std::string ext = FoldCase(it->path().extension().string());
    if (ext != ".pas") continue;  // units are looked up as NAME.pas
    std::string name = it->path().stem().string();
    if (!IsIdentifier(name) || IsReservedWord(name) || !seen.insert(FoldCase(name)).second)
      continue;
    names.push_back(name);
  }
  return names;
}

}  // namespace

int main(int argc, char** argv) {
  // --jobs N: threads of the analysis (default 1: every unit read in place);
  // --prime-mb N: memory made ready before the run (default none).
  unsigned jobs = 1;
  size_t primeMB = 0;
  while (argc >= 4 && (std::string(argv[1]) == "--jobs" || std::string(argv[1]) == "--prime-mb")) {
    const long value = std::max(1L, std::atol(argv[2]));
    if (std::string(argv[1]) == "--jobs")
      jobs = unsigned(value);
    else
      primeMB = size_t(value);
    argv += 2;
    argc -= 2;
  }
  if (argc != 2) {
    std::fprintf(stderr, "usage: korvane-bench-load [--jobs N] [--prime-mb N] FOLDER\n");
    return 2;
  }
  if (primeMB) PrimeMemory(primeMB);
  const auto processStart = std::chrono::steady_clock::now();
  korvane::UseLargeHeapPages();
  fs::path root = fs::absolute(argv[1]);
  size_t folders = 0;
  std::vector<std::string> names = UnitNames(root, folders);

  fs::path home = fs::temp_directory_path() / "korvane-bench";
  fs::create_directories(home);
  std::string program = (home / "BenchProject.dpr").string();
  {
    std::ofstream out(program);
    out << "program BenchProject;\nuses\n";
    for (size_t i = 0; i < names.size(); ++i)
      out << "  " << names[i] << (i + 1 < names.size() ? ",\n" : ";\n");
    out << "begin\nend.\n";
  }
  SetProgramFolder(home.string());
  TKVDisplay display;
  display.ShowErrors = false;
  display.SetDebugMode(1);

  // The look-ups alone, from a cold cache.
  auto start = std::chrono::steady_clock::now();
  auto lookupRun = std::make_unique<TkvRun>();
  TkvPasFile* probe = TkvPasFile::Create(*lookupRun, "", &display);
  probe->FSearchPath = {root.string()};
  size_t found = 0;
  for (const std::string& name : names)
    found += !TkvUnitLoader(*probe).FindLibraryFileLocation(name + ".Pas").empty();
  double lookupSeconds = Seconds(start);
  lookupRun.reset();

  // What the process held before the analysis, so the per-item figures
  // count only the analysis.
  const uintmax_t peakBeforeLoad = PeakResidentBytes();
  start = std::chrono::steady_clock::now();
  const double threadCpuBefore = ThreadCpuSeconds();
  const auto cpuBefore = ProcessCpuSeconds();
  TkvRun run;
  run.SetJobs(jobs);
  TkvPasFile* project = TkvPasFile::Create(run, program, &display);
  project->IsProjectFile = true;
  project->IsMainFile = true;
  project->FLoadUses = true;
  project->FLoadInclude = true;
  // Resolution is part of every analysis.
  project->FLinkRef = true;
  project->FSearchPath = {root.string()};
  project->LoadFile(program);
  project->Parse();
  run.StopPreReading();
  double totalSeconds = Seconds(start);
  const double analysisThreadSeconds = ThreadCpuSeconds() - threadCpuBefore;
  // The analysis alone, on all its threads: the figures of the whole run
  // below also hold the look-ups above and the counting that follows.
  const auto cpuAfter = ProcessCpuSeconds();

  size_t lines = 0, tokens = 0;
  uintmax_t sourceBytes = 0, unitBytes = 0;
  for (const auto& f : run.GlobalUnitList) {
    lines += f->Lines.size();
    tokens += size_t(std::max(0, f->TokenCounter()));
    std::error_code ec;
    const uintmax_t size = fs::file_size(f->FileName, ec);
    unitBytes += ec ? 0 : size;
    sourceBytes += (ec ? 0 : size) + uintmax_t(f->IncludedBytes());
  }
  std::printf(
      "jobs=%u primed_mb=%zu folders=%zu units=%zu found=%zu loaded=%zu missing=%zu lines=%zu "
      "tokens=%zu "
      "lookup_seconds=%.3f load_parse_seconds=%.3f analysis_thread_cpu_seconds=%.3f "
      "analysis_user_seconds=%.2f analysis_system_seconds=%.2f\n",
      jobs, primeMB, folders, names.size(), found, run.GlobalUnitList.size() - 1,
      run.GlobalMissUnitList.size(), lines, tokens, lookupSeconds, totalSeconds,
      analysisThreadSeconds, cpuAfter.first - cpuBefore.first, cpuAfter.second - cpuBefore.second);

  size_t referrers = 0, words = 0, data = 0, longNames = 0;
  for (const auto& f : run.GlobalUnitList) {
    if (!f->CodeObjects) continue;
    referrers += f->CodeObjects->ObjectCount();
    words += f->CodeObjects->WordCount();
    data += f->CodeObjects->DataCount();
  }
  // Identifiers of code that resolution met, and those it found no
  // declaration for (unresolved, or resolved to an undefined record).
  size_t codeNames = 0, unresolved = 0;
  for (const auto& f : run.GlobalUnitList)
    for (TkvPasLine* line : f->Lines)
      for (TkvPasToken& t : *line) {
        // A token's object is looked up aside: once.
        const TkvPasBaseObject* object = t.FObject;
        if (!object || object->Kind() != TkvObjectKind::BaseObject) continue;
        if (object->FName.size() > 15) ++longNames;
        // Names of routine bodies and statement parts only.
        const TkvPasBaseObject* scope = object->FParent;
        while (scope && scope->Kind() == TkvObjectKind::BaseObject) scope = scope->FParent;
        if (t.TType != tt::Ident || !scope || scope->Kind() < TkvObjectKind::BaseCode ||
            scope->Kind() > TkvObjectKind::Operator)
          continue;
        ++codeNames;
        const TkvPasBaseObject* source = object->SourceObject;
        if (!source || (!source->FFile && !source->FParent && source->FType == "Undefined"))
          ++unresolved;
      }
  const auto [userSeconds, systemSeconds] = ProcessCpuSeconds();
  // Include files count once for every unit that includes them: each
  // inclusion is read and analysed again.
  const double sourceMB = double(sourceBytes) / 1e6;
  const double unitMB = double(unitBytes) / 1e6;
  std::printf(
      "referring_objects=%zu reserved_words=%zu data_occurrences=%zu undefined_records=%zu "
      "referring_object_record_bytes=%zu names_on_heap=%zu\n",
      referrers, words, data, run.GlobalUndefList ? run.GlobalUndefList->Count() : size_t(0),
      sizeof(TkvPasBaseObject), longNames);
  std::printf("body_identifiers=%zu unresolved=%zu unresolved_share=%.2f%%\n", codeNames,
              unresolved, codeNames ? 100.0 * double(unresolved) / double(codeNames) : 0.0);
  // The CPU figures cover the whole run so far, the look-up pass included.
  std::printf(
      "unit_files_mb=%.1f source_mb=%.1f user_seconds=%.2f system_seconds=%.2f "
      "wall_seconds=%.2f mb_per_user_second=%.1f mb_per_cpu_second=%.1f\n",
      unitMB, sourceMB, userSeconds, systemSeconds, Seconds(processStart), sourceMB / userSeconds,
      sourceMB / (userSeconds + systemSeconds));
  // The analysis's share of the high-water mark, spread over what it holds.
  const uintmax_t peak = PeakResidentBytes();
  const uintmax_t analysisBytes = peak > peakBeforeLoad ? peak - peakBeforeLoad : 0;
  std::printf(
      "peak_rss_mb=%ju analysis_peak_mb=%ju bytes_per_token=%.1f bytes_per_line=%.1f "
      "bytes_per_referring_object=%.1f\n",
      peak >> 20, analysisBytes >> 20, PerItem(analysisBytes, tokens),
      PerItem(analysisBytes, lines), PerItem(analysisBytes, referrers));
  return 0;
}
