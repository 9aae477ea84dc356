/*
 * Checks the object model that holds parsed Pascal code: what new objects contain, who owns whom,
 * how a tree is walked and what Clear leaves behind. Most trees are built by hand, without a
 * parser. Ownership runs through the typed lists and through FObject, which several holders may
 * share; FParent, SourceObject and the reference lists are plain pointers back or across. The
 * ownership tests make that difference visible by counting destructor calls, and the walk tests by
 * listing the objects reached.
 */
#include "pascal/model/PasObjects.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "pascal/run/Run.h"
#include "pascal/source/PasFile.h"

namespace korvane {
namespace {

// Counts destructions, so a test sees an object freed exactly once.
template <class Base>
class Counted : public Base {
 public:
  // The counter is held by reference and written in the destructor, so it must be declared before
  // the objects that use it and outlive them. The file passed to Base is null, which keeps these
  // objects independent of a run.
  explicit Counted(int& aFreed, TkvPasBaseObject* aParent = nullptr)
      : Base(aParent, nullptr), FFreed(aFreed) {}
  // The override compiles because Base has a virtual destructor, so deleting through a base
  // pointer still counts. The count goes up before Base's own destructor runs, hence a parent is
  // counted before the children it frees.
  ~Counted() override { ++FFreed; }

 private:
  int& FFreed;
};

// Gives `aFile` a unit object named `aName`.
void GiveUnit(TkvPasFile* aFile, const char* aName) {
  // The file owns the new unit object, and a second call would destroy the first one. Pointers to
  // an earlier FUnit must not be kept across this call.
  aFile->FUnit = std::make_unique<TkvPasUnit>(aFile);
  aFile->FUnit->FName = aName;
}

// Files are owned by the run's unit list.
class PasObjectsWithFiles : public ::testing::Test {
 protected:
  // The result is a borrowed pointer. It stays usable while run_ lives, which is to the end of the
  // test, so tests must not delete it.
  TkvPasFile* NewFile() { return TkvPasFile::Create(run_, "", nullptr); }
  TkvRun run_;
};

TEST(PasObjectEnums, NamesFollowTheDeclaredOrder) {
  EXPECT_EQ(UnitTypeName(TUnitType::utUnknown), "Unknown");
  EXPECT_EQ(UnitTypeName(TUnitType::utPasUnit), "Unit");
  EXPECT_EQ(UnitTypeName(TUnitType::utDFM), "Module");
  EXPECT_EQ(UnitTypeName(TUnitType::utPackage), "Package");
  EXPECT_EQ(UnitTypeNames.size(), 6u);
  EXPECT_EQ(SegmentTypeName(TSegmentType::stInterface), "stInterface");
  EXPECT_EQ(SegmentTypeName(TSegmentType::stRecord), "stRecord");
  EXPECT_EQ(AccessTypeName(TAccessType::atStrictProtected), "atStrictProtected");
  EXPECT_EQ(AccessTypeName(TAccessType::atAutomated), "atAutomated");
  EXPECT_EQ(ScopeTypeName(TScopeType::scMethod), "scMethod");
  // The lookup has no text for the value 5 and must answer with an empty one, so callers can pass
  // a number cast to the enum.
  EXPECT_EQ(ScopeTypeName(static_cast<TScopeType>(5)), "");
}

TEST(PasObjectCreation, EveryClassStoresItsClassNameAndKindText) {
  TkvPasBaseObject parent(nullptr, nullptr);
  using Make = std::function<std::unique_ptr<TkvPasBaseObject>()>;
  // The class travels as the type of an empty tag argument, because a lambda call cannot
  // comfortably be given an explicit template argument. T is read back from the tag's type, and
  // the tag's value is not used.
  auto make = [&](auto tag) -> Make {
    using T = typename decltype(tag)::type;
    // The unique_ptr<T> converts to a pointer to the base class, which lets one table hold makers
    // of different classes. The parent is captured by reference and must outlive the table.
    return [&parent] { return std::make_unique<T>(&parent, nullptr); };
  };
  struct Case {
    Make create;
    const char* className;
    const char* objectType;
  };
  const Case cases[] = {
      {make(std::type_identity<TkvPasBaseObject>{}), "TkvPasBaseObject", "Object"},
      {make(std::type_identity<TkvPasUses>{}), "TkvPasUses", "Uses Unit"},
      {make(std::type_identity<TkvPasMember>{}), "TkvPasMember", "Member"},
      {make(std::type_identity<TkvPasEnumType>{}), "TkvPasEnumType", "Enumerator Item"},
      {make(std::type_identity<TkvPasEnum>{}), "TkvPasEnum", "Enumerator List"},
      {make(std::type_identity<TkvPasReservedWord>{}), "TkvPasReservedWord", "Reserved Word"},
      {make(std::type_identity<TkvPasData>{}), "TkvPasData", "Data"},
      {make(std::type_identity<TkvPasDirective>{}), "TkvPasDirective", "Directive"},
      {make(std::type_identity<TkvPasParam>{}), "TkvPasParam", "Parameter"},
      {make(std::type_identity<TkvPasGeneric>{}), "TkvPasGeneric", "Generic"},
      {make(std::type_identity<TkvPasBaseCode>{}), "TkvPasBaseCode", "Method BaseCode"},
      {make(std::type_identity<TkvPasFunction>{}), "TkvPasFunction", "Function"},
      {make(std::type_identity<TkvPasProcedure>{}), "TkvPasProcedure", "Procedure"},
      {make(std::type_identity<TkvPasConstructor>{}), "TkvPasConstructor", "Constructor"},
      {make(std::type_identity<TkvPasDestructor>{}), "TkvPasDestructor", "Destructor"},
      {make(std::type_identity<TkvPasOperator>{}), "TkvPasOperator", "Operator"},
      {make(std::type_identity<TkvPasProperty>{}), "TkvPasProperty", "Property"},
      {make(std::type_identity<TkvPasClass>{}), "TkvPasClass", "Class"},
      {make(std::type_identity<TkvPasTypeInterface>{}), "TkvPasTypeInterface", "Type Interface"},
      {make(std::type_identity<TkvPasRecCase>{}), "TkvPasRecCase", "Record Case"},
      {make(std::type_identity<TkvPasRecord>{}), "TkvPasRecord", "Record"},
      {make(std::type_identity<TkvPasConst>{}), "TkvPasConst", "Const"},
      {make(std::type_identity<TkvPasResource>{}), "TkvPasResource", "Resource String"},
      {make(std::type_identity<TkvPasVar>{}), "TkvPasVar", "Variable"},
      {make(std::type_identity<TkvPasType>{}), "TkvPasType", "Type"},
      {make(std::type_identity<TkvPasInterface>{}), "TkvPasInterface", "Interface"},
      {make(std::type_identity<TkvPasImplementation>{}), "TkvPasImplementation", "Implementation"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.className);
    // The object lives for one pass of the loop, and the checks below read it through the base
    // type. They therefore see the fields that code handling mixed objects sees.
    auto object = c.create();
    EXPECT_EQ(object->FClassName, c.className);
    EXPECT_EQ(object->FObjectType, c.objectType);
    EXPECT_EQ(object->FParent, &parent);
    EXPECT_EQ(object->AccessType, TAccessType::atPublic);
    EXPECT_EQ(object->FScope, TScopeType::scUnknown);
    EXPECT_EQ(object->FObject, nullptr);
    EXPECT_EQ(object->RefCount(), 0);
  }
}

TEST(PasObjectCreation, SectionsStartWithTheirKindAsType) {
  TkvPasInterface intf(nullptr, nullptr);
  TkvPasImplementation impl(nullptr, nullptr);
  TkvPasVar var(nullptr, nullptr);
  EXPECT_EQ(intf.FType, "Interface");
  EXPECT_EQ(impl.FType, "Implementation");
  EXPECT_EQ(var.FType, "");
}

TEST(PasObjectCreation, MadeChildrenPointBackToTheirOwner) {
  TkvPasBaseObject scope(nullptr, nullptr);
  TkvPasClass cls(&scope, nullptr);
  EXPECT_EQ(cls.Ancestors.FParent, &cls);
  EXPECT_EQ(cls.Members.FParent, &cls);
  EXPECT_EQ(cls.DestructorList.FParent, &cls);

  // The items of an enumeration belong to the scope it is declared in.
  TkvPasEnum enumeration(&scope, nullptr);
  // This differs from the lists above, whose FParent is the object that holds them. Code that
  // climbs from an enumeration item through FParent reaches the scope and skips the enumeration.
  EXPECT_EQ(enumeration.Members.FParent, &scope);

  TkvPasFunction function(&scope, nullptr);
  // The result variable exists as soon as the function does, before anything is parsed into it.
  // The assertion stops the test here, since the next lines dereference the pointer.
  ASSERT_NE(function.ReturnParam, nullptr);
  EXPECT_EQ(function.ReturnParam->FParent, &function);
  EXPECT_EQ(function.ReturnParam->FClassName, "TkvPasVar");
  EXPECT_EQ(function.ParamList.FParent, &function);
  TkvPasOperator op(&scope, nullptr);
  ASSERT_NE(op.ReturnParam, nullptr);
  EXPECT_EQ(op.ReturnParam->FParent, &op);

  TkvPasRecord record(&scope, nullptr);
  // A record comes with its case part, and the case part with its tag, even when the source has no
  // variant part. The parent chain runs from tag to case to record.
  ASSERT_NE(record.FCase, nullptr);
  EXPECT_EQ(record.FCase->FParent, &record);
  ASSERT_NE(record.FCase->CaseTag, nullptr);
  EXPECT_EQ(record.FCase->CaseTag->FParent, record.FCase.get());

  TkvPasUses uses(&scope, nullptr);
  EXPECT_EQ(uses.UsedRefList.FParent, &uses);
  TkvPasType type(&scope, nullptr);
  EXPECT_EQ(type.GenericList.FParent, &type);
}

TEST(PasObjectCreation, MissingUnitRecordKeepsItsNameUntilCleared) {
  TkvMissFile miss("Vcl.Missing");
  EXPECT_EQ(miss.FileName, "Vcl.Missing");
  EXPECT_TRUE(miss.RefList.empty());
  miss.Clear();
  EXPECT_EQ(miss.FileName, "");
}

TEST_F(PasObjectsWithFiles, UnitObjectHasItsFileButNamesNoUnit) {
  TkvPasFile* file = NewFile();
  TkvPasUnit unit(file);
  // FFile is read once through the derived and once through the base type. A second field of that
  // name in the derived class would hide the base's and could leave it unset.
  const TkvPasBaseObject& base = unit;
  EXPECT_EQ(unit.FFile, file);
  EXPECT_EQ(base.FFile, file);
  // This names the unit object the file owns, which is a different object from the local one
  // above. The local one must still report no unit name afterwards.
  GiveUnit(file, "Main");
  EXPECT_EQ(unit.FClassName, "");
  EXPECT_EQ(unit.FObjectType, "Unit");
  EXPECT_EQ(unit.FParent, nullptr);
  EXPECT_EQ(unit.UnitType, TUnitType::utUnknown);
  EXPECT_EQ(unit.RefCount(), 0);
  EXPECT_EQ(unit.GetUnitName(), "");
}

TEST_F(PasObjectsWithFiles, SectionsAndDeclarationsNameTheirFilesUnit) {
  // With no file to ask, a section falls back to its own FName, and there is no unit name to give.
  TkvPasInterface loose(nullptr, nullptr);
  loose.FName = "Interface";
  EXPECT_EQ(loose.Name(), "Interface");
  EXPECT_EQ(loose.FUnitName(), "");

  TkvPasFile* file = NewFile();
  // With a file, a section answers with the name of that file's unit and ignores its own FName.
  // While the file has no unit object the answer is empty, not "Interface".
  TkvPasInterface intf(nullptr, file);
  TkvPasImplementation impl(nullptr, file);
  TkvPasVar var(&intf, file);
  intf.FName = "Interface";
  var.FName = "Counter";
  // A file without unit object yet: nothing to name.
  EXPECT_EQ(intf.Name(), "");
  EXPECT_EQ(var.FUnitName(), "");

  GiveUnit(file, "Main.Forms");
  // The same objects now answer differently, so the name is looked up at the call and not stored
  // at construction. The variable keeps its own name and takes just the unit name from the file.
  EXPECT_EQ(intf.Name(), "Main.Forms");
  EXPECT_EQ(impl.GetName(), "Main.Forms");
  EXPECT_EQ(var.Name(), "Counter");
  EXPECT_EQ(var.GetUnitName(), "Main.Forms");
}

TEST(PasObjectOwnership, FreeingAnObjectFreesEverythingBelowItOnce) {
  int freed = 0;
  {
    TkvPasInterface intf(nullptr, nullptr);
    TkvPasType* type = intf.TypeList.Add(std::make_unique<Counted<TkvPasType>>(freed, &intf));
    // NewObject passes its arguments to the constructor, here the counter and the parent, and
    // leaves the new object in FObject. The returned pointer is borrowed from there.
    auto* cls = type->NewObject<Counted<TkvPasClass>>(freed, type);
    cls->Ancestors.Add(std::make_unique<Counted<TkvPasBaseObject>>(freed, cls));
    TkvPasProcedure* proc =
        cls->Procedures.Add(std::make_unique<Counted<TkvPasProcedure>>(freed, cls));
    proc->ParamList.Add(std::make_unique<Counted<TkvPasParam>>(freed, proc));
    TkvPasVar* local = proc->VarList.Add(std::make_unique<Counted<TkvPasVar>>(freed, proc));
    local->NewObject<Counted<TkvPasRecord>>(freed, local);
    EXPECT_EQ(freed, 0);
  }
  // The seven are type, class, ancestor, procedure, parameter, variable and record. The section
  // itself is not a counted object. A smaller number means a leak, a larger one a double free.
  EXPECT_EQ(freed, 7);
}

TEST(PasObjectOwnership, SharedStructureIsFreedWithItsLastHolder) {
  int freed = 0;
  auto first = std::make_unique<TkvPasVar>(nullptr, nullptr);
  auto second = std::make_unique<TkvPasVar>(nullptr, nullptr);
  auto third = std::make_unique<TkvPasVar>(nullptr, nullptr);
  first->NewObject<Counted<TkvPasRecord>>(freed, first.get());
  // Copying FObject adds a holder and does not copy the record. Three holders exist after the next
  // line, and they let go in three different ways: destruction, Clear, and destruction again.
  second->FObject = first->FObject;
  third->FObject = first->FObject;

  first.reset();
  EXPECT_EQ(freed, 0);
  second->Clear();
  EXPECT_EQ(freed, 0);
  ASSERT_NE(third->FObject, nullptr);
  EXPECT_EQ(third->FObject->FObjectType, "Record");
  third.reset();
  EXPECT_EQ(freed, 1);
}

TEST(PasObjectOwnership, ReferenceListsFreeNothing) {
  int freed = 0;
  // This list owns the records and is declared outside the block, so it outlives the uses entry
  // that merely points at them.
  TkvPasBaseObjectList undefined(nullptr);
  {
    TkvPasUses uses(nullptr, nullptr);
    for (int i = 0; i < 3; ++i) {
      TkvPasBaseObject* record =
          undefined.Add(std::make_unique<Counted<TkvPasBaseObject>>(freed, nullptr));
      uses.UsedRefList.Add(record);
      uses.RefList.push_back(record);
    }
    // The count is set by hand to match the three references added above. RefCount() called
    // through the base type must report it.
    uses.UsedRefCount = 3;
    const TkvPasBaseObject& base = uses;
    EXPECT_EQ(base.RefCount(), 3);
    uses.Clear();
    EXPECT_EQ(uses.UsedRefList.Count(), 0u);
    EXPECT_EQ(uses.UsedRefCount, 0);
    // One reference is put back after Clear, so the entry is destroyed with a list that is not
    // empty. Its destructor must leave the record alone as well.
    uses.UsedRefList.Add(undefined[0]);
  }
  EXPECT_EQ(freed, 0);
  undefined.Clear();
  EXPECT_EQ(freed, 3);
  EXPECT_EQ(undefined.Count(), 0u);
}

template <class T>
T* Named(T* aObject, const char* aName) {
  // Returning the pointer with its own type lets a call both name an object and hand it on for
  // further building.
  aObject->FName = aName;
  return aObject;
}

// Appends a new item named `aName` to `aList`, with the list's parent.
template <class List>
auto* Add(List& aList, const char* aName) {
  using T = std::remove_pointer_t<decltype(aList[0])>;
  // The item type comes from what indexing the list yields. decltype does not evaluate aList[0],
  // so this works on an empty list too.
  return Named(aList.Add(std::make_unique<T>(aList.FParent, nullptr)), aName);
}

// A unit section built by hand, with what each kind of object owns.
class PasObjectWalk : public ::testing::Test {
 protected:
  using Seen = std::vector<std::pair<TkvObjectKind, std::string>>;

