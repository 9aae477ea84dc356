/*
 * Finds the declaration a Pascal name means and records the use on both sides. Searches start in
 * the innermost routine and widen through its class, the file's own sections and the units it uses
 * to System; a name that belongs to another file is looked up by a second resolver built on that
 * file. StructureOf turns a found object into the class, record, interface, enumeration or unit
 * that FindInContainer can search for the next name. LinkCodeToken and LinkReference store the
 * result in SourceObject and update reference lists and counts, and the Link methods walk a file's
 * declarations to feed them. State lives on the model objects and the run, so a look-up may load a
 * unit, extend an index or fill a cached link.
 */
#include "pascal/resolve/Resolver.h"

#include <iterator>
#include <string>

#include "log/KvError.h"
#include "pascal/bodies/CodeObjects.h"
#include "pascal/lex/Keywords.h"
#include "pascal/load/UnitLoader.h"
#include "pascal/model/PasObjects.h"
#include "pascal/resolve/Intrinsics.h"
#include "pascal/resolve/NameText.h"
#include "pascal/resolve/Overloads.h"
#include "pascal/run/Run.h"

namespace korvane {

namespace {

// Longer chains of types than this only occur when types name each other.
constexpr int kMaxTypeChain = 64;

// The first hit over several lists, in the order given.
template <class... Lists>
TkvPasBaseObject* FirstIn(const TkvLookupName& aName, const Lists&... aLists) {
  // The fold stops at the first list that gives a non-null item, so later lists are not searched
  // and a name declared twice resolves by argument order. When no list has it, the last assignment
  // leaves null.
  TkvPasBaseObject* hit = nullptr;
  (void)((hit = aLists.ItemByName(aName)) || ...);
  return hit;
}

// Accepts null, so callers can test a pointer and its kind in one step before a static_cast.
bool Is(const TkvPasBaseObject* o, TkvObjectKind aKind) {
  return o && o->Kind() == aKind;
}

// The sections' declaration lists that code sees, in search order.
template <class Section>
TkvPasBaseObject* FindInSection(const TkvLookupName& aText, const Section& s) {
  // A cheap test before the searches: when the section's name index rules the text out, no list is
  // touched. It has to be given the same lists as the FirstIn call below, because a negative
  // answer ends the search for all of them.
  if (!s.FCodeNames.MayHold(aText, s.TypeList, s.VarList, s.ConstList, s.ResourceList, s.FuncList,
                            s.ProcList, s.UsesList))
    return nullptr;
  return FirstIn(aText, s.TypeList, s.VarList, s.ConstList, s.ResourceList, s.FuncList, s.ProcList,
                 s.UsesList);
}

// The kinds that are a type's own body. Uses entries and units can be searched by FindInContainer
// too, but they are not types, so StructureOf handles them separately.
bool IsContainer(const TkvPasBaseObject* o) {
  return Is(o, TkvObjectKind::Class) || Is(o, TkvObjectKind::Record) ||
         Is(o, TkvObjectKind::TypeInterface) || Is(o, TkvObjectKind::Enum);
}

// The name without its generic argument list: "TBox" of "TBox<T>".
std::string_view BareName(std::string_view aName) {
  // Cuts at the first angle bracket and trims, so "TBox <T>" gives "TBox" as well. The result is a
  // view into aName and lives no longer than that text.
  size_t angle = aName.find('<');
  return TrimView(angle == std::string_view::npos ? aName : aName.substr(0, angle));
}

// The parts of a dotted routine name, split outside generic argument lists.
std::vector<std::string_view> DottedParts(std::string_view aName) {
  // "TOuter<A.B>.TInner.Run" gives "TOuter<A.B>", "TInner" and "Run": the dot inside the angle
  // brackets is at depth 1 and does not split. The parts are views into aName.
  std::vector<std::string_view> parts;
  int angles = 0;
  size_t start = 0;
  for (size_t i = 0; i < aName.size(); ++i) {
    if (aName[i] == '<') ++angles;
    // A closing bracket without an opening one is ignored; a negative depth would keep later dots
    // from splitting.
    if (aName[i] == '>' && angles > 0) --angles;
    if (aName[i] == '.' && angles == 0) {
      parts.push_back(aName.substr(start, i - start));
      start = i + 1;
    }
  }
  // The rest after the last dot is added even when empty, so the result has at least one part and
  // MethodOwner can drop the last one without testing.
  parts.push_back(aName.substr(start));
  return parts;
}

// The nested types of a class or record.
TkvPasTypeList* NestedTypes(TkvPasBaseObject* aStructure) {
  // Null for a null argument and for the other kinds, so callers must test the result. The list
  // still belongs to the structure.
  if (Is(aStructure, TkvObjectKind::Class)) return &static_cast<TkvPasClass*>(aStructure)->TypeList;
  if (Is(aStructure, TkvObjectKind::Record))
    return &static_cast<TkvPasRecord*>(aStructure)->TypeList;
  return nullptr;
}

// The type a helper type helps: "TFoo" of "class helper for TFoo", or
// nothing for another type.
std::string_view HelpedTypeName(const TkvPasType* aType) {
  // "helper" stands in the heading's first words, "for" after it.
  std::string_view def = aType->FullTypeDef;
  // The length test comes first so that substr is compared only where the whole word still fits.
  auto wordAt = [&](size_t i, std::string_view word) {
    return i + word.size() <= def.size() && SameText(def.substr(i, word.size()), word);
  };
  // Only the first 64 positions are tried, which keeps the scan short for a long definition that
  // is no helper. The loop can also end without a match, hence the second test after it.
  size_t helper = 0;
  while (helper < def.size() && helper < 64 && !wordAt(helper, "helper")) ++helper;
  if (!wordAt(helper, "helper")) return {};
  // In "class helper for TFoo" the word "helper" is at 6, so the scan starts at 12, finds "for" at
  // 13 with a space at 16, and passes " TFoo" on. Scanning instead of expecting "for" at once lets
  // an ancestor list stand between the two words.
  for (size_t i = helper + 6; i < def.size(); ++i)
    if (wordAt(i, "for") && (i + 3 == def.size() || def[i + 3] == ' '))
      return CoreTypeName(def.substr(i + 3));
  return {};
}

// Brings a section's index of enumeration values and helpers up to its
// type list; a type still being read (no structure yet) is looked at again.
template <class Section>
void IndexSectionTypes(Section& aSection) {
  // FTypesIndexed remembers how far earlier calls came, so a type's values and helper entry are
  // added once however often the section is searched. This relies on types being appended to the
  // list and not inserted before that position.
  TkvPasTypeList& types = aSection.TypeList;
  for (; aSection.FTypesIndexed < types.Count(); ++aSection.FTypesIndexed) {
    TkvPasType* type = types[aSection.FTypesIndexed];
    TkvPasBaseObject* structure = type->FObject.get();
    // The break skips the increment, so the last type is examined again on the next call. A type
    // without a structure that already has a successor is passed for good.
    if (!structure && aSection.FTypesIndexed + 1 == types.Count()) break;
    // Values of a scoped enumeration must be written with the type's name, so they stay out of the
    // section's plain names.
    if (Is(structure, TkvObjectKind::Enum) && !static_cast<TkvPasEnum*>(structure)->Scoped) {
      for (const auto& value : static_cast<TkvPasEnum*>(structure)->Members)
        aSection.EnumValues.Add(value.get());
    } else if ((Is(structure, TkvObjectKind::Class) || Is(structure, TkvObjectKind::Record)) &&
               !HelpedTypeName(type).empty()) {
      // Helpers keep declaration order here; FindHelperMember walks the list backwards to let the
      // latest one win.
      aSection.Helpers.push_back(type);
    }
  }
}

// Takes the section by non-const reference because the look-up may first extend its index.
// Enumeration values are not in the lists FindInSection searches, so callers ask for them here in
// a separate step.
template <class Section>
TkvPasBaseObject* EnumValueIn(const TkvLookupName& aText, Section& aSection) {
  IndexSectionTypes(aSection);
  return aSection.EnumValues.Count() ? aSection.EnumValues.ItemByName(aText) : nullptr;
}

}  // namespace

// --- Recording rules ---

bool TkvResolver::Records() const {
  // Governs the bookkeeping only. In a file where this is false names are still resolved and
  // SourceObject is still set, but reference lists, counts and undefined names are left alone.
  return FFile.IsProjectFile || FFile.IsMainFile || FFile.IsBaseCodeFile || FFile.FRefAll;
}

// Uses across files count whenever the file records at all; uses within one file count only with
// FOwnRef. Both objects must be non-null.
bool TkvResolver::RecordsBetween(const TkvPasBaseObject* aFrom, const TkvPasBaseObject* aTo) const {
  return FFile.FOwnRef || aFrom->FFile != aTo->FFile;
}

// The flag keeps a declaration in the file's list once while the counter rises with each use:
// three uses of one declaration give one entry and add 3 to the count. Objects that belong to no
// file are not counted.
void TkvResolver::CountInFile(TkvPasBaseObject* aDecl) {
  TkvPasFile* file = aDecl->FFile;
  if (!file) return;
  if (!aDecl->FInFileRefList) {
    aDecl->FInFileRefList = true;
    file->RefList.push_back(aDecl);
  }
  ++file->FRefCount;
}

// Null when neither section lists the file, as can happen for System, which is in scope without
// being listed. Callers treat that as nothing to count.
TkvPasUses* TkvResolver::UsesEntryOf(const TkvPasFile* aFile, bool aImplementationFirst) const {
  TkvPasUses* entry = nullptr;
  if (aImplementationFirst && FFile.FImplementation)
    entry = FFile.FImplementation->UsesList.ItemByFile(aFile);
  if (!entry && FFile.FInterface) entry = FFile.FInterface->UsesList.ItemByFile(aFile);
  return entry;
}

// Keyed by name, so UsedRefCount grows with the distinct names taken from the unit and not with
// the uses. Two overloads of one name, or ten calls of it, add 1.
void TkvResolver::CountInUses(TkvPasUses* aEntry, TkvPasBaseObject* aDecl) {
  if (aEntry->UsedRefList.ItemByName(aDecl->Name())) return;
  aEntry->UsedRefList.Add(aDecl);
  ++aEntry->UsedRefCount;
}

// Unresolved names share one record per name across the whole run: three places naming the same
// unknown type give one record with three referrers. The list is created on the first such name.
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
  // From here the referrer has a SourceObject although nothing was found. Code that reads
  // SourceObject must be ready for such a record, which has neither a structure nor a file.
  record->RefList.push_back(aReferrer);
  aReferrer->SourceObject = record;
  return record;
}

