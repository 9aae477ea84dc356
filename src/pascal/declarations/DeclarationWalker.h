#pragma once

#include "pascal/model/PasObjectLists.h"
#include "pascal/source/FileStage.h"

namespace korvane {

enum class TSegmentType : uint8_t;
enum class TAccessType : uint8_t;

// Passes over declaration sections and routines, returning where their
// parsers will; each takes the token its construct starts with and returns
// the token to go on from. The declaration and body parsers replace these
// walks one by one.
class TkvDeclarationWalker : public TkvFileStage {
 public:
  explicit TkvDeclarationWalker(TkvPasFile& aFile) : TkvFileStage(aFile) {}

  TkvPasToken* ParseType(TkvPasToken* token, TkvPasToken* aEndToken, TkvPasTypeList* aTypeList,
                         TSegmentType aSegmentType, TAccessType aAccessType);
  TkvPasToken* ParseConst(TkvPasToken* token, TkvPasToken* aEndToken, TkvPasConstList* aConstList,
                          TSegmentType aSegmentType, TAccessType aAccessType);
  TkvPasToken* ParseVar(TkvPasToken* token, TkvPasToken* aEndToken, TkvPasVarList* aVarList,
                        TSegmentType aSegmentType, TAccessType aAccessType);
  TkvPasToken* ParseResourceString(TkvPasToken* token, TkvPasToken* aEndToken,
                                   TkvPasResourceList* aResourceList);
  TkvPasToken* ParseIntfProcedure(TkvPasToken* token, TkvPasProcList* aProcList,
                                  TSegmentType aSegmentType, TAccessType aAccessType);
  TkvPasToken* ParseIntfFunction(TkvPasToken* token, TkvPasFuncList* aFuncList,
                                 TSegmentType aSegmentType, TAccessType aAccessType);
  TkvPasToken* ParseImpl_Procedure(TkvPasToken* token, TkvPasProcList* aProcList);
  TkvPasToken* ParseImpl_Function(TkvPasToken* token, TkvPasFuncList* aFuncList);
  TkvPasToken* ParseImpl_Operator(TkvPasToken* token, TkvPasOperatorsList* aOperators);
  TkvPasToken* ParseImpl_Constructor(TkvPasToken* token, TkvPasConstructorList* aList);
  TkvPasToken* ParseImpl_Destructor(TkvPasToken* token, TkvPasDestructorList* aList);

 private:
  // Skips a declaration section or routine the way its parser returns.
  TkvPasToken* SkipSection(TkvPasToken* token, TkvPasToken* aEndToken);
  TkvPasToken* SkipDeclaration(TkvPasToken* start, TkvPasToken* aEndToken);
  // Returns the heading's last token; `hasBody` tells whether a body follows.
  TkvPasToken* SkipHeading(TkvPasToken* token, bool* hasBody);
  TkvPasToken* SkipRoutine(TkvPasToken* token, int nesting);
  TkvPasToken* SkipBlock(TkvPasToken* begin);
};

}  // namespace korvane
