#pragma once

#include "pascal/model/PasObjectLists.h"
#include "pascal/source/FileStage.h"

namespace korvane {

// Passes over the routines of an implementation section with their bodies,
// returning where their parsers will; each takes the token its construct
// starts with and returns the token to go on from. The body parsers replace
// these walks.
class TkvDeclarationWalker : public TkvFileStage {
 public:
  explicit TkvDeclarationWalker(TkvPasFile& aFile) : TkvFileStage(aFile) {}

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
