#include "pascal/resolve/Resolver.h"

#include <iterator>
#include <string>

#include "log/KvError.h"
#include "pascal/bodies/CodeObjects.h"
#include "pascal/lex/Keywords.h"
#include "pascal/load/UnitLoader.h"
#include "pascal/model/PasObjects.h"
#include "pascal/resolve/NameText.h"
#include "pascal/run/Run.h"

namespace korvane {

namespace {

// Longer chains of types than this only occur when types name each other.
constexpr int kMaxTypeChain = 64;

// The first hit over several lists, in the order given.
template <class... Lists>
TkvPasBaseObject* FirstIn(std::string_view aName, const Lists&... aLists) {
  TkvPasBaseObject* hit = nullptr;
  (void)((hit = aLists.ItemByName(aName)) || ...);
  return hit;
}

bool Is(const TkvPasBaseObject* o, TkvObjectKind aKind) {
  return o && o->Kind() == aKind;
}

// The sections' declaration lists that code sees, in search order.
template <class Section>
TkvPasBaseObject* FindInSection(std::string_view aText, const Section& s) {
  return FirstIn(aText, s.TypeList, s.VarList, s.ConstList, s.ResourceList, s.FuncList, s.ProcList,
                 s.UsesList);
}

// The type name a type part stands for. The declaration parsers name a
// type part after the definition's first word, so for a qualified name such
// as SysUtils.TStringList the whole definition is the name to look up.
std::string_view TypeNameOf(const TkvPasBaseObject* aPart) {
  const std::string& name = aPart->Name();
  if (aPart->Kind() != TkvObjectKind::Type) return name;
  std::string_view def = TrimView(static_cast<const TkvPasType*>(aPart)->FullTypeDef);
  if (def.size() > name.size() && def[name.size()] == '.' &&
      SameText(def.substr(0, name.size()), name))
    return def;
  return name;
}

}  // namespace

// --- Recording rules ---

bool TkvResolver::Records() const {
  return FFile.IsProjectFile || FFile.IsMainFile || FFile.IsBaseCodeFile || FFile.FRefAll;
}

bool TkvResolver::RecordsBetween(const TkvPasBaseObject* aFrom, const TkvPasBaseObject* aTo) const {
  return FFile.FOwnRef || aFrom->FFile != aTo->FFile;
}

void TkvResolver::CountInFile(TkvPasBaseObject* aDecl) {
  TkvPasFile* file = aDecl->FFile;
  if (!file) return;
  if (!aDecl->FInFileRefList) {
    aDecl->FInFileRefList = true;
    file->RefList.push_back(aDecl);
  }
  ++file->FRefCount;
}

TkvPasUses* TkvResolver::UsesEntryOf(const TkvPasFile* aFile, bool aImplementationFirst) const {
  TkvPasUses* entry = nullptr;
  if (aImplementationFirst && FFile.FImplementation)
    entry = FFile.FImplementation->UsesList.ItemByFile(aFile);
  if (!entry && FFile.FInterface) entry = FFile.FInterface->UsesList.ItemByFile(aFile);
  return entry;
}

void TkvResolver::CountInUses(TkvPasUses* aEntry, TkvPasBaseObject* aDecl) {
  if (aEntry->UsedRefList.ItemByName(aDecl->Name())) return;
  aEntry->UsedRefList.Add(aDecl);
  ++aEntry->UsedRefCount;
}

TkvPasBaseObject* TkvResolver::Undefined(std::string_view aName, TkvPasBaseObject* aReferrer) {
  auto& undefined = FRun.GlobalUndefList;
  if (!undefined) undefined = std::make_unique<TkvPasBaseObjectList>(nullptr);
  TkvPasBaseObject* record = undefined->ItemByName(aName);
  if (!record) {
    // Named before it joins the list, so the list's index grows with it
    // instead of being built again for every new name.
    auto fresh = std::make_unique<TkvPasBaseObject>(nullptr, nullptr);
    fresh->FName = std::string(aName);
    fresh->FType = "Undefined";
    record = undefined->Add(std::move(fresh));
  }
  record->RefList.push_back(aReferrer);
  aReferrer->SourceObject = record;
  return record;
}

TkvPasBaseObject* TkvResolver::NewReferrer(TkvPasToken* aToken, TkvPasBaseCode* aMethodObj) {
  if (!FFile.CodeObjects) FFile.CodeObjects = std::make_unique<TkvCodeObjects>();
  return FFile.CodeObjects->NewObject(aMethodObj, &FFile, aToken);
}

TkvPasFile* TkvResolver::UsedFile(TkvPasUses* aEntry) {
  if (!aEntry->ObjectFile && FFile.FLoadUses && !IsHalted())
    TkvUnitLoader(FFile).LoadUsesUnit(aEntry);
  return aEntry->ObjectFile;
}

TkvPasFile* TkvResolver::SystemFile() {
  if (!FRun.GlobalSystemFile && !IsHalted()) TkvUnitLoader(FFile).LoadSystemFile();
  return FRun.GlobalSystemFile;
}

// --- Body identifiers ---

TkvPasBaseObject* TkvResolver::FindCodeSource_Token(TkvPasToken* aToken,
                                                    TkvPasBaseCode* aMethodObj) {
  if (!FFile.FLinkRef || !aToken) return nullptr;
  try {
    TkvPasBaseObject* referrer = NewReferrer(aToken, aMethodObj);
    if (TkvPasBaseObject* found = FindCodeSource(aToken->Text(), aMethodObj)) {
      LinkCodeToken(referrer, found);
      return found;
    }
    if (!Records()) return nullptr;
    return Undefined(aToken->Text(), referrer);
  } catch (const std::exception& e) {
    Log(aToken, std::string("FindCodeSource_Token: ") + e.what(), DISPLAY_TYPE::dsWarning);
    return nullptr;
  }
}

TkvPasBaseObject* TkvResolver::FindQualifiedCode(std::string_view aUnit, std::string_view aName) {
  TkvPasUses* entry = FFile.FInterface ? FFile.FInterface->UsesList.ItemByName(aUnit) : nullptr;
  if (!entry && FFile.FImplementation) entry = FFile.FImplementation->UsesList.ItemByName(aUnit);
  if (!entry) return nullptr;
  TkvPasFile* file = UsedFile(entry);
  TkvPasType* type = file ? FindTypeObjectInUnit(aName, file) : nullptr;
  if (type && LogPasses(DISPLAY_TYPE::dsDebug))
    Log(nullptr, "FindCodeSource: Found [" + std::string(aName) + "] in [" + entry->Name() + "]",
        DISPLAY_TYPE::dsDebug);
  return type;
}

TkvPasBaseObject* TkvResolver::FindCodeSource(std::string_view aText, TkvPasBaseCode* TokenObject) {
  if (LogPasses(DISPLAY_TYPE::dsDebug))
    Log(nullptr, "FindCodeSource: " + std::string(aText), DISPLAY_TYPE::dsDebug);
  try {
    TkvNameText parts = TkvNameText::Of(aText);
    std::string_view name = parts.First;
    if (parts.Qualified()) {
      if (SameText(parts.First, "System")) {
        TkvPasFile* system = SystemFile();
        return system ? FindTypeObjectInUnit(parts.Second, system) : nullptr;
      }
      if (TkvPasBaseObject* found = FindQualifiedCode(parts.First, parts.Second)) return found;
    }
    TkvPasBaseObject* found = nullptr;
    if (FFile.FLinkRef) {
      if (TokenObject) {
        found = FindTokenSource_Local(name, TokenObject);
        if (!found && !TokenObject->ClassName.empty()) {
          if (TkvPasClass* cls = FindClass(TokenObject->ClassName))
            found = FindTokenSource_Class(name, cls);
          else if (LogPasses(DISPLAY_TYPE::dsDebug))
            Log(nullptr, "FindCodeSource: Class Not Found: " + std::string(aText),
                DISPLAY_TYPE::dsDebug);
        }
      }
      if (!found) found = FindTokenSource_Implementation(name);
      if (!found) found = FindTokenSource_Interface(name);
      if (!found) found = FindTokenSource_Unit(name);
    }
    if (!found && LogPasses(DISPLAY_TYPE::dsDebug))
      Log(nullptr, "FindCodeSource: [" + std::string(name) + "] Source Not Found ",
          DISPLAY_TYPE::dsDebug);
    return found;
  } catch (const std::exception& e) {
    Log(nullptr, std::string("FindCodeSource: ") + e.what(), DISPLAY_TYPE::dsWarning);
    return nullptr;
  }
}

TkvPasBaseObject* TkvResolver::StructureOfType(TkvPasBaseObject* aTypePart,
                                               TkvPasBaseCode* aMethodObj) {
  TkvPasBaseObject* reached = aTypePart;
  if (Is(reached, TkvObjectKind::Type)) {
    TkvPasBaseObject* step = reached->SourceObject ? reached->SourceObject : reached->FObject.get();
    reached = step;
  }
  if (Is(reached, TkvObjectKind::Type)) {
    reached = FindCodeSource(reached->Name(), aMethodObj);
    // A chain of declared types ends at its structure; the bound only
    // matters for types that name each other.
    for (int i = 0; Is(reached, TkvObjectKind::Type) && i < kMaxTypeChain; ++i)
      reached = reached->FObject.get();
    if (Is(reached, TkvObjectKind::Type)) reached = nullptr;
  }
  return reached;
}

TkvPasBaseObject* TkvResolver::ResolveWithToken(TkvPasToken* aToken, TkvPasBaseCode* aMethodObj,
                                                const std::vector<TkvPasWith>& aWithList) {
  if (!FFile.FLinkRef || !aToken) return nullptr;
  try {
    TkvPasBaseObject* referrer = NewReferrer(aToken, aMethodObj);
    for (auto with = aWithList.rbegin(); with != aWithList.rend(); ++with) {
      TkvPasBaseObject* withObject = with->ObjectToken ? with->ObjectToken->FObject : nullptr;
      TkvPasBaseObject* source = withObject ? withObject->SourceObject : nullptr;
      if (!source) {
        source = FindCodeSource(with->Expression, aMethodObj);
        if (!source) {
          Log(nullptr, "ResolveWithToken: Unknown With Type!", DISPLAY_TYPE::dsDebug);
          return nullptr;
        }
        if (withObject) LinkCodeToken(withObject, source);
      }
      TkvPasBaseObject* type = source->FObject.get();
      if (!type) {
        type = FindCodeSource(source->FType, aMethodObj);
        if (!type) {
          Log(nullptr, "ResolveWithToken: Unknown With Type Object!", DISPLAY_TYPE::dsDebug);
          return nullptr;
        }
        LinkCodeToken(source, type);
      }
      TkvPasBaseObject* hit = FindInContainer(aToken->Text(), StructureOfType(type, aMethodObj));
      if (hit) {
        LinkCodeToken(referrer, hit);
        return hit;
      }
    }
    return nullptr;
  } catch (const std::exception& e) {
    Log(aToken, std::string("ResolveWithToken: ") + e.what(), DISPLAY_TYPE::dsWarning);
    return nullptr;
  }
}

// --- Scope searches ---

TkvPasBaseObject* TkvResolver::FindTokenSource_Local(std::string_view aText,
                                                     TkvPasBaseCode* aTokenObject) {
  try {
    if (!aTokenObject) return nullptr;
    if (SameText(aText, "Result"))
      return Is(aTokenObject, TkvObjectKind::Function)
                 ? static_cast<TkvPasFunction*>(aTokenObject)->ReturnParam.get()
                 : nullptr;
    const TkvPasBaseCode& r = *aTokenObject;
    return FirstIn(aText, r.ParamList, r.VarList, r.ConstList, r.TypeList, r.ProcList, r.FuncList);
  } catch (const std::exception& e) {
    Log(nullptr, std::string("FindTokenSource_Local: ") + e.what(), DISPLAY_TYPE::dsWarning);
    return nullptr;
  }
}

TkvPasBaseObject* TkvResolver::FindTokenSource_Class(std::string_view aText,
                                                     TkvPasClass* aTokenObject) {
  try {
    TkvSearchedClasses searched;
    return aTokenObject ? SearchClass(aText, aTokenObject, searched) : nullptr;
  } catch (const std::exception& e) {
    Log(nullptr, std::string("FindTokenSource_Class: ") + e.what(), DISPLAY_TYPE::dsWarning);
    return nullptr;
  }
}

TkvPasBaseObject* TkvResolver::SearchClass(std::string_view aText, TkvPasClass* aClass,
                                           TkvSearchedClasses& aSearched) {
  // Each class is searched once per look-up, so ancestor lists that lead
  // back to a class (invalid code) end, and in linear time.
  for (int i = 0; i < aSearched.Count; ++i)
    if (aSearched.Items[i] == aClass) return nullptr;
  if (aSearched.Count == int(std::size(aSearched.Items))) return nullptr;
  aSearched.Items[aSearched.Count++] = aClass;
  const TkvPasClass& c = *aClass;
  if (TkvPasBaseObject* own =
          FirstIn(aText, c.Members, c.VarList, c.ConstList, c.TypeList, c.Properties,
                  c.ConstructorList, c.DestructorList, c.Procedures, c.Functions))
    return own;
  // The class's own name, for telling it from its ancestors.
  const std::string& className = c.FParent ? c.FParent->Name() : c.Name();
  for (const auto& ancestor : c.Ancestors) {
    if (IsHalted()) return nullptr;
    if (!ancestor->SourceObject) {
      // The ancestor's name means what it means where the class is declared.
      TkvPasFile* home = aClass->FFile ? aClass->FFile : &FFile;
      ancestor->SourceObject = TkvResolver(*home).FindCodeSource(ancestor->Name(), nullptr);
    }
    TkvPasBaseObject* structure =
        ancestor->SourceObject ? ancestor->SourceObject->FObject.get() : nullptr;
    if (!structure || structure == aClass) continue;
    const TkvPasBaseObject* declared = ancestor->SourceObject;
    if (Is(structure, TkvObjectKind::Class) && SameText(declared->Name(), className)) continue;
    TkvPasBaseObject* hit = nullptr;
    if (Is(structure, TkvObjectKind::Class))
      hit = SearchClass(aText, static_cast<TkvPasClass*>(structure), aSearched);
    else if (Is(structure, TkvObjectKind::TypeInterface))
      hit = FindTokenSource_TypeInterface(aText, static_cast<TkvPasTypeInterface*>(structure));
    if (hit) {
      if (LogPasses(DISPLAY_TYPE::dsDebug))
        Log(nullptr,
            "FindTokenSource_Class: Found [" + std::string(aText) + "] in [" + ancestor->Name() +
                "]",
            DISPLAY_TYPE::dsDebug);
      return hit;
    }
  }
  return nullptr;
}

TkvPasBaseObject* TkvResolver::FindTokenSource_Record(std::string_view aText,
                                                      TkvPasRecord* aTokenObject) {
  try {
    if (!aTokenObject) return nullptr;
    const TkvPasRecord& r = *aTokenObject;
    return FirstIn(aText, r.Members, r.VarList, r.ConstList, r.TypeList, r.Properties,
                   r.ConstructorList, r.Operators, r.Procedures, r.Functions);
  } catch (const std::exception& e) {
    Log(nullptr, std::string("FindTokenSource_Record: ") + e.what(), DISPLAY_TYPE::dsWarning);
    return nullptr;
  }
}

TkvPasBaseObject* TkvResolver::FindTokenSource_TypeInterface(std::string_view aText,
                                                             TkvPasTypeInterface* aTokenObject) {
  try {
    if (!aTokenObject) return nullptr;
    const TkvPasTypeInterface& i = *aTokenObject;
    return FirstIn(aText, i.Properties, i.Procedures, i.Functions);
  } catch (const std::exception& e) {
    Log(nullptr, std::string("FindTokenSource_TypeInterface: ") + e.what(),
        DISPLAY_TYPE::dsWarning);
    return nullptr;
  }
}

TkvPasBaseObject* TkvResolver::FindTokenSource_Enum(std::string_view aText,
                                                    TkvPasEnum* aTokenObject) {
  try {
    return aTokenObject ? aTokenObject->Members.ItemByName(aText) : nullptr;
  } catch (const std::exception& e) {
    Log(nullptr, std::string("FindTokenSource_Enum: ") + e.what(), DISPLAY_TYPE::dsWarning);
    return nullptr;
  }
}

TkvPasBaseObject* TkvResolver::FindInContainer(std::string_view aText,
                                               TkvPasBaseObject* aContainer) {
  if (!aContainer) return nullptr;
  switch (aContainer->Kind()) {
    case TkvObjectKind::Record:
      return FindTokenSource_Record(aText, static_cast<TkvPasRecord*>(aContainer));
    case TkvObjectKind::Class:
      return FindTokenSource_Class(aText, static_cast<TkvPasClass*>(aContainer));
    case TkvObjectKind::TypeInterface:
      return FindTokenSource_TypeInterface(aText, static_cast<TkvPasTypeInterface*>(aContainer));
    case TkvObjectKind::Enum:
      return FindTokenSource_Enum(aText, static_cast<TkvPasEnum*>(aContainer));
    default:
      return nullptr;
  }
}

TkvPasBaseObject* TkvResolver::FindTokenSource_Implementation(std::string_view aText) {
  try {
    return FFile.FImplementation ? FindInSection(aText, *FFile.FImplementation) : nullptr;
  } catch (const std::exception& e) {
    Log(nullptr, std::string("FindTokenSource_Implementation: ") + e.what(),
        DISPLAY_TYPE::dsWarning);
    return nullptr;
  }
}

TkvPasBaseObject* TkvResolver::FindTokenSource_Interface(std::string_view aText) {
  try {
    return FFile.FInterface ? FindInSection(aText, *FFile.FInterface) : nullptr;
  } catch (const std::exception& e) {
    Log(nullptr, std::string("FindTokenSource_FInterface: ") + e.what(), DISPLAY_TYPE::dsWarning);
    return nullptr;
  }
}

TkvPasBaseObject* TkvResolver::FindTokenSource_Unit(std::string_view aText) {
  if (LogPasses(DISPLAY_TYPE::dsDebug))
    Log(nullptr, "FindTokenSource_Unit: [" + std::string(aText) + "] ", DISPLAY_TYPE::dsDebug);
  try {
    if (IsSystemType(aText)) return FRun.SystemInternalType;
    auto found = [&](TkvPasBaseObject* hit, const char* where, const std::string& unit) {
      if (LogPasses(DISPLAY_TYPE::dsDebug))
        Log(nullptr,
            "FindTokenSource_Unit: Found [" + std::string(aText) + "] in " + where + " Uses [" +
                unit + "] ",
            DISPLAY_TYPE::dsDebug);
      return hit;
    };
    auto searchUses = [&](TkvPasUsesList& aUses, const char* where) -> TkvPasBaseObject* {
      for (size_t i = 0; i < aUses.Count() && !IsHalted(); ++i) {
        TkvPasUses* entry = aUses[i];
        TkvPasFile* file = UsedFile(entry);
        if (!file) continue;
        if (TkvPasBaseObject* hit = TkvResolver(*file).FindTokenSource_Interface(aText))
          return found(hit, where, entry->Name());
      }
      return nullptr;
    };
    if (FFile.FImplementation)
      if (TkvPasBaseObject* hit = searchUses(FFile.FImplementation->UsesList, "Impl")) return hit;
    if (FFile.FInterface)
      if (TkvPasBaseObject* hit = searchUses(FFile.FInterface->UsesList, "Interface")) return hit;
    TkvPasFile* system = SystemFile();
    if (system && system != &FFile)
      if (TkvPasBaseObject* hit = TkvResolver(*system).FindTokenSource_Interface(aText))
        return found(hit, "Interface", system->FUnit ? system->FUnit->Name() : system->FileName);
    return nullptr;
  } catch (const std::exception& e) {
    Log(nullptr, "FindTokenSource_Unit: [" + std::string(aText) + "] " + e.what(),
        DISPLAY_TYPE::dsWarning);
    return nullptr;
  }
}

TkvPasClass* TkvResolver::FindClass(std::string_view aName) {
  if (!FFile.FInterface) return nullptr;
  TkvPasType* type = FFile.FInterface->TypeList.ItemByName(aName);
  TkvPasBaseObject* structure = type ? type->FObject.get() : nullptr;
  return Is(structure, TkvObjectKind::Class) ? static_cast<TkvPasClass*>(structure) : nullptr;
}

// --- Type names ---

bool TkvResolver::IsSystemType(std::string_view aTypeName) {
  return IsSystemTypeName(aTypeName);
}

TkvPasType* TkvResolver::FindTypeObjectInUnit(std::string_view aTypeName, TkvPasFile* aUnit) {
  if (!aUnit) return nullptr;
  if (LogPasses(DISPLAY_TYPE::dsDebug))
    Log(nullptr,
        "FindTypeObjectInUnit [TypeName=" + std::string(aTypeName) + "] [Unit=" + aUnit->FileName +
            "]",
        DISPLAY_TYPE::dsDebug);
  try {
    return aUnit->FInterface ? aUnit->FInterface->TypeList.ItemByName(aTypeName) : nullptr;
  } catch (const std::exception& e) {
    Log(nullptr, "FindTypeObjectInUnit: [" + aUnit->FileName + "] " + e.what(),
        DISPLAY_TYPE::dsWarning);
    return nullptr;
  }
}

TkvPasBaseObject* TkvResolver::FindQualifiedType(std::string_view aUnit, std::string_view aName,
                                                 TSegmentType aSegmentType) {
  const bool impl = aSegmentType == TSegmentType::stImplementation;
  if (SameText(aUnit, "System")) {
    if (TkvPasType* found = FindTypeObjectInUnit(aName, SystemFile())) return found;
    if (!impl || !FFile.FImplementation) return nullptr;
  }
  TkvPasUses* entry = nullptr;
  if (!SameText(aUnit, "System") && FFile.FInterface)
    entry = FFile.FInterface->UsesList.ItemByName(aUnit);
  if (!entry && impl && FFile.FImplementation)
    entry = FFile.FImplementation->UsesList.ItemByName(aUnit);
  TkvPasFile* file = entry ? UsedFile(entry) : nullptr;
  TkvPasType* found = FindTypeObjectInUnit(aName, file);
  if (found && LogPasses(DISPLAY_TYPE::dsDebug))
    Log(nullptr,
        "FindTypeSourceUnit: Found [" + std::string(aName) + "] in [" + entry->Name() + "]",
        DISPLAY_TYPE::dsDebug);
  return found;
}

TkvPasBaseObject* TkvResolver::FindTypeSourceUnit(std::string_view aTypeName,
                                                  TSegmentType aSegmentType) {
  if (LogPasses(DISPLAY_TYPE::dsDebug))
    Log(nullptr, "FindTypeSourceUnit: [" + std::string(aTypeName) + "] ", DISPLAY_TYPE::dsDebug);
  TkvNameText parts = TkvNameText::Of(aTypeName);
  std::string_view name = parts.First;
  if (name.empty()) return nullptr;
  try {
    if (parts.Qualified()) return FindQualifiedType(parts.First, parts.Second, aSegmentType);
    if (LogPasses(DISPLAY_TYPE::dsDebug))
      Log(nullptr, "FindTypeSourceUnit: Text To Find is: " + std::string(name),
          DISPLAY_TYPE::dsDebug);
    if (IsSystemType(name)) {
      if (LogPasses(DISPLAY_TYPE::dsDebug))
        Log(nullptr, "FindTypeSourceUnit: [" + std::string(name) + "] is System Internal",
            DISPLAY_TYPE::dsDebug);
      return FRun.SystemInternalType;
    }
    if (IsReservedWord(name) || IsDirectiveWord(name)) {
      if (LogPasses(DISPLAY_TYPE::dsDebug))
        Log(nullptr, "FindTypeSourceUnit: [" + std::string(name) + "] is Reserved\\Directive Word ",
            DISPLAY_TYPE::dsDebug);
      return FRun.SystemWordType;
    }
    if (TkvPasType* own = FindTypeObjectInUnit(name, &FFile)) return own;
    auto searchUses = [&](TkvPasUsesList& aUses) -> TkvPasBaseObject* {
      for (size_t i = 0; i < aUses.Count() && !IsHalted(); ++i) {
        TkvPasUses* entry = aUses[i];
        if (TkvPasType* hit = FindTypeObjectInUnit(name, UsedFile(entry))) {
          if (LogPasses(DISPLAY_TYPE::dsDebug))
            Log(nullptr,
                "FindTypeSourceUnit: Found [" + std::string(name) + "] in [" + entry->Name() + "]",
                DISPLAY_TYPE::dsDebug);
          return hit;
        }
      }
      return nullptr;
    };
    if (FFile.FInterface)
      if (TkvPasBaseObject* hit = searchUses(FFile.FInterface->UsesList)) return hit;
    if (aSegmentType == TSegmentType::stImplementation && FFile.FImplementation)
      if (TkvPasBaseObject* hit = searchUses(FFile.FImplementation->UsesList)) return hit;
    TkvPasFile* system = SystemFile();
    if (system && system != &FFile)
      if (TkvPasType* hit = FindTypeObjectInUnit(name, system)) return hit;
    if (LogPasses(DISPLAY_TYPE::dsDebug))
      Log(nullptr, "FindTypeSourceUnit: [" + std::string(name) + "] Not Found",
          DISPLAY_TYPE::dsDebug);
    return nullptr;
  } catch (const std::exception& e) {
    Log(nullptr, "FindTypeSourceUnit: [" + std::string(name) + "] " + e.what(),
        DISPLAY_TYPE::dsWarning);
    return nullptr;
  }
}

// --- Recording ---

void TkvResolver::LinkCodeToken(TkvPasBaseObject* aTokenObj, TkvPasBaseObject* aSourceObj) {
  try {
    if (!aTokenObj) throw KvError("Token Object Not Assigned");
    if (!aSourceObj) throw KvError("Source Object Not Assigned");
    aTokenObj->SourceObject = aSourceObj;
    if (!Records()) return;
    const bool between = RecordsBetween(aTokenObj, aSourceObj);
    if (between) {
      aSourceObj->RefList.push_back(aTokenObj);
      CountInFile(aSourceObj);
    }
    if (aTokenObj->FFile != aSourceObj->FFile && aSourceObj != FRun.SystemInternalType &&
        aSourceObj->FFile) {
      if (TkvPasUses* entry = UsesEntryOf(aSourceObj->FFile, true))
        CountInUses(entry, aSourceObj);
      else if (LogPasses(DISPLAY_TYPE::dsDebug))
        Log(aTokenObj->token,
            "LinkCodeToken: Source Unit [" + aSourceObj->GetUnitName() + "] Not Found in Uses",
            DISPLAY_TYPE::dsDebug);
    }
    // Using a declaration is a use of its type as well.
    TkvPasBaseObject* type = aSourceObj->SourceObject;
    if (!type && aSourceObj->FObject) {
      TkvPasBaseObject* part = aSourceObj->FObject.get();
      type = part->SourceObject;
      if (!type && !part->Name().empty()) {
        type = FindTypeSourceUnit(TypeNameOf(part), TSegmentType::stImplementation);
        part->SourceObject = type;
      }
    }
    // An undefined record is no type: a member linked to an unresolved
    // name must not count as another use of that name.
    if (!type || type == FRun.SystemInternalType || type == FRun.SystemWordType ||
        (!type->FFile && !type->FParent))
      return;
    if (FFile.FOwnRef || aTokenObj->FFile != type->FFile) {
      type->RefList.push_back(aTokenObj);
      CountInFile(type);
    }
  } catch (const std::exception& e) {
    Log(aTokenObj ? aTokenObj->token : nullptr, std::string("LinkCodeToken: ") + e.what(),
        DISPLAY_TYPE::dsWarning);
  }
}

TkvPasBaseObject* TkvResolver::LinkReference(TkvPasBaseObject* aObj, TSegmentType aSegmentType) {
  if (!aObj) throw KvError("Object Not Assigned");
  if (aObj->Name().empty() || !FFile.FLinkRef) return nullptr;
  try {
    TkvPasBaseObject* found = FindTypeSourceUnit(TypeNameOf(aObj), aSegmentType);
    if (found && (found == FRun.SystemInternalType || found == FRun.SystemWordType)) {
      aObj->SourceObject = found;
      return found;
    }
    if (found) {
      aObj->SourceObject = found;
      if (!Records()) return found;
      const bool between = RecordsBetween(aObj, found);
      if (between) found->RefList.push_back(aObj);
      if (aObj->FFile != found->FFile && found->FFile)
        if (TkvPasUses* entry =
                UsesEntryOf(found->FFile, aSegmentType == TSegmentType::stImplementation))
          CountInUses(entry, found);
      if (between) CountInFile(found);
      return found;
    }
    return Records() ? Undefined(aObj->Name(), aObj) : nullptr;
  } catch (const std::exception& e) {
    Log(aObj->token, std::string("LinkReference: ") + e.what(), DISPLAY_TYPE::dsWarning);
    return nullptr;
  }
}

// --- Linking declarations ---

void TkvResolver::Link_Object(TkvPasBaseObject* aObj, TSegmentType aSegmentType) {
  TkvPasBaseObject* part = aObj ? aObj->FObject.get() : nullptr;
  if (!part || IsHalted()) return;
  switch (part->Kind()) {
    case TkvObjectKind::Class:
      Link_Type_Class(static_cast<TkvPasClass*>(part), aSegmentType);
      break;
    case TkvObjectKind::TypeInterface:
      Link_Type_Interface(static_cast<TkvPasTypeInterface*>(part), aSegmentType);
      break;
    case TkvObjectKind::Record:
      Link_Type_Record(static_cast<TkvPasRecord*>(part), aSegmentType);
      break;
    case TkvObjectKind::BaseCode:
      LinkMethod(static_cast<TkvPasBaseCode*>(part), aSegmentType);
      break;
    default:
      LinkReference(part, aSegmentType);
      break;
  }
}

template <class List>
void TkvResolver::LinkObjects(const List& aList, TSegmentType aSegmentType) {
  for (size_t i = 0; i < aList.Count() && !IsHalted(); ++i) Link_Object(aList[i], aSegmentType);
}

template <class List>
void TkvResolver::LinkMethods(const List& aList, TSegmentType aSegmentType) {
  for (size_t i = 0; i < aList.Count() && !IsHalted(); ++i) LinkMethod(aList[i], aSegmentType);
}

void TkvResolver::Link_Type_Class(TkvPasClass* aClass, TSegmentType aSegmentType) {
  if (!aClass || aClass->FHeaderOnly) return;
  for (size_t i = 0; i < aClass->Ancestors.Count() && !IsHalted(); ++i)
    LinkReference(aClass->Ancestors[i], aSegmentType);
  LinkObjects(aClass->Members, aSegmentType);
  LinkObjects(aClass->VarList, aSegmentType);
  LinkObjects(aClass->ConstList, aSegmentType);
  LinkObjects(aClass->TypeList, aSegmentType);
  LinkMethods(aClass->Functions, aSegmentType);
  LinkMethods(aClass->Procedures, aSegmentType);
  LinkObjects(aClass->Properties, aSegmentType);
  LinkMethods(aClass->ConstructorList, aSegmentType);
  LinkMethods(aClass->DestructorList, aSegmentType);
}

void TkvResolver::Link_Type_Interface(TkvPasTypeInterface* aObj, TSegmentType aSegmentType) {
  if (!aObj || aObj->FHeaderOnly) return;
  LinkObjects(aObj->Functions, aSegmentType);
  LinkMethods(aObj->Procedures, aSegmentType);
  LinkObjects(aObj->Properties, aSegmentType);
}

void TkvResolver::Link_Type_Record(TkvPasRecord* aObj, TSegmentType aSegmentType) {
  if (!aObj) return;
  LinkObjects(aObj->Members, aSegmentType);
  LinkObjects(aObj->VarList, aSegmentType);
  LinkObjects(aObj->ConstList, aSegmentType);
  LinkObjects(aObj->TypeList, aSegmentType);
  LinkMethods(aObj->Functions, aSegmentType);
  LinkMethods(aObj->Procedures, aSegmentType);
  LinkObjects(aObj->Properties, aSegmentType);
  LinkMethods(aObj->ConstructorList, aSegmentType);
  LinkMethods(aObj->Operators, aSegmentType);
}

void TkvResolver::LinkMethod(TkvPasBaseCode* aMethod, TSegmentType aSegmentType) {
  if (!aMethod) return;
  LinkObjects(aMethod->TypeList, aSegmentType);
  LinkObjects(aMethod->VarList, aSegmentType);
  LinkObjects(aMethod->ConstList, aSegmentType);
  LinkObjects(aMethod->ParamList, aSegmentType);
  LinkMethods(aMethod->FuncList, aSegmentType);
  LinkMethods(aMethod->ProcList, aSegmentType);
}

void TkvResolver::LinkInterface() {
  Log(nullptr, "LinkInterface", DISPLAY_TYPE::dsDebug);
  if (!FFile.FInterface || !FFile.FLinkRef) return;
  const TkvPasInterface& intf = *FFile.FInterface;
  LinkObjects(intf.TypeList, TSegmentType::stInterface);
  LinkObjects(intf.VarList, TSegmentType::stInterface);
  LinkObjects(intf.ConstList, TSegmentType::stInterface);
  LinkMethods(intf.FuncList, TSegmentType::stInterface);
  LinkMethods(intf.ProcList, TSegmentType::stInterface);
}

}  // namespace korvane
