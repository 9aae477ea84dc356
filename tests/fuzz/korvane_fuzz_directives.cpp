// Runs the conditional-compilation pass over arbitrary text, with a few
// directive words mixed in by the fuzzer's dictionary or its own finds.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "FuzzInput.h"
#include "pascal/directives/DirectivePass.h"
#include "pascal/run/Run.h"

using namespace korvane;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<std::string> lines = FuzzLines(data, size);
  TkvRun run;
  run.DefinitionsFile = "/nonexistent/kvdefs.ini";
  TkvPasFile* f = TkvPasFile::Create(run, "", nullptr);
  TkvDirectivePass directives(*f);
  f->DefList = {"DEBUG", "R+"};
  f->LoadFileFromList(lines);
  directives.ParseDirectives(f->FirstToken);
  directives.RemoveDirectives(f->FirstToken);
  for (TkvPasLine* line : f->Lines)
    for (TkvPasToken& t : *line)
      if (t.IsCompilerDirective() && !t.FIgnore) std::abort();
  for (const char* condition : {"defined(DEBUG) and (not defined(X)", "CompilerVersion >= 3"})
    directives.Solve_Directive_If_Condition(condition);
  if (!lines.empty()) directives.Solve_Directive_If_Condition(lines[0]);
  return 0;
}
