// Parses arbitrary text as a source file: directives, unit structure, uses
// clauses and the walk over declarations. Units are located but not loaded.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "FuzzInput.h"
#include "pascal/run/Run.h"
#include "pascal/source/PasFile.h"

using namespace korvane;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<std::string> lines = FuzzLines(data, size);
  TkvRun run;
  run.DefinitionsFile = "/nonexistent/kvdefs.ini";
  TkvPasFile* f = TkvPasFile::Create(run, "", nullptr);
  f->LoadFileFromList(lines);
  f->Parse();
  return 0;
}