  PasObjectWalk() {
    TkvPasUses* uses = Add(intf.UsesList, "Classes");
    TkvPasType* type = Add(intf.TypeList, "TShape");
    Add(type->GenericList, "T");
    auto* cls = Named(type->NewObject<TkvPasClass>(type, nullptr), "class");
    Add(cls->Ancestors, "TObject");
    Add(cls->Members, "FSize");
    TkvPasProcedure* paint = Add(cls->Procedures, "Paint");
    Add(paint->ParamList, "aCanvas");
    Add(cls->Properties, "Size");
    TkvPasFunction* area = Add(intf.FuncList, "Area");
    TkvPasVar* local = Add(area->VarList, "r");
    auto* rec = Named(local->NewObject<TkvPasRecord>(local, nullptr), "record");
    Add(rec->Members, "x");
    Add(rec->FCase->CaseMembers, "y");
    TkvPasVar* first = Add(intf.VarList, "a");
    TkvPasVar* second = Add(intf.VarList, "b");
    // The section is passed as parent although the variable holds the enumeration. The next line
    // shares the same structure with the second variable, as in "a, b: (red)".
    auto* colors = Named(first->NewObject<TkvPasEnum>(&intf, nullptr), "(red)");
    second->FObject = first->FObject;
    Add(colors->Members, "red");
    Add(intf.ConstList, "Max");
    Add(intf.ResourceList, "SHello");
    // Referred, not owned: never walked.
    uses->UsedRefList.Add(cls);
    uses->RefList.push_back(paint);
    // This pointer leads from the class back to the section the walk starts from, so a walk that
    // followed it would go round in a circle.
    cls->SourceObject = &intf;
  }

