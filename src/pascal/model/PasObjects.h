#pragma once

// The declaration objects that parsing a Pascal file produces, and their
// typed lists.
//
// Ownership: a file owns its unit and section objects; a section, class,
// record, interface type, routine, enumeration or type owns its typed lists
// and the objects its constructor makes; a typed list owns its items; a
// declaration owns its structure object (`FObject`), which the declarations
// of one group may share and which is freed with the last of them. Every
// other link (`FFile`, `FParent`, `token`, `SourceObject`, `RefList`,
// `UsedRefList`) only refers. `ForEachChild` walks exactly what is owned.

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "pascal/model/CompactVector.h"
#include "pascal/model/ConstText.h"
#include "pascal/model/PasObjectLists.h"
#include "pascal/model/SharedText.h"

namespace korvane {

class TkvPasLine;
class TkvPasToken;

// Which part of the source a parser routine works in.
enum class TSegmentType : uint8_t {
  stInterface,
  stImplementation,
  stInit,
  stFin,
  stType,
  stVar,
  stClass,
  stTypeInterface,
  stInnerClass,
  stProc,
  stInnerProc,
  stRecord
};

// Visibility of a declaration inside a class or record.
enum class TAccessType : uint8_t {
  atPublic,
  atPublished,
  atProtected,
  atStrictProtected,
  atPrivate,
  atStrictPrivate,
  atAutomated
};

// Kind of a parsed file.
enum class TUnitType : uint8_t { utUnknown, utPasUnit, utProgram, utDFM, utLibrary, utPackage };

// Declared scope; nothing sets another value than scUnknown yet.
enum class TScopeType : uint8_t { scUnknown, scGlobal, scUnit, scClass, scMethod };

// The texts a unit object's FType takes, by TUnitType.
inline constexpr std::array<std::string_view, 6> UnitTypeNames = {"Unknown", "Unit",    "Program",
                                                                  "Module",  "Library", "Package"};

// Enumerator names ("stInterface", "atPublic", ...) for log messages; the
// unit type's name is its UnitTypeNames text. Out-of-range values give "".
std::string_view SegmentTypeName(TSegmentType aType);
std::string_view AccessTypeName(TAccessType aType);
std::string_view UnitTypeName(TUnitType aType);
std::string_view ScopeTypeName(TScopeType aType);

// Which declaration class an object is, one value per class, so that a walk
// over the objects can tell them apart without comparing class names.
enum class TkvObjectKind : uint8_t {
  BaseObject,
  Unit,
  Uses,
  Member,
  EnumType,
  Enum,
  ReservedWord,
  Data,
  Directive,
  Param,
  Generic,
  Const,
  Resource,
  Var,
  Property,
  Type,
  BaseCode,
  Function,
  Procedure,
  Constructor,
  Destructor,
  Operator,
  Class,
  TypeInterface,
  RecCase,
  Record,
  Interface,
  Implementation
};

// What a walk calls for each object: a reference to any callable taking a
// TkvPasBaseObject&, which must outlive the walk. Passing one costs two
// pointers and no allocation.
class TkvObjectVisitor {
 public:
  template <class F, class = std::enable_if_t<!std::is_same_v<std::decay_t<F>, TkvObjectVisitor>>>
  TkvObjectVisitor(F&& aCallable)
      : FCallable(const_cast<void*>(static_cast<const void*>(&aCallable))),
        FCall([](void* aTarget, TkvPasBaseObject& aObject) {
          (*static_cast<std::remove_reference_t<F>*>(aTarget))(aObject);
        }) {}

  void operator()(TkvPasBaseObject& aObject) const { FCall(FCallable, aObject); }

 private:
  void* FCallable;
  void (*FCall)(void*, TkvPasBaseObject&);
};

// Base of every declaration object.
class TkvPasBaseObject {
 public:
  explicit TkvPasBaseObject(TkvPasBaseObject* aParent = nullptr, TkvPasFile* aFile = nullptr);
  virtual ~TkvPasBaseObject();
  TkvPasBaseObject(const TkvPasBaseObject&) = delete;
  TkvPasBaseObject& operator=(const TkvPasBaseObject&) = delete;

