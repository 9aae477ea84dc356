#pragma once

#include <memory>
#include <string>
#include <vector>

namespace korvane {

class TkvPasFile;

// The state one analysis run shares between all its files.
struct TkvRunState {
  // Set once the first file of a run created the shared lists.
  bool UnitListCreated = false;
  // Owns every source file of the run, in order of construction.
  std::vector<std::unique_ptr<TkvPasFile>> GlobalUnitList;
  TkvPasFile* GlobalProjectFile = nullptr;
  bool GlobalHalt = false;
  // The definitions file; empty means kvdefs.ini in the program folder.
  std::string DefinitionsFile;
};

TkvRunState& RunState();

inline bool IsHalted() {
  return RunState().GlobalHalt;
}

// Frees every file of the run.
void ClearUnitList();

}  // namespace korvane
