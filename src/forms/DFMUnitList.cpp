#include "forms/DFMUnitList.h"

#include "forms/DFMFile.h"
#include "forms/DFMObjects.h"
#include "forms/FormSource.h"
#include "log/KvDisplay.h"
#include "log/KvError.h"
#include "pascal/run/Run.h"
#include "pascal/source/PasFile.h"

namespace korvane {

TkvDFMUnitList::TkvDFMUnitList() = default;
TkvDFMUnitList::~TkvDFMUnitList() = default;

TkvDFMFile* TkvDFMUnitList::Create(TKVDisplay* aDisplay) {
  FList.push_back(std::make_unique<TkvDFMFile>());
  FList.back()->kvDisplay = aDisplay;
  return FList.back().get();
}

void TkvDFMUnitList::ClearDFMList() {
  try {
    FByPath.clear();
    FList.clear();
    Problems.clear();
    FList.shrink_to_fit();
  } catch (const std::exception& e) {
    throw KvError(std::string("ClearDFMList: ") + e.what());
  }
}

void TkvDFMUnitList::NotePath(const std::string& aPath, TkvDFMFile* aFile) {
  if (!aPath.empty()) FByPath.emplace(FoldCase(aPath), aFile);
}

TkvDFMFile* TkvDFMUnitList::FindByPath(const std::string& aPath) const {
  auto it = FByPath.find(FoldCase(aPath));
  return it == FByPath.end() ? nullptr : it->second;
}

TkvDFMFile* TkvDFMUnitList::LoadDFMUnit(TkvPasFile& unit) {
  const std::string& named = unit.DFMFile;
  if (TkvDFMFile* loaded = FindByPath(named)) {
    if (unit.LogPasses(DISPLAY_TYPE::dsDebug))
      unit.Log(nullptr, "LoadDFMUnit: [" + named + "] Found in DFMUnitList", DISPLAY_TYPE::dsDebug);
    return loaded;
  }
  std::string form = unit.Run().Lookup.ResolveExisting(named);
  if (form.empty()) {
    unit.Log(nullptr, "DFM File Not Found: " + named, DISPLAY_TYPE::dsWarning);
    Problems.push_back(named + ": DFM File Not Found");
    return nullptr;
  }
  TkvFormSource source;
  const bool read = ReadFormSource(form, unit.FTempDir, unit.kvDisplay, source);
  TkvDFMFile* file = Create(unit.kvDisplay);
  file->FRun = &unit.Run();
  file->OriginalFilePath = named;
  file->TempFilePath = source.Path;
  try {
    // An unreadable form is tried once more, for the message the load gives.
    if (read)
      file->LoadFile(source.Path, std::move(source.Text));
    else
      file->LoadFile(form);
  } catch (const std::exception& e) {
    Problems.push_back(form + ": " + e.what());
    throw;
  }
  // Units name their form by a path they derive from their own name; a later
  // unit naming the same form finds it by that path. A form that failed to
  // load is never handed out.
  NotePath(named, file);
  NotePath(file->FileName, file);
  file->Parse();
  if (!file->ReadProblem().empty()) Problems.push_back(form + ": " + file->ReadProblem());
  return file;
}

}  // namespace korvane
