#pragma once

#include "pascal/declarations/DeclarationParser.h"
#include "pascal/model/PasObjectLists.h"

namespace korvane {

enum class TAccessType : uint8_t;

// `const`, `var`/`threadvar` and `resourcestring` sections. Each operation
// takes the token its construct starts at and returns the token its caller
// goes on from.
class TkvConstVarParser : public TkvDeclarationParser {
 public:
  explicit TkvConstVarParser(TkvPasFile& aFile) : TkvDeclarationParser(aFile) {}

  TkvPasToken* ParseConst(TkvPasToken* token, TkvPasToken* aEndToken, TkvPasConstList* aConstList,
                          TSegmentType aSegmentType, TAccessType aAccessType);
  TkvPasToken* ParseConstIdent(TkvPasToken* token, TSegmentType aSegmentType);
  TkvPasToken* ParseVar(TkvPasToken* token, TkvPasToken* aEndToken, TkvPasVarList* aVarList,
                        TSegmentType aSegmentType, TAccessType aAccessType);
  TkvPasToken* ParseResourceString(TkvPasToken* token, TkvPasToken* aEndToken,
                                   TkvPasResourceList* aResourceList);
  TkvPasToken* ParseResourceStringIdent(TkvPasToken* token);

 private:
  // Reads one `a, b: T` declaration whose first name is `aName`; returns
  // its last token.
  TkvPasToken* ParseVarDeclaration(TkvPasToken* aName, TkvPasToken* aHead, TkvPasVarList* aVarList,
                                   TSegmentType aSegmentType, TAccessType aAccessType);
  // Owns `[ ... ]` to `aHead` and returns the `]`.
  TkvPasToken* SkipAttribute(TkvPasToken* aOpen, TkvPasToken* aHead, const char* aTrace);
};

}  // namespace korvane
