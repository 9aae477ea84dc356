#include "pascal/RunState.h"

#include "pascal/FileLookup.h"
#include "pascal/PasFile.h"

namespace korvane {

TkvRunState& RunState() {
  static TkvRunState state;
  return state;
}

void ClearUnitList() {
  // Moved out first so a file's destructor never sees a half-emptied list.
  auto files = std::move(RunState().GlobalUnitList);
  RunState().GlobalUnitList.clear();
  files.clear();
  FileLookup().Clear();
}

}  // namespace korvane
