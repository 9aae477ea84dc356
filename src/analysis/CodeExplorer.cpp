/*
 * Turns the parsed model of one source file into a tree of text rows. ShowCodeExplorer empties the
 * tree, adds the top headings and hands the two unit sections to AddInterfaceToTree and
 * AddImplToTree, which go down through the lists to types, routines and constants. AddTypeToTree,
 * AddFuncToTree and the class and record builders call one another, so nested declarations open to
 * the depth the model has. Rows are created in AddParentToTree and AddItemToTree, where a null
 * parent means the root. Failures are caught close to where they happen and logged through
 * LogFile, so one bad object does not end the build.
 */
#include "analysis/CodeExplorer.h"

#include <string_view>

#include "log/KvDisplay.h"
#include "log/KvError.h"
#include "pascal/model/PasObjects.h"
#include "pascal/source/PasFile.h"

namespace korvane {

namespace {

// The level tells what sort of row it is, not how deep it lies: "UNIT" carries kObject, while the
// "USES" heading two steps below it carries kHeading.
constexpr int32_t kHeading = 0;
constexpr int32_t kObject = 1;
constexpr int32_t kSub = 2;
constexpr int32_t kMember = 3;
constexpr int32_t kDetail = 99;

// The result is a view into the argument, whose text must outlive it. For "  Integer \r\n" the
// first kept position is 2 and the last is 8, so seven characters remain; a blank text gives an
// empty view.
std::string_view Trimmed(std::string_view s) {
  size_t b = s.find_first_not_of(" \t\r\n");
  if (b == std::string_view::npos) return {};
  return s.substr(b, s.find_last_not_of(" \t\r\n") - b + 1);
}

// Display names of the access types after public, in their order.
std::string_view AccessName(TAccessType aAccess) {
  switch (aAccess) {
    case TAccessType::atPublished:
      return "Published";
    case TAccessType::atProtected:
      return "Protected";
    case TAccessType::atStrictProtected:
      return "Strict Protected";
    case TAccessType::atPrivate:
      return "Private";
    case TAccessType::atStrictPrivate:
      return "Strict Private";
    case TAccessType::atAutomated:
      return "Automated";
    // Public objects have no display name; AddObjectToTree leaves the access part out for them
    // before asking here.
    default:
      return "";
  }
}

// A type definition without trailing semicolons.
std::string DefinitionText(const std::string& aDef) {
  // Blanks are trimmed again after each semicolon taken off, so "record end; ;" becomes "record
  // end". The test for empty in the loop keeps back() from being called on a text that held
  // nothing but semicolons.
  std::string_view text = Trimmed(aDef);
  while (!text.empty() && text.back() == ';') text = Trimmed(text.substr(0, text.size() - 1));
  return std::string(text);
}

}  // namespace

// Without a LogFile the failure is dropped silently. The level is tested first, so no message text
// is built that the log would refuse.
void TkvCodeExplorer::LogFailure(const char* aName, const std::exception& e, int aLevel) {
  auto level = static_cast<DISPLAY_TYPE>(aLevel);
  if (LogFile && LogFile->LogPasses(level))
    LogFile->Log(nullptr, std::string(aName) + e.what(), level);
}

TkvExpNode* TkvCodeExplorer::AddParentToTree(TkvExpNode* nParent, const std::string& nText,
                                             int32_t aLevel) {
  // Exceptions end here and come back as a null row, which lets the callers go on with the next
  // section.
  try {
    return (nParent ? nParent : &FRoot)->AddChild(nText, aLevel, true);
  } catch (const std::exception& e) {
    LogFailure("AddParentToTree: ", e, static_cast<int>(DISPLAY_TYPE::dsWarning));
    return nullptr;
  }
}

TkvExpNode* TkvCodeExplorer::AddItemToTree(TkvExpNode* nParent, const std::string& nText,
                                           int32_t aLevel) {
  try {
    // Same path as AddParentToTree, but the row is not marked as a parent, and a failure is logged
    // as an error instead of a warning.
    return (nParent ? nParent : &FRoot)->AddChild(nText, aLevel, false);
  } catch (const std::exception& e) {
    LogFailure("AddItemToTree: ", e, static_cast<int>(DISPLAY_TYPE::dsError));
    return nullptr;
  }
}

TkvExpNode* TkvCodeExplorer::AddObjectToTree(TkvExpNode* nParent, TkvPasBaseObject* nObj,
                                             int32_t aLevel) {
  // A null object is accepted and gives no row, so the list loops can pass their entries without a
  // test.
  if (!nObj) return nullptr;
  try {
    // An object with a source object shows the type of that source, while its name, access type,
    // references and line are its own.
    const TkvPasBaseObject& shown = nObj->SourceObject ? *nObj->SourceObject : *nObj;
    // A private field FCount of type Integer reads "FCount [Integer]  [Private]", with two blanks
    // between the brackets; a public one ends after "[Integer] ".
    std::string text(Trimmed(nObj->Name()));
    text += " [";
    text += Trimmed(shown.TypeOrKind());
    text += "] ";
    if (nObj->AccessType != TAccessType::atPublic) {
      text += " [";
      text += AccessName(nObj->AccessType);
      text += "]";
    }
    TkvExpNode* row = AddItemToTree(nParent, text, aLevel);
    // The failure has been logged by AddItemToTree already. Going on with a null row would hang
    // the details below on the root.
    if (!row) return nullptr;
    if (nObj->FObject && nObj->FObject->SourceObject) {
      // The inner try keeps a failure in this one detail from costing the rest: it is logged at
      // dsFull, and the parent, reference and line steps still follow.
      try {
        AddItemToTree(row, "Source: " + nObj->FObject->SourceObject->FUnitName(), kDetail);
      } catch (const std::exception& e) {
        LogFailure("AddObjectToTree: ", e, static_cast<int>(DISPLAY_TYPE::dsFull));
      }
    }
    if (nObj->FParent) AddItemToTree(row, "Parent: " + nObj->FParent->Name(), kDetail);
    if (nObj->RefCount() > 0)
      AddItemToTree(row, "Refrences [" + std::to_string(nObj->RefCount()) + "]", kSub);
    // The line comes from the token of the declaration; without a token the row keeps the value it
    // was created with.
    if (nObj->token) row->Rec.Line = nObj->token->Line;
    row->Rec.Level = aLevel;
    return row;
  } catch (const std::exception& e) {
    // A row made before the failure stays in the tree, but the caller gets null and so adds
    // nothing more below it.
    LogFailure("AddObjectToTree: ", e, static_cast<int>(DISPLAY_TYPE::dsError));
    return nullptr;
  }
}

TkvExpNode* TkvCodeExplorer::AddValueRow(TkvExpNode* nParent, TkvPasBaseObject* nObj,
                                         const std::string& aValue) {
  // The value becomes a detail row of its own below the object, also when it is empty, and is not
  // trimmed.
  TkvExpNode* row = AddObjectToTree(nParent, nObj, kObject);
  if (row) AddItemToTree(row, aValue, kDetail);
  return row;
}

// The level argument is ignored, as AddValueRow gives the object row kObject whatever the caller
// asks for.
TkvExpNode* TkvCodeExplorer::AddConstToTree(TkvExpNode* nParent, TkvPasConst* nObj, int32_t) {
  return nObj ? AddValueRow(nParent, nObj, nObj->FValue) : nullptr;
}

TkvExpNode* TkvCodeExplorer::AddResourceToTree(TkvExpNode* nParent, TkvPasResource* nObj, int32_t) {
  return nObj ? AddValueRow(nParent, nObj, nObj->FValue) : nullptr;
}

TkvExpNode* TkvCodeExplorer::AddTypeToTree(TkvExpNode* nParent, TkvPasType* nObj, int32_t aLevel) {
  if (!nObj) return nullptr;
  // The row of the type comes first; definition, generics and the declaration behind FObject then
  // hang below it in this order.
  TkvExpNode* row = AddObjectToTree(nParent, nObj, aLevel);
  if (!row) return nullptr;
  if (!Trimmed(nObj->FullTypeDef).empty())
    AddItemToTree(row, DefinitionText(nObj->FullTypeDef), kDetail);
  // The flag decides here and not the length of the list, so a generic type gets its heading even
  // when the list is empty.
  if (nObj->IsGeneric) {
    TkvExpNode* generics = AddParentToTree(row, "Generics", kSub);
    for (const auto& generic : nObj->GenericList) AddObjectToTree(generics, generic.get(), kMember);
  }
  // A type without a declaration object, such as a plain alias that carries just its definition
  // text, is complete at this point.
  TkvPasBaseObject* detail = nObj->FObject.get();
  if (!detail) return row;
  // The static casts below rest on Kind() naming the real class of the object. A new kind needs a
  // case here, or its declaration adds nothing below the type row.
  switch (detail->Kind()) {
    case TkvObjectKind::Procedure:
    case TkvObjectKind::Function:
      // A routine gets a row of its own below the type, whereas class, record and interface
      // sections are attached to the type row directly.
      AddFuncToTree(row, static_cast<TkvPasBaseCode*>(detail), kObject);
      break;
    case TkvObjectKind::Class:
      row->Rec.IsParent = true;
      AddClassToTree(row, detail);
      break;
    case TkvObjectKind::Record:
      row->Rec.IsParent = true;
      AddRecordToTree(row, detail);
      break;
    case TkvObjectKind::TypeInterface:
      row->Rec.IsParent = true;
      AddTypeInterfaceToTree(row, detail);
      break;
    case TkvObjectKind::Type:
      row->Rec.IsParent = true;
      // The declaration is itself a type, so this method runs again one step deeper, until a type
      // has no further type behind it.
      AddTypeToTree(row, static_cast<TkvPasType*>(detail), kObject);
      break;
    default:
      break;
  }
  return row;
}

template <class TList>
void TkvCodeExplorer::AddTypes(TkvExpNode* nParent, const char* aHeading, const TList& aList) {
  // Leaving before the heading is made keeps empty headings out of the tree; the other list
  // helpers do the same.
  if (aList.Count() == 0) return;
  TkvExpNode* heading = AddParentToTree(nParent, aHeading, kSub);
  for (const auto& type : aList) AddTypeToTree(heading, type.get(), kObject);
}

// The level given here is that of the items, while the heading has kSub. In AddRoutines it is the
// other way round.
template <class TList>
void TkvCodeExplorer::AddObjects(TkvExpNode* nParent, const char* aHeading, const TList& aList,
                                 int32_t aLevel) {
  if (aList.Count() == 0) return;
  TkvExpNode* heading = AddParentToTree(nParent, aHeading, kSub);
  for (const auto& item : aList) AddObjectToTree(heading, item.get(), aLevel);
}

template <class TList>
void TkvCodeExplorer::AddConsts(TkvExpNode* nParent, const char* aHeading, const TList& aList) {
  if (aList.Count() == 0) return;
  TkvExpNode* heading = AddParentToTree(nParent, aHeading, kSub);
  for (const auto& constant : aList) AddConstToTree(heading, constant.get(), kObject);
}

void TkvCodeExplorer::AddClassToTree(TkvExpNode* nParent, TkvPasBaseObject* nObj) {
  try {
    // The check has to come before the cast. The exception is caught at the end of this same
    // method, so a wrong object is logged and adds no rows.
    if (!nObj || nObj->Kind() != TkvObjectKind::Class) throw KvError("Object is not a Class");
    auto* c = static_cast<TkvPasClass*>(nObj);
    if (c->FAbstract) AddItemToTree(nParent, "Abstract", kDetail);
    if (c->FSealed) AddItemToTree(nParent, "Sealed", kDetail);
    if (c->FHeaderOnly) AddItemToTree(nParent, "Header Only", kDetail);
    AddObjects(nParent, "Ancestors", c->Ancestors, kMember);
    AddTypes(nParent, "Types", c->TypeList);
    AddRoutines(nParent, "Functions", c->Functions, kSub);
    AddRoutines(nParent, "Procedures", c->Procedures, kSub);
    AddObjects(nParent, "Variables", c->VarList, kObject);
    AddConsts(nParent, "Constants", c->ConstList);
    AddObjects(nParent, "Members", c->Members, kObject);
    AddObjects(nParent, "Properties", c->Properties, kObject);
    AddRoutines(nParent, "Constructors", c->ConstructorList, kSub);
    AddRoutines(nParent, "Destrctors", c->DestructorList, kSub);
  } catch (const std::exception& e) {
    // Sections added before a failure stay in the tree; those after it are missing.
    LogFailure("AddClassToTree: ", e, static_cast<int>(DISPLAY_TYPE::dsError));
  }
}

void TkvCodeExplorer::AddRecordMember(TkvExpNode* nParent, TkvPasBaseObject* aMember) {
  TkvPasBaseObject* detail = aMember->FObject.get();
  // A member with no declaration behind it is shown by its own row. Otherwise the declaration
  // takes its place and the member itself gets no row.
  if (!detail) {
    AddObjectToTree(nParent, aMember, kObject);
    return;
  }
  switch (detail->Kind()) {
    case TkvObjectKind::Procedure:
    case TkvObjectKind::Function:
      AddFuncToTree(nParent, static_cast<TkvPasBaseCode*>(detail), kObject);
      break;
    case TkvObjectKind::Class:
      // AddClassToTree and AddRecordToTree make no row for the object itself, so the sections land
      // straight below the "MEMBERS" heading.
      AddClassToTree(nParent, detail);
      break;
    case TkvObjectKind::Record:
      AddRecordToTree(nParent, detail);
      break;
    case TkvObjectKind::Type:
      AddTypeToTree(nParent, static_cast<TkvPasType*>(detail), kObject);
      break;
    default:
      break;
  }
}

void TkvCodeExplorer::AddRecordToTree(TkvExpNode* nParent, TkvPasBaseObject* nObj) {
  try {
    if (!nObj || nObj->Kind() != TkvObjectKind::Record) throw KvError("Object is not a Record");
    auto* r = static_cast<TkvPasRecord*>(nObj);
    AddTypes(nParent, "TYPE", r->TypeList);
    AddRoutines(nParent, "FUNCTION", r->Functions, kSub);
    AddRoutines(nParent, "PROCEDURE", r->Procedures, kSub);
    AddObjects(nParent, "VAR", r->VarList, kObject);
    AddConsts(nParent, "CONST", r->ConstList);
    // Members do not go through AddObjects as they do for a class, since a record member may hold
    // a whole routine, type or nested record to open.
    if (r->Members.Count() > 0) {
      TkvExpNode* members = AddParentToTree(nParent, "MEMBERS", kSub);
      for (const auto& member : r->Members) AddRecordMember(members, member.get());
    }
    AddObjects(nParent, "PROPERTY", r->Properties, kObject);
    AddRoutines(nParent, "CONSTRUCTOR", r->ConstructorList, kSub);
    AddRoutines(nParent, "OPERATOR", r->Operators, kSub);
    // The case part needs a tag with a type. Without one, neither the "CASE" heading nor the
    // variants are shown.
    const TkvPasMember* tag = r->FCase ? r->FCase->CaseTag.get() : nullptr;
    if (tag && !tag->FType.empty()) {
      // The rows nest as "CASE", then the tag, then the variants below the tag.
      TkvExpNode* tagRow =
          AddObjectToTree(AddParentToTree(nParent, "CASE", kSub), r->FCase->CaseTag.get(), kObject);
      for (const auto& variant : r->FCase->CaseMembers)
        AddObjectToTree(tagRow, variant.get(), kMember);
    }
  } catch (const std::exception& e) {
    LogFailure("AddRecordToTree: ", e, static_cast<int>(DISPLAY_TYPE::dsError));
  }
}

void TkvCodeExplorer::AddTypeInterfaceToTree(TkvExpNode* nParent, TkvPasBaseObject* nObj) {
  try {
    // Same guard as for classes and records: the cast below is valid just for this kind.
    if (!nObj || nObj->Kind() != TkvObjectKind::TypeInterface)
      throw KvError("Object is not a Type Interface");
    auto* i = static_cast<TkvPasTypeInterface*>(nObj);
    AddRoutines(nParent, "FUNCTION", i->Functions, kSub);
    AddRoutines(nParent, "PROCEDURE", i->Procedures, kSub);
    AddObjects(nParent, "PROPERTY", i->Properties, kObject);
  } catch (const std::exception& e) {
    LogFailure("AddTypeInterfaceToTree: ", e, static_cast<int>(DISPLAY_TYPE::dsError));
  }
}

template <class TList>
void TkvCodeExplorer::AddRoutines(TkvExpNode* nParent, const char* aHeading, const TList& aList,
                                  int32_t aLevel) {
  // The level given is that of the heading: kSub inside a type or routine, kHeading in a unit
  // section. The routines below it get kObject.
  if (aList.Count() == 0) return;
  TkvExpNode* heading = AddParentToTree(nParent, aHeading, aLevel);
  for (const auto& routine : aList) AddFuncToTree(heading, routine.get(), kObject);
}

TkvExpNode* TkvCodeExplorer::AddFuncToTree(TkvExpNode* nParent, TkvPasBaseCode* nObj,
                                           int32_t aLevel) {
  if (!nObj) return nullptr;
  TkvExpNode* row = AddObjectToTree(nParent, nObj, aLevel);
  if (!row) return nullptr;
  // A routine counts as a parent row even when no detail follows.
  row->Rec.IsParent = true;
  if (nObj->FClass) AddItemToTree(row, "Class Method", kDetail);
  // A routine that belongs to no class has an empty ClassName and gets neither of these two rows.
  if (!nObj->ClassName.empty()) {
    AddItemToTree(row, "Class Name: " + nObj->ClassName.str(), kDetail);
    AddItemToTree(row, "Method Name: " + nObj->MethodName.str(), kDetail);
  }
  // Functions and operators are the two kinds read for a return parameter; for others the pointer
  // stays null and the heading is left out.
  TkvPasVar* result = nullptr;
  if (nObj->Kind() == TkvObjectKind::Function)
    result = static_cast<TkvPasFunction*>(nObj)->ReturnParam.get();
  else if (nObj->Kind() == TkvObjectKind::Operator)
    result = static_cast<TkvPasOperator*>(nObj)->ReturnParam.get();
  if (result) AddObjectToTree(AddParentToTree(row, "Return Parameter", kSub), result, kMember);
  if (nObj->GenericList.Count() > 0) {
    TkvExpNode* generics = AddParentToTree(row, "Generics", kSub);
    for (const auto& generic : nObj->GenericList) AddObjectToTree(generics, generic.get(), kMember);
  }
  if (nObj->ParamList.Count() > 0) {
    TkvExpNode* params = AddParentToTree(row, "Parameters", kSub);
    for (const auto& param : nObj->ParamList) {
      TkvExpNode* paramRow = AddObjectToTree(params, param.get(), kMember);
      // A parameter without a row is skipped, because a null parent would put its default value
      // and attributes at the root.
      if (!paramRow) continue;
      if (!param->DefaultValue.empty())
        AddItemToTree(AddParentToTree(paramRow, "Default Value", kSub), param->DefaultValue,
                      kDetail);
      // The heading appears when at least one attribute is set. They are tested one by one, so a
      // parameter that is both const and ref shows "Ref" and "Const".
      if (param->VarAttr || param->OutAttr || param->RefAttr || param->ConstAttr) {
        TkvExpNode* attributes = AddParentToTree(paramRow, "Attributes", kSub);
        if (param->VarAttr) AddItemToTree(attributes, "Var", kDetail);
        if (param->OutAttr) AddItemToTree(attributes, "Out", kDetail);
        if (param->RefAttr) AddItemToTree(attributes, "Ref", kDetail);
        if (param->ConstAttr) AddItemToTree(attributes, "Const", kDetail);
      }
    }
  }
  if (nObj->TypeList.Count() > 0) {
    TkvExpNode* types = AddParentToTree(row, "TYPE", kSub);
    for (const auto& type : nObj->TypeList) AddTypeToTree(types, type.get(), kObject);
  }
  if (nObj->VarList.Count() > 0) {
    TkvExpNode* vars = AddParentToTree(row, "VAR", kSub);
    for (const auto& var : nObj->VarList) AddObjectToTree(vars, var.get(), kMember);
  }
  if (nObj->ConstList.Count() > 0) {
    TkvExpNode* consts = AddParentToTree(row, "CONST", kSub);
    for (const auto& constant : nObj->ConstList) AddConstToTree(consts, constant.get(), kObject);
  }
  // Local routines run through AddFuncToTree again; the recursion ends at a routine whose own
  // routine lists are empty.
  AddRoutines(row, "FUNCTION", nObj->FuncList, kSub);
  AddRoutines(row, "PROCEDURE", nObj->ProcList, kSub);
  if (nObj->DirectiveList.Count() > 0) {
    TkvExpNode* directives = AddParentToTree(row, "DIRECTIVES", kSub);
    for (const auto& directive : nObj->DirectiveList)
      AddObjectToTree(directives, directive.get(), kMember);
  }
  return row;
}

template <class TSection>
void TkvCodeExplorer::AddSectionLists(TkvExpNode* nParent, TSection* aSection) {
  // Works for both unit sections because both classes have lists of these names. The headings are
  // made here and not by AddTypes, AddObjects or AddConsts, which would give them kSub instead of
  // kHeading.
  if (aSection->TypeList.Count() > 0) {
    TkvExpNode* types = AddParentToTree(nParent, "TYPE", kHeading);
    for (const auto& type : aSection->TypeList) AddTypeToTree(types, type.get(), kObject);
  }
  AddRoutines(nParent, "FUNCTION", aSection->FuncList, kHeading);
  AddRoutines(nParent, "PROCEDURE", aSection->ProcList, kHeading);
  if (aSection->VarList.Count() > 0) {
    TkvExpNode* vars = AddParentToTree(nParent, "VAR", kHeading);
    for (const auto& var : aSection->VarList) AddObjectToTree(vars, var.get(), kObject);
  }
  if (aSection->ConstList.Count() > 0) {
    TkvExpNode* consts = AddParentToTree(nParent, "CONST", kHeading);
    for (const auto& constant : aSection->ConstList)
      AddConstToTree(consts, constant.get(), kObject);
  }
  if (aSection->ResourceList.Count() > 0) {
    TkvExpNode* resources = AddParentToTree(nParent, "RESOURCESTRING", kHeading);
    for (const auto& resource : aSection->ResourceList)
      AddResourceToTree(resources, resource.get(), kObject);
  }
}

void TkvCodeExplorer::AddInterfaceToTree(TkvExpNode* nParent, TkvPasInterface* aInterface) {
  // A missing section adds nothing, so its heading stays bare.
  if (!aInterface) return;
  if (aInterface->UsesList.Count() > 0) {
    TkvExpNode* uses = AddParentToTree(nParent, "USES", kHeading);
    for (const auto& entry : aInterface->UsesList) {
      TkvExpNode* row = AddItemToTree(uses, entry->Name(), kMember);
      if (!row) continue;
      if (entry->token) row->Rec.Line = entry->token->Line;
      if (!entry->Location.empty()) AddItemToTree(row, "in " + entry->Location, kDetail);
      // An entry without counted references gets no row for them, rather than one that shows zero.
      if (entry->UsedRefCount > 0)
        AddItemToTree(row, "References: " + std::to_string(entry->UsedRefCount), kDetail);
    }
  }
  AddSectionLists(nParent, aInterface);
}

void TkvCodeExplorer::AddImplToTree(TkvExpNode* nParent, TkvPasImplementation* aImplementation) {
  if (!aImplementation) return;
  if (aImplementation->UsesList.Count() > 0) {
    TkvExpNode* uses = AddParentToTree(nParent, "USES", kHeading);
    for (const auto& entry : aImplementation->UsesList) {
      // Uses entries here are plain detail rows with their line; location and reference count are
      // shown in the interface section alone.
      TkvExpNode* row = AddItemToTree(uses, entry->Name(), kDetail);
      if (row && entry->token) row->Rec.Line = entry->token->Line;
    }
  }
  AddSectionLists(nParent, aImplementation);
  // These three lists are read from the implementation section alone, after the lists it shares
  // with the interface.
  AddRoutines(nParent, "CONSTRUCTOR", aImplementation->ConstructorList, kHeading);
  AddRoutines(nParent, "DESTRUCTOR", aImplementation->DestructorList, kHeading);
  AddRoutines(nParent, "OPERATOR", aImplementation->Operators, kHeading);
}

void TkvCodeExplorer::ShowCodeExplorer(TkvPasFile* kvPasFile) {
  Clear();
  // Set before any row is built, so that failures during the build reach the log of the file being
  // shown. A null file turns logging off.
  LogFile = kvPasFile;
  try {
    TkvExpNode* unit = AddParentToTree(nullptr, "UNIT", kObject);
    TkvExpNode* intf = AddParentToTree(unit, "INTERFACE", kObject);
    // Without a file the tree still holds the "UNIT" and "INTERFACE" headings. "IMPLEMENTATION"
    // differs: it is added just when the file has that section.
    if (!kvPasFile) return;
    AddInterfaceToTree(intf, kvPasFile->FInterface.get());
    if (kvPasFile->FImplementation)
      AddImplToTree(AddParentToTree(unit, "IMPLEMENTATION", kObject),
                    kvPasFile->FImplementation.get());
  } catch (const std::exception& e) {
    LogFailure("ShowCodeExplorer: ", e, static_cast<int>(DISPLAY_TYPE::dsError));
  }
}

}  // namespace korvane