  // The declared name; a section gives the name of its file's unit.
  const std::string& Name() const { return GetName(); }
  virtual const std::string& GetName() const;
  // Name of the unit object of FFile; "" without file or unit, and for the
  // unit object itself.
  const std::string& FUnitName() const { return GetUnitName(); }
  const std::string& GetUnitName() const;
  // Number of objects that refer to this declaration.
  int32_t RefCount() const { return GetRefCount(); }
  int32_t GetRefCount() const { return static_cast<int32_t>(RefList.size()); }
  // The declared type, or the kind of object when none is declared: what
  // reports show in an object's type column.
  std::string_view TypeOrKind() const {
    return FType.empty() ? FObjectType.View() : std::string_view(FType);
  }

  TkvObjectKind Kind() const { return FKind; }

  // Calls `aVisit` for each object this one owns: the items of its typed
  // lists and its own sub-objects in the order the class declares them,
  // then its structure object (FObject). A structure shared by a group of
  // declarations is met under each of them. Referred objects are not met.
  virtual void ForEachChild(TkvObjectVisitor aVisit);

  // Frees what the object owns and empties its fields; meant for the end of
  // the object's life, as the lists and owned objects are gone afterwards.
  virtual void Clear();

  // Makes `T` from `args` as this declaration's structure object and returns
  // it. Other declarations of the group share it by copying FObject.
  template <class T, class... Args>
  T* NewObject(Args&&... args) {
    auto object = std::make_shared<T>(std::forward<Args>(args)...);
    T* raw = object.get();
    FObject = std::move(object);
    return raw;
  }

  TkvSharedText FName;
  TkvPasBaseObject* FParent = nullptr;
  // Declared type text, or the kind text a parser stores.
  TkvSharedText FType;
  // The token that declares the object.
  TkvPasToken* token = nullptr;
  // The class, record, interface, enumeration or type behind the declaration.
  std::shared_ptr<TkvPasBaseObject> FObject;
  // What is read of each reference and of the declaration behind it sits
  // together, up to FKind: a cache line rather than two per reference.
  // For an object that stands for a reference: the declaration it resolved to.
  TkvPasBaseObject* SourceObject = nullptr;
  // The objects that refer to this declaration, in linking order.
  TkvCompactVector<TkvPasBaseObject*> RefList;
  TkvPasFile* FFile = nullptr;
  // The object's own class name, by which reports classify it. Both texts
  // come from a small fixed set, so each takes two bytes of the word the
  // one-byte fields below share.
  TkvConstText FClassName;
  // Display text for the kind of object.
  TkvConstText FObjectType;
  // The one-byte fields sit together (and with FKind) so that they share
  // one word: bodies hold millions of objects.
  TScopeType FScope = TScopeType::scUnknown;
  TAccessType AccessType = TAccessType::atPublic;
  // Set once the declaration is in its file's RefList, so that the list
  // takes each declaration once without being searched.
  bool FInFileRefList = false;

 protected:
  TkvPasBaseObject(TkvPasBaseObject* aParent, TkvPasFile* aFile, std::string_view aClassName,
                   std::string_view aObjectType, TkvObjectKind aKind);

 private:
  TkvObjectKind FKind;
};

// Bodies hold millions of objects.
static_assert(sizeof(TkvPasBaseObject) == 96);

// Calls `aVisit` for every object below `aRoot` (not `aRoot` itself), each
// before the objects it owns, in ForEachChild order. Deep trees are walked
// without deep recursion.
void ForEachDescendant(TkvPasBaseObject& aRoot, TkvObjectVisitor aVisit);

// The unit, program, library or package of a file; FFile is that file.
class TkvPasUnit : public TkvPasBaseObject {
 public:
  explicit TkvPasUnit(TkvPasFile* aPasFile);

  TUnitType UnitType = TUnitType::utUnknown;
};

// One entry of a uses clause. Besides the inherited RefList (the objects
// that refer to the entry itself) it counts the declarations of the used
// unit that this file refers to through the entry: each once in
// UsedRefList, and their number in UsedRefCount.
class TkvPasUses : public TkvPasBaseObject {
 public:
  TkvPasUses(TkvPasBaseObject* aParent, TkvPasFile* aFile);
  void Clear() override;