// The file's store of code objects is created on first use. The caller gets a bare pointer and
// links it through LinkCodeToken, LinkReference or NoteUndefined.
TkvPasBaseObject* TkvResolver::NewReferrer(TkvPasToken* aToken, TkvPasBaseCode* aMethodObj) {
  if (!FFile.CodeObjects) FFile.CodeObjects = std::make_unique<TkvCodeObjects>();
  return FFile.CodeObjects->NewObject(aMethodObj, &FFile, aToken);
}

// A plain look-up can load another unit through this call. The result is null when the run is
// halted, loading is ruled out or the loader leaves the entry without a file, so callers must test
// it.
TkvPasFile* TkvResolver::UsedFile(TkvPasUses* aEntry) {
  if (!aEntry->ObjectFile && !IsHalted() && !FindsOnlyLoadedUnits())
    TkvUnitLoader(FFile).LoadUsesUnit(aEntry);
  return aEntry->ObjectFile;
}

// With debug logging on, the LoadsNoUsedUnits shortcut is not taken and UsedFile still goes
// through the loader. With FLoadUses off, the loader is not asked in either case.
bool TkvResolver::FindsOnlyLoadedUnits() const {
  if (!FFile.FLoadUses) return true;
  return FFile.LoadsNoUsedUnits() && !LogPasses(DISPLAY_TYPE::dsDebug);
}

// One System file serves the whole run and is loaded by whichever file asks first. If loading
// leaves it null, the next call tries again, and callers must cope with null.
TkvPasFile* TkvResolver::SystemFile() {
  if (!FRun.GlobalSystemFile && !IsHalted()) TkvUnitLoader(FFile).LoadSystemFile();
  return FRun.GlobalSystemFile;
}

// --- Body identifiers ---

TkvPasBaseObject* TkvResolver::ForCall(TkvPasBaseObject* aFound, TkvPasToken* aName,
                                       TkvPasBaseCode* aRoutine) {
  // Look-ups hand their result over untested, so a null aFound has to come back as null and an
  // object that is no overloaded routine unchanged.
  return TkvOverloads(*this, FFile, aRoutine).ForCall(aFound, aName);
}

// Resolves one name in a body or value and links it. In a recording file a name that is not found
// yields its undefined record, not null, so a non-null result alone does not prove that a
// declaration exists.
TkvPasBaseObject* TkvResolver::FindCodeSource_Token(TkvPasToken* aToken,
                                                    TkvPasBaseCode* aMethodObj) {
  if (!FFile.FLinkRef || !aToken) return nullptr;
  try {
    // Made before the search so that a failed look-up also has an object to hang on the undefined
    // record.
    TkvPasBaseObject* referrer = NewReferrer(aToken, aMethodObj);
    if (TkvPasBaseObject* found =
            ForCall(FindCodeSource(aToken->Text(), aMethodObj), aToken, aMethodObj)) {
      // Self names the method's own object, which is no use of its type.
      if (found->Kind() == TkvObjectKind::Type && SameText(aToken->Text(), "Self"))
        referrer->SourceObject = found;
      else
        LinkCodeToken(referrer, found);
      return found;
    }
    // Outside recording files an unresolved name leaves only a referrer without SourceObject.
    if (!Records()) return nullptr;
    return Undefined(aToken->Text(), referrer);
  } catch (const std::exception& e) {
    // An exception is logged at the token and ends this name only, so the caller can go on with
    // the next one.
    Log(aToken, std::string("FindCodeSource_Token: ") + e.what(), DISPLAY_TYPE::dsWarning);
    return nullptr;
  }
}

// Two results that must be read together: a null file with a non-null entry means the name is a
// used unit whose file is not available, while null for both means it is no unit. The file's own
// name gives the file itself and no entry.
TkvPasFile* TkvResolver::UnitNamed(std::string_view aName, TkvPasUses** aEntry) {
  *aEntry = nullptr;
  if (FFile.FUnit && SameText(aName, FFile.FUnit->Name())) return &FFile;
  // A dotted unit name is also known by its last part (System.SysUtils as
  // SysUtils), as the compiler's unit scope names allow.
  auto named = [&](TkvPasUsesList& aUses) -> TkvPasUses* {
    for (size_t i = 0; i < aUses.Count(); ++i) {
      const std::string& unit = aUses[i]->Name();
      if (SameText(unit, aName)) return aUses[i];
      // For "System.SysUtils" the last dot is at 6 and the text from 7, "SysUtils", is compared.
      // The full name is tried first for each entry.
      size_t dot = unit.rfind('.');
      if (dot != std::string::npos && SameText(std::string_view(unit).substr(dot + 1), aName))
        return aUses[i];
    }
    return nullptr;
  };
  if (FFile.FInterface) *aEntry = named(FFile.FInterface->UsesList);
  if (!*aEntry && FFile.FImplementation) *aEntry = named(FFile.FImplementation->UsesList);
  if (*aEntry) return UsedFile(*aEntry);
  // System needs no uses entry, so it is tried last and leaves *aEntry null.
  if (SameText(aName, "System")) return SystemFile();
  return nullptr;
}

// Only what the other unit publishes counts: its interface lists, then its interface enumeration
// values. Its implementation and the units it uses itself stay out, since Pascal does not pass
// used units on.
TkvPasBaseObject* TkvResolver::FindInUsedInterface(const TkvLookupName& aText, TkvPasFile* aFile) {
  if (!aFile || !aFile->FInterface) return nullptr;
  if (TkvPasBaseObject* hit = TkvResolver(*aFile).FindTokenSource_Interface(aText)) return hit;
  return EnumValueIn(aText, *aFile->FInterface);
}

// Looks a name up behind a unit prefix. Null covers both an unknown unit and a name the unit
// lacks; FindCodeSource then goes on with an unqualified search.
TkvPasBaseObject* TkvResolver::FindQualifiedCode(std::string_view aUnit,
                                                 const TkvLookupName& aName) {
  TkvPasUses* entry = nullptr;
  TkvPasFile* file = UnitNamed(aUnit, &entry);
  if (!file) return nullptr;
  TkvPasBaseObject* found = nullptr;
  // A file may qualify names with its own unit name, and then its implementation declarations are
  // visible as well, after those of the interface.
  if (file == &FFile) {
    found = FindTokenSource_Interface(aName);
    if (!found && FFile.FInterface) found = EnumValueIn(aName, *FFile.FInterface);
    if (!found) found = FindTokenSource_Implementation(aName);
  } else {
    found = FindInUsedInterface(aName, file);
  }
  if (found && LogPasses(DISPLAY_TYPE::dsDebug))
    Log(nullptr,
        "FindCodeSource: Found [" + std::string(aName) + "] in [" + std::string(aUnit) + "]",
        DISPLAY_TYPE::dsDebug);
  return found;
}

// Finds the declaration a name text means, without linking anything. TokenObject is the routine
// the name stands in; null limits the search to unit scope.
TkvPasBaseObject* TkvResolver::FindCodeSource(const TkvLookupName& aText,
                                              TkvPasBaseCode* TokenObject) {
  if (LogPasses(DISPLAY_TYPE::dsDebug))
    Log(nullptr, "FindCodeSource: " + std::string(aText), DISPLAY_TYPE::dsDebug);
  try {
    // "SysUtils.Foo" is first tried as unit and member. In "TFoo.Create" the prefix is no unit, so
    // the search falls through and resolves "TFoo" alone, leaving the member to a later step.
    TkvNameText parts = TkvNameText::Of(aText);
    const TkvLookupName name(aText, parts.First);
    if (parts.Qualified())
      if (TkvPasBaseObject* found = FindQualifiedCode(parts.First, parts.Second)) return found;
    TkvPasBaseObject* found = nullptr;
    // The unqualified scopes are searched only with linking on; a qualified hit above is returned
    // either way.
    if (FFile.FLinkRef) {
      found = FindInRoutineScopes(name, TokenObject);
      if (!found) found = FindInUnitScope(name);
    }
    if (!found && LogPasses(DISPLAY_TYPE::dsDebug))
      Log(nullptr, "FindCodeSource: [" + std::string(name.Text()) + "] Source Not Found ",
          DISPLAY_TYPE::dsDebug);
    return found;
  } catch (const std::exception& e) {
    Log(nullptr, std::string("FindCodeSource: ") + e.what(), DISPLAY_TYPE::dsWarning);
    return nullptr;
  }
}

