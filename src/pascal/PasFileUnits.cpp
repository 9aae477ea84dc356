/*
 * Resolves the names in uses lists to files and loads those files into the run. FindUnitLocation
 * writes a path and the kind of unit into a uses entry; LoadUsesUnit needs that path, and either
 * links a file already in the run or creates, loads and parses a new one. Parsing a new file can
 * lead back here for its own uses, so loading is recursive, and the run-wide records of files and
 * missing units keep work from being repeated. The System unit has its own loader with a path
 * cached for the run, and forms are handed to the loader registered in the run state.
 */
#include <algorithm>
#include <filesystem>

#include "log/KvError.h"
#include "pascal/FileLookup.h"
#include "pascal/FormFileLoader.h"
#include "pascal/PasFile.h"
#include "pascal/PasObjects.h"
#include "pascal/RunState.h"

namespace korvane {

namespace {

// The existing file a path names, matched blind to case; "" when none.
std::string Existing(const std::string& path) {
  return path.empty() ? std::string() : FileLookup().ResolveExisting(path);
}

template <class T>
void AddOnce(std::vector<T*>& list, T* item) {
  if (std::find(list.begin(), list.end(), item) == list.end()) list.push_back(item);
}

}  // namespace

// Must run before Parse on the new file, because parsing reads these options; Parse_Unit tests
// FLinkRef, for example. FUserBaseSearchInSubDir and FOwnRef are not included, and LoadUsesUnit
// copies them itself.
void TkvPasFile::PassOnSearchAndOptions(TkvPasFile* loaded) const {
  loaded->FFullScan = FFullScan;
  loaded->FLinkRef = FLinkRef;
  loaded->FRefAll = FRefAll;
  loaded->FLoadUses = FLoadUses;
  loaded->FLoadDFM = FLoadDFM;
  loaded->FLoadInclude = FLoadInclude;
  loaded->FTempDir = FTempDir;
  loaded->FSearchInSubDir = FSearchInSubDir;
  loaded->FSystemSearchInSubDir = FSystemSearchInSubDir;
  loaded->FSearchPath = FSearchPath;
  loaded->FSystemSearchPath = FSystemSearchPath;
}

// Tries places in a fixed order and stops at the first hit. True means the question is settled,
// not that a file exists: a name already recorded as missing also gives true, with IsMiss set and
// Location empty.
bool TkvPasFile::FindUnitLocation(TkvPasUses* aUses) {
  if (IsHalted() || !aUses) return false;
  const std::string name = aUses->FName;
  const std::string namePas = name + ".Pas";
  try {
    if (LogPasses(DISPLAY_TYPE::dsDebug))
      Log(nullptr, "FindUnitLocation: [" + name + "] ", DISPLAY_TYPE::dsDebug);
    const std::string& userBase = UserBaseFolder.empty() ? ProjectBaseFolder : UserBaseFolder;
    auto found = [&](const std::string& path) {
      if (path.empty()) return false;
      aUses->Location = path;
      return true;
    };

    // Entries of a project file carry their own path. It is tried as an absolute path, then
    // relative to BaseFolder, then by a search below the user's base folder.
    if (aUses->IsProjectFile) {
      std::string location = ToSlashes(aUses->Location);
      if (!location.empty() && location[0] == '/' && found(Existing(location))) return true;
      // Dots are folded in the text alone, without reading the disk: "/a/b/" plus "../c/U.pas"
      // gives "/a/c/U.pas".
      std::string expanded =
          std::filesystem::path(BaseFolder + location).lexically_normal().string();
      if (found(Existing(expanded))) return true;
      if (FUserBaseSearchInSubDir && found(FindFile(location, userBase, true))) return true;
    } else {
      TkvRunState& run = RunState();
      // The folder of the using file comes first, and a unit found there takes over that file's
      // kind, with a main file counting as base code.
      if (found(Existing(BaseFolder + namePas))) {
        aUses->IsBase = IsBaseCodeFile || IsMainFile;
        aUses->IsLibrary = IsLibraryFile;
        aUses->IsSystem = IsSystemFile;
        return true;
      }
      // A file of this name already in the run is taken whatever its folder, together with its
      // kind, which avoids the folder searches below.
      if (TkvPasFile* loaded = run.LastFileNamed(namePas)) {
        aUses->Location = loaded->FileName;
        aUses->IsLibrary = loaded->IsLibraryFile;
        aUses->IsSystem = loaded->IsSystemFile;
        aUses->IsBase = loaded->IsBaseCodeFile || loaded->IsMainFile;
        return true;
      }
      // An earlier search for this name failed, so only the new reference is noted and the disk is
      // left alone.
      if (TkvMissFile* missing = run.MissingUnit(name)) {
        aUses->Location.clear();
        aUses->IsMiss = true;
        AddOnce(missing->RefList, this);
        return true;
      }
      // The search narrows with the kind of the using file. Base code looks in user, library and
      // system folders, library files in library and system folders, and system files in system
      // folders only.
      if (!IsSystemFile && !IsLibraryFile && FUserBaseSearchInSubDir &&
          found(FindFile(namePas, userBase, true))) {
        aUses->IsBase = true;
        return true;
      }
      if (!IsSystemFile && found(FindLibraryFileLocation(namePas))) {
        aUses->IsLibrary = true;
        return true;
      }
      if (found(FindSystemFileLocation(namePas))) {
        aUses->IsSystem = true;
        return true;
      }
      // A short name may stand for a scoped unit: "Forms" is tried as "Vcl.Forms.Pas" and so on.
      // The first match wins, so the order of the prefixes matters; FName keeps the short form.
      for (std::string_view prefix : UnitScopePrefixes) {
        if (IsHalted()) return false;
        if (found(FindSystemFileLocation(std::string(prefix) + "." + namePas))) {
          aUses->IsSystem = true;
          return true;
        }
      }
      // A compiled unit, turned into text by the dumper.
      auto decompiled = [&](std::string dcu, bool library) {
        aUses->FileDCU = dcu;
        if (dcu.empty()) return false;
        // FileDCU stays set even if no text comes out, while Location is cleared so that the entry
        // does not look resolved.
        if (!found(Existing(DecompileDCU(dcu)))) {
          aUses->Location.clear();
          return false;
        }
        (library ? aUses->IsLibrary : aUses->IsSystem) = true;
        aUses->IsDecompiledDCU = true;
        return true;
      };
      // Compiled units are a last resort, since each hit runs an external program. Library folders
      // again go before system folders.
      if (decompiled(FindLibraryFileLocation(name + ".DCU"), true)) return true;
      if (decompiled(FindSystemFileLocation(name + ".DCU"), false)) return true;
    }

    aUses->Location.clear();
    aUses->IsMiss = true;
    if (LogPasses(DISPLAY_TYPE::dsDebug))
      Log(nullptr, "FindUnitLocation: File Not Found! [" + name + "] ", DISPLAY_TYPE::dsDebug);
    AddOnce(RunState().AddMissingUnit(name)->RefList, this);
    return false;
  } catch (const std::exception& e) {
    Log(nullptr, "FindUnitLocation: [" + name + "] " + e.what(), DISPLAY_TYPE::dsWarning);
    return false;
  }
}

TkvPasFile* TkvPasFile::LoadUsesUnit(TkvPasUses* aUses) {
  if (IsHalted() || !aUses) return nullptr;
  const std::string name = aUses->FName;
  try {
    if (LogPasses(DISPLAY_TYPE::dsDebug))
      Log(nullptr, "LoadUsesUnit: [" + name + "] ", DISPLAY_TYPE::dsDebug);
    // Library and system files do not pull in their own units unless a full scan is on, which
    // limits how far the recursion goes.
    if ((IsSystemFile || IsLibraryFile) && !FFullScan) {
      if (LogPasses(DISPLAY_TYPE::dsDebug))
        Log(nullptr, "Skip Loading System & Library File: " + aUses->Location,
            DISPLAY_TYPE::dsDebug);
      return nullptr;
    }
    // System is handled ahead of the Location test, because LoadSystemFile finds its path by
    // itself.
    if (SameText(name, "System")) {
      TkvPasFile* system = LoadSystemFile();
      aUses->ObjectFile = system;
      if (system) AddOnce(system->RefUnits, this);
      return system;
    }
    if (aUses->Location.empty()) return nullptr;

    TkvPasFile* result = RunState().FirstFileWithPath(aUses->Location);
    if (result) {
      if (LogPasses(DISPLAY_TYPE::dsDebug))
        Log(nullptr, "LoadUsesUnit: [" + name + "] Found in UnitList", DISPLAY_TYPE::dsDebug);
      aUses->ObjectFile = result;
      AddOnce(FUnitList, result);
    } else if (std::string path = Existing(aUses->Location); !path.empty()) {
      // The entry already has a file although none in the run matches its path, so no second copy
      // is created.
      if (aUses->ObjectFile) return nullptr;
      if (LogPasses(DISPLAY_TYPE::dsDebug))
        Log(nullptr, "LoadUsesUnit: [" + name + "] Loading from " + path, DISPLAY_TYPE::dsDebug);
      result = Create(path, kvDisplay);
      result->ProcessSender = this;
      if (ProjectFile) {
        result->ProjectBaseFolder = ProjectFile->ProjectBaseFolder;
        result->UserBaseFolder = ProjectFile->UserBaseFolder;
      }
      PassOnSearchAndOptions(result);
      result->FUserBaseSearchInSubDir = FUserBaseSearchInSubDir;
      result->FOwnRef = FOwnRef;
      if (aUses->IsDecompiledDCU) {
        result->IsDecompiledDCU = true;
        result->FileDCU = aUses->FileDCU;
      }
      // The kind has to be set before Parse, since it decides how far the new file searches and
      // whether it loads its own units.
      result->IsMainFile = aUses->IsProjectFile;
      result->IsBaseCodeFile = aUses->IsBase;
      result->IsLibraryFile = aUses->IsLibrary;
      result->IsSystemFile = aUses->IsSystem;
      result->LoadFile(path);
      AddOnce(FUnitList, result);
      // Linked before Parse, because parsing may load further units whose uses lead back to this
      // one.
      aUses->ObjectFile = result;
      result->Parse();
    } else {
      Log(nullptr, "Unit File Not Found Unit=" + name + " " + aUses->Location,
          DISPLAY_TYPE::dsWarning);
      return nullptr;
    }
    // The back reference is added both for a reused file and for a new one.
    AddOnce(result->RefUnits, this);
    return result;
  } catch (const std::exception& e) {
    Log(nullptr, "LoadUsesUnit: [" + name + "] " + e.what(), DISPLAY_TYPE::dsWarning);
    return nullptr;
  }
}

TkvPasFile* TkvPasFile::LoadSystemFile() {
  if (IsHalted() || !FLoadUses) return nullptr;
  try {
    TkvRunState& run = RunState();
    // The path is searched once and then kept for the whole run. An empty result is not
    // remembered, so the next call searches again.
    if (run.GlobalSystemFilePath.empty())
      run.GlobalSystemFilePath = FindSystemFileLocation("System.Pas");
    const std::string path = run.GlobalSystemFilePath;
    if ((IsSystemFile || IsLibraryFile) && !FFullScan) {
      Log(nullptr, "Skip Loading System File: " + path, DISPLAY_TYPE::dsDebug);
      return nullptr;
    }
    if (TkvPasFile* loaded = path.empty() ? nullptr : run.FirstFileWithPath(path)) {
      Log(nullptr, "LoadUsesUnit: System Found in UnitList ", DISPLAY_TYPE::dsDebug);
      run.GlobalSystemFile = loaded;
      return loaded;
    }
    if (Existing(path).empty()) {
      Log(nullptr, "System Unit File Not Found in " + path, DISPLAY_TYPE::dsDebug);
      return nullptr;
    }
    Log(nullptr, "LoadUsesUnit: Loading System from " + path, DISPLAY_TYPE::dsInfo);
    TkvPasFile* system = Create(path, kvDisplay);
    // Published before parsing, so that code running during Parse can already see it.
    run.GlobalSystemFile = system;
    system->ProcessSender = this;
    system->IsSystemFile = true;
    system->LoadFile(path);
    PassOnSearchAndOptions(system);
    system->Parse();
    AddOnce(FUnitList, system);
    return system;
  } catch (const std::exception& e) {
    Log(nullptr, std::string("LoadSystemFile: ") + e.what(), DISPLAY_TYPE::dsWarning);
    return nullptr;
  }
}

void TkvPasFile::LoadDFMFile() {
  try {
    Log(nullptr, "LoadDFMFile: [" + DFMFile + "] ", DISPLAY_TYPE::dsDebug);
    if (DFMFile.empty()) {
      Log(nullptr, "No Associated DFM File With Unit " + FileName, DISPLAY_TYPE::dsWarning);
      return;
    }
    // With no loader registered, or when it returns null, DFMObject keeps its value.
    if (TkvFormFileLoader* loader = RunState().FormLoader)
      if (TkvDFMFile* form = loader->LoadDFMUnit(*this)) DFMObject = form;
  } catch (const std::exception& e) {
    Log(nullptr, std::string("LoadDFMFile: ") + e.what(), DISPLAY_TYPE::dsWarning);
  }
}

}  // namespace korvane