  std::string Location;
  std::string FileDCU;
  // The loaded unit.
  TkvPasFile* ObjectFile = nullptr;
  std::string Description;
  bool IsProjectFile = false;
  bool IsLibrary = false;
  bool IsBase = false;
  bool IsSystem = false;
  bool IsMiss = false;
  bool IsDecompiledDCU = false;
  int32_t UsedRefCount = 0;
  TkvPasBaseObjectRefList UsedRefList{this};
};

class TkvPasMember : public TkvPasBaseObject {
 public:
  TkvPasMember(TkvPasBaseObject* aParent, TkvPasFile* aFile);

  bool FClass = false;
};

class TkvPasEnumType : public TkvPasBaseObject {
 public:
  TkvPasEnumType(TkvPasBaseObject* aParent, TkvPasFile* aFile);

  TkvSharedText FValue;
};

// An enumeration; its items' list has the enumeration's parent as parent.
class TkvPasEnum : public TkvPasBaseObject {
 public:
  TkvPasEnum(TkvPasBaseObject* aParent, TkvPasFile* aFile);
  void ForEachChild(TkvObjectVisitor aVisit) override;
  void Clear() override;

  TkvPasEnumList Members;
  // Declared under {$SCOPEDENUMS ON}: its values are named through the type.
  bool Scoped = false;
};

class TkvPasReservedWord : public TkvPasBaseObject {
 public:
  TkvPasReservedWord(TkvPasBaseObject* aParent, TkvPasFile* aFile);
};

// A hard-coded literal found in a routine body.
class TkvPasData : public TkvPasBaseObject {
 public:
  TkvPasData(TkvPasBaseObject* aParent, TkvPasFile* aFile);

  TkvSharedText FDataType;
};

class TkvPasDirective : public TkvPasBaseObject {
 public:
  TkvPasDirective(TkvPasBaseObject* aParent, TkvPasFile* aFile);

  TkvSharedText FValue;
};

class TkvPasParam : public TkvPasBaseObject {
 public:
  TkvPasParam(TkvPasBaseObject* aParent, TkvPasFile* aFile);

  bool VarAttr = false;
  bool ConstAttr = false;
  bool OutAttr = false;
  bool RefAttr = false;
  TkvSharedText ParamType;
  TkvSharedText DefaultValue;
};

class TkvPasGeneric : public TkvPasBaseObject {
 public:
  TkvPasGeneric(TkvPasBaseObject* aParent, TkvPasFile* aFile);
};

class TkvPasConst : public TkvPasBaseObject {
 public:
  TkvPasConst(TkvPasBaseObject* aParent, TkvPasFile* aFile);

  TkvSharedText FValue;
};

class TkvPasResource : public TkvPasBaseObject {
 public:
  TkvPasResource(TkvPasBaseObject* aParent, TkvPasFile* aFile);

  TkvSharedText FValue;
};

class TkvPasVar : public TkvPasBaseObject {
 public:
  TkvPasVar(TkvPasBaseObject* aParent, TkvPasFile* aFile);
};

class TkvPasProperty : public TkvPasBaseObject {
 public:
  TkvPasProperty(TkvPasBaseObject* aParent, TkvPasFile* aFile);
};

// A declared type; FObject holds the structure behind it.
class TkvPasType : public TkvPasBaseObject {
 public:
  TkvPasType(TkvPasBaseObject* aParent, TkvPasFile* aFile);
  void ForEachChild(TkvObjectVisitor aVisit) override;
  void Clear() override;

  // Text of the type definition.
  TkvSharedText FullTypeDef;
  bool IsGeneric = false;
  TkvPasGenericList GenericList{this};
};

// What every routine has: the split of a qualified name, its directives,
// parameters, generic parameters and local declarations.
class TkvPasBaseCode : public TkvPasBaseObject {
 public:
  TkvPasBaseCode(TkvPasBaseObject* aParent, TkvPasFile* aFile);
  void ForEachChild(TkvObjectVisitor aVisit) override;
  void Clear() override;

