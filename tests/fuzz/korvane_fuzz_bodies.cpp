// Reads arbitrary text as the implementation section of a unit, or the
// rest of a program, whose bodies are walked and resolved against a small
// fixed unit set: a used unit with types, routines and variables, and a
// System unit. The first byte picks the options that change what
// resolution records, and the kind of file.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "FuzzInput.h"
#include "analysis/CodeExplorer.h"
#include "pascal/model/PasObjects.h"
#include "pascal/run/Run.h"
#include "pascal/source/PasFile.h"

using namespace korvane;
namespace fs = std::filesystem;

namespace {

// The units the fuzzed code may use, written once per process.
const std::string& UnitFolder() {
  static const std::string folder =
      [] {
        fs::path dir =
            fs::temp_directory_path() / ("korvane-fuzz-bodies-" + std::to_string(getpid()));
        fs::create_directories(dir);
        std::ofstream(dir / "A.pas")
            << "unit A;\ninterface\ntype\n  TBase = class(TObject) end;\n"
               "  TRec = record X, Y: Integer; end;\n  TKind = (kOne, kTwo);\n"
               "var G: TRec; L: TBase;\nfunction F(I: Integer): TRec;\nprocedure P;\n"
               "implementation\nfunction F(I: Integer): TRec; begin Result := G; end;\n"
               "procedure P; begin end;\nend.\n";
        std::ofstream(dir / "System.pas")
            << "unit System;\ninterface\ntype TObject = class end;\nimplementation\nend.\n";
        return dir.string();
      }();
  return folder;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const uint8_t options = data[0];
  std::vector<std::string> lines = FuzzLines(data + 1, size - 1);
  // Either a unit's implementation (with its initialization part when the
  // text has one) or a program's declarations and main block.
  if (options & 8)
    lines.insert(lines.begin(), {"program F;", "uses A;"});
  else
    lines.insert(lines.begin(), {"unit F;", "interface", "uses A;", "type TFoo = class(TBase) end;",
                                 "implementation"});
  lines.push_back("end.");

  TkvRun run;
  run.DefinitionsFile = "/nonexistent/kvdefs.ini";
  TkvPasFile* f = TkvPasFile::Create(run, UnitFolder() + "/F.pas", nullptr);
  f->FSearchPath = {UnitFolder()};
  f->FSystemSearchPath = {UnitFolder()};
  f->FLinkRef = f->FLoadUses = true;
  f->IsBaseCodeFile = (options & 1) != 0;
  f->FOwnRef = (options & 2) != 0;
  f->FRefAll = (options & 4) != 0;
  f->LoadFileFromList(lines);
  f->Parse();
  TkvCodeExplorer explorer;
  explorer.ShowCodeExplorer(f);
  (void)explorer.ExportText("\n");
  // Every object a token points to must still be alive.
  size_t named = 0;
  for (const auto& file : run.GlobalUnitList)
    for (TkvPasLine* line : file->Lines)
      for (TkvPasToken& t : *line)
        if (t.FObject) named += t.FObject->Name().size();
  volatile size_t sink = named;
  (void)sink;
  return 0;
}
