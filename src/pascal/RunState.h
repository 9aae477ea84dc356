#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace korvane {

class TkvPasFile;
class TkvPasType;
class TkvPasBaseObjectList;
class TkvMissFile;
class TkvFormFileLoader;

// The unit-scope prefixes tried, in order, for a unit found by no other means.
extern const std::array<std::string_view, 27> UnitScopePrefixes;

// The state one analysis run shares between all its files.
struct TkvRunState {
  TkvRunState();
  ~TkvRunState();

  // Set once the first file of a run created the shared lists.
  bool UnitListCreated = false;
  // Owns every source file of the run, in order of construction.
  std::vector<std::unique_ptr<TkvPasFile>> GlobalUnitList;
  // Unit names that could not be located, in order of first failure.
  std::vector<std::unique_ptr<TkvMissFile>> GlobalMissUnitList;
  TkvPasFile* GlobalProjectFile = nullptr;
  TkvPasFile* GlobalSystemFile = nullptr;
  std::string GlobalSystemFilePath;
  bool GlobalHalt = false;
  // Placeholders that resolution hands out for compiler-internal names.
  TkvPasType* SystemInternalType = nullptr;
  TkvPasType* SystemWordType = nullptr;
  // Identifiers that resolved nowhere.
  std::unique_ptr<TkvPasBaseObjectList> GlobalUndefList;
  // The definitions file; empty means kvdefs.ini in the program folder.
  std::string DefinitionsFile;
  // Reads the form files units name; without it no form file is read.
  TkvFormFileLoader* FormLoader = nullptr;

  // Fast answers to the look-ups the loader makes for every uses entry;
  // each gives the same file as a walk of GlobalUnitList would.
  // The first file of the list with this full path (blind to case).
  TkvPasFile* FirstFileWithPath(const std::string& path) const;
  // The last file of the list whose name without folder is `fileName`.
  TkvPasFile* LastFileNamed(const std::string& fileName) const;
  // The first missing-unit record with this unit name.
  TkvMissFile* MissingUnit(const std::string& name) const;
  TkvMissFile* AddMissingUnit(const std::string& name);
  // Called whenever a file of the list gets its name.
  void NoteFileName(TkvPasFile* file);

 private:
  friend void ClearUnitList();
  friend void CreateRunLists();
  friend void InitGlobals();
  std::unique_ptr<TkvPasType> FInternalType;
  std::unique_ptr<TkvPasType> FWordType;
  std::unordered_map<std::string, TkvPasFile*> FByPath;
  std::unordered_map<std::string, TkvPasFile*> FByName;
  std::unordered_map<std::string, TkvMissFile*> FMissing;
};

// The one run state of the process; parsers ask it on every step.
extern TkvRunState gRunState;
inline TkvRunState& RunState() {
  return gRunState;
}

inline bool IsHalted() {
  return gRunState.GlobalHalt;
}

// Makes the shared lists and placeholders on the first file of a run.
void CreateRunLists();
// Starts a new analysis: clears the halt flag, the missing and undefined
// records, the System unit and the project; the loaded files stay.
void InitGlobals();
// Frees every file of the run.
void ClearUnitList();
// Lines of the project's own files, and of the system and library files.
int64_t GetTotalBaseLoc();
int64_t GetTotalSysLoc();

}  // namespace korvane