  TkvSharedText ClassName;
  TkvSharedText MethodName;
  bool FClass = false;
  bool FAnonymous = false;
  // Declared without a body.
  bool FHeaderOnly = false;
  // The body holds assembler code, which may name locals and parameters in
  // ways resolution does not see.
  bool FHasAsm = false;
  TkvPasDirectiveList DirectiveList{this};
  TkvPasParamList ParamList{this};
  TkvPasGenericList GenericList{this};
  TkvPasTypeList TypeList{this};
  TkvPasFuncList FuncList{this};
  TkvPasProcList ProcList{this};
  TkvPasVarList VarList{this};
  TkvPasConstList ConstList{this};
  // For a method: the type that declares it, looked up once on first need.
  TkvPasType* FOwnerType = nullptr;
  bool FOwnerTypeKnown = false;

 protected:
  TkvPasBaseCode(TkvPasBaseObject* aParent, TkvPasFile* aFile, std::string_view aClassName,
                 std::string_view aObjectType, TkvObjectKind aKind);
};

// Whether `aObject` is a routine of any kind.
bool IsRoutineObject(const TkvPasBaseObject* aObject);
// The routine a nested routine or anonymous method is declared in, or
// nullptr for one declared in a section or type.
TkvPasBaseCode* EnclosingRoutine(const TkvPasBaseCode* aRoutine);

class TkvPasFunction : public TkvPasBaseCode {
 public:
  TkvPasFunction(TkvPasBaseObject* aParent, TkvPasFile* aFile);
  void ForEachChild(TkvObjectVisitor aVisit) override;
  void Clear() override;

  // The function's result, a variable whose parent is the function.
  std::unique_ptr<TkvPasVar> ReturnParam;
};

class TkvPasProcedure : public TkvPasBaseCode {
 public:
  TkvPasProcedure(TkvPasBaseObject* aParent, TkvPasFile* aFile);
};

class TkvPasConstructor : public TkvPasBaseCode {
 public:
  TkvPasConstructor(TkvPasBaseObject* aParent, TkvPasFile* aFile);
};

class TkvPasDestructor : public TkvPasBaseCode {
 public:
  TkvPasDestructor(TkvPasBaseObject* aParent, TkvPasFile* aFile);
};

class TkvPasOperator : public TkvPasBaseCode {
 public:
  TkvPasOperator(TkvPasBaseObject* aParent, TkvPasFile* aFile);
  void ForEachChild(TkvObjectVisitor aVisit) override;
  void Clear() override;

  // The operator's result, a variable whose parent is the operator.
  std::unique_ptr<TkvPasVar> ReturnParam;
};

class TkvPasClass : public TkvPasBaseObject {
 public:
  TkvPasClass(TkvPasBaseObject* aParent, TkvPasFile* aFile);
  void ForEachChild(TkvObjectVisitor aVisit) override;
  void Clear() override;

  bool FAbstract = false;
  bool FSealed = false;
  // A forward declaration.
  bool FHeaderOnly = false;
  // One object per name in the ancestor list.
  TkvPasBaseObjectList Ancestors{this};
  TkvPasTypeList TypeList{this};
  TkvPasVarList VarList{this};
  TkvPasConstList ConstList{this};
  TkvPasMemberList Members{this};
  TkvPasFuncList Functions{this};
  TkvPasProcList Procedures{this};
  TkvPasPropertyList Properties{this};
  TkvPasConstructorList ConstructorList{this};
  TkvPasDestructorList DestructorList{this};
  // The names of the member lists, which a search of the class asks first.
  TkvNamesFilter FMemberNames;
};

// An interface or dispinterface type.
class TkvPasTypeInterface : public TkvPasBaseObject {
 public:
  TkvPasTypeInterface(TkvPasBaseObject* aParent, TkvPasFile* aFile);
  void ForEachChild(TkvObjectVisitor aVisit) override;
  void Clear() override;

