#include "pascal/load/UnitLoader.h"

#include <algorithm>
#include <filesystem>

#include "log/CaseText.h"
#include "log/KvError.h"
#include "pascal/load/FormFileLoader.h"
#include "pascal/load/PreReader.h"
#include "pascal/model/PasObjects.h"
#include "pascal/run/Run.h"
#include "pascal/source/FileLookup.h"

namespace korvane {

// Each entry is put before the unit name with a dot, so "Vcl" and "Forms" give "Vcl.Forms". An
// earlier entry wins when several would match, so the order is part of the result.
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

// Compares pointers, not contents, and keeps the order of first insertion. Loading the same unit
// through several entries therefore leaves one reference.
template <class T>
void AddOnce(std::vector<T*>& list, T* item) {
  if (std::find(list.begin(), list.end(), item) == list.end()) list.push_back(item);
}

}  // namespace

// An empty path gives an empty answer without a look-up, so callers may pass on the result of a
// failed search unchecked.
std::string TkvUnitLoader::Existing(const std::string& path) {
  return path.empty() ? std::string() : FRun.Lookup.ResolveExisting(path);
}

// Used for the System file, which has no uses entry to build a TkvLoadSettings from. It must run
// before Parse, and it leaves the kind flags and base folders to the caller.
void TkvUnitLoader::PassOnSearchAndOptions(TkvPasFile* loaded) const {
  loaded->FFullScan = FFile.FFullScan;
  loaded->FLinkRef = FFile.FLinkRef;
  loaded->FRefAll = FFile.FRefAll;
  loaded->FLoadUses = FFile.FLoadUses;
  loaded->FLoadDFM = FFile.FLoadDFM;
  loaded->FLoadInclude = FFile.FLoadInclude;
  loaded->FTempDir = FFile.FTempDir;
  loaded->FSearchInSubDir = FFile.FSearchInSubDir;
  loaded->FSystemSearchInSubDir = FFile.FSystemSearchInSubDir;
  loaded->FSearchPath = FFile.FSearchPath;
  loaded->FSystemSearchPath = FFile.FSystemSearchPath;
  loaded->FBuild = FFile.FBuild;
}

std::vector<std::string> TkvUnitLoader::UnitFileNames(const std::string& unitName) {
  // Free Pascal finds a unit in a .pp file as well.
  return {unitName + ".Pas", unitName + ".pp"};
}

std::vector<std::string> TkvUnitLoader::UnitScopes() const {
  // Project options replace the built-in list entirely: if they name no scopes, no scope is tried.
  if (FFile.FBuild) return FFile.FBuild->UnitScopes;
  return {UnitScopePrefixes.begin(), UnitScopePrefixes.end()};
}

bool TkvUnitLoader::FoundNearby(TkvPasUses* aUses, const std::string& fileName) {
  if (std::string path = Existing(FFile.BaseFolder + fileName); !path.empty()) {
    aUses->Location = path;
    aUses->IsBase = FFile.IsBaseCodeFile || FFile.IsMainFile;
    aUses->IsLibrary = FFile.IsLibraryFile;
    aUses->IsSystem = FFile.IsSystemFile;
    return true;
  }
  if (TkvPasFile* loaded = FQuiet ? nullptr : FRun.LastFileNamed(fileName)) {
    aUses->Location = loaded->FileName;
    aUses->IsLibrary = loaded->IsLibraryFile;
    aUses->IsSystem = loaded->IsSystemFile;
    aUses->IsBase = loaded->IsBaseCodeFile || loaded->IsMainFile;
    return true;
  }
  return false;
}

// Searches base folder, then library paths, then system paths, and the step that succeeds decides
// the kind flag. The kind of the asking file narrows this: a library file skips the base folder,
// and a system file looks on the system paths only, so neither is bound to a project unit of the
// same name by this step.
bool TkvUnitLoader::FoundOnPaths(TkvPasUses* aUses, const std::string& fileName) {
  const std::string& userBase =
      FFile.UserBaseFolder.empty() ? FFile.ProjectBaseFolder : FFile.UserBaseFolder;
  if (!FFile.IsSystemFile && !FFile.IsLibraryFile && FFile.FUserBaseSearchInSubDir) {
    if (std::string path = FindFile(fileName, userBase, true); !path.empty()) {
      aUses->Location = path;
      aUses->IsBase = true;
      return true;
    }
  }
  if (!FFile.IsSystemFile) {
    if (std::string path = FindLibraryFileLocation(fileName); !path.empty()) {
      aUses->Location = path;
      aUses->IsLibrary = true;
      return true;
    }
  }
  if (std::string path = FindSystemFileLocation(fileName); !path.empty()) {
    aUses->Location = path;
    aUses->IsSystem = true;
    return true;
  }
  return false;
}

