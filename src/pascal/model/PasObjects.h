#pragma once

// The declaration objects that parsing a Pascal file produces, and their
// typed lists.
//
// Ownership: a file owns its unit and section objects; a section, class,
// record, interface type, routine, enumeration or type owns its typed lists
// and the objects its constructor makes; a typed list owns its items; a
// declaration owns its structure object (`FObject`), which the declarations
// of one group may share and which is freed with the last of them. Every
// other link (`FFile`, `FParent`, `token`, `SourceObject`, `RefList`) only
// refers.

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "pascal/model/PasObjectLists.h"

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
  // Name of the unit object of FFile; "" without file or unit.
  const std::string& FUnitName() const { return GetUnitName(); }
  const std::string& GetUnitName() const;
  // Number of objects that refer to this declaration.
  int32_t RefCount() const { return GetRefCount(); }
  int32_t GetRefCount() const { return static_cast<int32_t>(RefList.size()); }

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

  std::string FName;
  // The object's own class name, by which reports classify it.
  std::string FClassName;
  // Display text for the kind of object.
  std::string FObjectType;
  TkvPasFile* FFile = nullptr;
  TkvPasBaseObject* FParent = nullptr;
  TScopeType FScope = TScopeType::scUnknown;
  // Declared type text, or the kind text a parser stores.
  std::string FType;
  TAccessType AccessType = TAccessType::atPublic;
  // The token that declares the object.
  TkvPasToken* token = nullptr;
  // The class, record, interface, enumeration or type behind the declaration.
  std::shared_ptr<TkvPasBaseObject> FObject;
  // For an object that stands for a reference: the declaration it resolved to.
  TkvPasBaseObject* SourceObject = nullptr;
  // The objects that refer to this declaration, in linking order.
  std::vector<TkvPasBaseObject*> RefList;

 protected:
  TkvPasBaseObject(TkvPasBaseObject* aParent, TkvPasFile* aFile, std::string_view aClassName,
                   std::string_view aObjectType);
};

// The unit, program, library or package of a file. It keeps the file in its
// own FFile; the inherited one stays empty, so GetUnitName gives "".
class TkvPasUnit : public TkvPasBaseObject {
 public:
  explicit TkvPasUnit(TkvPasFile* aPasFile);

  TkvPasFile* FFile;
  TUnitType UnitType = TUnitType::utUnknown;
};

// One entry of a uses clause. Its RefCount and RefList are its own, apart
// from the inherited ones: the declarations of the used unit that this file
// refers to through the entry (each once) and the number of such references.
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
  int32_t RefCount = 0;
  TkvPasBaseObjectRefList RefList{this};
};

class TkvPasMember : public TkvPasBaseObject {
 public:
  TkvPasMember(TkvPasBaseObject* aParent, TkvPasFile* aFile);

  bool FClass = false;
};

class TkvPasEnumType : public TkvPasBaseObject {
 public:
  TkvPasEnumType(TkvPasBaseObject* aParent, TkvPasFile* aFile);

  std::string FValue;
};

// An enumeration; its items' list has the enumeration's parent as parent.
class TkvPasEnum : public TkvPasBaseObject {
 public:
  TkvPasEnum(TkvPasBaseObject* aParent, TkvPasFile* aFile);
  void Clear() override;

  TkvPasEnumList Members;
};

class TkvPasReservedWord : public TkvPasBaseObject {
 public:
  TkvPasReservedWord(TkvPasBaseObject* aParent, TkvPasFile* aFile);
};

// A hard-coded literal found in a routine body.
class TkvPasData : public TkvPasBaseObject {
 public:
  TkvPasData(TkvPasBaseObject* aParent, TkvPasFile* aFile);

  std::string FDataType;
};

class TkvPasDirective : public TkvPasBaseObject {
 public:
  TkvPasDirective(TkvPasBaseObject* aParent, TkvPasFile* aFile);

  std::string FValue;
};

class TkvPasParam : public TkvPasBaseObject {
 public:
  TkvPasParam(TkvPasBaseObject* aParent, TkvPasFile* aFile);

  bool VarAttr = false;
  bool ConstAttr = false;
  bool OutAttr = false;
  bool RefAttr = false;
  std::string ParamType;
  std::string DefaultValue;
};

