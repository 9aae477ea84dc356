#include "pascal/model/PasObjects.h"

#include "log/DisplayType.h"
#include "pascal/source/PasFile.h"

namespace korvane {

namespace {

const std::string kEmptyText;

template <size_t N>
std::string_view NameAt(const std::array<std::string_view, N>& aNames, uint8_t aIndex) {
  return aIndex < N ? aNames[aIndex] : std::string_view();
}

const std::string& UnitNameOf(const TkvPasFile* aFile) {
  return aFile && aFile->FUnit ? aFile->FUnit->FName : kEmptyText;
}

// The name a section shows: its file's unit name when it has a file.
const std::string& SectionName(const TkvPasFile* aFile, const std::string& aOwnName) {
  return aFile ? UnitNameOf(aFile) : aOwnName;
}

}  // namespace

std::string_view SegmentTypeName(TSegmentType aType) {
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
  return NameAt(UnitTypeNames, static_cast<uint8_t>(aType));
}

std::string_view ScopeTypeName(TScopeType aType) {
  static constexpr std::array<std::string_view, 5> kNames = {"scUnknown", "scGlobal", "scUnit",
                                                             "scClass", "scMethod"};
  return NameAt(kNames, static_cast<uint8_t>(aType));
}

// --- TkvPasBaseObject ---

TkvPasBaseObject::TkvPasBaseObject(TkvPasBaseObject* aParent, TkvPasFile* aFile)
    : TkvPasBaseObject(aParent, aFile, "TkvPasBaseObject", "Object") {}

TkvPasBaseObject::TkvPasBaseObject(TkvPasBaseObject* aParent, TkvPasFile* aFile,
                                   std::string_view aClassName, std::string_view aObjectType)
    : FClassName(aClassName), FObjectType(aObjectType), FFile(aFile), FParent(aParent) {}

TkvPasBaseObject::~TkvPasBaseObject() = default;

const std::string& TkvPasBaseObject::GetName() const {
  return FName;
}

const std::string& TkvPasBaseObject::GetUnitName() const {
  return UnitNameOf(FFile);
}

void TkvPasBaseObject::Clear() {
  FObject.reset();
  FObjectType.clear();
  FClassName.clear();
  FName.clear();
  FType.clear();
  FFile = nullptr;
  FParent = nullptr;
  token = nullptr;
  SourceObject = nullptr;
  AccessType = TAccessType::atPublic;
  FScope = TScopeType::scUnknown;
}

// --- Leaf declarations ---

TkvPasUnit::TkvPasUnit(TkvPasFile* aPasFile)
    : TkvPasBaseObject(nullptr, nullptr, "", "Unit"), FFile(aPasFile) {}

TkvPasUses::TkvPasUses(TkvPasBaseObject* aParent, TkvPasFile* aFile)
    : TkvPasBaseObject(aParent, aFile, "TkvPasUses", "Uses Unit") {}

void TkvPasUses::Clear() {
  RefList.Clear();
  Location.clear();
  Description.clear();
  ObjectFile = nullptr;
  IsProjectFile = false;
  RefCount = 0;
  TkvPasBaseObject::Clear();
}

TkvPasMember::TkvPasMember(TkvPasBaseObject* aParent, TkvPasFile* aFile)
    : TkvPasBaseObject(aParent, aFile, "TkvPasMember", "Member") {}

TkvPasEnumType::TkvPasEnumType(TkvPasBaseObject* aParent, TkvPasFile* aFile)
    : TkvPasBaseObject(aParent, aFile, "TkvPasEnumType", "Enumerator Item") {}

// The items belong to the scope the enumeration is declared in, so their
// list's parent is the enumeration's parent.
TkvPasEnum::TkvPasEnum(TkvPasBaseObject* aParent, TkvPasFile* aFile)
    : TkvPasBaseObject(aParent, aFile, "TkvPasEnum", "Enumerator List"), Members(aParent) {}

void TkvPasEnum::Clear() {
  Members.Clear();
  TkvPasBaseObject::Clear();
}

TkvPasReservedWord::TkvPasReservedWord(TkvPasBaseObject* aParent, TkvPasFile* aFile)
    : TkvPasBaseObject(aParent, aFile, "TkvPasReservedWord", "Reserved Word") {}

TkvPasData::TkvPasData(TkvPasBaseObject* aParent, TkvPasFile* aFile)
    : TkvPasBaseObject(aParent, aFile, "TkvPasData", "Data") {}

TkvPasDirective::TkvPasDirective(TkvPasBaseObject* aParent, TkvPasFile* aFile)
    : TkvPasBaseObject(aParent, aFile, "TkvPasDirective", "Directive") {}

TkvPasParam::TkvPasParam(TkvPasBaseObject* aParent, TkvPasFile* aFile)
    : TkvPasBaseObject(aParent, aFile, "TkvPasParam", "Parameter") {}

TkvPasGeneric::TkvPasGeneric(TkvPasBaseObject* aParent, TkvPasFile* aFile)
    : TkvPasBaseObject(aParent, aFile, "TkvPasGeneric", "Generic") {}

TkvPasConst::TkvPasConst(TkvPasBaseObject* aParent, TkvPasFile* aFile)
    : TkvPasBaseObject(aParent, aFile, "TkvPasConst", "Const") {}

TkvPasResource::TkvPasResource(TkvPasBaseObject* aParent, TkvPasFile* aFile)
    : TkvPasBaseObject(aParent, aFile, "TkvPasResource", "Resource String") {}

TkvPasVar::TkvPasVar(TkvPasBaseObject* aParent, TkvPasFile* aFile)
    : TkvPasBaseObject(aParent, aFile, "TkvPasVar", "Variable") {}

TkvPasProperty::TkvPasProperty(TkvPasBaseObject* aParent, TkvPasFile* aFile)
    : TkvPasBaseObject(aParent, aFile, "TkvPasProperty", "Property") {}

TkvPasType::TkvPasType(TkvPasBaseObject* aParent, TkvPasFile* aFile)
    : TkvPasBaseObject(aParent, aFile, "TkvPasType", "Type") {}

void TkvPasType::Clear() {
  GenericList.Clear();
  TkvPasBaseObject::Clear();
}

// --- Routines ---

TkvPasBaseCode::TkvPasBaseCode(TkvPasBaseObject* aParent, TkvPasFile* aFile)
    : TkvPasBaseCode(aParent, aFile, "TkvPasBaseCode", "Method BaseCode") {}

TkvPasBaseCode::TkvPasBaseCode(TkvPasBaseObject* aParent, TkvPasFile* aFile,
                               std::string_view aClassName, std::string_view aObjectType)
    : TkvPasBaseObject(aParent, aFile, aClassName, aObjectType) {}

void TkvPasBaseCode::Clear() {
  DirectiveList.Clear();
  ParamList.Clear();
  GenericList.Clear();
  TypeList.Clear();
  FuncList.Clear();
  ProcList.Clear();
  VarList.Clear();
  ConstList.Clear();
  Lines.clear();
  TkvPasBaseObject::Clear();
}

TkvPasFunction::TkvPasFunction(TkvPasBaseObject* aParent, TkvPasFile* aFile)
    : TkvPasBaseCode(aParent, aFile, "TkvPasFunction", "Function"),
      ReturnParam(std::make_unique<TkvPasVar>(this, aFile)) {}

void TkvPasFunction::Clear() {
  ReturnParam.reset();
  TkvPasBaseCode::Clear();
}

TkvPasProcedure::TkvPasProcedure(TkvPasBaseObject* aParent, TkvPasFile* aFile)
    : TkvPasBaseCode(aParent, aFile, "TkvPasProcedure", "Procedure") {}

TkvPasConstructor::TkvPasConstructor(TkvPasBaseObject* aParent, TkvPasFile* aFile)
    : TkvPasBaseCode(aParent, aFile, "TkvPasConstructor", "Constructor") {}

TkvPasDestructor::TkvPasDestructor(TkvPasBaseObject* aParent, TkvPasFile* aFile)
    : TkvPasBaseCode(aParent, aFile, "TkvPasDestructor", "Destructor") {}

TkvPasOperator::TkvPasOperator(TkvPasBaseObject* aParent, TkvPasFile* aFile)
    : TkvPasBaseCode(aParent, aFile, "TkvPasOperator", "Operator"),
      ReturnParam(std::make_unique<TkvPasVar>(this, aFile)) {}

void TkvPasOperator::Clear() {
  ReturnParam.reset();
  TkvPasBaseCode::Clear();
}

// --- Structured types ---

TkvPasClass::TkvPasClass(TkvPasBaseObject* aParent, TkvPasFile* aFile)
    : TkvPasBaseObject(aParent, aFile, "TkvPasClass", "Class") {}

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
  TkvPasBaseObject::Clear();
}

