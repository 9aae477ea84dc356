#pragma once

#include "pascal/declarations/DeclarationParser.h"

namespace korvane {

class TkvPasClass;
class TkvPasRecord;
class TkvPasType;
class TkvPasTypeInterface;
enum class TAccessType : uint8_t;

// Class, object, record, interface and dispinterface types: the heading
// (class references, helpers, forward declarations, ancestors) and the
// body with its visibility sections, fields, properties, routines and
// nested sections. `tOwner` is the token whose `FObject` is the declared
// type; each operation returns the token at which its caller goes on.
// The trace texts of the declaration rows class and record bodies share;
// nullptr writes none.
struct TkvBodyTraces {
  const char* type;
  const char* constant;
  const char* var;
  const char* procedure;
  const char* function;
  const char* constructor;
  const char* property;
  const char* directive;
  const char* brackets;
  const char* member;
  const char* ignored;
};

class TkvStructuredTypeParser : public TkvDeclarationParser {
 public:
  explicit TkvStructuredTypeParser(TkvPasFile& aFile) : TkvDeclarationParser(aFile) {}

  TkvPasToken* ParseType_Class(TkvPasToken* token, TkvPasToken* tOwner);
  TkvPasToken* ParseClass_Ancestor(TkvPasToken* token, TkvPasToken* tOwner);
  TkvPasToken* ParseType_Record(TkvPasToken* token, TkvPasToken* tOwner);
  TkvPasToken* ParseType_Interface(TkvPasToken* token, TkvPasToken* tOwner);
  TkvPasToken* ParseType_DispInterface(TkvPasToken* token, TkvPasToken* tOwner);

 private:
  // The class heading after `class`/`object`: helper or abstract/sealed,
  // then the ancestor list. Returns its last token.
  TkvPasToken* ReadClassHeading(TkvPasToken* token, TkvPasToken* tOwner, TkvPasType* aType,
                                TkvPasClass* aClass);
  // A class of another runtime (`class external 'java.lang' name
  // 'Object'`): the words after `aLast` that name it; returns the last.
  TkvPasToken* ReadExternalName(TkvPasToken* aLast, TkvPasToken* tOwner);
  // Ends a helper heading read from `token` through `aLast`: the `for T`
  // that `aNext` may start, the heading's text and ownership; returns its
  // last token.
  TkvPasToken* EndHelperHeading(TkvPasToken* token, TkvPasToken* aLast, TkvPasToken* aNext,
                                TkvPasToken* tOwner, TkvPasType* aType);
  // The `record helper ... for T` heading part; returns its last token.
  TkvPasToken* ReadRecordHelper(TkvPasToken* token, TkvPasToken* tOwner, TkvPasType* aType);
  // The bodies, read from the token after `aLast`; each returns where the
  // type declaration ended.
  TkvPasToken* ReadClassBody(TkvPasToken* aLast, TkvPasToken* tOwner, TkvPasClass* aClass);
  TkvPasToken* ReadRecordBody(TkvPasToken* aLast, TkvPasToken* tOwner, TkvPasRecord* aRecord);
  // The rows class and record bodies share: nested sections, routines,
  // constructors, properties, directive words, attributes and fields.
  // Returns what the parser it called read up to, or `t`; an attribute
  // moves `*aCurrent` past its `]`.
  template <class TStructure>
  TkvPasToken* ReadBodyDeclaration(TkvPasToken* t, TkvPasToken* tOwner, TStructure* aStructure,
                                   TSegmentType aSegmentType, TAccessType aAccessType,
                                   const TkvBodyTraces& aTraces, TkvPasToken** aCurrent);
  TkvPasToken* ReadInterfaceBody(TkvPasToken* aLast, TkvPasToken* tOwner,
                                 TkvPasTypeInterface* aInterface);
  // After `strict`: the access it gives, or `aAccess` when no valid word
  // follows; `*aCurrent` moves onto the word read.
  TAccessType ReadStrict(TkvPasToken** aCurrent, TkvPasToken* tOwner, TAccessType aAccess);
  // Owns from the class's `end` through the end of its declaration.
  TkvPasToken* EndClass(TkvPasToken* aEnd, TkvPasToken* tOwner);
  TkvPasToken* EndRecord(TkvPasToken* aEnd, TkvPasToken* tOwner);
  // Whether the directive word or identifier `t` starts a field.
  bool StartsField(TkvPasToken* t);
  // The first `;` from `t` on, unless the unit's structure comes first.
  TkvPasToken* SemicolonAhead(TkvPasToken* t);
  // Owns an attribute or GUID `[ ... ]` and returns its last token.
  TkvPasToken* SkipBrackets(TkvPasToken* aOpen, TkvPasToken* tOwner, const char* aTrace);
  // Where a body loop goes on after a declaration parser returned
  // `aReturned`: past what it read, but a declaration word or the body's
  // `end` it stopped on is still read by the loop.
  TkvPasToken* Resume(TkvPasToken* aCurrent, TkvPasToken* aReturned);
  // The unit's last token, the bound of the nested sections.
  TkvPasToken* UnitEnd();

  static const TkvBodyTraces kClassTraces;
  static const TkvBodyTraces kRecordTraces;
};

}  // namespace korvane
