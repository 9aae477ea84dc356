#pragma once

#include <string_view>
#include <vector>

#include "pascal/model/Symbols.h"
#include "pascal/source/FileStage.h"

namespace korvane {

class TkvPasBaseCode;
class TkvPasBaseObject;
class TkvPasClass;
class TkvPasEnum;
class TkvPasRecord;
class TkvPasType;
class TkvPasTypeInterface;
class TkvPasUses;
struct TkvPasWith;
enum class TSegmentType : uint8_t;

// Connects names to the declarations they mean, for the code of one file:
// body identifiers, member names and the type parts of declarations. What
// it finds is recorded on the referring object (SourceObject), on the
// declaration (RefList), on the declaring file and on the uses entry that
// brought the declaration in; names found nowhere go to the run's
// undefined list. Every search goes through the name indexes of the lists
// it walks, so one look-up costs a few hash probes per scope.
class TkvResolver : public TkvFileStage {
 public:
  explicit TkvResolver(TkvPasFile& aFile) : TkvFileStage(aFile) {}

  // Body identifiers.
  TkvPasBaseObject* FindCodeSource_Token(TkvPasToken* aToken, TkvPasBaseCode* aMethodObj);
  TkvPasBaseObject* ResolveWithToken(TkvPasToken* aToken, TkvPasBaseCode* aMethodObj,
                                     const std::vector<TkvPasWith>& aWithList);
  TkvPasBaseObject* FindCodeSource(const TkvLookupName& aText, TkvPasBaseCode* TokenObject);

  // Scope searches; each gives the first declaration of that name.
  TkvPasBaseObject* FindTokenSource_Local(const TkvLookupName& aText, TkvPasBaseCode* aTokenObject);
  TkvPasBaseObject* FindTokenSource_Class(const TkvLookupName& aText, TkvPasClass* aTokenObject);
  TkvPasBaseObject* FindTokenSource_Record(const TkvLookupName& aText, TkvPasRecord* aTokenObject);
  TkvPasBaseObject* FindTokenSource_TypeInterface(const TkvLookupName& aText,
                                                  TkvPasTypeInterface* aTokenObject);
  TkvPasBaseObject* FindTokenSource_Enum(const TkvLookupName& aText, TkvPasEnum* aTokenObject);
  TkvPasBaseObject* FindTokenSource_Implementation(const TkvLookupName& aText);
  TkvPasBaseObject* FindTokenSource_Interface(const TkvLookupName& aText);
  TkvPasBaseObject* FindTokenSource_Unit(const TkvLookupName& aText);
  // Looks a member up in a record, class, interface type or enumeration,
  // or a declaration up in the interface of a unit that a uses entry or
  // unit object stands for; anything else has no members.
  TkvPasBaseObject* FindInContainer(const TkvLookupName& aText, TkvPasBaseObject* aContainer);
  // What a name that resolved to `aObject` has members in: the class,
  // record, interface type, enumeration or unit reached through its type
  // (a variable's, field's, property's or parameter's type, a function's
  // result, a type's definition through aliases, pointers, arrays and
  // class references), or nullptr.
  TkvPasBaseObject* StructureOf(TkvPasBaseObject* aObject);

  // The scopes of code, nearest first: the routines from `aRoutine`
  // outwards (locals, parameters, Result, and for a method its type's
  // members and type parameters), then the unit.
  TkvPasBaseObject* FindInRoutineScopes(const TkvLookupName& aText, TkvPasBaseCode* aRoutine);
  // This unit's sections and enumeration values, then the used units,
  // System and the compiler's intrinsics.
  TkvPasBaseObject* FindInUnitScope(const TkvLookupName& aText);
  // A type name as the declaration `aFrom` sees it: the type parameters
  // and nested types of the routines and types around it, then the unit.
  TkvPasBaseObject* FindTypeInScopeOf(const TkvLookupName& aTypeName, TkvPasBaseObject* aFrom,
                                      TSegmentType aSegmentType);
  // The class or record type a method implementation belongs to (nested
  // types through their dotted path, generic types by their bare name).
  TkvPasType* MethodOwner(TkvPasBaseCode* aRoutine);

  // A member of the ancestors of the class whose method `aRoutine` is (or
  // encloses it): what `inherited` names.
  TkvPasBaseObject* FindInherited(const TkvLookupName& aText, TkvPasBaseCode* aRoutine);
  // Records `aReferrer` as a use of the undefined name `aName`, where this
  // file's references are recorded.
  void NoteUndefined(std::string_view aName, TkvPasBaseObject* aReferrer);

  // What an indexed value (`List[I].`) has members in: the type of the
  // default array property of the class that `aObject`'s value is, or of
  // the array's elements; `aStructure` is StructureOf(aObject).
  TkvPasBaseObject* IndexedStructure(TkvPasBaseObject* aObject, TkvPasBaseObject* aStructure);
  // A member of a class or record helper in scope for the type of what
  // resolved to `aObject` (`S.Trim` on a string, with a string helper).
  TkvPasBaseObject* FindHelperMember(const TkvLookupName& aText, TkvPasBaseObject* aObject);
  // For an overloaded routine named at `aName` in the code of `aRoutine`:
  // the overload whose parameters fit the arguments written after it, else
  // `aFound`.
  TkvPasBaseObject* ForCall(TkvPasBaseObject* aFound, TkvPasToken* aName, TkvPasBaseCode* aRoutine);
  // The declared type an ancestor entry of `aClass` names, looked up where
  // the class is declared (once; the entry keeps it).
  TkvPasBaseObject* AncestorType(TkvPasClass* aClass, TkvPasBaseObject* aAncestor);

