#pragma once

#include "pascal/declarations/DeclarationParser.h"
#include "pascal/model/PasObjectLists.h"

namespace korvane {

class TkvPasRecCase;
enum class TAccessType : uint8_t;

// The declarations that only class, record and interface bodies hold:
// fields, properties, constructor and destructor headings, record operators
// and the variant part of a record. Each takes the token its declaration
// starts at and returns the token where it ended.
class TkvMemberParser : public TkvDeclarationParser {
 public:
  explicit TkvMemberParser(TkvPasFile& aFile) : TkvDeclarationParser(aFile) {}

  TkvPasToken* ParseClass_Member(TkvPasToken* token, TkvPasMemberList* aMemberList,
                                 TSegmentType aSegmentType, TAccessType aAccessType);
  TkvPasToken* ParseClass_Property(TkvPasToken* token, TkvPasPropertyList* aPropList,
                                   TSegmentType aSegmentType, TAccessType aAccessType);
  TkvPasToken* ParseClass_Constructor(TkvPasToken* token, TkvPasConstructorList* aCtorList,
                                      TSegmentType aSegmentType, TAccessType aAccessType);
  TkvPasToken* ParseClass_Destructor(TkvPasToken* token, TkvPasDestructorList* aDtorList,
                                     TSegmentType aSegmentType, TAccessType aAccessType);
  TkvPasToken* ParseIntf_Record_Operator(TkvPasToken* token, TkvPasOperatorsList* aOperList,
                                         TSegmentType aSegmentType);
  TkvPasToken* ParseIntf_Record_Case(TkvPasToken* token, TkvPasRecCase* aRecCase,
                                     TSegmentType aSegmentType);

 private:
  // Constructors, destructors and operators: the keyword, the name that
  // follows it, the routine object and its heading.
  template <class TRoutine, class TList>
  TkvPasToken* ParseRoutineMember(TkvPasToken* token, TList* aList, TSegmentType aSegmentType,
                                  TAccessType aAccessType, bool aNameMayBeWord,
                                  const char* aNameMessage);
  // `packed record` is read from its `record`; other type tokens stay.
  TkvPasToken* PackedRecord(TkvPasToken* aTypeToken);
  // The `record` of an `array [...] of [packed] record` field type.
  TkvPasToken* ArrayElementRecord(TkvPasToken* aTypeToken);
  // Reads the rest of a field declaration after its names and colon.
  TkvPasToken* ReadFieldType(TkvPasToken* aColon, TkvPasToken* aTypeToken, TkvPasToken* aLastName,
                             TkvPasBaseObject* aLastMember, TkvPasBaseObject* aFieldType,
                             TSegmentType aSegmentType);
};

}  // namespace korvane