// Keys are looked up in upper case, so the map must hold them that way. A listed file that no
// longer exists is no error: the caller goes on with the ordinary search.
bool TkvUnitLoader::FoundAsListed(TkvPasUses* aUses) {
  if (!FFile.FBuild) return false;
  const auto& listed = FFile.FBuild->UnitFiles;
  auto it = listed.find(UpperCase(aUses->FName));
  if (it == listed.end()) return false;
  std::string path = Existing(it->second);
  if (path.empty()) return false;
  aUses->Location = path;
  aUses->IsBase = true;
  return true;
}

template <class KnownMissing>
TkvUnitLoader::TkvSearch TkvUnitLoader::FoundBySearch(TkvPasUses* aUses,
                                                      const KnownMissing& aKnownMissing) {
  if (FoundAsListed(aUses)) return TkvSearch::Found;
  const std::string name = aUses->FName;
  const std::vector<std::string> fileNames = UnitFileNames(name);
  for (const std::string& fileName : fileNames)
    if (FoundNearby(aUses, fileName)) return TkvSearch::Found;
  if (aKnownMissing()) return TkvSearch::Found;
  for (const std::string& fileName : fileNames)
    if (FoundOnPaths(aUses, fileName)) return TkvSearch::Found;
  // As the compiler does: the name with each unit scope in front, the
  // entry keeping the name as written.
  for (const std::string& scope : UnitScopes()) {
    for (const std::string& fileName : UnitFileNames(scope + "." + name)) {
      if (IsHalted()) return TkvSearch::Halted;
      if (FoundNearby(aUses, fileName) || FoundOnPaths(aUses, fileName)) return TkvSearch::Found;
    }
  }
  return TkvSearch::NotFound;
}

bool TkvUnitLoader::FindUnitLocation(TkvPasUses* aUses) {
  if (IsHalted() || !aUses) return false;
  const std::string name = aUses->FName;
  try {
    if (LogPasses(DISPLAY_TYPE::dsDebug))
      Log(nullptr, "FindUnitLocation: [" + name + "] ", DISPLAY_TYPE::dsDebug);
    auto found = [&](const std::string& path) {
      if (path.empty()) return false;
      aUses->Location = path;
      return true;
    };

    if (aUses->IsProjectFile) {
      const std::string& userBase =
          FFile.UserBaseFolder.empty() ? FFile.ProjectBaseFolder : FFile.UserBaseFolder;
      std::string location = ToSlashes(aUses->Location);
      if (!location.empty() && location[0] == '/' && found(Existing(location))) return true;
      std::string expanded =
          std::filesystem::path(FFile.BaseFolder + location).lexically_normal().string();
      if (found(Existing(expanded))) return true;
      if (FFile.FUserBaseSearchInSubDir && found(FindFile(location, userBase, true))) return true;
    } else {
      const auto knownMissing = [&] {
        TkvMissFile* missing = FRun.MissingUnit(name);
        if (!missing) return false;
        aUses->Location.clear();
        aUses->IsMiss = true;
        AddOnce(missing->RefList, &FFile);
        return true;
      };
      if (const TkvSearch search = FoundBySearch(aUses, knownMissing);
          search != TkvSearch::NotFound)
        return search == TkvSearch::Found;
      // A compiled unit, turned into text by the dumper.
      auto decompiled = [&](std::string dcu, bool library) {
        aUses->FileDCU = dcu;
        if (dcu.empty()) return false;
        if (!found(Existing(DecompileDCU(dcu)))) {
          aUses->Location.clear();
          return false;
        }
        (library ? aUses->IsLibrary : aUses->IsSystem) = true;
        aUses->IsDecompiledDCU = true;
        return true;
      };
      if (decompiled(FindLibraryFileLocation(name + ".DCU"), true)) return true;
      if (decompiled(FindSystemFileLocation(name + ".DCU"), false)) return true;
    }

    aUses->Location.clear();
    aUses->IsMiss = true;
    if (LogPasses(DISPLAY_TYPE::dsDebug))
      Log(nullptr, "FindUnitLocation: File Not Found! [" + name + "] ", DISPLAY_TYPE::dsDebug);
    AddOnce(FRun.AddMissingUnit(name, !aUses->IsProjectFile)->RefList, &FFile);
    return false;
  } catch (const std::exception& e) {
    Log(nullptr, "FindUnitLocation: [" + name + "] " + e.what(), DISPLAY_TYPE::dsWarning);
    return false;
  }
}

