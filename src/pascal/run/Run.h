#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "pascal/model/PasObjectLists.h"
#include "pascal/source/FileLookup.h"
#include "pascal/source/IncludeTexts.h"

namespace korvane {

class TkvPasFile;
class TkvPasType;
class TkvMissFile;
class TkvFormFileLoader;
class TkvPreReader;
class TkvHeapPrefault;

// Told of each file whose analysis (reading, parsing, resolution) has just
// ended, while what it made is still warm in the cache.
class TkvFileWatcher {
 public:
  virtual ~TkvFileWatcher() = default;
  virtual void FileAnalysed(const TkvPasFile& aFile) = 0;
};

// The state one analysis run shares between all its files. The analysis
// driver owns it and every file of the run points to it, so two runs never
// see each other's files, records or folder listings.
class TkvRun {
 public:
  TkvRun();
  ~TkvRun();
  TkvRun(const TkvRun&) = delete;
  TkvRun& operator=(const TkvRun&) = delete;

  bool IsHalted() const { return GlobalHalt.load(std::memory_order_relaxed); }

  // Makes the shared lists and placeholders on the first file of a run.
  void CreateRunLists();
  // Starts a new analysis: clears the halt flag, the missing and undefined
  // records, the System unit and the project; the loaded files stay.
  void InitGlobals();
  // Frees every file of the run and forgets the folder listings; the next
  // file made starts a new run with fresh placeholders.
  void ClearUnitList();
  // Lines of the project's own files, and of the system and library files.
  int64_t GetTotalBaseLoc() const;
  int64_t GetTotalSysLoc() const;

  // Set once the first file of a run created the shared lists.
  bool UnitListCreated = false;
  // Texts read once a run: include files and the definitions file. Before
  // the files: their lines view these texts, so they go after them.
  TkvIncludeTexts IncludeTexts;
  // Owns every source file of the run, in order of construction.
  std::vector<std::unique_ptr<TkvPasFile>> GlobalUnitList;
  // Unit names that could not be located, in order of first failure.
  std::vector<std::unique_ptr<TkvMissFile>> GlobalMissUnitList;
  TkvPasFile* GlobalProjectFile = nullptr;
  TkvPasFile* GlobalSystemFile = nullptr;
  std::string GlobalSystemFilePath;
  // Set by a stop request; worker threads read it too.
  std::atomic<bool> GlobalHalt = false;
  // Placeholders that resolution hands out for compiler-internal names.
  TkvPasType* SystemInternalType = nullptr;
  TkvPasType* SystemWordType = nullptr;
  // Identifiers that resolved nowhere.
  std::unique_ptr<TkvPasBaseObjectList> GlobalUndefList;
  // The definitions file; empty means kvdefs.ini in the program folder.
  std::string DefinitionsFile;
  // Folder listings, read once per run.
  TkvFileLookup Lookup;
  // Reads the form files of units; none are read without it.
  TkvFormFileLoader* FormLoader = nullptr;
  // Told of each file as its analysis ends; none when null.
  TkvFileWatcher* FileWatcher = nullptr;

  // Fast answers to the look-ups the loader makes for every uses entry;
  // each gives the same file as a walk of GlobalUnitList would.
  // The first file of the list with this full path (blind to case).
  TkvPasFile* FirstFileWithPath(const std::string& path) const;
  // The last file of the list whose name without folder is `fileName`.
  TkvPasFile* LastFileNamed(const std::string& fileName) const;
  // The missing-unit record of a unit name that was searched for by name
  // and not found (a failed in-clause path says nothing about the name).
  TkvMissFile* MissingUnit(const std::string& name) const;
  // The one record of this unit name, made when there is none yet.
  TkvMissFile* AddMissingUnit(const std::string& name, bool searchedByName = true);
  // Called whenever a file of the list gets its name. A unit recorded
  // missing that is loaded after all is no longer missing: the uses entries
  // that found nothing by its name take the file, as a look-up among the
  // loaded files would have given it to them.
  void NoteFileName(TkvPasFile* file);
  // True the first time a search folder that could not be read is reported.
  bool FirstProblemWithFolder(const std::string& folder);

  // How many threads the run may use: with more than one, units are read,
  // tokenized and put through their directive pass on worker threads ahead
  // of the analysis, which stays on the calling thread. 0 means one per core.
  void SetJobs(unsigned jobs);
  unsigned Jobs() const { return FJobs; }
  // The workers that read ahead, started on first use; null with one job.
  TkvPreReader* PreReader();
  // Stops the workers and frees what they read that was never taken.
  void StopPreReading();

 private:
  unsigned FJobs = 1;
  std::unique_ptr<TkvPreReader> FPreReader;
  std::unique_ptr<TkvHeapPrefault> FHeapPrefault;
  std::unique_ptr<TkvPasType> FInternalType;
  std::unique_ptr<TkvPasType> FWordType;
  std::unordered_map<std::string, TkvPasFile*> FByPath;
  std::unordered_map<std::string, TkvPasFile*> FByName;
  void ResolveMissing(TkvPasFile* file);

  std::unordered_map<std::string, TkvMissFile*> FMissing;
  std::unordered_set<std::string> FSearchedByName;
  std::unordered_set<std::string> FReportedFolders;
};

}  // namespace korvane