  static void Note(Seen& aSeen, TkvPasBaseObject& aObject) {
    // FName is taken as stored, so objects the model makes by itself, such as a function's result,
    // show up with an empty name.
    aSeen.emplace_back(aObject.Kind(), aObject.FName);
  }

  TkvPasInterface intf{nullptr, nullptr};
};

TEST_F(PasObjectWalk, DescendantsComeEachBeforeWhatItOwns) {
  using K = TkvObjectKind;
  Seen seen;
  ForEachDescendant(intf, [&seen](TkvPasBaseObject& o) { Note(seen, o); });
  // The starting section is not in the list. The enumeration and its item appear twice because two
  // variables hold them: the walk reports a shared structure under each holder and does not
  // remember what it has seen.
  const Seen expected = {
      {K::Uses, "Classes"},
      {K::Type, "TShape"},
      {K::Generic, "T"},
      {K::Class, "class"},
      {K::BaseObject, "TObject"},
      {K::Member, "FSize"},
      {K::Procedure, "Paint"},
      {K::Param, "aCanvas"},
      {K::Property, "Size"},
      {K::Function, "Area"},
      {K::Var, ""},  // the function's result
      {K::Var, "r"},
      {K::Record, "record"},
      {K::Member, "x"},
      {K::RecCase, ""},
      {K::Member, ""},  // the case tag
      {K::Member, "y"},
      {K::Var, "a"},
      {K::Enum, "(red)"},
      {K::EnumType, "red"},
      {K::Var, "b"},
      {K::Enum, "(red)"},
      {K::EnumType, "red"},
      {K::Const, "Max"},
      {K::Resource, "SHello"},
  };
  EXPECT_EQ(seen, expected);
}

TEST_F(PasObjectWalk, ChildrenAreOnlyWhatTheObjectOwns) {
  auto childrenOf = [](TkvPasBaseObject& aObject) {
    Seen seen;
    aObject.ForEachChild([&seen](TkvPasBaseObject& o) { Note(seen, o); });
    return seen;
  };
  using K = TkvObjectKind;
  EXPECT_EQ(childrenOf(*intf.UsesList[0]), Seen{});
  // One level is reported: the generic parameter from its list, then the class held in FObject.
  // The class's own members are left to a call on the class.
  EXPECT_EQ(childrenOf(*intf.TypeList[0]), (Seen{{K::Generic, "T"}, {K::Class, "class"}}));
  EXPECT_EQ(childrenOf(*intf.FuncList[0]), (Seen{{K::Var, ""}, {K::Var, "r"}}));
  EXPECT_EQ(childrenOf(*intf.VarList[1]), (Seen{{K::Enum, "(red)"}}));
  EXPECT_EQ(childrenOf(*intf.VarList[1]->FObject), (Seen{{K::EnumType, "red"}}));

  TkvPasImplementation impl(nullptr, nullptr);
  Add(impl.ConstructorList, "Create");
  Add(impl.DestructorList, "Destroy");
  TkvPasOperator* op = Add(impl.Operators, "Add");
  EXPECT_EQ(childrenOf(impl),
            (Seen{{K::Constructor, "Create"}, {K::Destructor, "Destroy"}, {K::Operator, "Add"}}));
  // Nothing was added to the operator, so the one child is the result variable its constructor
  // made.
  EXPECT_EQ(childrenOf(*op), (Seen{{K::Var, ""}}));
}

TEST(PasObjectOwnership, ClearEmptiesTheObject) {
  int freed = 0;
  TkvPasBaseObject parent(nullptr, nullptr);
  TkvPasClass cls(&parent, nullptr);
  cls.FName = "TShape";
  cls.FType = "class";
  cls.AccessType = TAccessType::atPrivate;
  cls.SourceObject = &parent;
  cls.Members.Add(std::make_unique<Counted<TkvPasMember>>(freed, &cls));
  cls.Ancestors.Add(std::make_unique<Counted<TkvPasBaseObject>>(freed, &cls));
  // The parent is left to its default of null. The object is held by FObject, which makes it the
  // third thing Clear has to free, after the member and the ancestor.
  cls.NewObject<Counted<TkvPasBaseObject>>(freed);

  cls.Clear();
  EXPECT_EQ(freed, 3);
  EXPECT_EQ(cls.Members.Count(), 0u);
  EXPECT_EQ(cls.FObject, nullptr);
  EXPECT_EQ(cls.FName, "");
  EXPECT_EQ(cls.FType, "");
  // Clear goes further than undoing what a parser filled in: class name, kind text and parent go
  // as well. A cleared object is therefore not the same as a new one.
  EXPECT_EQ(cls.FClassName, "");
  EXPECT_EQ(cls.FObjectType, "");
  EXPECT_EQ(cls.FParent, nullptr);
  EXPECT_EQ(cls.SourceObject, nullptr);
  EXPECT_EQ(cls.AccessType, TAccessType::atPublic);

  TkvPasUses uses(nullptr, nullptr);
  uses.Location = "/src/Unit1.pas";
  uses.Description = "Local";
  uses.IsProjectFile = true;
  uses.Clear();
  EXPECT_EQ(uses.Location, "");
  EXPECT_EQ(uses.Description, "");
  EXPECT_FALSE(uses.IsProjectFile);
}

}  // namespace
}  // namespace korvane