TkvPasTypeInterface::TkvPasTypeInterface(TkvPasBaseObject* aParent, TkvPasFile* aFile)
    : TkvPasBaseObject(aParent, aFile, "TkvPasTypeInterface", "Type Interface") {}

void TkvPasTypeInterface::Clear() {
  Functions.Clear();
  Procedures.Clear();
  Properties.Clear();
  TkvPasBaseObject::Clear();
}

TkvPasRecCase::TkvPasRecCase(TkvPasBaseObject* aParent, TkvPasFile* aFile)
    : TkvPasBaseObject(aParent, aFile, "TkvPasRecCase", "Record Case"),
      CaseTag(std::make_unique<TkvPasMember>(this, aFile)) {}

void TkvPasRecCase::Clear() {
  CaseTag.reset();
  CaseMembers.Clear();
  TkvPasBaseObject::Clear();
}

TkvPasRecord::TkvPasRecord(TkvPasBaseObject* aParent, TkvPasFile* aFile)
    : TkvPasBaseObject(aParent, aFile, "TkvPasRecord", "Record"),
      FCase(std::make_unique<TkvPasRecCase>(this, aFile)) {}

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
  FCase.reset();
  TkvPasBaseObject::Clear();
}

// --- Sections ---

TkvPasInterface::TkvPasInterface(TkvPasBaseObject* aParent, TkvPasFile* aFile)
    : TkvPasBaseObject(aParent, aFile, "TkvPasInterface", "Interface") {
  FType = "Interface";
}

TkvPasInterface::~TkvPasInterface() {
  Clear();
}

const std::string& TkvPasInterface::GetName() const {
  return SectionName(FFile, FName);
}

void TkvPasInterface::Clear() {
  if (FFile) FFile->Log(nullptr, "Clear TkvPasInterface", DISPLAY_TYPE::dsDebug);
  UsesList.Clear();
  TypeList.Clear();
  FuncList.Clear();
  ProcList.Clear();
  VarList.Clear();
  ConstList.Clear();
  ResourceList.Clear();
  TkvPasBaseObject::Clear();
}

TkvPasImplementation::TkvPasImplementation(TkvPasBaseObject* aParent, TkvPasFile* aFile)
    : TkvPasBaseObject(aParent, aFile, "TkvPasImplementation", "Implementation") {
  FType = "Implementation";
}

const std::string& TkvPasImplementation::GetName() const {
  return SectionName(FFile, FName);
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
  TkvPasBaseObject::Clear();
}

}  // namespace korvane
