/*
 * Keeps the state shared by one analysis run: the loaded files, indexes to find them by path or
 * name, records of units not found, and the background pre-reader. Files are entered in the
 * indexes through NoteFileName, which also settles earlier misses that the new file answers.
 * Look-ups then go through the folded-case indexes and walk the whole list only when an indexed
 * file has since been renamed. CreateRunLists works once until ClearUnitList resets its flag.
 */
#include "pascal/run/Run.h"

#include <algorithm>
#include <thread>

#include "log/CaseText.h"
#include "log/FilePaths.h"
#include "log/HeapPages.h"
#include "log/KvError.h"
#include "pascal/load/PreReader.h"
#include "pascal/model/PasObjects.h"
#include "pascal/source/PasFile.h"

namespace korvane {

TkvRun::TkvRun() = default;

TkvRun::~TkvRun() {
  // Files refer to the run while they are freed.
  ClearUnitList();
}

void TkvRun::SetJobs(unsigned jobs) {
  // The pre-reader is built for a fixed job count, so the old one is dropped and the next
  // PreReader call makes one with the new count.
  StopPreReading();
  // Zero means one job per hardware thread; hardware_concurrency may itself return 0, hence the
  // minimum of 1.
  FJobs = jobs ? jobs : std::max(1u, std::thread::hardware_concurrency());
}

// Made on first request and kept until StopPreReading. With 4 jobs it is given 3; with one job
// there is none, so callers must accept nullptr.
TkvPreReader* TkvRun::PreReader() {
  if (FJobs <= 1) return nullptr;
  if (!FPreReader) {
    FPreReader = std::make_unique<TkvPreReader>(*this, FJobs - 1);
    FHeapPrefault = std::make_unique<TkvHeapPrefault>();
  }
  return FPreReader.get();
}

void TkvRun::StopPreReading() {
  FPreReader.reset();
  FHeapPrefault.reset();
}

void TkvRun::CreateRunLists() {
  if (UnitListCreated) return;
  UnitListCreated = true;
  GlobalHalt = false;
  GlobalSystemFilePath.clear();
  GlobalSystemFile = nullptr;
  FInternalType = std::make_unique<TkvPasType>(nullptr, nullptr);
  FInternalType->FName = "System.Internal";
  FWordType = std::make_unique<TkvPasType>(nullptr, nullptr);
  FWordType->FName = "System.Word";
  SystemInternalType = FInternalType.get();
  SystemWordType = FWordType.get();
  GlobalUndefList = std::make_unique<TkvPasBaseObjectList>(nullptr);
}

// Leaves the loaded files and UnitListCreated alone. The system type pointers become null here,
// and CreateRunLists returns early while that flag is set, so ClearUnitList must run before it can
// fill them again.
void TkvRun::InitGlobals() {
  try {
    StopPreReading();
    GlobalHalt = false;
    if (GlobalUndefList) GlobalUndefList->Clear();
    GlobalMissUnitList.clear();
    FMissing.clear();
    FSearchedByName.clear();
    GlobalSystemFilePath.clear();
    GlobalSystemFile = nullptr;
    SystemInternalType = nullptr;
    SystemWordType = nullptr;
    GlobalProjectFile = nullptr;
  } catch (const std::exception& e) {
    throw KvError(std::string("InitGlobals: ") + e.what());
  }
}

void TkvRun::ClearUnitList() {
  try {
    StopPreReading();
    // Moved out first so a file's destructor never sees a half-emptied list.
    auto files = std::move(GlobalUnitList);
    GlobalUnitList.clear();
    FByPath.clear();
    FByName.clear();
    files.clear();
    IncludeTexts.Clear();
    Lookup.Clear();
    FReportedFolders.clear();
    UnitListCreated = false;
  } catch (const std::exception& e) {
    throw KvError(std::string("ClearUnitList: ") + e.what());
  }
}

// FByPath keeps the file with the lowest UnitOrder and FByName the one with the highest: of orders
// 3 and 7 under the same name, the name index holds 7. This matches the first and last that the
// list walks below return.
void TkvRun::NoteFileName(TkvPasFile* file) {
  if (file->FileName.empty()) return;
  TkvPasFile*& byPath = FByPath[FoldCase(file->FileName)];
  if (!byPath || file->UnitOrder() < byPath->UnitOrder()) byPath = file;
  TkvPasFile*& byName = FByName[FoldCase(ExtractFileName(file->FileName))];
  if (!byName || file->UnitOrder() > byName->UnitOrder()) byName = file;
  if (!FMissing.empty()) ResolveMissing(file);
}

void TkvRun::ResolveMissing(TkvPasFile* file) {
  const std::string fileName = ExtractFileName(file->FileName);
  const size_t dot = fileName.find_last_of('.');
  // The look-up by name finds units as NAME.pas only.
  if (dot == std::string::npos || !SameText(fileName.substr(dot), ".pas")) return;
  // Only the last extension is cut, so "A.B.pas" gives the dotted unit name "A.B".
  const std::string name = fileName.substr(0, dot);
  auto it = FMissing.find(FoldCase(name));
  if (it == FMissing.end()) return;
  TkvMissFile* record = it->second;
  auto takesTheFile = [&](TkvPasUses& entry) {
    if (!entry.IsMiss || entry.IsProjectFile || !SameText(entry.FName, name)) return false;
    entry.Location = file->FileName;
    entry.IsMiss = false;
    entry.IsLibrary = file->IsLibraryFile;
    entry.IsSystem = file->IsSystemFile;
    entry.IsBase = file->IsBaseCodeFile || file->IsMainFile;
    return true;
  };
  // A referrer leaves the record once none of its uses entries for this name is still missing.
  // Project-file entries are not taken over, so one that is missing keeps its referrer here.
  std::erase_if(record->RefList, [&](TkvPasFile* referrer) {
    if (!referrer) return false;
    bool stillMissing = false;
    for (TkvPasUsesList* list :
         {referrer->FInterface ? &referrer->FInterface->UsesList : nullptr,
          referrer->FImplementation ? &referrer->FImplementation->UsesList : nullptr}) {
      if (!list) continue;
      for (const auto& entry : *list)
        if (!takesTheFile(*entry) && entry->IsMiss && SameText(entry->FName, name))
          stillMissing = true;
    }
    return !stillMissing;
  });
  // Forgetting the search makes MissingUnit return nullptr, even if some referrers remain. It
  // comes before the erase below, which would invalidate the iterator.
  FSearchedByName.erase(it->first);
  if (!record->RefList.empty()) return;
  FMissing.erase(it);
  // The list owns the record, so its index entry goes first.
  std::erase_if(GlobalMissUnitList, [&](const auto& owned) { return owned.get() == record; });
}

bool TkvRun::FirstProblemWithFolder(const std::string& folder) {
  return FReportedFolders.insert(folder).second;
}

TkvPasFile* TkvRun::FirstFileWithPath(const std::string& path) const {
  auto it = FByPath.find(FoldCase(path));
  if (it == FByPath.end()) return nullptr;  // every named file is noted
  if (FoldCase(it->second->FileName) == FoldCase(path)) return it->second;
  // A file renamed since it was noted: walk the list as the rule says.
  for (const auto& f : GlobalUnitList)
    if (FoldCase(f->FileName) == FoldCase(path)) return f.get();
  return nullptr;
}

TkvPasFile* TkvRun::LastFileNamed(const std::string& fileName) const {
  std::string key = FoldCase(fileName);
  auto it = FByName.find(key);
  if (it == FByName.end()) return nullptr;  // every named file is noted
  if (FoldCase(ExtractFileName(it->second->FileName)) == key) return it->second;
  for (auto f = GlobalUnitList.rbegin(); f != GlobalUnitList.rend(); ++f)
    if (FoldCase(ExtractFileName((*f)->FileName)) == key) return f->get();
  return nullptr;
}

// A miss counts only after a search by name; a unit recorded without one gives nullptr.
TkvMissFile* TkvRun::MissingUnit(const std::string& name) const {
  const std::string key = FoldCase(name);
  if (!FSearchedByName.contains(key)) return nullptr;
  auto it = FMissing.find(key);
  return it == FMissing.end() ? nullptr : it->second;
}

TkvMissFile* TkvRun::AddMissingUnit(const std::string& name, bool searchedByName) {
  const std::string key = FoldCase(name);
  if (searchedByName) FSearchedByName.insert(key);
  // A repeated name shares one record, whose address stays valid as the list grows because the
  // list holds pointers.
  if (auto it = FMissing.find(key); it != FMissing.end()) return it->second;
  GlobalMissUnitList.push_back(std::make_unique<TkvMissFile>(name));
  TkvMissFile* record = GlobalMissUnitList.back().get();
  FMissing.emplace(key, record);
  return record;
}

namespace {

int64_t CountLines(const TkvRun& run, bool systemOrLibrary, const char* caller) {
  try {
    int64_t total = 0;
    for (const auto& f : run.GlobalUnitList) {
      // Each file falls on exactly one side, so the two totals together cover every loaded file
      // once.
      if ((f->IsSystemFile || f->IsLibraryFile) != systemOrLibrary) continue;
      total += int64_t(f->Lines.size());
    }
    return total;
  } catch (const std::exception& e) {
    throw KvError(std::string(caller) + ": " + e.what());
  }
}

}  // namespace

int64_t TkvRun::GetTotalBaseLoc() const {
  return CountLines(*this, false, "GetTotalBaseLoc");
}

int64_t TkvRun::GetTotalSysLoc() const {
  return CountLines(*this, true, "GetTotalSysLoc");
}

}  // namespace korvane