// Searches outwards from the routine through those that enclose it. At each level locals come
// before the routine's generic parameters, and for a method the members of its class follow, so an
// inner name hides an outer one. An empty name skips the walk.
TkvPasBaseObject* TkvResolver::FindInRoutineScopes(const TkvLookupName& aText,
                                                   TkvPasBaseCode* aRoutine) {
  for (TkvPasBaseCode* r = aRoutine; r && !aText.Text().empty(); r = EnclosingRoutine(r)) {
    if (TkvPasBaseObject* hit = FindTokenSource_Local(aText, r)) return hit;
    if (TkvPasBaseObject* hit = r->GenericList.ItemByName(aText)) return hit;
    // A routine without a class name has no members to offer, so the walk goes straight to the
    // routine around it. A routine nested in a method reaches the class that way, one level
    // further out.
    if (r->ClassName.empty()) continue;
    TkvPasType* owner = MethodOwner(r);
    if (!owner) {
      if (LogPasses(DISPLAY_TYPE::dsDebug))
        Log(nullptr, "FindCodeSource: Class Not Found: " + std::string(aText),
            DISPLAY_TYPE::dsDebug);
      continue;
    }
    // Self gives the declared type and not its structure; FindCodeSource_Token checks for exactly
    // that kind to avoid counting a use of the type.
    if (SameText(aText, "Self")) return owner;
    if (TkvPasBaseObject* hit = FindInContainer(aText, owner->FObject.get())) return hit;
    if (TkvPasBaseObject* hit = owner->GenericList.ItemByName(aText)) return hit;
    // A helper's methods see the members of the type it helps.
    std::string_view helped = HelpedTypeName(owner);
    // The helped type's name is resolved from where the helper is declared. Its members come after
    // the helper's own, so a helper can hide them.
    if (!helped.empty())
      if (TkvPasBaseObject* type = FindTypeInScopeOf(helped, owner, TSegmentType::stImplementation))
        if (TkvPasBaseObject* hit = FindInContainer(aText, StructureOf(type))) return hit;
    // A nested type's methods see the types and constants around it.
    for (TkvPasBaseObject* outer = owner->FParent; outer; outer = outer->FParent) {
      if (Is(outer, TkvObjectKind::Class)) {
        const TkvPasClass& c = *static_cast<TkvPasClass*>(outer);
        if (TkvPasBaseObject* hit = FirstIn(aText, c.TypeList, c.ConstList)) return hit;
      } else if (Is(outer, TkvObjectKind::Record)) {
        const TkvPasRecord& rec = *static_cast<TkvPasRecord*>(outer);
        if (TkvPasBaseObject* hit = FirstIn(aText, rec.TypeList, rec.ConstList)) return hit;
      } else if (!Is(outer, TkvObjectKind::Type)) {
        // Parents alternate between a structure and the type that declares it, so Type objects are
        // stepped over. Any other kind means the section has been reached and no outer type is
        // left.
        break;
      }
    }
  }
  return nullptr;
}

// Unit-level order: implementation, interface, the unit's own name, used units, System, then names
// the compiler provides. Each step runs only while nothing is found, so the file's declarations
// hide those of used units.
TkvPasBaseObject* TkvResolver::FindInUnitScope(const TkvLookupName& aText) {
  TkvPasBaseObject* found = FindTokenSource_Implementation(aText);
  // A routine the interface declares is used through that declaration, so
  // the unit's own calls count with the other units' ones.
  if (IsRoutineObject(found) && FFile.FInterface)
    if (TkvPasBaseObject* declared =
            FirstIn(aText, FFile.FInterface->FuncList, FFile.FInterface->ProcList))
      found = declared;
  if (!found && FFile.FImplementation) found = EnumValueIn(aText, *FFile.FImplementation);
  if (!found) found = FindTokenSource_Interface(aText);
  if (!found && FFile.FInterface) found = EnumValueIn(aText, *FFile.FInterface);
  if (!found && FFile.FUnit && SameText(aText, FFile.FUnit->Name())) found = FFile.FUnit.get();
  if (!found) found = FindTokenSource_Unit(aText);
  if (!found && SameText(aText, "System"))
    if (TkvPasFile* system = SystemFile()) found = system->FUnit.get();
  // Tried last, so a declared routine that shares a compiler routine's name wins over it.
  if (!found && IsIntrinsicName(aText)) found = FRun.SystemInternalType;
  return found;
}

// Finds the type a method's heading names and caches it on the routine. The flag is set before the
// search, so a failure is remembered too: a first call made before the owning type is in its list
// would fix the answer at null.
TkvPasType* TkvResolver::MethodOwner(TkvPasBaseCode* aRoutine) {
  if (!aRoutine || aRoutine->ClassName.empty()) return nullptr;
  if (aRoutine->FOwnerTypeKnown) return aRoutine->FOwnerType;
  aRoutine->FOwnerTypeKnown = true;
  // For "TOuter.TInner.Run" the last part is dropped, "TOuter" is sought in the file's own
  // sections and "TInner" among the nested types of what was found.
  std::vector<std::string_view> path = DottedParts(aRoutine->Name());
  path.pop_back();
  TkvPasType* type = nullptr;
  for (size_t i = 0; i < path.size(); ++i) {
    std::string_view part = BareName(path[i]);
    if (i == 0) {
      if (FFile.FImplementation) type = FFile.FImplementation->TypeList.ItemByName(part);
      if (!type && FFile.FInterface) type = FFile.FInterface->TypeList.ItemByName(part);
    } else {
      TkvPasTypeList* nested = NestedTypes(type->FObject.get());
      type = nested ? nested->ItemByName(part) : nullptr;
    }
    // Stops at the first part that is not found; the next round would otherwise read through a
    // null type.
    if (!type) break;
  }
  aRoutine->FOwnerType = type;
  return type;
}

// Follows an object step by step to something that has members: a value to its type, a function to
// its result, a type to its definition. Pointer and array types are passed through, so "^TNode"
// and "array of TNode" both end at TNode's record. The step limit ends types that name each other,
// and null means there are no members to search.
TkvPasBaseObject* TkvResolver::StructureOf(TkvPasBaseObject* aObject) {
  TkvPasBaseObject* o = aObject;
  for (int step = 0; o && step < kMaxTypeChain && !IsHalted(); ++step) {
    // These two objects stand for many names at once and have no structure to offer.
    if (o == FRun.SystemInternalType || o == FRun.SystemWordType) return nullptr;
    switch (o->Kind()) {
      case TkvObjectKind::Class:
      case TkvObjectKind::Record:
      case TkvObjectKind::TypeInterface:
      case TkvObjectKind::Enum:
      case TkvObjectKind::Uses:
      case TkvObjectKind::Unit:
        // Uses entries and units are returned as they are, which lets a name after "SysUtils." be
        // searched in that unit.
        return o;
      case TkvObjectKind::Function:
        o = static_cast<TkvPasFunction*>(o)->ReturnParam.get();
        break;
      case TkvObjectKind::Operator:
        o = static_cast<TkvPasOperator*>(o)->ReturnParam.get();
        break;
      case TkvObjectKind::Type: {
        TkvPasBaseObject* structure = o->FObject.get();
        // A class reference carries an empty class object. Returning it would find no members, so
        // it is set aside and the search goes on to the class named after "of".
        const bool classReference = IsClassReference(o);
        if (IsContainer(structure) && !classReference) return structure;
        if (classReference) structure = nullptr;
        // An existing link saves the name search. A type linked to itself is excluded because the
        // loop would make no progress.
        if (o->SourceObject && o->SourceObject != o) {
          o = o->SourceObject;
          break;
        }
        // A declared type's definition, or a type part not linked yet.
        std::string_view core = CoreTypeName(TypeTextOf(structure ? structure : o));
        // A declared type without a structure whose text is just its own name would be looked up
        // and found again as itself, so the chain ends here.
        if (core.empty() || (structure == nullptr && SameText(core, o->Name()) && o->FParent &&
                             !Is(o->FParent, TkvObjectKind::Type)))
          return nullptr;
        // The name was written in the type's own file, and that file's sections and uses decide
        // what it means.
        TkvPasFile* home = o->FFile ? o->FFile : &FFile;
        TkvPasBaseObject* next =
            TkvResolver(*home).FindTypeInScopeOf(core, o, TSegmentType::stImplementation);
        if (next == o) return nullptr;
        o = next;
        break;
      }
      case TkvObjectKind::Property:
        // A property published again without its type (`property Items;`)
        // has the type of the ancestor's property.
        if (!o->FObject && Is(o->FParent, TkvObjectKind::Class)) {
          // Marking the class as searched makes the look-up start at its ancestors, so it cannot
          // come back with the same untyped property.
          auto* cls = static_cast<TkvPasClass*>(o->FParent);
          TkvSearchedClasses searched;
          searched.Items[searched.Count++] = cls;
          o = SearchAncestors(o->Name(), cls, searched);
          break;
        }
        o = o->FObject.get();
        break;
      case TkvObjectKind::Var:
      case TkvObjectKind::Member:
      case TkvObjectKind::Param:
      case TkvObjectKind::Const:
        // The type part comes next and is followed as a type in the next round. An untyped
        // constant has none, which ends the loop with null.
        o = o->FObject.get();
        break;
      case TkvObjectKind::BaseObject:
        // A referrer made for a token has no type of its own and stands for whatever it was linked
        // to.
        o = o->SourceObject;
        break;
      default:
        return nullptr;
    }
  }
  return nullptr;
}

