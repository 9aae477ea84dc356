// Runs the conditional-compilation pass over arbitrary text, with a few
// directive words mixed in by the fuzzer's dictionary or its own finds.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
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
  f->DefList = {"DEBUG", "R+"};
  f->LoadFileFromList(lines);
  f->ParseDirectives(f->FirstToken);
  f->RemoveDirectives(f->FirstToken);
  for (TkvPasLine* line : f->Lines)
    for (TkvPasToken& t : *line)
      if (t.IsCompilerDirective() && !t.FIgnore) std::abort();
  for (const char* condition : {"defined(DEBUG) and (not defined(X)", "CompilerVersion >= 3"})
    f->Solve_Directive_If_Condition(condition);
  if (!lines.empty()) f->Solve_Directive_If_Condition(lines[0]);
  ClearUnitList();
  return 0;
}
