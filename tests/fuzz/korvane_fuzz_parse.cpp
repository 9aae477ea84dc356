// Parses arbitrary text as a source file: directives, unit structure, uses
// clauses and the walk over declarations. Units are located but not loaded.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "FuzzInput.h"
#include "pascal/PasFile.h"
#include "pascal/RunState.h"

using namespace korvane;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<std::string> lines = FuzzLines(data, size);
  RunState().DefinitionsFile = "/nonexistent/kvdefs.ini";
  TkvPasFile* f = TkvPasFile::Create("", nullptr);
  f->LoadFileFromList(lines);
  f->Parse();
  ClearUnitList();
  InitGlobals();
  return 0;
}
