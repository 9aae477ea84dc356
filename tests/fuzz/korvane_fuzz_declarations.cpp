// Runs the declaration parsers on arbitrary token streams: the first byte
// picks the section keyword or type heading put in front of the input and
// the segment the parsers are told they stand in. The text is parsed as a unit interface
// (the section walk calls the parsers), each parser is also called directly
// on the keyword with lists of their own, and the Objects Explorer is built
// from the result.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "FuzzInput.h"
#include "analysis/CodeExplorer.h"
#include "pascal/declarations/ConstVarParser.h"
#include "pascal/declarations/RoutineHeadingParser.h"
#include "pascal/declarations/TypeParser.h"
#include "pascal/model/PasObjects.h"
#include "pascal/run/Run.h"
#include "pascal/source/PasFile.h"

using namespace korvane;

namespace {

// The structured types put the input into a class, record or interface
// body.
const char* const kKeywords[] = {"type ",
                                 "const ",
                                 "var ",
                                 "resourcestring ",
                                 "procedure ",
                                 "function ",
                                 "type T = class ",
                                 "type R = record ",
                                 "type I = interface ",
                                 "type D = dispinterface ",
                                 "type H = class helper for X ",
                                 "type V = record case "};
constexpr size_t kKeywordCount = sizeof(kKeywords) / sizeof(kKeywords[0]);
const TSegmentType kSegments[] = {TSegmentType::stInterface,     TSegmentType::stImplementation,
                                  TSegmentType::stClass,         TSegmentType::stRecord,
                                  TSegmentType::stTypeInterface, TSegmentType::stProc};

TkvPasToken* FirstKeyword(TkvPasFile* f) {
  for (TkvPasToken* t = f->FirstToken; t; t = f->NextToken(t, 0, true, 1))
    if (t->Is_Type() || t->Is_Const() || t->Is_Var() || t->Is_ResourceString() ||
        t->Is_Procedure() || t->Is_Function())
      if (t->Line && t->Line->LineNum >= 2) return t;
  return nullptr;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const uint8_t selector = data[0];
  std::vector<std::string> lines = FuzzLines(data + 1, size - 1);
  lines.insert(lines.begin(), {"unit F;", "interface"});
  lines[2].insert(0, kKeywords[selector % kKeywordCount]);
  const TSegmentType segment = kSegments[(selector / kKeywordCount) % 6];

  TkvRun run;
  run.DefinitionsFile = "/nonexistent/kvdefs.ini";
  TkvPasFile* f = TkvPasFile::Create(run, "", nullptr);
  f->LoadFileFromList(lines);
  f->Parse();
  {
    TkvCodeExplorer explorer;
    explorer.ShowCodeExplorer(f);
    (void)explorer.ExportText("\n");
  }

  TkvPasImplementation holder(nullptr, f);
  if (TkvPasToken* keyword = FirstKeyword(f)) {
    TkvTypeParser types(*f);
    TkvConstVarParser sections(*f);
    TkvRoutineHeadingParser headings(*f);
    const TAccessType access = TAccessType::atPrivate;
    if (keyword->Is_Type())
      types.ParseType(keyword, nullptr, &holder.TypeList, segment, access);
    else if (keyword->Is_Const())
      sections.ParseConst(keyword, nullptr, &holder.ConstList, segment, access);
    else if (keyword->Is_Var())
      sections.ParseVar(keyword, nullptr, &holder.VarList, segment, access);
    else if (keyword->Is_ResourceString())
      sections.ParseResourceString(keyword, nullptr, &holder.ResourceList);
    else if (keyword->Is_Procedure())
      headings.ParseIntfProcedure(keyword, &holder.ProcList, segment, access);
    else
      headings.ParseIntfFunction(keyword, &holder.FuncList, segment, access);
  }
  return 0;
}