  std::string ParentObject;
  // A forward declaration.
  bool FHeaderOnly = false;
  bool FDispInterface = false;
  TkvPasFuncList Functions{this};
  TkvPasProcList Procedures{this};
  TkvPasPropertyList Properties{this};
};

// The variant part of a record.
class TkvPasRecCase : public TkvPasBaseObject {
 public:
  TkvPasRecCase(TkvPasBaseObject* aParent, TkvPasFile* aFile);
  void ForEachChild(TkvObjectVisitor aVisit) override;
  void Clear() override;

  std::unique_ptr<TkvPasMember> CaseTag;
  TkvPasMemberList CaseMembers{this};
};

class TkvPasRecord : public TkvPasBaseObject {
 public:
  TkvPasRecord(TkvPasBaseObject* aParent, TkvPasFile* aFile);
  void ForEachChild(TkvObjectVisitor aVisit) override;
  void Clear() override;

  TkvPasMemberList Members{this};
  TkvPasTypeList TypeList{this};
  TkvPasVarList VarList{this};
  TkvPasConstList ConstList{this};
  TkvPasFuncList Functions{this};
  TkvPasProcList Procedures{this};
  TkvPasPropertyList Properties{this};
  TkvPasConstructorList ConstructorList{this};
  TkvPasOperatorsList Operators{this};
  std::unique_ptr<TkvPasRecCase> FCase;
};

// The interface section of a unit.
class TkvPasInterface : public TkvPasBaseObject {
 public:
  TkvPasInterface(TkvPasBaseObject* aParent, TkvPasFile* aFile);
  ~TkvPasInterface() override;
  const std::string& GetName() const override;
  void ForEachChild(TkvObjectVisitor aVisit) override;
  void Clear() override;

  TkvPasUsesList UsesList{this};
  TkvPasTypeList TypeList{this};
  TkvPasFuncList FuncList{this};
  TkvPasProcList ProcList{this};
  TkvPasVarList VarList{this};
  TkvPasConstList ConstList{this};
  TkvPasResourceList ResourceList{this};
  // The values of the section's enumeration types, which code names
  // without their type, and its class and record helpers; indexed as far
  // as FTypesIndexed types.
  TkvPasBaseObjectRefList EnumValues{this};
  std::vector<TkvPasType*> Helpers;
  size_t FTypesIndexed = 0;
  // The names of the lists code searches, which a search asks first.
  TkvNamesFilter FCodeNames;
};

// The implementation section of a unit, or the body of a program file.
class TkvPasImplementation : public TkvPasBaseObject {
 public:
  TkvPasImplementation(TkvPasBaseObject* aParent, TkvPasFile* aFile);
  const std::string& GetName() const override;
  void ForEachChild(TkvObjectVisitor aVisit) override;
  void Clear() override;

  TkvPasUsesList UsesList{this};
  TkvPasTypeList TypeList{this};
  TkvPasFuncList FuncList{this};
  TkvPasProcList ProcList{this};
  TkvPasVarList VarList{this};
  TkvPasConstList ConstList{this};
  TkvPasResourceList ResourceList{this};
  // The values of the section's enumeration types, which code names
  // without their type, and its class and record helpers; indexed as far
  // as FTypesIndexed types.
  TkvPasBaseObjectRefList EnumValues{this};
  std::vector<TkvPasType*> Helpers;
  size_t FTypesIndexed = 0;
  // The names of the lists code searches, which a search asks first.
  TkvNamesFilter FCodeNames;
  TkvPasConstructorList ConstructorList{this};
  TkvPasDestructorList DestructorList{this};
  TkvPasOperatorsList Operators{this};
};

// An open `with` statement while a body is parsed and resolved.
struct TkvPasWith {
  TkvPasToken* WithToken = nullptr;
  TkvPasToken* ObjectToken = nullptr;
  std::string Expression;
  // What the expression's last part resolved to, when it was read as code.
  TkvPasBaseObject* Structure = nullptr;
};

// A unit that could not be located, with the files whose uses clauses name it.
class TkvMissFile {
 public:
  explicit TkvMissFile(std::string aName) : FileName(std::move(aName)) {}
  void Clear() { FileName.clear(); }

  std::string FileName;
  std::vector<TkvPasFile*> RefList;
};

}  // namespace korvane
