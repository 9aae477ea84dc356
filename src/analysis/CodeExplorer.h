#pragma once

#include <cstdint>
#include <string>

#include "forms/DFMExplorer.h"

namespace korvane {

class TkvPasBaseCode;
class TkvPasBaseObject;
class TkvPasClass;
class TkvPasRecord;
class TkvPasTypeInterface;
class TkvPasConst;
class TkvPasFile;
class TkvPasImplementation;
class TkvPasInterface;
class TkvPasResource;
class TkvPasType;

// The Objects Explorer of a source file as data: the unit's interface and
// implementation sections with their uses entries, types, routines,
// variables, constants and resource strings, each type and routine opened
// down to its parameters, directives and local declarations. It shares the
// row type of the DFM Explorer, which lives with the form files.
class TkvCodeExplorer {
 public:
  // Fills the tree from `kvPasFile`, emptying it first.
  void ShowCodeExplorer(TkvPasFile* kvPasFile);
  void Clear() { FRoot.Children.clear(); }

  const TkvExpNode& Root() const { return FRoot; }
  // The rows in tree order, four blanks per depth level before each text,
  // each line ended by `aLineEnd`.
  std::string ExportText(const std::string& aLineEnd) const { return ListTree(FRoot, aLineEnd); }

  TkvExpNode* AddParentToTree(TkvExpNode* nParent, const std::string& nText, int32_t aLevel);
  TkvExpNode* AddItemToTree(TkvExpNode* nParent, const std::string& nText, int32_t aLevel);
  TkvExpNode* AddObjectToTree(TkvExpNode* nParent, TkvPasBaseObject* nObj, int32_t aLevel);
  TkvExpNode* AddTypeToTree(TkvExpNode* nParent, TkvPasType* nObj, int32_t aLevel);
  // The sections of a structured type below `nParent`; each refuses an
  // object of another class.
  void AddClassToTree(TkvExpNode* nParent, TkvPasBaseObject* nObj);
  void AddRecordToTree(TkvExpNode* nParent, TkvPasBaseObject* nObj);
  void AddTypeInterfaceToTree(TkvExpNode* nParent, TkvPasBaseObject* nObj);
  TkvExpNode* AddFuncToTree(TkvExpNode* nParent, TkvPasBaseCode* nObj, int32_t aLevel);
  TkvExpNode* AddConstToTree(TkvExpNode* nParent, TkvPasConst* nObj, int32_t aLevel);
  TkvExpNode* AddResourceToTree(TkvExpNode* nParent, TkvPasResource* nObj, int32_t aLevel);
  void AddInterfaceToTree(TkvExpNode* nParent, TkvPasInterface* aInterface);
  void AddImplToTree(TkvExpNode* nParent, TkvPasImplementation* aImplementation);

  // Where failures are logged; may be nullptr.
  TkvPasFile* LogFile = nullptr;

 private:
  // The value row below an object row of a constant or resource string.
  TkvExpNode* AddValueRow(TkvExpNode* nParent, TkvPasBaseObject* nObj, const std::string& aValue);
  // The sections every list of a unit section shares.
  template <class TSection>
  void AddSectionLists(TkvExpNode* nParent, TSection* aSection);
  template <class TList>
  void AddTypes(TkvExpNode* nParent, const char* aHeading, const TList& aList);
  template <class TList>
  void AddObjects(TkvExpNode* nParent, const char* aHeading, const TList& aList, int32_t aLevel);
  template <class TList>
  void AddConsts(TkvExpNode* nParent, const char* aHeading, const TList& aList);
  // One member row of a record's "MEMBERS" heading, by its declaration.
  void AddRecordMember(TkvExpNode* nParent, TkvPasBaseObject* aMember);
  template <class TList>
  void AddRoutines(TkvExpNode* nParent, const char* aHeading, const TList& aList, int32_t aLevel);
  void LogFailure(const char* aName, const std::exception& e, int aLevel);

  TkvExpNode FRoot;
};

}  // namespace korvane
