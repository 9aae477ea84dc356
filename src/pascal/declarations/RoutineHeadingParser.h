#pragma once

#include "pascal/declarations/DeclarationParser.h"
#include "pascal/model/PasObjectLists.h"

namespace korvane {

class TkvPasBaseCode;
enum class TAccessType : uint8_t;

// Routine headings: the ones declared without a body, and the marking,
// names, parameters, results and directives every routine heading shares
// (procedural types and variables included). Each operation takes the token
// its construct starts at and returns the token its caller goes on from.
class TkvRoutineHeadingParser : public TkvDeclarationParser {
 public:
  explicit TkvRoutineHeadingParser(TkvPasFile& aFile) : TkvDeclarationParser(aFile) {}

  TkvPasToken* ParseIntfProcedure(TkvPasToken* token, TkvPasProcList* aProcList,
                                  TSegmentType aSegmentType, TAccessType aAccessType);
  TkvPasToken* ParseIntfFunction(TkvPasToken* token, TkvPasFuncList* aFuncList,
                                 TSegmentType aSegmentType, TAccessType aAccessType);

  TkvPasToken* OwnToken_ProcDeclare(TkvPasToken* tProcName, TSegmentType aSegmentType);
  TkvPasToken* OwnToken_ProcType(TkvPasToken* StartToken, TkvPasToken* TokenOwner,
                                 TSegmentType aSegmentType);
  TkvPasToken* OwnToken_ProcDirective(TkvPasToken* StartToken, TkvPasToken* fOwner,
                                      TSegmentType aSegmentType);
  TkvPasToken* Parse_Method_Parameters(TkvPasToken* aStartToken, TkvPasBaseCode* oMethod);
  TkvPasToken* Parse_Method_Directive(TkvPasToken* StartToken, TkvPasBaseCode* oMethod);

 private:
  // The routine's name token after its keyword; `aAllowSectionWords` lets
  // `initialization` and `finalization` name a procedure.
  TkvPasToken* RoutineName(TkvPasToken* token, bool aAllowSectionWords, const char* aMessage);
  // The name token's routine gets its full name and the split into class
  // and method name; returns the token that ends the name.
  TkvPasToken* ReadFullName(TkvPasToken* tProcName, TkvPasBaseCode* oRoutine);
  // Whether the routine named by `tProcName` is declared `class`.
  bool IsClassMethod(TkvPasToken* tProcName);
  // Whether the directive tail ends before the token after `t`.
  bool DirectiveTailEnds(TkvPasToken* t, TSegmentType aSegmentType);
  void ReadGenericParams(TkvPasToken* aOpen, TkvPasToken* aClose, TkvPasBaseCode* oMethod);
  // Reads one group `var A, B: T = x` and returns where it stopped.
  TkvPasToken* ReadParamGroup(TkvPasToken* token, TkvPasToken* aClose, TkvPasBaseCode* oMethod);
  void ReadResult(TkvPasToken* aColon, TkvPasBaseCode* oMethod);
  template <class TRoutine, class TList>
  TkvPasToken* ParseIntfRoutine(TkvPasToken* token, TList* aList, TSegmentType aSegmentType,
                                TAccessType aAccessType, bool aProcedure);
};

}  // namespace korvane