class TkvPasGeneric : public TkvPasBaseObject {
 public:
  TkvPasGeneric(TkvPasBaseObject* aParent, TkvPasFile* aFile);
};

class TkvPasConst : public TkvPasBaseObject {
 public:
  TkvPasConst(TkvPasBaseObject* aParent, TkvPasFile* aFile);

  std::string FValue;
};

class TkvPasResource : public TkvPasBaseObject {
 public:
  TkvPasResource(TkvPasBaseObject* aParent, TkvPasFile* aFile);

  std::string FValue;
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
  void Clear() override;

  // Text of the type definition.
  std::string FullTypeDef;
  bool IsGeneric = false;
  TkvPasGenericList GenericList{this};
};

// What every routine has: the split of a qualified name, its directives,
// parameters, generic parameters and local declarations.
class TkvPasBaseCode : public TkvPasBaseObject {
 public:
  TkvPasBaseCode(TkvPasBaseObject* aParent, TkvPasFile* aFile);
  void Clear() override;

  std::string ClassName;
  std::string MethodName;
  bool FClass = false;
  bool FAnonymous = false;
  // Declared without a body.
  bool FHeaderOnly = false;
  TkvPasDirectiveList DirectiveList{this};
  TkvPasParamList ParamList{this};
  TkvPasGenericList GenericList{this};
  TkvPasTypeList TypeList{this};
  TkvPasFuncList FuncList{this};
  TkvPasProcList ProcList{this};
  TkvPasVarList VarList{this};
  TkvPasConstList ConstList{this};
  // Source lines of the routine, owned by the file.
  std::vector<TkvPasLine*> Lines;

 protected:
  TkvPasBaseCode(TkvPasBaseObject* aParent, TkvPasFile* aFile, std::string_view aClassName,
                 std::string_view aObjectType);
};

class TkvPasFunction : public TkvPasBaseCode {
 public:
  TkvPasFunction(TkvPasBaseObject* aParent, TkvPasFile* aFile);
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
  void Clear() override;

  // The operator's result, a variable whose parent is the operator.
  std::unique_ptr<TkvPasVar> ReturnParam;
};

class TkvPasClass : public TkvPasBaseObject {
 public:
  TkvPasClass(TkvPasBaseObject* aParent, TkvPasFile* aFile);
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
};

// An interface or dispinterface type.
class TkvPasTypeInterface : public TkvPasBaseObject {
 public:
  TkvPasTypeInterface(TkvPasBaseObject* aParent, TkvPasFile* aFile);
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
  void Clear() override;

  std::unique_ptr<TkvPasMember> CaseTag;
  TkvPasMemberList CaseMembers{this};
};

class TkvPasRecord : public TkvPasBaseObject {
 public:
  TkvPasRecord(TkvPasBaseObject* aParent, TkvPasFile* aFile);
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
  void Clear() override;

  TkvPasUsesList UsesList{this};
  TkvPasTypeList TypeList{this};
  TkvPasFuncList FuncList{this};
  TkvPasProcList ProcList{this};
  TkvPasVarList VarList{this};
  TkvPasConstList ConstList{this};
  TkvPasResourceList ResourceList{this};
};

// The implementation section of a unit, or the body of a program file.
class TkvPasImplementation : public TkvPasBaseObject {
 public:
  TkvPasImplementation(TkvPasBaseObject* aParent, TkvPasFile* aFile);
  const std::string& GetName() const override;
  void Clear() override;

  TkvPasUsesList UsesList{this};
  TkvPasTypeList TypeList{this};
  TkvPasFuncList FuncList{this};
  TkvPasProcList ProcList{this};
  TkvPasVarList VarList{this};
  TkvPasConstList ConstList{this};
  TkvPasResourceList ResourceList{this};
  TkvPasConstructorList ConstructorList{this};
  TkvPasDestructorList DestructorList{this};
  TkvPasOperatorsList Operators{this};
};

// An open `with` statement while a body is parsed and resolved.
struct TkvPasWith {
  TkvPasToken* WithToken = nullptr;
  TkvPasToken* ObjectToken = nullptr;
  std::string Expression;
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
