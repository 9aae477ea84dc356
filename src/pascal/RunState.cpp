/*
 * Keeps the state shared by the files of a run: the files themselves, two indexes over them that
 * ignore case, the records of missing units and two built-in types. NoteFileName enters a file
 * under its path and its base name, and the lookups answer from those indexes, walking the list
 * only when an entry no longer fits its file. The indexes hold raw pointers into lists that own
 * the objects, so index and list must be cleared together. Resetting is split: InitGlobals handles
 * flags and missing units, ClearUnitList the files.
 */
#include "pascal/RunState.h"

#include "log/KvError.h"
#include "pascal/FileLookup.h"
#include "pascal/PasFile.h"
#include "pascal/PasObjects.h"

namespace korvane {

// FindUnitLocation tries these in order and adds the dot itself. The size must equal the number of
// entries: a larger one would leave empty prefixes at the end, which would be tried as names
// starting with a dot.
const std::array<std::string_view, 27> UnitScopePrefixes = {"Vcl",
                                                            "Vcl.Samples",
                                                            "Vcl.Bind",
                                                            "Vcl.Imaging",
                                                            "Vcl.Shell",
                                                            "Vcl.Touch",
                                                            "Winapi",
                                                            "Winapi.Devices",
                                                            "WinAPI.Networking",
                                                            "WinAPI.UI",
                                                            "Web",
                                                            "Web.Win",
                                                            "System",
                                                            "System.Internal",
                                                            "System.net",
                                                            "System.Win",
                                                            "Data",
                                                            "Data.Win",
                                                            "Datasnap",
                                                            "Data.Bind",
                                                            "Data.Cloud",
                                                            "IBX",
                                                            "Datasnap.Win",
                                                            "Soap",
                                                            "Rest",
                                                            "XML",
                                                            "Xml.Internal"};

namespace {

std::string BaseNameOf(const std::string& path) {
  size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

TkvRunState::TkvRunState() = default;
TkvRunState::~TkvRunState() = default;

TkvRunState gRunState;

void CreateRunLists() {
  TkvRunState& run = RunState();
  // Setup runs only while the flag is unset, so later calls change nothing.
  if (run.UnitListCreated) return;
  run.UnitListCreated = true;
  run.GlobalHalt = false;
  run.GlobalSystemFilePath.clear();
  run.GlobalSystemFile = nullptr;
  run.FInternalType = std::make_unique<TkvPasType>(nullptr, nullptr);
  run.FInternalType->FName = "System.Internal";
  run.FWordType = std::make_unique<TkvPasType>(nullptr, nullptr);
  run.FWordType->FName = "System.Word";
  // Plain pointers to objects that the run state owns through FInternalType and FWordType; they
  // are valid only while those are not replaced.
  run.SystemInternalType = run.FInternalType.get();
  run.SystemWordType = run.FWordType.get();
  run.GlobalUndefList = std::make_unique<TkvPasBaseObjectList>(nullptr);
}

// Leaves loaded files alone. Clearing the system path makes LoadSystemFile search for it again.
void InitGlobals() {
  try {
    TkvRunState& run = RunState();
    run.GlobalHalt = false;
    if (run.GlobalUndefList) run.GlobalUndefList->Clear();
    run.GlobalMissUnitList.clear();
    // FMissing points at the records just destroyed, so it has to be emptied along with their
    // list.
    run.FMissing.clear();
    run.GlobalSystemFilePath.clear();
    run.GlobalSystemFile = nullptr;
    run.SystemInternalType = nullptr;
    run.SystemWordType = nullptr;
    run.GlobalProjectFile = nullptr;
  } catch (const std::exception& e) {
    throw KvError(std::string("InitGlobals: ") + e.what());
  }
}

void ClearUnitList() {
  try {
    TkvRunState& run = RunState();
    // Moved out first so a file's destructor never sees a half-emptied list.
    auto files = std::move(run.GlobalUnitList);
    // A container that was moved from has no guaranteed content, so it is emptied explicitly.
    run.GlobalUnitList.clear();
    // The indexes are emptied before the files are destroyed, so no lookup can return a file that
    // is going away.
    run.FByPath.clear();
    run.FByName.clear();
    files.clear();
    FileLookup().Clear();
  } catch (const std::exception& e) {
    throw KvError(std::string("ClearUnitList: ") + e.what());
  }
}

// Enters a file in both indexes with opposite rules for duplicates: the lowest UnitOrder keeps a
// path, the highest keeps a base name. If files 3 and 7 share a path, FirstFileWithPath gives 3
// and LastFileNamed gives 7. Unnamed files are not entered.
void TkvRunState::NoteFileName(TkvPasFile* file) {
  if (file->FileName.empty()) return;
  TkvPasFile*& byPath = FByPath[FoldCase(file->FileName)];
  if (!byPath || file->UnitOrder() < byPath->UnitOrder()) byPath = file;
  TkvPasFile*& byName = FByName[FoldCase(BaseNameOf(file->FileName))];
  if (!byName || file->UnitOrder() > byName->UnitOrder()) byName = file;
}

TkvPasFile* TkvRunState::FirstFileWithPath(const std::string& path) const {
  auto it = FByPath.find(FoldCase(path));
  if (it == FByPath.end()) return nullptr;  // every named file is noted
  // The key was made from the name at the time of noting, so the file's present name is compared
  // before the entry is trusted.
  if (FoldCase(it->second->FileName) == FoldCase(path)) return it->second;
  // A file renamed since it was noted: walk the list as the rule says.
  for (const auto& f : GlobalUnitList)
    if (FoldCase(f->FileName) == FoldCase(path)) return f.get();
  return nullptr;
}

TkvPasFile* TkvRunState::LastFileNamed(const std::string& fileName) const {
  std::string key = FoldCase(fileName);
  auto it = FByName.find(key);
  if (it == FByName.end()) return nullptr;  // every named file is noted
  if (FoldCase(BaseNameOf(it->second->FileName)) == key) return it->second;
  // Walks backwards so that the latest match wins, in line with the base name rule in
  // NoteFileName.
  for (auto f = GlobalUnitList.rbegin(); f != GlobalUnitList.rend(); ++f)
    if (FoldCase(BaseNameOf((*f)->FileName)) == key) return f->get();
  return nullptr;
}

TkvMissFile* TkvRunState::MissingUnit(const std::string& name) const {
  auto it = FMissing.find(FoldCase(name));
  return it == FMissing.end() ? nullptr : it->second;
}

// The list owns the record and the index only points to it. emplace does not replace an existing
// key, so adding a name twice makes two records, while MissingUnit goes on returning the first.
TkvMissFile* TkvRunState::AddMissingUnit(const std::string& name) {
  GlobalMissUnitList.push_back(std::make_unique<TkvMissFile>(name));
  TkvMissFile* record = GlobalMissUnitList.back().get();
  FMissing.emplace(FoldCase(name), record);
  return record;
}

namespace {

// Each file counts on exactly one side, so the two totals add up to the lines of the whole run.
// With 100 lines of base code, 50 of system and 30 of library code, false gives 100 and true gives
// 80.
int64_t CountLines(bool systemOrLibrary, const char* caller) {
  try {
    int64_t total = 0;
    for (const auto& f : RunState().GlobalUnitList) {
      if ((f->IsSystemFile || f->IsLibraryFile) != systemOrLibrary) continue;
      total += int64_t(f->Lines.size());
    }
    return total;
  } catch (const std::exception& e) {
    throw KvError(std::string(caller) + ": " + e.what());
  }
}

}  // namespace

int64_t GetTotalBaseLoc() {
  return CountLines(false, "GetTotalBaseLoc");
}

int64_t GetTotalSysLoc() {
  return CountLines(true, "GetTotalSysLoc");
}

}  // namespace korvane
