/*
 * Builds, walks and empties the tree of declaration objects, and turns their enumerators into text
 * for messages. Each constructor hands its class name, display text and kind to the base, which
 * stores them with the parent and file links. A class that owns more than the base does overrides
 * ForEachChild to visit its own parts and then call its base version, so the structure object
 * comes last. Clear follows the same pattern, freeing a class's own parts before the base drops
 * the links. ForEachDescendant builds on ForEachChild to walk a whole tree, and the routine tests
 * at the end rely on the stored kind.
 */
#include "pascal/model/PasObjects.h"

#include <algorithm>
#include <cstddef>

#include "log/DisplayType.h"
#include "pascal/source/PasFile.h"

namespace korvane {

namespace {

// The name getters return references, so the "no name" answer needs a string that outlives the
// call.
const std::string kEmptyText;

// Turns an enumerator's number into its text. N comes from the table, so with 12 names the indexes
// 0 to 11 give a text and 12 or more give an empty view instead of reading past the end.
template <size_t N>
std::string_view NameAt(const std::array<std::string_view, N>& aNames, uint8_t aIndex) {
  return aIndex < N ? aNames[aIndex] : std::string_view();
}

// Gives the shared empty string both when there is no file and when the file has no unit object
// yet, so callers need no null checks.
const std::string& UnitNameOf(const TkvPasFile* aFile) {
  return aFile && aFile->FUnit ? aFile->FUnit->FName.str() : kEmptyText;
}

// The name a section shows: its file's unit name when it has a file.
const std::string& SectionName(const TkvPasFile* aFile, const std::string& aOwnName) {
  return aFile ? UnitNameOf(aFile) : aOwnName;
}

// Visits the items of each list, list after list.
template <class... Lists>
void VisitItems(const TkvObjectVisitor& aVisit, const Lists&... aLists) {
  (..., [&] {
    // Works for owning and reference lists alike, as both a unique_ptr and a plain pointer
    // dereference to the item. The loop holds iterators into the list's vector, so the visitor
    // must not add to or clear the list being visited.
    for (const auto& item : aLists) aVisit(*item);
  }());
}

// Visits a sub-object held by pointer. The pointer is null once its owner has been cleared, and
// then nothing is visited.
template <class T>
void VisitOwned(const TkvObjectVisitor& aVisit, const std::unique_ptr<T>& aOwned) {
  if (aOwned) aVisit(*aOwned);
}

}  // namespace

std::string_view SegmentTypeName(TSegmentType aType) {
  // The texts must stay in the order of the enumerators, as the value is the index: stInit is 2
  // and picks the third text. An enumerator added without a text here would give "".
  static constexpr std::array<std::string_view, 12> kNames = {
      "stInterface", "stImplementation", "stInit",       "stFin",  "stType",      "stVar",
      "stClass",     "stTypeInterface",  "stInnerClass", "stProc", "stInnerProc", "stRecord"};
  return NameAt(kNames, static_cast<uint8_t>(aType));
}

std::string_view AccessTypeName(TAccessType aType) {
  static constexpr std::array<std::string_view, 7> kNames = {
      "atPublic",  "atPublished",     "atProtected", "atStrictProtected",
      "atPrivate", "atStrictPrivate", "atAutomated"};
  return NameAt(kNames, static_cast<uint8_t>(aType));
}

std::string_view UnitTypeName(TUnitType aType) {
  // These texts are display words rather than enumerator names, so utDFM, value 3, gives "Module".
  return NameAt(UnitTypeNames, static_cast<uint8_t>(aType));
}

std::string_view ScopeTypeName(TScopeType aType) {
  static constexpr std::array<std::string_view, 5> kNames = {"scUnknown", "scGlobal", "scUnit",
                                                             "scClass", "scMethod"};
  return NameAt(kNames, static_cast<uint8_t>(aType));
}

// --- TkvPasBaseObject ---

TkvPasBaseObject::TkvPasBaseObject(TkvPasBaseObject* aParent, TkvPasFile* aFile)
    : TkvPasBaseObject(aParent, aFile, "TkvPasBaseObject", "Object", TkvObjectKind::BaseObject) {}

// All derived classes come through here. The kind is private and set only at this point, so it
// must match the class that is really being built: code such as EnclosingRoutine casts on the
// strength of it.
TkvPasBaseObject::TkvPasBaseObject(TkvPasBaseObject* aParent, TkvPasFile* aFile,
                                   std::string_view aClassName, std::string_view aObjectType,
                                   TkvObjectKind aKind)
    : FParent(aParent),
      FFile(aFile),
      FClassName(aClassName),
      FObjectType(aObjectType),
      FKind(aKind) {}

// Does not go through Clear: members free themselves, and FObject gives up only this declaration's
// share of the structure.
TkvPasBaseObject::~TkvPasBaseObject() = default;

const std::string& TkvPasBaseObject::GetName() const {
  return FName;
}

// The unit object is the file's unit, not a declaration inside it.
const std::string& TkvPasBaseObject::GetUnitName() const {
  return FKind == TkvObjectKind::Unit ? kEmptyText : UnitNameOf(FFile);
}

// Overrides call this after visiting their own lists, which is what puts the structure object
// last.
void TkvPasBaseObject::ForEachChild(TkvObjectVisitor aVisit) {
  if (FObject) aVisit(*FObject);
}

// Keeps its own stack instead of recursing. If the root owns A and B, and A owns A1, the stack
// holds B, A with A on top; A is visited and A1 stacked, then A1 is visited, then B.
void ForEachDescendant(TkvPasBaseObject& aRoot, TkvObjectVisitor aVisit) {
  // Children are stacked in reverse so that they come off in order.
  std::vector<TkvPasBaseObject*> pending;
  auto stackChildren = [&pending](TkvPasBaseObject& aObject) {
    // Marks where this object's children start, so that the reversal leaves the siblings and
    // ancestors' children already waiting below them in place. Without children the range is empty
    // and nothing moves.
    const size_t first = pending.size();
    aObject.ForEachChild([&pending](TkvPasBaseObject& aChild) { pending.push_back(&aChild); });
    std::reverse(pending.begin() + std::ptrdiff_t(first), pending.end());
  };
  stackChildren(aRoot);
  while (!pending.empty()) {
    // The pointer is taken and popped before children are stacked, as pushing them may move the
    // vector's storage.
    TkvPasBaseObject* object = pending.back();
    pending.pop_back();
    // The visit comes before the children are collected, so whatever the visitor adds below this
    // object is walked too. The object is used again right after, so the visitor must not free it
    // or anything still stacked.
    aVisit(*object);
    stackChildren(*object);
  }
}

void TkvPasBaseObject::Clear() {
  // The structure is freed here only if no other declaration of the group still shares it.
  FObject.reset();
  FObjectType = {};
  FClassName = {};
  FName.clear();
  FType.clear();
  // These links only refer, so they are dropped without freeing anything. Derived versions call
  // this one last, since they may still need FFile. FKind is kept, so Kind() still answers for a
  // cleared object.
  FFile = nullptr;
  FParent = nullptr;
  token = nullptr;
  SourceObject = nullptr;
  AccessType = TAccessType::atPublic;
  FScope = TScopeType::scUnknown;
}

// --- Leaf declarations ---

TkvPasUnit::TkvPasUnit(TkvPasFile* aPasFile)
    : TkvPasBaseObject(nullptr, aPasFile, "", "Unit", TkvObjectKind::Unit) {}

TkvPasUses::TkvPasUses(TkvPasBaseObject* aParent, TkvPasFile* aFile)
    : TkvPasBaseObject(aParent, aFile, "TkvPasUses", "Uses Unit", TkvObjectKind::Uses) {}

void TkvPasUses::Clear() {
  // This list does not own its items: only the pointers go, and the declarations of the used unit
  // stay. UsedRefCount is zeroed below to match.
  UsedRefList.Clear();
  Location.clear();
  Description.clear();
  ObjectFile = nullptr;
  IsProjectFile = false;
  UsedRefCount = 0;
  TkvPasBaseObject::Clear();
}

TkvPasMember::TkvPasMember(TkvPasBaseObject* aParent, TkvPasFile* aFile)
    : TkvPasBaseObject(aParent, aFile, "TkvPasMember", "Member", TkvObjectKind::Member) {}

TkvPasEnumType::TkvPasEnumType(TkvPasBaseObject* aParent, TkvPasFile* aFile)
    : TkvPasBaseObject(aParent, aFile, "TkvPasEnumType", "Enumerator Item",
                       TkvObjectKind::EnumType) {}

// The items belong to the scope the enumeration is declared in, so their
// list's parent is the enumeration's parent.
TkvPasEnum::TkvPasEnum(TkvPasBaseObject* aParent, TkvPasFile* aFile)
    : TkvPasBaseObject(aParent, aFile, "TkvPasEnum", "Enumerator List", TkvObjectKind::Enum),
      Members(aParent) {}

void TkvPasEnum::ForEachChild(TkvObjectVisitor aVisit) {
  // The values come first, then whatever the base owns.
  VisitItems(aVisit, Members);
  TkvPasBaseObject::ForEachChild(aVisit);
}

void TkvPasEnum::Clear() {
  Members.Clear();
  TkvPasBaseObject::Clear();
}

TkvPasReservedWord::TkvPasReservedWord(TkvPasBaseObject* aParent, TkvPasFile* aFile)
    : TkvPasBaseObject(aParent, aFile, "TkvPasReservedWord", "Reserved Word",
                       TkvObjectKind::ReservedWord) {}

TkvPasData::TkvPasData(TkvPasBaseObject* aParent, TkvPasFile* aFile)
    : TkvPasBaseObject(aParent, aFile, "TkvPasData", "Data", TkvObjectKind::Data) {}

TkvPasDirective::TkvPasDirective(TkvPasBaseObject* aParent, TkvPasFile* aFile)
    : TkvPasBaseObject(aParent, aFile, "TkvPasDirective", "Directive", TkvObjectKind::Directive) {}

TkvPasParam::TkvPasParam(TkvPasBaseObject* aParent, TkvPasFile* aFile)
    : TkvPasBaseObject(aParent, aFile, "TkvPasParam", "Parameter", TkvObjectKind::Param) {}

TkvPasGeneric::TkvPasGeneric(TkvPasBaseObject* aParent, TkvPasFile* aFile)
    : TkvPasBaseObject(aParent, aFile, "TkvPasGeneric", "Generic", TkvObjectKind::Generic) {}

TkvPasConst::TkvPasConst(TkvPasBaseObject* aParent, TkvPasFile* aFile)
    : TkvPasBaseObject(aParent, aFile, "TkvPasConst", "Const", TkvObjectKind::Const) {}

TkvPasResource::TkvPasResource(TkvPasBaseObject* aParent, TkvPasFile* aFile)
    : TkvPasBaseObject(aParent, aFile, "TkvPasResource", "Resource String",
                       TkvObjectKind::Resource) {}

TkvPasVar::TkvPasVar(TkvPasBaseObject* aParent, TkvPasFile* aFile)
    : TkvPasBaseObject(aParent, aFile, "TkvPasVar", "Variable", TkvObjectKind::Var) {}

TkvPasProperty::TkvPasProperty(TkvPasBaseObject* aParent, TkvPasFile* aFile)
    : TkvPasBaseObject(aParent, aFile, "TkvPasProperty", "Property", TkvObjectKind::Property) {}

TkvPasType::TkvPasType(TkvPasBaseObject* aParent, TkvPasFile* aFile)
    : TkvPasBaseObject(aParent, aFile, "TkvPasType", "Type", TkvObjectKind::Type) {}

void TkvPasType::ForEachChild(TkvObjectVisitor aVisit) {
  // Generic parameters are met before the class, record or other structure that FObject holds.
  VisitItems(aVisit, GenericList);
  TkvPasBaseObject::ForEachChild(aVisit);
}

void TkvPasType::Clear() {
  GenericList.Clear();
  TkvPasBaseObject::Clear();
}

// --- Routines ---

TkvPasBaseCode::TkvPasBaseCode(TkvPasBaseObject* aParent, TkvPasFile* aFile)
    : TkvPasBaseCode(aParent, aFile, "TkvPasBaseCode", "Method BaseCode", TkvObjectKind::BaseCode) {
}

TkvPasBaseCode::TkvPasBaseCode(TkvPasBaseObject* aParent, TkvPasFile* aFile,
                               std::string_view aClassName, std::string_view aObjectType,
                               TkvObjectKind aKind)
    : TkvPasBaseObject(aParent, aFile, aClassName, aObjectType, aKind) {}

void TkvPasBaseCode::ForEachChild(TkvObjectVisitor aVisit) {
  // The order is that of the lists, not of the source text: all nested functions come before all
  // nested procedures, however they were declared. Nested routines are met as objects here, and
  // their own contents only by a walk such as ForEachDescendant.
  VisitItems(aVisit, DirectiveList, ParamList, GenericList, TypeList, FuncList, ProcList, VarList,
             ConstList);
  TkvPasBaseObject::ForEachChild(aVisit);
}

void TkvPasBaseCode::Clear() {
  DirectiveList.Clear();
  ParamList.Clear();
  GenericList.Clear();
  TypeList.Clear();
  FuncList.Clear();
  ProcList.Clear();
  VarList.Clear();
  ConstList.Clear();
  TkvPasBaseObject::Clear();
}

// `this` is handed out while the function is still being built, which works because the variable's
// constructor only stores it as its parent.
TkvPasFunction::TkvPasFunction(TkvPasBaseObject* aParent, TkvPasFile* aFile)
    : TkvPasBaseCode(aParent, aFile, "TkvPasFunction", "Function", TkvObjectKind::Function),
      ReturnParam(std::make_unique<TkvPasVar>(this, aFile)) {}

void TkvPasFunction::ForEachChild(TkvObjectVisitor aVisit) {
  // The result comes before the parameters and the other lists.
  VisitOwned(aVisit, ReturnParam);
  TkvPasBaseCode::ForEachChild(aVisit);
}

void TkvPasFunction::Clear() {
  // ReturnParam stays null from here on, so code that may meet a cleared function has to test it.
  ReturnParam.reset();
  TkvPasBaseCode::Clear();
}

TkvPasProcedure::TkvPasProcedure(TkvPasBaseObject* aParent, TkvPasFile* aFile)
    : TkvPasBaseCode(aParent, aFile, "TkvPasProcedure", "Procedure", TkvObjectKind::Procedure) {}

TkvPasConstructor::TkvPasConstructor(TkvPasBaseObject* aParent, TkvPasFile* aFile)
    : TkvPasBaseCode(aParent, aFile, "TkvPasConstructor", "Constructor",
                     TkvObjectKind::Constructor) {}

TkvPasDestructor::TkvPasDestructor(TkvPasBaseObject* aParent, TkvPasFile* aFile)
    : TkvPasBaseCode(aParent, aFile, "TkvPasDestructor", "Destructor", TkvObjectKind::Destructor) {}

TkvPasOperator::TkvPasOperator(TkvPasBaseObject* aParent, TkvPasFile* aFile)
    : TkvPasBaseCode(aParent, aFile, "TkvPasOperator", "Operator", TkvObjectKind::Operator),
      ReturnParam(std::make_unique<TkvPasVar>(this, aFile)) {}

void TkvPasOperator::ForEachChild(TkvObjectVisitor aVisit) {
  VisitOwned(aVisit, ReturnParam);
  TkvPasBaseCode::ForEachChild(aVisit);
}

void TkvPasOperator::Clear() {
  ReturnParam.reset();
  TkvPasBaseCode::Clear();
}

// --- Structured types ---

TkvPasClass::TkvPasClass(TkvPasBaseObject* aParent, TkvPasFile* aFile)
    : TkvPasBaseObject(aParent, aFile, "TkvPasClass", "Class", TkvObjectKind::Class) {}

void TkvPasClass::ForEachChild(TkvObjectVisitor aVisit) {
  // Ancestors holds objects owned by this class, one per name, so a walk meets those and not the
  // ancestor classes' own declarations.
  VisitItems(aVisit, Ancestors, TypeList, VarList, ConstList, Members, Functions, Procedures,
             Properties, ConstructorList, DestructorList);
  TkvPasBaseObject::ForEachChild(aVisit);
}

void TkvPasClass::Clear() {
  Ancestors.Clear();
  TypeList.Clear();
  VarList.Clear();
  ConstList.Clear();
  Members.Clear();
  Functions.Clear();
  Procedures.Clear();
  Properties.Clear();
  ConstructorList.Clear();
  DestructorList.Clear();
  // The filter remembers only how many items of each list it has taken, and notices a cleared list
  // only while it is shorter than that. With 3 names taken, a list cleared and refilled with 3
  // others would look unchanged and the new names would be reported as absent, so the filter is
  // dropped along with the lists.
  FMemberNames.Reset();
  TkvPasBaseObject::Clear();
}

TkvPasTypeInterface::TkvPasTypeInterface(TkvPasBaseObject* aParent, TkvPasFile* aFile)
    : TkvPasBaseObject(aParent, aFile, "TkvPasTypeInterface", "Type Interface",
                       TkvObjectKind::TypeInterface) {}

void TkvPasTypeInterface::ForEachChild(TkvObjectVisitor aVisit) {
  VisitItems(aVisit, Functions, Procedures, Properties);
  TkvPasBaseObject::ForEachChild(aVisit);
}

void TkvPasTypeInterface::Clear() {
  Functions.Clear();
  Procedures.Clear();
  Properties.Clear();
  TkvPasBaseObject::Clear();
}

TkvPasRecCase::TkvPasRecCase(TkvPasBaseObject* aParent, TkvPasFile* aFile)
    : TkvPasBaseObject(aParent, aFile, "TkvPasRecCase", "Record Case", TkvObjectKind::RecCase),
      CaseTag(std::make_unique<TkvPasMember>(this, aFile)) {}

void TkvPasRecCase::ForEachChild(TkvObjectVisitor aVisit) {
  // The tag is met before the members of the variants.
  VisitOwned(aVisit, CaseTag);
  VisitItems(aVisit, CaseMembers);
  TkvPasBaseObject::ForEachChild(aVisit);
}

void TkvPasRecCase::Clear() {
  CaseTag.reset();
  CaseMembers.Clear();
  TkvPasBaseObject::Clear();
}

// The variant part is made for every record, so a non-null FCase does not show that the source
// declares one. Walking even an empty record meets the RecCase object and its CaseTag.
TkvPasRecord::TkvPasRecord(TkvPasBaseObject* aParent, TkvPasFile* aFile)
    : TkvPasBaseObject(aParent, aFile, "TkvPasRecord", "Record", TkvObjectKind::Record),
      FCase(std::make_unique<TkvPasRecCase>(this, aFile)) {}

void TkvPasRecord::ForEachChild(TkvObjectVisitor aVisit) {
  VisitItems(aVisit, Members, TypeList, VarList, ConstList, Functions, Procedures, Properties,
             ConstructorList, Operators);
  VisitOwned(aVisit, FCase);
  TkvPasBaseObject::ForEachChild(aVisit);
}

void TkvPasRecord::Clear() {
  Members.Clear();
  TypeList.Clear();
  VarList.Clear();
  ConstList.Clear();
  Functions.Clear();
  Procedures.Clear();
  Properties.Clear();
  ConstructorList.Clear();
  Operators.Clear();
  // Frees the tag and the variant members with it, through the destructor of the variant part
  // rather than its Clear.
  FCase.reset();
  TkvPasBaseObject::Clear();
}

// --- Sections ---

TkvPasInterface::TkvPasInterface(TkvPasBaseObject* aParent, TkvPasFile* aFile)
    : TkvPasBaseObject(aParent, aFile, "TkvPasInterface", "Interface", TkvObjectKind::Interface) {
  // Set so that code reading FType directly finds a text too, not only callers of TypeOrKind.
  FType = "Interface";
}

// Inside a destructor the call reaches this class's own Clear, while the lists are still alive.
// Unless Clear ran before, FFile is used for the log, so the file must outlive its section.
TkvPasInterface::~TkvPasInterface() {
  Clear();
}

const std::string& TkvPasInterface::GetName() const {
  // A file without a unit object gives "", not FName; the section's own name counts only when it
  // has no file.
  return SectionName(FFile, FName);
}

void TkvPasInterface::ForEachChild(TkvObjectVisitor aVisit) {
  // EnumValues and Helpers are left out because they only refer to objects owned elsewhere;
  // visiting them would break the rule that a walk meets owned objects only.
  VisitItems(aVisit, UsesList, TypeList, FuncList, ProcList, VarList, ConstList, ResourceList);
  TkvPasBaseObject::ForEachChild(aVisit);
}

void TkvPasInterface::Clear() {
  // Must come before the base Clear, which sets FFile to null. For the same reason a second Clear,
  // such as the destructor's after an explicit one, logs nothing.
  if (FFile) FFile->Log(nullptr, "Clear TkvPasInterface", DISPLAY_TYPE::dsDebug);
  UsesList.Clear();
  TypeList.Clear();
  FuncList.Clear();
  ProcList.Clear();
  VarList.Clear();
  ConstList.Clear();
  ResourceList.Clear();
  // Dropped together with the lists it was filled from, for the same reason as a class's
  // FMemberNames.
  FCodeNames.Reset();
  TkvPasBaseObject::Clear();
}

TkvPasImplementation::TkvPasImplementation(TkvPasBaseObject* aParent, TkvPasFile* aFile)
    : TkvPasBaseObject(aParent, aFile, "TkvPasImplementation", "Implementation",
                       TkvObjectKind::Implementation) {
  FType = "Implementation";
}

const std::string& TkvPasImplementation::GetName() const {
  return SectionName(FFile, FName);
}

void TkvPasImplementation::ForEachChild(TkvObjectVisitor aVisit) {
  // Unlike an interface section, this one also owns constructors, destructors and operators, which
  // come after the lists the two sections have in common.
  VisitItems(aVisit, UsesList, TypeList, FuncList, ProcList, VarList, ConstList, ResourceList,
             ConstructorList, DestructorList, Operators);
  TkvPasBaseObject::ForEachChild(aVisit);
}

void TkvPasImplementation::Clear() {
  UsesList.Clear();
  TypeList.Clear();
  FuncList.Clear();
  ProcList.Clear();
  VarList.Clear();
  ConstList.Clear();
  ResourceList.Clear();
  ConstructorList.Clear();
  DestructorList.Clear();
  Operators.Clear();
  FCodeNames.Reset();
  TkvPasBaseObject::Clear();
}

// The kinds listed are exactly those whose classes derive from TkvPasBaseCode. A new routine class
// needs its kind added here, as the default would quietly treat it as no routine.
bool IsRoutineObject(const TkvPasBaseObject* aObject) {
  if (!aObject) return false;
  switch (aObject->Kind()) {
    case TkvObjectKind::BaseCode:
    case TkvObjectKind::Function:
    case TkvObjectKind::Procedure:
    case TkvObjectKind::Constructor:
    case TkvObjectKind::Destructor:
    case TkvObjectKind::Operator:
      return true;
    default:
      return false;
  }
}

TkvPasBaseCode* EnclosingRoutine(const TkvPasBaseCode* aRoutine) {
  TkvPasBaseObject* parent = aRoutine ? aRoutine->FParent : nullptr;
  // Looks one level up only, so finding the outermost routine takes repeated calls until nullptr.
  // The static_cast is valid because a true answer means the parent is a TkvPasBaseCode; a null
  // routine or parent gives nullptr.
  return IsRoutineObject(parent) ? static_cast<TkvPasBaseCode*>(parent) : nullptr;
}

}  // namespace korvane