void TkvUnitLoader::ReadAhead(TkvPasUses* aUses) {
  TkvPreReader* reader = FRun.PreReader();
  if (!reader || IsHalted() || !aUses || aUses->IsMiss || aUses->ObjectFile ||
      aUses->IsDecompiledDCU || aUses->Location.empty() || SameText(aUses->FName, "System"))
    return;
  // Units this file never loads are not read either.
  if (!FFile.FLoadUses || FFile.LoadsNoUsedUnits()) return;
  if (FRun.FirstFileWithPath(aUses->Location)) return;
  if (std::string path = Existing(aUses->Location); !path.empty())
    reader->Request(path, TkvLoadSettings::ForEntry(FFile, *aUses), aUses->FParent);
}

void TkvUnitLoader::ReadAheadLikely(const TkvPasUses& aEntry) {
  TkvPreReader* reader = FRun.PreReader();
  if (!reader || IsHalted() || aEntry.IsProjectFile || SameText(aEntry.FName, "System")) return;
  if (!FFile.FLoadUses || FFile.LoadsNoUsedUnits()) return;
  TkvPasUses probe(aEntry.FParent, &FFile);
  probe.FName = aEntry.FName;
  if (!TkvUnitLoader(FFile, Quietly{}).FoundLikely(probe)) return;
  TkvLoadSettings settings = TkvLoadSettings::ForEntry(FFile, probe);
  // A file on a worker has no project yet: it was read with the project's
  // base folders.
  settings.projectBaseFolder = FFile.ProjectBaseFolder;
  settings.userBaseFolder = FFile.UserBaseFolder;
  reader->Request(probe.Location, settings, aEntry.FParent);
}

bool TkvUnitLoader::FoundLikely(TkvPasUses& aProbe) {
  // FindUnitLocation's steps without the missing units and compiled units.
  return FoundBySearch(&aProbe, [] { return false; }) == TkvSearch::Found;
}

TkvPasFile* TkvUnitLoader::LoadUsesUnit(TkvPasUses* aUses) {
  if (IsHalted() || !aUses) return nullptr;
  // Asked at every search through a used unit that is not loaded: nothing
  // is copied on the way to the answer.
  const std::string& name = aUses->FName.str();
  try {
    if (LogPasses(DISPLAY_TYPE::dsDebug))
      Log(nullptr, "LoadUsesUnit: [" + name + "] ", DISPLAY_TYPE::dsDebug);
    if (FFile.LoadsNoUsedUnits()) {
      if (LogPasses(DISPLAY_TYPE::dsDebug))
        Log(nullptr, "Skip Loading System & Library File: " + aUses->Location,
            DISPLAY_TYPE::dsDebug);
      return nullptr;
    }
    if (SameText(name, "System")) {
      TkvPasFile* system = LoadSystemFile();
      aUses->ObjectFile = system;
      if (system) AddOnce(system->RefUnits, &FFile);
      return system;
    }
    if (aUses->Location.empty()) return nullptr;

    TkvPasFile* result = FRun.FirstFileWithPath(aUses->Location);
    if (result) {
      if (LogPasses(DISPLAY_TYPE::dsDebug))
        Log(nullptr, "LoadUsesUnit: [" + name + "] Found in UnitList", DISPLAY_TYPE::dsDebug);
      aUses->ObjectFile = result;
      AddOnce(FFile.FUnitList, result);
    } else if (std::string path = Existing(aUses->Location); !path.empty()) {
      if (aUses->ObjectFile) return nullptr;
      if (LogPasses(DISPLAY_TYPE::dsDebug))
        Log(nullptr, "LoadUsesUnit: [" + name + "] Loading from " + path, DISPLAY_TYPE::dsDebug);
      const TkvLoadSettings settings = TkvLoadSettings::ForEntry(FFile, *aUses);
      TkvPreReader* reader = FRun.PreReader();
      if (std::unique_ptr<TkvPasFile> ready = reader ? reader->Take(path, settings) : nullptr) {
        ready->ProcessSender = &FFile;
        result = TkvPasFile::Adopt(FRun, std::move(ready));
      } else {
        result = TkvPasFile::Create(FRun, path, FFile.kvDisplay);
        result->ProcessSender = &FFile;
        settings.ApplyTo(*result);
        result->LoadFile(path);
      }
      AddOnce(FFile.FUnitList, result);
      aUses->ObjectFile = result;
      result->Parse();
    } else {
      Log(nullptr, "Unit File Not Found Unit=" + name + " " + aUses->Location,
          DISPLAY_TYPE::dsWarning);
      return nullptr;
    }
    AddOnce(result->RefUnits, &FFile);
    return result;
  } catch (const std::exception& e) {
    Log(nullptr, "LoadUsesUnit: [" + name + "] " + e.what(), DISPLAY_TYPE::dsWarning);
    return nullptr;
  }
}

