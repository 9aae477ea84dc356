#include "pascal/load/UnitLoader.h"

#include <algorithm>
#include <filesystem>

#include "log/KvError.h"
#include "pascal/load/FormFileLoader.h"
#include "pascal/model/PasObjects.h"
#include "pascal/run/Run.h"
#include "pascal/source/FileLookup.h"

namespace korvane {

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

template <class T>
void AddOnce(std::vector<T*>& list, T* item) {
  if (std::find(list.begin(), list.end(), item) == list.end()) list.push_back(item);
}

}  // namespace

std::string TkvUnitLoader::Existing(const std::string& path) {
  return path.empty() ? std::string() : FRun.Lookup.ResolveExisting(path);
}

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
}

bool TkvUnitLoader::FindUnitLocation(TkvPasUses* aUses) {
  if (IsHalted() || !aUses) return false;
  const std::string name = aUses->FName;
  const std::string namePas = name + ".Pas";
  try {
    if (LogPasses(DISPLAY_TYPE::dsDebug))
      Log(nullptr, "FindUnitLocation: [" + name + "] ", DISPLAY_TYPE::dsDebug);
    const std::string& userBase =
        FFile.UserBaseFolder.empty() ? FFile.ProjectBaseFolder : FFile.UserBaseFolder;
    auto found = [&](const std::string& path) {
      if (path.empty()) return false;
      aUses->Location = path;
      return true;
    };

    if (aUses->IsProjectFile) {
      std::string location = ToSlashes(aUses->Location);
      if (!location.empty() && location[0] == '/' && found(Existing(location))) return true;
      std::string expanded =
          std::filesystem::path(FFile.BaseFolder + location).lexically_normal().string();
      if (found(Existing(expanded))) return true;
      if (FFile.FUserBaseSearchInSubDir && found(FindFile(location, userBase, true))) return true;
    } else {
      TkvRun& run = FRun;
      if (found(Existing(FFile.BaseFolder + namePas))) {
        aUses->IsBase = FFile.IsBaseCodeFile || FFile.IsMainFile;
        aUses->IsLibrary = FFile.IsLibraryFile;
        aUses->IsSystem = FFile.IsSystemFile;
        return true;
      }
      if (TkvPasFile* loaded = run.LastFileNamed(namePas)) {
        aUses->Location = loaded->FileName;
        aUses->IsLibrary = loaded->IsLibraryFile;
        aUses->IsSystem = loaded->IsSystemFile;
        aUses->IsBase = loaded->IsBaseCodeFile || loaded->IsMainFile;
        return true;
      }
      if (TkvMissFile* missing = run.MissingUnit(name)) {
        aUses->Location.clear();
        aUses->IsMiss = true;
        AddOnce(missing->RefList, &FFile);
        return true;
      }
      if (!FFile.IsSystemFile && !FFile.IsLibraryFile && FFile.FUserBaseSearchInSubDir &&
          found(FindFile(namePas, userBase, true))) {
        aUses->IsBase = true;
        return true;
      }
      if (!FFile.IsSystemFile && found(FindLibraryFileLocation(namePas))) {
        aUses->IsLibrary = true;
        return true;
      }
      if (found(FindSystemFileLocation(namePas))) {
        aUses->IsSystem = true;
        return true;
      }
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

TkvPasFile* TkvUnitLoader::LoadUsesUnit(TkvPasUses* aUses) {
  if (IsHalted() || !aUses) return nullptr;
  const std::string name = aUses->FName;
  try {
    if (LogPasses(DISPLAY_TYPE::dsDebug))
      Log(nullptr, "LoadUsesUnit: [" + name + "] ", DISPLAY_TYPE::dsDebug);
    if ((FFile.IsSystemFile || FFile.IsLibraryFile) && !FFile.FFullScan) {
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
      result = TkvPasFile::Create(FRun, path, FFile.kvDisplay);
      result->ProcessSender = &FFile;
      if (FFile.ProjectFile) {
        result->ProjectBaseFolder = FFile.ProjectFile->ProjectBaseFolder;
        result->UserBaseFolder = FFile.ProjectFile->UserBaseFolder;
      }
      PassOnSearchAndOptions(result);
      result->FUserBaseSearchInSubDir = FFile.FUserBaseSearchInSubDir;
      result->FOwnRef = FFile.FOwnRef;
      if (aUses->IsDecompiledDCU) {
        result->IsDecompiledDCU = true;
        result->FileDCU = aUses->FileDCU;
      }
      result->IsMainFile = aUses->IsProjectFile;
      result->IsBaseCodeFile = aUses->IsBase;
      result->IsLibraryFile = aUses->IsLibrary;
      result->IsSystemFile = aUses->IsSystem;
      result->LoadFile(path);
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
    const std::string path = run.GlobalSystemFilePath;
    if ((FFile.IsSystemFile || FFile.IsLibraryFile) && !FFile.FFullScan) {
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
    if (TkvFormFileLoader* loader = FRun.FormLoader)
      if (TkvDFMFile* form = loader->LoadDFMUnit(FFile)) FFile.DFMObject = form;
  } catch (const std::exception& e) {
    Log(nullptr, std::string("LoadDFMFile: ") + e.what(), DISPLAY_TYPE::dsWarning);
  }
}

}  // namespace korvane
