#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "pascal/source/BuildOptions.h"

namespace korvane {

class TKVDisplay;
class TkvPasFile;
class TkvPasUses;
class TkvRun;

// Everything a unit file is given before it is loaded: the options its
// loader passes on and what the uses entry says of it. A file read ahead
// with the same settings is the file the loader would have read.
struct TkvLoadSettings {
  // The settings of the unit `entry` names, loaded by `parent`.
  static TkvLoadSettings ForEntry(const TkvPasFile& parent, const TkvPasUses& entry);
  // Gives `file` every setting.
  void ApplyTo(TkvPasFile& file) const;
  bool operator==(const TkvLoadSettings&) const = default;
  // Whether a file read with these settings reads as one read with
  // `aOther`: what kind of file it is (own code, library, system) changes
  // nothing a worker does to it, so a worker may have guessed it wrong.
  bool ReadsAs(const TkvLoadSettings& aOther) const;

  TKVDisplay* display = nullptr;
  std::string projectBaseFolder;
  std::string userBaseFolder;
  bool fullScan = false;
  bool linkRef = false;
  bool refAll = false;
  bool loadUses = false;
  bool loadDFM = false;
  bool loadInclude = false;
  std::string tempDir;
  bool searchInSubDir = true;
  bool systemSearchInSubDir = true;
  std::vector<std::string> searchPath;
  std::vector<std::string> systemSearchPath;
  std::shared_ptr<const TkvBuildOptions> build;
  bool userBaseSearchInSubDir = true;
  bool ownRef = false;
  bool isDecompiledDCU = false;
  std::string fileDCU;
  bool isMainFile = false;
  bool isBaseCodeFile = false;
  bool isLibraryFile = false;
  bool isSystemFile = false;
};

// Worker threads that load unit files, tokenize them, put them through
// their directive pass and read a unit's head (its sections and interface
// declarations) ahead of the analysis, which asks for them by path as
// it loads its units, one at a time and in its own order. The run owns the
// pool; destroying it stops and joins the workers.
class TkvPreReader {
 public:
  TkvPreReader(TkvRun& aRun, unsigned aWorkers);
  ~TkvPreReader();
  TkvPreReader(const TkvPreReader&) = delete;
  TkvPreReader& operator=(const TkvPreReader&) = delete;

  // Queues `path` (an existing file) to be read with `settings`, unless it
  // is queued already. `clause` names the uses clause that lists it.
  void Request(const std::string& path, const TkvLoadSettings& settings, const void* clause);
  // The file read ahead for `path`, when it was read as with `settings`
  // (ReadsAs), given their kind of file; waits for a worker that is reading
  // it. Null when the caller is to read it in place: never asked for, not
  // started yet, read with other settings, or stopped by a halt.
  std::unique_ptr<TkvPasFile> Take(const std::string& path, const TkvLoadSettings& settings);
  // Waits until the workers have read every file queued so far.
  void WaitUntilIdle();

 private:
  enum class State { Queued, Running, Done };
  // The largest file the analysis reads ahead while it waits for a worker.
  static constexpr uintmax_t kHelpBytes = uintmax_t(256) << 10;
  struct Job {
    std::string path;
    TkvLoadSettings settings;
    const void* clause = nullptr;
    int32_t logLevel = 0;
    State state = State::Queued;
    // Set when the analysis waits for the file: the worker is behind, and
    // leaves the unit's head to the analysis.
    std::atomic<bool> awaited = false;
    // Set when the analysis found the file too large to read while it
    // waits, so that its size is asked once.
    bool tooLargeToHelp = false;
    std::unique_ptr<TkvPasFile> file;
  };
  void Work();
  // Takes the job a worker reads next out of the queue and marks it begun.
  Job& StartNext();
  // Reads a begun job outside `lock` and marks it done.
  void ReadStarted(Job& job, std::unique_lock<std::mutex>& lock);
  // Reads the job a worker would read next, when its file is small; false
  // when there is none such.
  bool HelpWithSmallFile(std::unique_lock<std::mutex>& lock);
  // Takes a queued job out of the queue.
  void Unqueue(Job& job);
  // What a worker does to one file: what Parse would do first.
  void Read(Job& job);

  TkvRun& FRun;
  std::mutex FMutex;
  // Workers wait for a job or for the stop; the analysis for a job's end.
  std::condition_variable FQueued;
  std::condition_variable FFinished;
  // The jobs no worker has begun, by the uses clause that listed them, the
  // newest clause last and each clause's units in the clause's order; no
  // clause is left empty.
  struct Clause {
    const void* clause;
    std::deque<Job*> jobs;
  };
  std::vector<Clause> FQueue;
  // By the path folded to one case.
  std::unordered_map<std::string, std::unique_ptr<Job>> FJobs;
  // The paths the analysis has taken or read itself, folded to one case:
  // a worker that meets one of them again in a uses clause leaves it.
  std::unordered_set<std::string> FTaken;
  size_t FRunning = 0;
  bool FStopping = false;
  std::vector<std::thread> FWorkers;
};

}  // namespace korvane
