#include "pascal/load/PreReader.h"

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <iterator>

#include "log/CaseText.h"
#include "log/KvDisplay.h"
#include "log/UiHooks.h"
#include "pascal/model/PasObjects.h"
#include "pascal/run/Run.h"
#include "pascal/source/PasFile.h"
#include "pascal/structure/UnitParser.h"

namespace korvane {

TkvLoadSettings TkvLoadSettings::ForEntry(const TkvPasFile& parent, const TkvPasUses& entry) {
  TkvLoadSettings s;
  s.display = parent.kvDisplay;
  if (parent.ProjectFile) {
    s.projectBaseFolder = parent.ProjectFile->ProjectBaseFolder;
    s.userBaseFolder = parent.ProjectFile->UserBaseFolder;
  }
  s.fullScan = parent.FFullScan;
  s.linkRef = parent.FLinkRef;
  s.refAll = parent.FRefAll;
  s.loadUses = parent.FLoadUses;
  s.loadDFM = parent.FLoadDFM;
  s.loadInclude = parent.FLoadInclude;
  s.tempDir = parent.FTempDir;
  s.searchInSubDir = parent.FSearchInSubDir;
  s.systemSearchInSubDir = parent.FSystemSearchInSubDir;
  s.searchPath = parent.FSearchPath;
  s.systemSearchPath = parent.FSystemSearchPath;
  s.build = parent.FBuild;
  s.userBaseSearchInSubDir = parent.FUserBaseSearchInSubDir;
  s.ownRef = parent.FOwnRef;
  if (entry.IsDecompiledDCU) {
    s.isDecompiledDCU = true;
    s.fileDCU = entry.FileDCU;
  }
  s.isMainFile = entry.IsProjectFile;
  s.isBaseCodeFile = entry.IsBase;
  s.isLibraryFile = entry.IsLibrary;
  s.isSystemFile = entry.IsSystem;
  return s;
}

void TkvLoadSettings::ApplyTo(TkvPasFile& file) const {
  file.ProjectBaseFolder = projectBaseFolder;
  file.UserBaseFolder = userBaseFolder;
  file.FFullScan = fullScan;
  file.FLinkRef = linkRef;
  file.FRefAll = refAll;
  file.FLoadUses = loadUses;
  file.FLoadDFM = loadDFM;
  file.FLoadInclude = loadInclude;
  file.FTempDir = tempDir;
  file.FSearchInSubDir = searchInSubDir;
  file.FSystemSearchInSubDir = systemSearchInSubDir;
  file.FSearchPath = searchPath;
  file.FSystemSearchPath = systemSearchPath;
  file.FBuild = build;
  file.FUserBaseSearchInSubDir = userBaseSearchInSubDir;
  file.FOwnRef = ownRef;
  if (isDecompiledDCU) {
    file.IsDecompiledDCU = true;
    file.FileDCU = fileDCU;
  }
  file.IsMainFile = isMainFile;
  file.IsBaseCodeFile = isBaseCodeFile;
  file.IsLibraryFile = isLibraryFile;
  file.IsSystemFile = isSystemFile;
}

bool TkvLoadSettings::ReadsAs(const TkvLoadSettings& aOther) const {
  TkvLoadSettings kindless = *this;
  kindless.isBaseCodeFile = aOther.isBaseCodeFile;
  kindless.isLibraryFile = aOther.isLibraryFile;
  kindless.isSystemFile = aOther.isSystemFile;
  return kindless == aOther;
}

TkvPreReader::TkvPreReader(TkvRun& aRun, unsigned aWorkers) : FRun(aRun) {
  FWorkers.reserve(aWorkers);
  try {
    for (unsigned i = 0; i < aWorkers; ++i) FWorkers.emplace_back([this] { Work(); });
  } catch (...) {
    // Fewer workers than asked for still read ahead; none reads in place.
  }
}

TkvPreReader::~TkvPreReader() {
  {
    std::lock_guard lock(FMutex);
    FStopping = true;
  }
  FQueued.notify_all();
  for (std::thread& worker : FWorkers) worker.join();
}

void TkvPreReader::Request(const std::string& path, const TkvLoadSettings& settings,
                           const void* clause) {
  if (FWorkers.empty()) return;
  {
    std::lock_guard lock(FMutex);
    std::string key = FoldCase(path);
    if (FTaken.count(key)) return;
    auto [it, added] = FJobs.try_emplace(std::move(key));
    if (!added) return;
    it->second = std::make_unique<Job>();
    it->second->path = path;
    it->second->settings = settings;
    it->second->clause = clause;
    it->second->logLevel = settings.display ? settings.display->DebugMode() : 0;
    if (FQueue.empty() || FQueue.back().clause != clause) FQueue.push_back({clause, {}});
    FQueue.back().jobs.push_back(it->second.get());
  }
  FQueued.notify_one();
}

std::unique_ptr<TkvPasFile> TkvPreReader::Take(const std::string& path,
                                               const TkvLoadSettings& settings) {
  const std::string key = FoldCase(path);
  constexpr auto kServeEvery = std::chrono::milliseconds(10);
  auto served = std::chrono::steady_clock::now();
  std::unique_lock lock(FMutex);
  while (true) {
    auto it = FJobs.find(key);
    if (it == FJobs.end()) {
      FTaken.insert(key);
      return nullptr;
    }
    Job& job = *it->second;
    if (job.state == State::Queued) {
      // Reading it here costs no more than waiting for a worker to start.
      Unqueue(job);
      FJobs.erase(it);
      FTaken.insert(key);
      return nullptr;
    }
    if (job.state == State::Done) {
      std::unique_ptr<TkvPasFile> file;
      if (job.path == path && job.settings.ReadsAs(settings) && job.file) {
        file = std::move(job.file);
        file->IsBaseCodeFile = settings.isBaseCodeFile;
        file->IsLibraryFile = settings.isLibraryFile;
        file->IsSystemFile = settings.isSystemFile;
      }
      std::unique_ptr<Job> finished = std::move(it->second);
      FJobs.erase(it);
      FTaken.insert(key);
      lock.unlock();
      // A file read with other settings is freed outside the lock.
      finished.reset();
      return file;
    }
    job.awaited = true;
    // A worker is on it. Meanwhile the analysis reads ahead a file the
    // workers have not begun, as one of them, or waits. The window is served
    // every few milliseconds, so that a stop request is seen, however often
    // other jobs end and wake this wait; what it does may change the jobs,
    // so look again.
    if (!HelpWithSmallFile(lock)) FFinished.wait_for(lock, kServeEvery);
    if (std::chrono::steady_clock::now() - served >= kServeEvery) {
      lock.unlock();
      YieldToUiNow();
      lock.lock();
      served = std::chrono::steady_clock::now();
    }
  }
}

void TkvPreReader::Unqueue(Job& job) {
  // The analysis asks for units of the newest clauses.
  for (auto clause = FQueue.rbegin(); clause != FQueue.rend(); ++clause) {
    auto at = std::find(clause->jobs.begin(), clause->jobs.end(), &job);
    if (at == clause->jobs.end()) continue;
    clause->jobs.erase(at);
    if (clause->jobs.empty()) FQueue.erase(std::next(clause).base());
    return;
  }
}

void TkvPreReader::WaitUntilIdle() {
  std::unique_lock lock(FMutex);
  FFinished.wait(lock, [&] { return FWorkers.empty() || (FQueue.empty() && FRunning == 0); });
}

TkvPreReader::Job& TkvPreReader::StartNext() {
  // The analysis loads the units of the uses clause it read last, in the
  // order the clause lists them, before it goes back to the clauses that
  // led there: so do the workers, which then stay just ahead of it.
  Clause& newest = FQueue.back();
  Job& job = *newest.jobs.front();
  newest.jobs.pop_front();
  if (newest.jobs.empty()) FQueue.pop_back();
  job.state = State::Running;
  ++FRunning;
  return job;
}

void TkvPreReader::ReadStarted(Job& job, std::unique_lock<std::mutex>& lock) {
  lock.unlock();
  Read(job);
  lock.lock();
  job.state = State::Done;
  --FRunning;
  FFinished.notify_all();
}

bool TkvPreReader::HelpWithSmallFile(std::unique_lock<std::mutex>& lock) {
  if (FQueue.empty()) return false;
  Job& next = *FQueue.back().jobs.front();
  if (next.tooLargeToHelp) return false;
  // The window gets no turn while a file is read ahead, so only a file
  // read in a few milliseconds is taken.
  std::error_code error;
  const auto size = std::filesystem::file_size(next.path, error);
  if (error || size > kHelpBytes) {
    next.tooLargeToHelp = true;
    return false;
  }
  ReadStarted(StartNext(), lock);
  return true;
}

void TkvPreReader::Work() {
  std::unique_lock lock(FMutex);
  while (true) {
    FQueued.wait(lock, [&] { return FStopping || !FQueue.empty(); });
    if (FStopping) return;
    ReadStarted(StartNext(), lock);
  }
}

void TkvPreReader::Read(Job& job) {
  if (FRun.IsHalted()) return;
  try {
    std::unique_ptr<TkvPasFile> file =
        TkvPasFile::CreateReadAhead(FRun, job.settings.display, job.logLevel);
    job.settings.ApplyTo(*file);
    TkvReadAhead& ahead = *file->ReadAhead();
    try {
      file->LoadFile(job.path);
    } catch (const std::exception& e) {
      ahead.loadError = e.what();
    }
    ahead.Mark(TkvReadAhead::Kind::EndOfLoad);
    if (ahead.loadError.empty() && !file->IsHalted()) {
      ahead.parseStart = file->FirstToken;
      try {
        TkvUnitParser parser(*file);
        parser.ReadDirectives();
        if (!file->IsHalted() && !job.awaited) parser.ParseAhead(ahead);
      } catch (const std::exception& e) {
        ahead.parseError = e.what();
      }
      ahead.directivesRead = true;
    }
    job.file = std::move(file);
  } catch (const std::exception&) {
    // Out of memory on a worker: the analysis reads the file in place.
    job.file.reset();
  }
}

}  // namespace korvane