// Tries a name against the enclosing `with` targets. They are walked from the back because the
// innermost `with` hides the outer ones. A miss returns null and records no undefined name, which
// leaves the ordinary scopes open to the caller.
TkvPasBaseObject* TkvResolver::ResolveWithToken(TkvPasToken* aToken, TkvPasBaseCode* aMethodObj,
                                                const std::vector<TkvPasWith>& aWithList) {
  if (!FFile.FLinkRef || !aToken) return nullptr;
  try {
    TkvPasBaseObject* referrer = NewReferrer(aToken, aMethodObj);
    for (auto with = aWithList.rbegin(); with != aWithList.rend(); ++with) {
      TkvPasBaseObject* withObject = with->ObjectToken ? with->ObjectToken->Object() : nullptr;
      TkvPasBaseObject* source = withObject ? withObject->SourceObject : nullptr;
      if (!source) {
        // An unlinked target is found from its expression text. Linking it just below sets its
        // SourceObject, so further names in the same block skip this search.
        source = FindCodeSource(with->Expression, aMethodObj);
        if (!source) {
          Log(nullptr, "ResolveWithToken: Unknown With Type!", DISPLAY_TYPE::dsDebug);
          continue;
        }
        if (withObject) LinkCodeToken(withObject, source);
      }
      // A structure stored with the entry goes before the source, as the expression may yield
      // something other than the object it names.
      TkvPasBaseObject* structure = StructureOf(with->Structure ? with->Structure : source);
      if (!structure) {
        Log(nullptr, "ResolveWithToken: Unknown With Type Object!", DISPLAY_TYPE::dsDebug);
        continue;
      }
      if (TkvPasBaseObject* hit =
              ForCall(FindInContainer(aToken->Text(), structure), aToken, aMethodObj)) {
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

TkvPasBaseObject* TkvResolver::FindTokenSource_Local(const TkvLookupName& aText,
                                                     TkvPasBaseCode* aTokenObject) {
  try {
    if (!aTokenObject) return nullptr;
    // Result is settled before the lists. In a procedure this gives null, and FindInRoutineScopes
    // goes on outwards, so a procedure nested in a function reaches that function's result.
    if (SameText(aText, "Result")) {
      if (Is(aTokenObject, TkvObjectKind::Function))
        return static_cast<TkvPasFunction*>(aTokenObject)->ReturnParam.get();
      if (Is(aTokenObject, TkvObjectKind::Operator))
        return static_cast<TkvPasOperator*>(aTokenObject)->ReturnParam.get();
      return nullptr;
    }
    const TkvPasBaseCode& r = *aTokenObject;
    return FirstIn(aText, r.ParamList, r.VarList, r.ConstList, r.TypeList, r.ProcList, r.FuncList);
  } catch (const std::exception& e) {
    Log(nullptr, std::string("FindTokenSource_Local: ") + e.what(), DISPLAY_TYPE::dsWarning);
    return nullptr;
  }
}

TkvPasBaseObject* TkvResolver::FindTokenSource_Class(const TkvLookupName& aText,
                                                     TkvPasClass* aTokenObject) {
  try {
    // The set of visited classes is made anew for each look-up and shared by the whole walk
    // through the ancestors.
    TkvSearchedClasses searched;
    return aTokenObject ? SearchClass(aText, aTokenObject, searched) : nullptr;
  } catch (const std::exception& e) {
    Log(nullptr, std::string("FindTokenSource_Class: ") + e.what(), DISPLAY_TYPE::dsWarning);
    return nullptr;
  }
}

TkvPasBaseObject* TkvResolver::SearchClass(const TkvLookupName& aText, TkvPasClass* aClass,
                                           TkvSearchedClasses& aSearched) {
  // Each class is searched once per look-up, so ancestor lists that lead
  // back to a class (invalid code) end, and in linear time.
  for (int i = 0; i < aSearched.Count; ++i)
    if (aSearched.Items[i] == aClass) return nullptr;
  // The set has a fixed size. When it is full the branch ends here, since a class that cannot be
  // noted could be visited again.
  if (aSearched.Count == int(std::size(aSearched.Items))) return nullptr;
  aSearched.Items[aSearched.Count++] = aClass;
  const TkvPasClass& c = *aClass;
  // The index test and the search must name the same lists; a list given only to the search would
  // be skipped whenever the index says no.
  if (c.FMemberNames.MayHold(aText, c.Members, c.VarList, c.ConstList, c.TypeList, c.Properties,
                             c.ConstructorList, c.DestructorList, c.Procedures, c.Functions))
    if (TkvPasBaseObject* own =
            FirstIn(aText, c.Members, c.VarList, c.ConstList, c.TypeList, c.Properties,
                    c.ConstructorList, c.DestructorList, c.Procedures, c.Functions))
      return own;
  return SearchAncestors(aText, aClass, aSearched);
}

// Searches what a class inherits, in the order its ancestors are written, and leaves aClass itself
// out. Callers that enter here directly put aClass into aSearched first, so a circular ancestor
// list cannot lead back into it.
TkvPasBaseObject* TkvResolver::SearchAncestors(const TkvLookupName& aText, TkvPasClass* aClass,
                                               TkvSearchedClasses& aSearched) {
  const TkvPasClass& c = *aClass;
  // The class's own name, for telling it from its ancestors.
  const std::string& className = c.FParent ? c.FParent->Name() : c.Name();
  for (const auto& ancestor : c.Ancestors) {
    if (IsHalted()) return nullptr;
    TkvPasBaseObject* declared = AncestorType(aClass, ancestor.get());
    // An ancestor linked to an undefined record has no structure and is passed over here, as is a
    // class that names itself.
    TkvPasBaseObject* structure = declared ? declared->FObject.get() : nullptr;
    if (!structure || structure == aClass) continue;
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

// The found type is kept in the ancestor's SourceObject, so later searches skip the look-up. A
// failure stores null and is tried again next time. This sets the link without counting a use;
// LinkReference does the counting.
TkvPasBaseObject* TkvResolver::AncestorType(TkvPasClass* aClass, TkvPasBaseObject* aAncestor) {
  if (!aAncestor->SourceObject) {
    // The ancestor's name means what it means where the class is declared.
    TkvPasFile* home = aClass->FFile ? aClass->FFile : &FFile;
    aAncestor->SourceObject = TkvResolver(*home).FindCodeSource(aAncestor->Name(), nullptr);
  }
  return aAncestor->SourceObject;
}

TkvPasBaseObject* TkvResolver::FindTokenSource_Record(const TkvLookupName& aText,
                                                      TkvPasRecord* aTokenObject) {
  try {
    if (!aTokenObject) return nullptr;
    // Records have no ancestors to follow, so one pass over the record's own lists settles the
    // name.
    const TkvPasRecord& r = *aTokenObject;
    return FirstIn(aText, r.Members, r.VarList, r.ConstList, r.TypeList, r.Properties,
                   r.ConstructorList, r.Operators, r.Procedures, r.Functions);
  } catch (const std::exception& e) {
    Log(nullptr, std::string("FindTokenSource_Record: ") + e.what(), DISPLAY_TYPE::dsWarning);
    return nullptr;
  }
}

TkvPasBaseObject* TkvResolver::FindTokenSource_TypeInterface(const TkvLookupName& aText,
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

TkvPasBaseObject* TkvResolver::FindTokenSource_Enum(const TkvLookupName& aText,
                                                    TkvPasEnum* aTokenObject) {
  try {
    return aTokenObject ? aTokenObject->Members.ItemByName(aText) : nullptr;
  } catch (const std::exception& e) {
    Log(nullptr, std::string("FindTokenSource_Enum: ") + e.what(), DISPLAY_TYPE::dsWarning);
    return nullptr;
  }
}

// Searches one structure for a member, by kind. Null is accepted and gives null, so StructureOf's
// result can be passed in untested.
TkvPasBaseObject* TkvResolver::FindInContainer(const TkvLookupName& aText,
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
    case TkvObjectKind::Uses: {
      auto* entry = static_cast<TkvPasUses*>(aContainer);
      // The further parts of a dotted unit name (System.SysUtils) name the
      // same unit.
      const std::string& unit = entry->Name();
      // With the entry "System.SysUtils" and the text "SysUtils", the dot is at 6 and the part
      // from 7 matches, so the same entry comes back. The name that follows is then searched in
      // the unit.
      for (size_t dot = unit.find('.'); dot != std::string::npos; dot = unit.find('.', dot + 1)) {
        size_t end = unit.find('.', dot + 1);
        std::string_view part = std::string_view(unit).substr(
            dot + 1, end == std::string::npos ? std::string::npos : end - dot - 1);
        if (SameText(part, aText)) return entry;
      }
      // A file that could not be had is null, which FindInUsedInterface answers with null.
      return FindInUsedInterface(aText, UsedFile(entry));
    }
    case TkvObjectKind::Unit:
      // The file's own unit name also opens its implementation; any other unit shows only its
      // interface.
      if (aContainer->FFile == &FFile) return FindQualifiedCode(aContainer->Name(), aText);
      return FindInUsedInterface(aText, aContainer->FFile);
    default:
      return nullptr;
  }
}

TkvPasBaseObject* TkvResolver::FindTokenSource_Implementation(const TkvLookupName& aText) {
  try {
    return FFile.FImplementation ? FindInSection(aText, *FFile.FImplementation) : nullptr;
  } catch (const std::exception& e) {
    Log(nullptr, std::string("FindTokenSource_Implementation: ") + e.what(),
        DISPLAY_TYPE::dsWarning);
    return nullptr;
  }
}

// Enumeration values are not covered here; callers that want them ask EnumValueIn afterwards.
TkvPasBaseObject* TkvResolver::FindTokenSource_Interface(const TkvLookupName& aText) {
  try {
    return FFile.FInterface ? FindInSection(aText, *FFile.FInterface) : nullptr;
  } catch (const std::exception& e) {
    Log(nullptr, std::string("FindTokenSource_FInterface: ") + e.what(), DISPLAY_TYPE::dsWarning);
    return nullptr;
  }
}

TkvPasBaseObject* TkvResolver::FindTokenSource_Unit(const TkvLookupName& aText) {
  if (LogPasses(DISPLAY_TYPE::dsDebug))
    Log(nullptr, "FindTokenSource_Unit: [" + std::string(aText) + "] ", DISPLAY_TYPE::dsDebug);
  try {
    // Built-in type names are settled before any unit is searched, so a unit that declares the
    // same name is not reached from here.
    if (IsSystemType(aText)) return FRun.SystemInternalType;
    auto found = [&](TkvPasBaseObject* hit, const char* where, const std::string& unit) {
      if (LogPasses(DISPLAY_TYPE::dsDebug))
        Log(nullptr,
            "FindTokenSource_Unit: Found [" + std::string(aText) + "] in " + where + " Uses [" +
                unit + "] ",
            DISPLAY_TYPE::dsDebug);
      return hit;
    };
    // Asked at every search through a used unit: it is not asked again for
    // each entry.
    const bool onlyLoaded = FindsOnlyLoadedUnits();
    // The unit listed last is searched first, as the compiler does.
    auto searchUses = [&](TkvPasUsesList& aUses, const char* where) -> TkvPasBaseObject* {
      // The index is tested before it is lowered, so a count of 3 visits 2, 1, 0 and an empty list
      // visits nothing. Counting an unsigned index down with `i >= 0` would not end.
      for (size_t i = aUses.Count(); i-- > 0 && !IsHalted();) {
        TkvPasUses* entry = aUses[i];
        TkvPasFile* file = onlyLoaded ? entry->ObjectFile : UsedFile(entry);
        // Units may use each other in a circle; the file's own declarations were the business of
        // an earlier step.
        if (!file || file == &FFile) continue;
        if (TkvPasBaseObject* hit = FindInUsedInterface(aText, file))
          return found(hit, where, entry->Name());
      }
      return nullptr;
    };
    // The implementation's uses are nearer to the code than the interface's, so their names hide
    // the others.
    if (FFile.FImplementation)
      if (TkvPasBaseObject* hit = searchUses(FFile.FImplementation->UsesList, "Impl")) return hit;
    if (FFile.FInterface)
      if (TkvPasBaseObject* hit = searchUses(FFile.FInterface->UsesList, "Interface")) return hit;
    // System is implied and outermost, so it is asked after the listed units. The test against
    // FFile matters when System itself is being resolved.
    TkvPasFile* system = SystemFile();
    if (system && system != &FFile)
      if (TkvPasBaseObject* hit = FindInUsedInterface(aText, system))
        return found(hit, "Interface", system->FUnit ? system->FUnit->Name() : system->FileName);
    return nullptr;
  } catch (const std::exception& e) {
    Log(nullptr, "FindTokenSource_Unit: [" + std::string(aText) + "] " + e.what(),
        DISPLAY_TYPE::dsWarning);
    return nullptr;
  }
}

// Finds what `inherited Name` means. The first enclosing routine with an owner decides, so code in
// a routine nested in a method works too. The own class is marked as searched, so an override does
// not find itself; a record or a plain routine gives null.
TkvPasBaseObject* TkvResolver::FindInherited(const TkvLookupName& aText, TkvPasBaseCode* aRoutine) {
  TkvPasType* owner = nullptr;
  for (TkvPasBaseCode* r = aRoutine; r && !owner; r = EnclosingRoutine(r)) owner = MethodOwner(r);
  TkvPasBaseObject* structure = owner ? owner->FObject.get() : nullptr;
  if (!Is(structure, TkvObjectKind::Class)) return nullptr;
  auto* cls = static_cast<TkvPasClass*>(structure);
  TkvSearchedClasses searched;
  searched.Items[searched.Count++] = cls;
  return SearchAncestors(aText, cls, searched);
}

namespace {

// Accepts a leading "packed": "packed array [0..3] of TItem" is trimmed to "array [0..3] of TItem"
// before the test.
bool StartsWithArray(std::string_view aText) {
  aText = TrimView(aText);
  if (aText.size() >= 6 && SameText(aText.substr(0, 6), "packed"))
    aText = TrimView(aText.substr(6));
  return aText.size() >= 5 && SameText(aText.substr(0, 5), "array");
}

}  // namespace

// Gives the structure of `value[...]`, where aStructure is what StructureOf gave for the value.
// For an array of class values that is already the element. For a class it is the type of the
// default array property. When neither applies, aStructure comes back unchanged.
TkvPasBaseObject* TkvResolver::IndexedStructure(TkvPasBaseObject* aObject,
                                                TkvPasBaseObject* aStructure) {
  if (!Is(aStructure, TkvObjectKind::Class)) return aStructure;
  // An array of class values: StructureOf gave the elements already.
  TkvPasBaseObject* o = Is(aObject, TkvObjectKind::BaseObject) ? aObject->SourceObject : aObject;
  if (Is(o, TkvObjectKind::Function)) o = static_cast<TkvPasFunction*>(o)->ReturnParam.get();
  // Follows aliases from the value's type until one is written as an array or a real structure is
  // met. The step limit ends types that name each other.
  for (int step = 0; o && step < kMaxTypeChain; ++step) {
    TkvPasBaseObject* part = Is(o, TkvObjectKind::Type) ? o : o->FObject.get();
    if (!Is(part, TkvObjectKind::Type)) break;
    if (StartsWithArray(TypeTextOf(part->FObject && Is(part->FObject.get(), TkvObjectKind::Type)
                                       ? part->FObject.get()
                                       : part)))
      return aStructure;
    // The type is the class itself and not an array of it, so only a default property can explain
    // the brackets.
    if (IsContainer(part->FObject.get())) break;
    o = part->SourceObject && part->SourceObject != part ? part->SourceObject : nullptr;
  }
  // The class's default array property, its own or an ancestor's.
  auto* cls = static_cast<TkvPasClass*>(aStructure);
  // Walks up the first ancestor of each class, where a base class stands. It reads links already
  // made and looks nothing up, so an ancestor not yet linked ends the walk; the depth limit ends a
  // circular one.
  for (int depth = 0; cls && depth < 32 && !IsHalted(); ++depth) {
    for (size_t i = 0; i < cls->Properties.Count(); ++i) {
      TkvPasBaseObject* property = cls->Properties[i];
      TkvPasToken* t = property->token;
      int brackets = 0;
      // Looks for the semicolon that closes the declaration. In `property Items[A: Integer; B:
      // Integer]: TItem read Get; default;` the first semicolon is inside the brackets and is
      // passed over.
      for (int n = 0; t && n < 256; ++n, t = NextToken(t, 0, true, 1)) {
        if (t->TType == tt::OpenSquareBraket) ++brackets;
        if (t->TType == tt::CloseSquareBraket) --brackets;
        if (brackets == 0 && t->TType == tt::Semicolon) break;
      }
      TkvPasToken* word = t ? NextToken(t, 0, true, 1) : nullptr;
      if (word && word->Is_default()) {
        // The directive stands between two semicolons. Checking the one behind it rules out a
        // following declaration that merely begins with the word.
        TkvPasToken* after = NextToken(word, 0, true, 1);
        if (after && after->TType == tt::Semicolon) return StructureOf(property);
      }
    }
    TkvPasBaseObject* ancestor = cls->Ancestors.Count() ? cls->Ancestors[0]->SourceObject : nullptr;
    TkvPasBaseObject* next = ancestor ? ancestor->FObject.get() : nullptr;
    cls = Is(next, TkvObjectKind::Class) && next != cls ? static_cast<TkvPasClass*>(next) : nullptr;
  }
  return aStructure;
}

// Finds a member that a class or record helper adds to the object's type. Helpers are matched by
// the helped type's name, nearest first: implementation, interface, used units from the last
// listed, then System.
TkvPasBaseObject* TkvResolver::FindHelperMember(const TkvLookupName& aText,
                                                TkvPasBaseObject* aObject) {
  TkvPasBaseObject* o = Is(aObject, TkvObjectKind::BaseObject) ? aObject->SourceObject : aObject;
  if (Is(o, TkvObjectKind::Function)) o = static_cast<TkvPasFunction*>(o)->ReturnParam.get();
  std::string_view typeName;
  // A declared type is known by its own name. A Type object that is the type part of its parent
  // stands for that parent's type, so its name is taken from the text in the branch below.
  if (Is(o, TkvObjectKind::Type) && !(o->FParent && o->FParent->FObject.get() == o))
    typeName = BareName(o->Name());
  else if (o && o->FObject && Is(o->FObject.get(), TkvObjectKind::Type))
    typeName = CoreTypeName(TypeTextOf(o->FObject.get()));
  if (typeName.empty()) return nullptr;
  auto search = [&](auto& aSection) -> TkvPasBaseObject* {
    IndexSectionTypes(aSection);
    // Walked backwards because the helper declared last takes effect. If it lacks the member,
    // earlier helpers for the same type are still tried.
    for (auto it = aSection.Helpers.rbegin(); it != aSection.Helpers.rend(); ++it)
      if (SameText(HelpedTypeName(*it), typeName))
        if (TkvPasBaseObject* hit = FindInContainer(aText, (*it)->FObject.get())) return hit;
    return nullptr;
  };
  if (FFile.FImplementation)
    if (TkvPasBaseObject* hit = search(*FFile.FImplementation)) return hit;
  if (FFile.FInterface)
    if (TkvPasBaseObject* hit = search(*FFile.FInterface)) return hit;
  auto searchUses = [&](TkvPasUsesList& aUses) -> TkvPasBaseObject* {
    for (size_t i = aUses.Count(); i-- > 0 && !IsHalted();) {
      TkvPasFile* file = UsedFile(aUses[i]);
      if (file && file != &FFile && file->FInterface)
        if (TkvPasBaseObject* hit = search(*file->FInterface)) return hit;
    }
    return nullptr;
  };
  if (FFile.FImplementation)
    if (TkvPasBaseObject* hit = searchUses(FFile.FImplementation->UsesList)) return hit;
  if (FFile.FInterface)
    if (TkvPasBaseObject* hit = searchUses(FFile.FInterface->UsesList)) return hit;
  // Reads the run's System file directly, so this search does not cause it to be loaded.
  TkvPasFile* system = FRun.GlobalSystemFile;
  if (system && system != &FFile && system->FInterface) return search(*system->FInterface);
  return nullptr;
}

// For callers that made a referrer and found nothing themselves. It applies the same conditions as
// the other recording methods; otherwise the referrer stays unlinked.
void TkvResolver::NoteUndefined(std::string_view aName, TkvPasBaseObject* aReferrer) {
  if (FFile.FLinkRef && Records()) Undefined(aName, aReferrer);
}

// Looks only at this file's own types, implementation first, and gives null when the name is
// declared as something other than a class.
TkvPasClass* TkvResolver::FindClass(const TkvLookupName& aName) {
  TkvPasType* type =
      FFile.FImplementation ? FFile.FImplementation->TypeList.ItemByName(aName) : nullptr;
  if (!type && FFile.FInterface) type = FFile.FInterface->TypeList.ItemByName(aName);
  TkvPasBaseObject* structure = type ? type->FObject.get() : nullptr;
  return Is(structure, TkvObjectKind::Class) ? static_cast<TkvPasClass*>(structure) : nullptr;
}

// --- Type names ---

bool TkvResolver::IsSystemType(std::string_view aTypeName) {
  return IsSystemTypeName(aTypeName);
}

// Sees interface types only, and accepts a null unit so that UsedFile's result can be passed
// straight in.
TkvPasType* TkvResolver::FindTypeObjectInUnit(const TkvLookupName& aTypeName, TkvPasFile* aUnit) {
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

// Finds a type behind a unit prefix. A unit listed only in the implementation's uses is considered
// just for the implementation segment, since interface code cannot see it.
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
  // A hit implies an entry: without one the file is null and the search above gives null, so entry
  // can be read here.
  if (found && LogPasses(DISPLAY_TYPE::dsDebug))
    Log(nullptr,
        "FindTypeSourceUnit: Found [" + std::string(aName) + "] in [" + entry->Name() + "]",
        DISPLAY_TYPE::dsDebug);
  return found;
}

// Finds a type by unit-level rules, without nested types or generic parameters; FindTypeInScopeOf
// tries those first. The results SystemInternalType and SystemWordType stand for built-in names
// and reserved words, so callers must tell them from a declared type.
TkvPasBaseObject* TkvResolver::FindTypeSourceUnit(const TkvLookupName& aTypeName,
                                                  TSegmentType aSegmentType) {
  if (LogPasses(DISPLAY_TYPE::dsDebug))
    Log(nullptr, "FindTypeSourceUnit: [" + std::string(aTypeName) + "] ", DISPLAY_TYPE::dsDebug);
  TkvNameText parts = TkvNameText::Of(aTypeName);
  const TkvLookupName name(aTypeName, parts.First);
  if (name.Text().empty()) return nullptr;
  try {
    // A qualified name is sought in the named unit only. If it is not there the answer is null,
    // with no second try without the prefix.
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
    // Settled before any list is searched, so a word of the language left over from a type text is
    // not reported as an unknown type.
    if (IsReservedWord(name) || IsDirectiveWord(name)) {
      if (LogPasses(DISPLAY_TYPE::dsDebug))
        Log(nullptr, "FindTypeSourceUnit: [" + std::string(name) + "] is Reserved\\Directive Word ",
            DISPLAY_TYPE::dsDebug);
      return FRun.SystemWordType;
    }
    // Interface code may not see types declared in the implementation, so both the own list and
    // the implementation's uses depend on this.
    const bool impl = aSegmentType != TSegmentType::stInterface;
    if (impl && FFile.FImplementation)
      if (TkvPasType* own = FFile.FImplementation->TypeList.ItemByName(name)) return own;
    if (TkvPasType* own = FindTypeObjectInUnit(name, &FFile)) return own;
    // Implementation uses before interface uses, the last listed first.
    auto searchUses = [&](TkvPasUsesList& aUses) -> TkvPasBaseObject* {
      for (size_t i = aUses.Count(); i-- > 0 && !IsHalted();) {
        TkvPasUses* entry = aUses[i];
        // UsedFile may load the unit here. Going from the last entry and returning at the first
        // hit avoids loading the units listed before it.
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
    if (impl && FFile.FImplementation)
      if (TkvPasBaseObject* hit = searchUses(FFile.FImplementation->UsesList)) return hit;
    if (FFile.FInterface)
      if (TkvPasBaseObject* hit = searchUses(FFile.FInterface->UsesList)) return hit;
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

// Finds a type as seen from the place where aFrom is declared. It climbs through the parents,
// trying local types, nested types and generic parameters, and turns to the unit-level search when
// the section is reached.
TkvPasBaseObject* TkvResolver::FindTypeInScopeOf(const TkvLookupName& aTypeName,
                                                 TkvPasBaseObject* aFrom,
                                                 TSegmentType aSegmentType) {
  TkvNameText parts = TkvNameText::Of(aTypeName);
  if (parts.First.empty()) return nullptr;
  // A nested type named through its outer type (TOuter.TInner).
  if (parts.Qualified()) {
    TkvPasUses* entry = nullptr;
    // Both must be null: an entry without a file still shows that the prefix is a unit, and it
    // must not be taken for an outer type.
    if (!UnitNamed(parts.First, &entry) && !entry) {
      // The prefix alone has no dot, so this call takes the unqualified path and does not recurse
      // again.
      TkvPasBaseObject* outer = FindTypeInScopeOf(parts.First, aFrom, aSegmentType);
      TkvPasTypeList* nested = outer ? NestedTypes(outer->FObject.get()) : nullptr;
      if (nested)
        if (TkvPasType* inner = nested->ItemByName(parts.Second)) return inner;
    }
    return FindTypeSourceUnit(aTypeName, aSegmentType);
  }
  const TkvLookupName name(aTypeName, parts.First);
  for (TkvPasBaseObject* p = aFrom; p; p = p->FParent) {
    if (IsRoutineObject(p)) {
      auto* routine = static_cast<TkvPasBaseCode*>(p);
      if (TkvPasBaseObject* hit = FirstIn(name, routine->TypeList, routine->GenericList))
        return hit;
      // A method written in the implementation has the section as its parent and not its class, so
      // climbing alone would miss the class's nested types and generic parameters.
      if (TkvPasType* owner = MethodOwner(routine)) {
        if (TkvPasTypeList* nested = NestedTypes(owner->FObject.get()))
          if (TkvPasType* hit = nested->ItemByName(name)) return hit;
        if (TkvPasBaseObject* hit = owner->GenericList.ItemByName(name)) return hit;
      }
    } else if (TkvPasTypeList* nested = NestedTypes(p)) {
      if (TkvPasType* hit = nested->ItemByName(name)) return hit;
    } else if (Is(p, TkvObjectKind::Type)) {
      if (TkvPasBaseObject* hit = static_cast<TkvPasType*>(p)->GenericList.ItemByName(name))
        return hit;
    } else if (Is(p, TkvObjectKind::Interface) || Is(p, TkvObjectKind::Implementation)) {
      // Nothing further out declares types, and the section's own list is searched by
      // FindTypeSourceUnit.
      break;
    }
  }
  return FindTypeSourceUnit(name, aSegmentType);
}

// --- Recording ---

void TkvResolver::LinkCodeToken(TkvPasBaseObject* aTokenObj, TkvPasBaseObject* aSourceObj) {
  try {
    if (!aTokenObj) throw KvError("Token Object Not Assigned");
    if (!aSourceObj) throw KvError("Source Object Not Assigned");
    // The link is set before the recording test, because later look-ups through this referrer need
    // it in every file.
    aTokenObj->SourceObject = aSourceObj;
    if (!Records()) return;
    const bool between = RecordsBetween(aTokenObj, aSourceObj);
    if (between) {
      aSourceObj->RefList.push_back(aTokenObj);
      CountInFile(aSourceObj);
    }
    // Built-in names and objects without a file belong to no uses entry, so nothing is counted for
    // them.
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
    // A variable or member usually holds its type as a part and has no direct link. The part's
    // name is resolved in the file that wrote it and kept in the part, so the next use of the same
    // declaration skips the search.
    if (!type && aSourceObj->FObject) {
      TkvPasBaseObject* part = aSourceObj->FObject.get();
      type = part->SourceObject;
      std::string_view typeName = type ? std::string_view() : CoreTypeName(TypeTextOf(part));
      if (!typeName.empty()) {
        TkvPasFile* home = part->FFile ? part->FFile : &FFile;
        type = TkvResolver(*home).FindTypeInScopeOf(typeName, part, TSegmentType::stImplementation);
        part->SourceObject = type;
      }
    }
    // An undefined record is no type: a member linked to an unresolved
    // name must not count as another use of that name.
    if (!type || type == FRun.SystemInternalType || type == FRun.SystemWordType ||
        (!type->FFile && !type->FParent))
      return;
    // The type is judged by its own file. If file A uses a variable of B whose type is declared in
    // C, the variable gains a reference in B and the type one in C, both from the same referrer.
    if (FFile.FOwnRef || aTokenObj->FFile != type->FFile) {
      type->RefList.push_back(aTokenObj);
      CountInFile(type);
    }
  } catch (const std::exception& e) {
    Log(aTokenObj ? aTokenObj->token : nullptr, std::string("LinkCodeToken: ") + e.what(),
        DISPLAY_TYPE::dsWarning);
  }
}

// Links a type part, such as the type of a variable or an ancestor's name, to the type it names.
// The result can be a built-in marker or, in a recording file, an undefined record.
TkvPasBaseObject* TkvResolver::LinkReference(TkvPasBaseObject* aObj, TSegmentType aSegmentType) {
  // Stands outside the try block, so a null object reaches the caller as an exception instead of a
  // log line.
  if (!aObj) throw KvError("Object Not Assigned");
  if (aObj->Name().empty() || !FFile.FLinkRef) return nullptr;
  try {
    std::string_view typeName = CoreTypeName(TypeTextOf(aObj));
    if (typeName.empty()) return nullptr;
    TkvPasBaseObject* found = FindTypeInScopeOf(typeName, aObj, aSegmentType);
    // Built-in types and language words are linked but not counted; they belong to no unit whose
    // use could be shown.
    if (found && (found == FRun.SystemInternalType || found == FRun.SystemWordType)) {
      aObj->SourceObject = found;
      return found;
    }
    if (found) {
      aObj->SourceObject = found;
      if (!Records()) return found;
      // With FOwnRef off, a type used in its own file is linked but gains no reference and no
      // count.
      const bool between = RecordsBetween(aObj, found);
      if (between) found->RefList.push_back(aObj);
      if (aObj->FFile != found->FFile && found->FFile)
        if (TkvPasUses* entry =
                UsesEntryOf(found->FFile, aSegmentType == TSegmentType::stImplementation))
          CountInUses(entry, found);
      if (between) CountInFile(found);
      return found;
    }
    return Records() ? Undefined(typeName, aObj) : nullptr;
  } catch (const std::exception& e) {
    Log(aObj->token, std::string("LinkReference: ") + e.what(), DISPLAY_TYPE::dsWarning);
    return nullptr;
  }
}

// --- Linking declarations ---

void TkvResolver::LinkValue(TkvPasBaseObject* aDecl, TkvPasBaseCode* aRoutine) {
  // Links the names in a constant's value or a parameter's default. It reads tokens from the
  // declared name on, skips everything up to the `=`, and follows brackets to know where the value
  // ends.
  if (!aDecl || !aDecl->token || !FFile.FLinkRef) return;
  int depth = 0;
  bool inValue = false;
  TkvPasToken* previous = nullptr;
  TkvPasBaseObject* fields = nullptr;
  // Long typed constants (tables) are walked to their end, but no further.
  constexpr int kMaxValueTokens = 1 << 20;
  TkvPasToken* t = NextToken(aDecl->token, 0, true, 1);
  for (int i = 0; t && i < kMaxValueTokens && !IsHalted(); ++i, t = NextToken(t, 0, true, 1)) {
    const int8_t type = t->TType;
    if (type == tt::OpenBraket || type == tt::OpenSquareBraket) ++depth;
    if (type == tt::CloseBraket || type == tt::CloseSquareBraket) {
      // This bracket was opened before the declaration: in `(A: Integer = kMax)` it closes the
      // parameter list and so ends the default value.
      if (depth == 0) break;
      --depth;
    }
    // Inside brackets a semicolon separates the fields of a record constant and does not end the
    // value.
    if (depth == 0 && type == tt::Semicolon) break;
    if (t->IsSegmentWord() || t->Is_End()) break;
    if (!inValue) {
      // Names before the `=` belong to the type and are not touched here. Once set, the flag stays
      // set for the rest of the value.
      inValue = depth == 0 && type == tt::Equal;
    } else if ((type == tt::Ident || type == tt::Addr) && !t->FObject) {
      // Only inside brackets can a name followed by a colon be a field, so the look-ahead is saved
      // elsewhere.
      TkvPasToken* next = depth > 0 ? NextToken(t, 0, true, 1) : nullptr;
      if (next && next->TType == tt::Colon) {
        // A field of a record constant, `(Name: Value; ...)`: a field of the
        // constant's record type, never a name of the scope.
        if (!fields) fields = StructureOf(aDecl);
        if (TkvPasBaseObject* field = FindInContainer(t->Text(), fields))
          LinkCodeToken(NewReferrer(t, aRoutine), field);
      } else {
        LinkValueName(t, previous, aRoutine);
      }
    }
    previous = t;
  }
}

// Links one name of a value, where aPrevious is the token before it. Names must come in source
// order: a name after a dot is searched in what the name before the dot was linked to.
void TkvResolver::LinkValueName(TkvPasToken* aName, TkvPasToken* aPrevious,
                                TkvPasBaseCode* aRoutine) {
  if (!aPrevious || aPrevious->TType != tt::Dot) {
    FindCodeSource_Token(aName, aRoutine);
    return;
  }
  TkvPasToken* before = PrevToken(aPrevious, 0, true, 1);
  // This is the object of the name left of the dot. When that token has none, there is nothing to
  // search and the member is noted as undefined.
  TkvPasBaseObject* parent = before ? before->Object() : nullptr;
  TkvPasBaseObject* member = parent ? FindInContainer(aName->Text(), StructureOf(parent)) : nullptr;
  TkvPasBaseObject* referrer = NewReferrer(aName, aRoutine);
  if (member)
    LinkCodeToken(referrer, member);
  else
    NoteUndefined(aName->Text(), referrer);
}

// Links names used as values within a type, such as array bounds. It takes two passes because the
// first name of `Low..High` is read before the `..` that makes it a bound; the first pass finds
// the type's extent, the second links.
void TkvResolver::LinkBounds(TkvPasBaseObject* aDecl) {
  if (!aDecl->token || !FFile.FLinkRef) return;
  // The type is written after the name's `=` (a type) or `:` (the rest).
  const int32_t opens = aDecl->Kind() == TkvObjectKind::Type ? tt::Equal : tt::Colon;
  constexpr int kMaxTypeTokens = 4096;
  TkvPasToken* first = nullptr;
  TkvPasToken* last = nullptr;
  bool subrange = false;
  int depth = 0;
  TkvPasToken* t = NextToken(aDecl->token, 0, true, 1);
  for (int i = 0; t && i < kMaxTypeTokens && !IsHalted(); ++i, t = NextToken(t, 0, true, 1)) {
    const int32_t type = t->TType;
    if (t->IsSegmentWord() || t->Is_End()) break;
    if (!first) {
      // The declaration ends before a type starts, so there is nothing to link.
      if (type == tt::Semicolon) return;
      if (type == opens) first = NextToken(t, 0, true, 1);
      continue;
    }
    if (type == tt::OpenBraket || type == tt::OpenSquareBraket) ++depth;
    if (type == tt::CloseBraket || type == tt::CloseSquareBraket) {
      // An unmatched closing bracket belongs to the code around the declaration.
      if (depth == 0) break;
      --depth;
    }
    // A value, a loop's collection or a handler's statement comes next.
    if (depth == 0 && (type == tt::Semicolon || type == tt::Equal || type == tt::Assign ||
                       t->Is_do() || t->Is_in()))
      break;
    // Only a range outside brackets makes the whole type a subrange. In `array [0..kMax] of TItem`
    // the dots are at depth 1, so kMax is linked through the bracket count below and TItem is left
    // alone.
    if (depth == 0 && type == tt::DotRange) subrange = true;
    last = t;
  }
  if (!first || !last) return;
  // Names in index brackets and subrange bounds are constants or types
  // used as values, and the name after `absolute` is the variable it
  // overlays; the type names the parsers linked keep their objects.
  TkvPasBaseCode* routine = nullptr;
  // The nearest enclosing routine supplies the scope for the bounds; a declaration at unit level
  // leaves it null.
  for (TkvPasBaseObject* p = aDecl->FParent; p && !routine; p = p->FParent)
    if (IsRoutineObject(p)) routine = static_cast<TkvPasBaseCode*>(p);
  int squares = 0;
  TkvPasToken* previous = nullptr;
  for (t = first; t && !IsHalted(); t = t == last ? nullptr : NextToken(t, 0, true, 1)) {
    if (t->TType == tt::OpenSquareBraket) ++squares;
    if (t->TType == tt::CloseSquareBraket) --squares;
    const bool absolute = previous && previous->Is_absolute();
    // A token that already has an object was linked by an earlier step, and a second referrer
    // would count the use twice.
    if (t->TType == tt::Ident && !t->FObject && (squares > 0 || subrange || absolute))
      LinkValueName(t, previous, routine);
    previous = t;
  }
}

// Links the type named in the heading of a class reference or helper. Such a name is no ancestor,
// so the ancestor loop does not cover it.
void TkvResolver::LinkHeadingTarget(TkvPasBaseObject* aStructure, TSegmentType aSegmentType) {
  TkvPasBaseObject* declared = aStructure ? aStructure->FParent : nullptr;
  // The structure must hang on the type that declares it, since the heading is read from that
  // type's token. A null structure ends here too.
  if (!Is(declared, TkvObjectKind::Type) || !declared->token || !FFile.FLinkRef) return;
  if (!IsClassReference(declared) && HelpedTypeName(static_cast<TkvPasType*>(declared)).empty())
    return;
  // The name after `of` or `for`.
  TkvPasToken* t = NextToken(declared->token, 0, true, 1);
  for (int i = 0; t && i < 24 && !t->Is_of() && !t->Is_for(); ++i) t = NextToken(t, 0, true, 1);
  TkvPasToken* target = t ? NextToken(t, 0, true, 1) : nullptr;
  // An object on the token means the name has been linked already, for instance by an earlier
  // call.
  if (!target || target->FObject || (target->TType != tt::Ident && target->TType != tt::Word))
    return;
  TkvPasBaseObject* referrer = NewReferrer(target, nullptr);
  // The parent must be set before linking, because the type search climbs from the referrer
  // through it.
  referrer->FParent = aStructure;
  LinkReference(referrer, aSegmentType);
}

// Links the names after read, write, stored and implements. aType is the class or record that
// holds the property.
void TkvResolver::LinkPropertyAccessors(TkvPasBaseObject* aProperty, TkvPasBaseObject* aType) {
  if (!aProperty || !aProperty->token || !FFile.FLinkRef) return;
  int depth = 0;
  TkvPasToken* previous = nullptr;
  TkvPasToken* t = NextToken(aProperty->token, 0, true, 1);
  for (int i = 0; t && i < 256 && !IsHalted(); ++i, t = NextToken(t, 0, true, 1)) {
    // Depth keeps the semicolons between index parameters from ending the walk early.
    if (t->TType == tt::OpenSquareBraket || t->TType == tt::OpenBraket) ++depth;
    if ((t->TType == tt::CloseSquareBraket || t->TType == tt::CloseBraket) && depth > 0) --depth;
    if (depth == 0 && t->TType == tt::Semicolon) break;
    const bool accessor = previous && (previous->Is_read() || previous->Is_write() ||
                                       previous->Is_stored() || previous->Is_implements());
    if (accessor && t->TType == tt::Ident && !t->FObject && !t->Is_read() && !t->Is_write()) {
      TkvPasBaseObject* referrer = NewReferrer(t, nullptr);
      referrer->FParent = aProperty;
      // Members come first, inherited ones included for a class; only then is the name sought at
      // unit level. Failing both, it is noted as undefined.
      if (TkvPasBaseObject* hit = FindInContainer(t->Text(), aType))
        LinkCodeToken(referrer, hit);
      else if (TkvPasBaseObject* other = FindInUnitScope(t->Text()))
        LinkCodeToken(referrer, other);
      else
        NoteUndefined(t->Text(), referrer);
    }
    previous = t;
  }
}

// Links whatever a declaration holds as its type. Structures and routines have their own walkers,
// and any other part is treated as a reference to a named type.
void TkvResolver::Link_Object(TkvPasBaseObject* aObj, TSegmentType aSegmentType) {
  if (Is(aObj, TkvObjectKind::Const)) {
    TkvPasBaseObject* parent = aObj->FParent;
    // A constant declared in a routine may use that routine's names, so the routine goes along as
    // scope. The value is linked even for an untyped constant, which has no part and returns just
    // below.
    LinkValue(aObj, IsRoutineObject(parent) ? static_cast<TkvPasBaseCode*>(parent) : nullptr);
  }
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
    case TkvObjectKind::Function:
    case TkvObjectKind::Procedure:
      LinkMethod(static_cast<TkvPasBaseCode*>(part), aSegmentType);
      break;
    // The values of an enumeration name no other type.
    case TkvObjectKind::Enum:
      break;
    default:
      LinkReference(part, aSegmentType);
      // Bounds are read for these kinds only; a parameter or property takes just the type
      // reference.
      if (Is(aObj, TkvObjectKind::Var) || Is(aObj, TkvObjectKind::Member) ||
          Is(aObj, TkvObjectKind::Type) || Is(aObj, TkvObjectKind::Const))
        LinkBounds(aObj);
      break;
  }
}

template <class List>
void TkvResolver::LinkObjects(const List& aList, TSegmentType aSegmentType) {
  // For declarations that carry a type part; routines go through LinkMethods. The halt test at
  // each item stops a long list soon after the run is halted.
  for (size_t i = 0; i < aList.Count() && !IsHalted(); ++i) Link_Object(aList[i], aSegmentType);
}

template <class List>
void TkvResolver::LinkMethods(const List& aList, TSegmentType aSegmentType) {
  for (size_t i = 0; i < aList.Count() && !IsHalted(); ++i) LinkMethod(aList[i], aSegmentType);
}

void TkvResolver::Link_Type_Class(TkvPasClass* aClass, TSegmentType aSegmentType) {
  // Comes before the body test because a class reference has no body but still names a class. A
  // null class is accepted there.
  LinkHeadingTarget(aClass, aSegmentType);
  if (!aClass || aClass->FHeaderOnly) return;
  // Ancestors are linked explicitly so that their uses are counted; the on-demand look-up in
  // AncestorType would set the link alone.
  for (size_t i = 0; i < aClass->Ancestors.Count() && !IsHalted(); ++i)
    LinkReference(aClass->Ancestors[i], aSegmentType);
  LinkObjects(aClass->Members, aSegmentType);
  LinkObjects(aClass->VarList, aSegmentType);
  LinkObjects(aClass->ConstList, aSegmentType);
  LinkObjects(aClass->TypeList, aSegmentType);
  LinkMethods(aClass->Functions, aSegmentType);
  LinkMethods(aClass->Procedures, aSegmentType);
  LinkObjects(aClass->Properties, aSegmentType);
  // Accessors are searched among the class's own and inherited members, so the class itself is
  // passed along.
  for (size_t i = 0; i < aClass->Properties.Count() && !IsHalted(); ++i)
    LinkPropertyAccessors(aClass->Properties[i], aClass);
  LinkMethods(aClass->ConstructorList, aSegmentType);
  LinkMethods(aClass->DestructorList, aSegmentType);
}

void TkvResolver::Link_Type_Interface(TkvPasTypeInterface* aObj, TSegmentType aSegmentType) {
  // A heading without a body has no members to walk.
  if (!aObj || aObj->FHeaderOnly) return;
  LinkObjects(aObj->Functions, aSegmentType);
  LinkMethods(aObj->Procedures, aSegmentType);
  LinkObjects(aObj->Properties, aSegmentType);
}

void TkvResolver::Link_Type_Record(TkvPasRecord* aObj, TSegmentType aSegmentType) {
  if (!aObj) return;
  // A record helper names the type it helps in its heading; for an ordinary record this call does
  // nothing.
  LinkHeadingTarget(aObj, aSegmentType);
  LinkObjects(aObj->Members, aSegmentType);
  LinkObjects(aObj->VarList, aSegmentType);
  LinkObjects(aObj->ConstList, aSegmentType);
  LinkObjects(aObj->TypeList, aSegmentType);
  LinkMethods(aObj->Functions, aSegmentType);
  LinkMethods(aObj->Procedures, aSegmentType);
  LinkObjects(aObj->Properties, aSegmentType);
  for (size_t i = 0; i < aObj->Properties.Count() && !IsHalted(); ++i)
    LinkPropertyAccessors(aObj->Properties[i], aObj);
  LinkMethods(aObj->ConstructorList, aSegmentType);
  LinkMethods(aObj->Operators, aSegmentType);
}

// Links the declarations of a routine: result, local types, variables, constants and parameters.
// Names in its statements are not visited here.
void TkvResolver::LinkMethod(TkvPasBaseCode* aMethod, TSegmentType aSegmentType) {
  if (!aMethod) return;
  // The result's type is written in the heading like a parameter's.
  if (Is(aMethod, TkvObjectKind::Function))
    Link_Object(static_cast<TkvPasFunction*>(aMethod)->ReturnParam.get(), aSegmentType);
  else if (Is(aMethod, TkvObjectKind::Operator))
    Link_Object(static_cast<TkvPasOperator*>(aMethod)->ReturnParam.get(), aSegmentType);
  LinkObjects(aMethod->TypeList, aSegmentType);
  LinkObjects(aMethod->VarList, aSegmentType);
  LinkObjects(aMethod->ConstList, aSegmentType);
  LinkObjects(aMethod->ParamList, aSegmentType);
  // Link_Object has handled the parameter's type but not its default. LinkValue reads the default
  // with the routine as scope and stops at the bracket that closes the parameter list.
  for (size_t i = 0; i < aMethod->ParamList.Count() && !IsHalted(); ++i)
    if (!aMethod->ParamList[i]->DefaultValue.empty()) LinkValue(aMethod->ParamList[i], aMethod);
  // Nested routines are linked by the same method, so any depth of nesting is covered.
  LinkMethods(aMethod->FuncList, aSegmentType);
  LinkMethods(aMethod->ProcList, aSegmentType);
}

// Entry point for the interface section. The interface segment is passed all the way down, which
// keeps implementation types and uses out of the unit-level type search. Without an interface or
// with linking off it does nothing.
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