TkvPasFile* TkvUnitLoader::LoadSystemFile() {
  if (IsHalted() || !FFile.FLoadUses) return nullptr;
  try {
    TkvRun& run = FRun;
    if (run.GlobalSystemFilePath.empty())
      run.GlobalSystemFilePath = FindSystemFileLocation("System.Pas");
    const std::string& path = run.GlobalSystemFilePath;
    // Asked at every look-up that may end in System while no System file
    // is loaded: the message is built only when it is written.
    if (FFile.LoadsNoUsedUnits()) {
      if (LogPasses(DISPLAY_TYPE::dsDebug))
        Log(nullptr, "Skip Loading System File: " + path, DISPLAY_TYPE::dsDebug);
      return nullptr;
    }
    if (TkvPasFile* loaded = path.empty() ? nullptr : run.FirstFileWithPath(path)) {
      Log(nullptr, "LoadUsesUnit: System Found in UnitList ", DISPLAY_TYPE::dsDebug);
      run.GlobalSystemFile = loaded;
      return loaded;
    }
    if (Existing(path).empty()) {
      if (LogPasses(DISPLAY_TYPE::dsDebug))
        Log(nullptr, "System Unit File Not Found in " + path, DISPLAY_TYPE::dsDebug);
      return nullptr;
    }
    Log(nullptr, "LoadUsesUnit: Loading System from " + path, DISPLAY_TYPE::dsInfo);
    TkvPasFile* system = TkvPasFile::Create(FRun, path, FFile.kvDisplay);
    run.GlobalSystemFile = system;
    system->ProcessSender = &FFile;
    system->IsSystemFile = true;
    system->LoadFile(path);
    PassOnSearchAndOptions(system);
    system->Parse();
    AddOnce(FFile.FUnitList, system);
    return system;
  } catch (const std::exception& e) {
    Log(nullptr, std::string("LoadSystemFile: ") + e.what(), DISPLAY_TYPE::dsWarning);
    return nullptr;
  }
}

void TkvUnitLoader::LoadDFMFile() {
  try {
    Log(nullptr, "LoadDFMFile: [" + FFile.DFMFile + "] ", DISPLAY_TYPE::dsDebug);
    if (FFile.DFMFile.empty()) {
      Log(nullptr, "No Associated DFM File With Unit " + FFile.FileName, DISPLAY_TYPE::dsWarning);
      return;
    }
    // Without a form loader, or when it returns null, DFMObject keeps its previous value.
    if (TkvFormFileLoader* loader = FRun.FormLoader)
      if (TkvDFMFile* form = loader->LoadDFMUnit(FFile)) FFile.DFMObject = form;
  } catch (const std::exception& e) {
    Log(nullptr, std::string("LoadDFMFile: ") + e.what(), DISPLAY_TYPE::dsWarning);
  }
}

}  // namespace korvane
