#pragma once

#include "pascal/declarations/DeclarationParser.h"
#include "pascal/model/PasObjectLists.h"

namespace korvane {

class TkvPasType;
enum class TAccessType : uint8_t;

// `type` sections: every declaration becomes a declared type whose
// definition is classified (aliases, subranges, enumerations, sets, files,
// pointers, arrays, strings, procedural and method-reference types);
// classes, records and interfaces go on to their own parsers. Each operation
// takes the token its construct starts at and returns the token its caller
// goes on from; `tOwner` is the declared type's name token.
class TkvTypeParser : public TkvDeclarationParser {
 public:
  explicit TkvTypeParser(TkvPasFile& aFile) : TkvDeclarationParser(aFile) {}

  TkvPasToken* ParseType(TkvPasToken* token, TkvPasToken* aEndToken, TkvPasTypeList* aTypeList,
                         TSegmentType aSegmentType, TAccessType aAccessType);
  TkvPasToken* ParseTypeIdent(TkvPasToken* token, TSegmentType aSegmentType, TkvPasType* aParent);
  TkvPasToken* ParseType_Procedure(TkvPasToken* token, TkvPasToken* tOwner,
                                   TSegmentType aSegmentType);
  TkvPasToken* ParseType_Function(TkvPasToken* token, TkvPasToken* tOwner,
                                  TSegmentType aSegmentType);
  TkvPasToken* ParseType_Array(TkvPasToken* token, TkvPasToken* tOwner);
  TkvPasToken* ParseType_Set(TkvPasToken* token, TkvPasToken* tOwner);
  TkvPasToken* ParseType_File(TkvPasToken* token, TkvPasToken* tOwner);
  TkvPasToken* ParseType_Pointer(TkvPasToken* token, TkvPasToken* tOwner);
  TkvPasToken* ParseType_ENum(TkvPasToken* token, TkvPasToken* tOwner);

 private:
  // Picks the parser for the definition that starts at `token`; `aDefStart`
  // is the first token after `=`.
  TkvPasToken* ClassifyDefinition(TkvPasToken* token, TkvPasToken* tOwner, TkvPasToken* aDefStart,
                                  TSegmentType aSegmentType, TkvPasType* aType);
  TkvPasToken* ParseReference(TkvPasToken* token, TkvPasToken* tOwner, TkvPasToken* aDefStart,
                              TSegmentType aSegmentType, TkvPasType* aType);
  TkvPasToken* ParseStringType(TkvPasToken* token, TkvPasToken* tOwner, TkvPasToken* aDefStart,
                               TkvPasType* aType);
  // A subrange or an alias; returns nullptr when a literal holds no `..`
  // and classification has to go on from the line end (set in `aLineEnd`).
  TkvPasToken* ParseRangeOrAlias(TkvPasToken* token, TkvPasToken* tOwner, TkvPasToken* aDefStart,
                                 TkvPasType* aType, TkvPasToken** aLineEnd);
  TkvPasToken* ParseProcedural(TkvPasToken* token, TkvPasToken* tOwner, TSegmentType aSegmentType,
                               bool aProcedure);
  // A set or file type: `aKind` is "Set" or "File".
  TkvPasToken* ParseSetOrFile(TkvPasToken* token, TkvPasToken* tOwner, const char* aKind);
  // Owns from `token` through its line end to `tOwner`, which ends there.
  TkvPasToken* OwnThroughLineEnd(TkvPasToken* token, TkvPasToken* tOwner, const char* aMessage);
};

}  // namespace korvane