  TkvPasClass* FindClass(const TkvLookupName& aName);
  TkvPasBaseObject* FindTypeSourceUnit(const TkvLookupName& aTypeName, TSegmentType aSegmentType);
  TkvPasType* FindTypeObjectInUnit(const TkvLookupName& aTypeName, TkvPasFile* aUnit);
  static bool IsSystemType(std::string_view aTypeName);

  // Recording.
  void LinkCodeToken(TkvPasBaseObject* aTokenObj, TkvPasBaseObject* aSourceObj);
  TkvPasBaseObject* LinkReference(TkvPasBaseObject* aObj, TSegmentType aSegmentType);

  // Linking the declarations of a section, type or routine.
  void Link_Object(TkvPasBaseObject* aObj, TSegmentType aSegmentType);
  void Link_Type_Class(TkvPasClass* aClass, TSegmentType aSegmentType);
  void Link_Type_Interface(TkvPasTypeInterface* aObj, TSegmentType aSegmentType);
  void Link_Type_Record(TkvPasRecord* aObj, TSegmentType aSegmentType);
  void LinkMethod(TkvPasBaseCode* aMethod, TSegmentType aSegmentType);
  void LinkInterface();
  // The names of a value written in a declaration (a constant's value, a
  // parameter's default), from the `=` after `aDecl`'s name to the `;` or
  // `)` that ends it, resolved as code of `aRoutine`.
  void LinkValue(TkvPasBaseObject* aDecl, TkvPasBaseCode* aRoutine);
  // The names in the index bounds and subranges of the type written in
  // the declaration `aDecl` (`array[0..Max] of T`, `1..Max`, `string[Len]`)
  // and the variable an `absolute` clause names.
  void LinkBounds(TkvPasBaseObject* aDecl);
  // The type a class reference (`class of T`) or a helper (`helper for T`)
  // names in its heading, recorded as a use of T.
  void LinkHeadingTarget(TkvPasBaseObject* aStructure, TSegmentType aSegmentType);
  // The fields and methods a property's `read`, `write` and `stored` name.
  void LinkPropertyAccessors(TkvPasBaseObject* aProperty, TkvPasBaseObject* aType);

 private:
  // Whether references made by this file's code are recorded at all.
  bool Records() const;
  // Whether a reference between these objects' files is recorded on the
  // declaration (a file's references to itself only with FOwnRef).
  bool RecordsBetween(const TkvPasBaseObject* aFrom, const TkvPasBaseObject* aTo) const;
  // Notes `aDecl` as referenced in its file: the file's RefList (once) and
  // its reference count.
  static void CountInFile(TkvPasBaseObject* aDecl);
  // The uses entry of this file that brought in `aFile`.
  TkvPasUses* UsesEntryOf(const TkvPasFile* aFile, bool aImplementationFirst) const;
  // Adds `aDecl` once (by name) to the declarations used through `aEntry`.
  static void CountInUses(TkvPasUses* aEntry, TkvPasBaseObject* aDecl);
  // The undefined record of `aName`, made when there is none, with
  // `aReferrer` added to its referrers.
  TkvPasBaseObject* Undefined(std::string_view aName, TkvPasBaseObject* aReferrer);
  TkvPasBaseObject* NewReferrer(TkvPasToken* aToken, TkvPasBaseCode* aMethodObj);
  // A name in a value written in a declaration: a member when it follows a
  // dot, else a name of the scope of `aRoutine`.
  void LinkValueName(TkvPasToken* aName, TkvPasToken* aPrevious, TkvPasBaseCode* aRoutine);
  // The loaded unit behind a uses entry, loading it when allowed.
  TkvPasFile* UsedFile(TkvPasUses* aEntry);
  // Whether UsedFile only gives the unit an entry has loaded: the file
  // loads none of its uses, or is a library or system unit that loads none
  // and logs nothing of it.
  bool FindsOnlyLoadedUnits() const;
  TkvPasFile* SystemFile();
  // The classes one class search has been through; real ancestor chains
  // are far shorter than its room, and a search that runs out of room ends.
  struct TkvSearchedClasses {
    const TkvPasClass* Items[48];
    int Count = 0;
  };
  // Searches a class and its ancestors, skipping classes searched already.
  TkvPasBaseObject* SearchClass(const TkvLookupName& aText, TkvPasClass* aClass,
                                TkvSearchedClasses& aSearched);
  TkvPasBaseObject* SearchAncestors(const TkvLookupName& aText, TkvPasClass* aClass,
                                    TkvSearchedClasses& aSearched);
  // A qualified name's unit part and name part, when the text is one.
  TkvPasBaseObject* FindQualifiedCode(std::string_view aUnit, const TkvLookupName& aName);
  // The loaded file of the unit that `aName` names in this file: a uses
  // entry (by its whole or its last dotted part), System, or this unit.
  TkvPasFile* UnitNamed(std::string_view aName, TkvPasUses** aEntry);
  // A name in a used unit's interface: its declarations, then its
  // enumeration values.
  TkvPasBaseObject* FindInUsedInterface(const TkvLookupName& aText, TkvPasFile* aFile);
  TkvPasBaseObject* FindQualifiedType(std::string_view aUnit, std::string_view aName,
                                      TSegmentType aSegmentType);
  template <class List>
  void LinkObjects(const List& aList, TSegmentType aSegmentType);
  template <class List>
  void LinkMethods(const List& aList, TSegmentType aSegmentType);
};

}  // namespace korvane
