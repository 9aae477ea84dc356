#pragma once

#include <string_view>
#include <vector>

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
  TkvPasBaseObject* FindCodeSource(std::string_view aText, TkvPasBaseCode* TokenObject);

  // Scope searches; each gives the first declaration of that name.
  TkvPasBaseObject* FindTokenSource_Local(std::string_view aText, TkvPasBaseCode* aTokenObject);
  TkvPasBaseObject* FindTokenSource_Class(std::string_view aText, TkvPasClass* aTokenObject);
  TkvPasBaseObject* FindTokenSource_Record(std::string_view aText, TkvPasRecord* aTokenObject);
  TkvPasBaseObject* FindTokenSource_TypeInterface(std::string_view aText,
                                                  TkvPasTypeInterface* aTokenObject);
  TkvPasBaseObject* FindTokenSource_Enum(std::string_view aText, TkvPasEnum* aTokenObject);
  TkvPasBaseObject* FindTokenSource_Implementation(std::string_view aText);
  TkvPasBaseObject* FindTokenSource_Interface(std::string_view aText);
  TkvPasBaseObject* FindTokenSource_Unit(std::string_view aText);
  // Looks a member up in a record, class, interface type or enumeration;
  // any other container has no members.
  TkvPasBaseObject* FindInContainer(std::string_view aText, TkvPasBaseObject* aContainer);
  // The structure whose members a name of type `aTypePart` has: the first
  // object that is not a declared type, following the declaration that a
  // type's name resolves to.
  TkvPasBaseObject* StructureOfType(TkvPasBaseObject* aTypePart, TkvPasBaseCode* aMethodObj);

  TkvPasClass* FindClass(std::string_view aName);
  TkvPasBaseObject* FindTypeSourceUnit(std::string_view aTypeName, TSegmentType aSegmentType);
  TkvPasType* FindTypeObjectInUnit(std::string_view aTypeName, TkvPasFile* aUnit);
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
  // The loaded unit behind a uses entry, loading it when allowed.
  TkvPasFile* UsedFile(TkvPasUses* aEntry);
  TkvPasFile* SystemFile();
  // The classes one class search has been through; real ancestor chains
  // are far shorter than its room, and a search that runs out of room ends.
  struct TkvSearchedClasses {
    const TkvPasClass* Items[48];
    int Count = 0;
  };
  // Searches a class and its ancestors, skipping classes searched already.
  TkvPasBaseObject* SearchClass(std::string_view aText, TkvPasClass* aClass,
                                TkvSearchedClasses& aSearched);
  // A qualified name's unit part and name part, when the text is one.
  TkvPasBaseObject* FindQualifiedCode(std::string_view aUnit, std::string_view aName);
  TkvPasBaseObject* FindQualifiedType(std::string_view aUnit, std::string_view aName,
                                      TSegmentType aSegmentType);
  template <class List>
  void LinkObjects(const List& aList, TSegmentType aSegmentType);
  template <class List>
  void LinkMethods(const List& aList, TSegmentType aSegmentType);
};

}  // namespace korvane
