/*
 * Parses class, record and interface declarations from short snippets and checks the object tree
 * and token links that result. The fixture wraps a snippet in a unit, writes it to a fresh file
 * and parses it; typed lookups then fetch the class, record or interface object by name. Tests
 * read its member lists, access levels and owner or end tokens. Many also check that a variable
 * declared after the types was read, which shows that the parser left the type at the right place.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "TestSupport.h"
#include "pascal/model/PasObjects.h"
#include "pascal/run/Run.h"
#include "pascal/source/PasFile.h"

namespace korvane {
namespace {

using test::FindToken;
using test::Names;

class StructuredTypesTest : public test::CoreTest {
 protected:
  void SetUp() override {
    CoreTest::SetUp();
    dir().Write("kvdefs.ini", "");
  }
  // The snippet sits between `type` and a variable named After, so its first declaration is
  // TypeList[0] and its tokens follow the `;` of `unit U;`. Counts passed to FindToken for `;`
  // include that one.
  TkvPasFile* ParseTypes(const std::string& decls) {
    return ParseText("unit U;\ninterface\ntype\n" + decls +
                     "\nvar After: Integer;\nimplementation\nend.\n");
  }
  TkvPasFile* ParseText(const std::string& text) {
    // The counter gives each parse within a test its own file name, 1.pas, 2.pas and so on, since
    // they all share one run and the unit name U.
    std::string path = dir().Write(std::to_string(++count_) + ".pas", text);
    TkvPasFile* f = TkvPasFile::Create(run(), path, display());
    f->LoadFile(path);
    f->Parse();
    return f;
  }
  // The structure object behind the type declared as `name`.
  template <class T>
  static T* Structure(TkvPasFile* f, std::string_view name, TkvObjectKind aKind) {
    // Both name and kind must match, which is what makes the cast valid. A type that is missing,
    // has no object or has one of another kind gives null. The returned pointer does not own the
    // object; the type entry keeps it.
    for (const auto& type : f->FInterface->TypeList)
      if (type->Name() == name && type->FObject && type->FObject->Kind() == aKind)
        return static_cast<T*>(type->FObject.get());
    return nullptr;
  }
  static TkvPasClass* Class(TkvPasFile* f, std::string_view name) {
    return Structure<TkvPasClass>(f, name, TkvObjectKind::Class);
  }
  static TkvPasRecord* Record(TkvPasFile* f, std::string_view name) {
    return Structure<TkvPasRecord>(f, name, TkvObjectKind::Record);
  }
  // The declarations after the types must still be read.
  static void ExpectSectionGoesOn(TkvPasFile* f) {
    EXPECT_EQ(Names(f->FInterface->VarList), std::vector<std::string>{"After"});
  }
  std::string Log() { return test::ReadFileBytes(display()->LogFile()); }

 private:
  int count_ = 0;
};

TEST_F(StructuredTypesTest, HeaderOnlyClassesAndTheirAncestors) {
  struct Case {
    const char* decl;
    std::vector<std::string> ancestors;
    const char* fullTypeDef;
  };
  // A class that ends right after its heading gets no implied ancestor, unlike one with a body. A
  // dotted ancestor stays one name, and the `external` and `name` strings are not taken for
  // ancestors. `class of TBar` keeps its text in FullTypeDef instead.
  const Case cases[] = {
      {"TFoo = class;", {}, ""},
      {"TFoo = class(TBase);", {"TBase"}, ""},
      {"TFoo = class(Exception);", {"Exception"}, ""},
      {"TFoo = class of TBar;", {}, "class of TBar"},
      {"TFoo = class(System.Classes.TComponent);", {"System.Classes.TComponent"}, ""},
      {"TFoo = class external 'java.lang' name 'Object';", {}, ""},
      {"TFoo = class external 'java.lang' name 'Object' (JLObject);", {"JLObject"}, ""},
  };
  for (const Case& c : cases) {
    TkvPasFile* f = ParseTypes(c.decl);
    TkvPasClass* cls = Class(f, "TFoo");
    ASSERT_TRUE(cls) << c.decl;
    EXPECT_TRUE(cls->FHeaderOnly) << c.decl;
    EXPECT_EQ(Names(cls->Ancestors), c.ancestors) << c.decl;
    EXPECT_EQ(f->FInterface->TypeList[0]->FullTypeDef, c.fullTypeDef) << c.decl;
    // The first `;` closes `unit U;`, so the second is the one that ends the declaration.
    EXPECT_EQ(FindToken(f, "TFoo")->EndToken(), FindToken(f, ";", 2)) << c.decl;
    ExpectSectionGoesOn(f);
  }
}

TEST_F(StructuredTypesTest, ClassHeadingsHelpersAndAncestorLists) {
  TkvPasFile* f = ParseTypes(
      "TPlain = class\n  end;\n"
      "TMap = class(TDictionary<string, TItem>)\n  end;\n"
      "TSH = class helper for TStrings\n    function Count2: Integer;\n  end;\n"
      "TAbs = class abstract(TBase) end;\n"
      "TSeal = class sealed\n  end;\n");
  TkvPasClass* plain = Class(f, "TPlain");
  ASSERT_TRUE(plain);
  EXPECT_FALSE(plain->FHeaderOnly);
  ASSERT_EQ(Names(plain->Ancestors), std::vector<std::string>{"TObject"});
  // TPlain names no ancestor, so the parser supplies TObject. Its token is null because it has no
  // place in the source, and code that walks ancestors has to allow for that.
  EXPECT_EQ(plain->Ancestors[0]->token, nullptr);
  // The ancestor list is split at the comma, even between type arguments, so this single generic
  // ancestor is recorded as two names.
  EXPECT_EQ(Names(Class(f, "TMap")->Ancestors),
            (std::vector<std::string>{"TDictionary<string", "TItem>"}));
  TkvPasClass* helper = Class(f, "TSH");
  // The helped type is kept in the definition text; the ancestor list gets the same default as a
  // plain class.
  EXPECT_EQ(f->FInterface->TypeList[2]->FullTypeDef, "class helper for TStrings");
  EXPECT_EQ(Names(helper->Ancestors), std::vector<std::string>{"TObject"});
  EXPECT_EQ(Names(helper->Functions), std::vector<std::string>{"Count2"});
  EXPECT_TRUE(Class(f, "TAbs")->FAbstract);
  EXPECT_EQ(Names(Class(f, "TAbs")->Ancestors), std::vector<std::string>{"TBase"});
  EXPECT_TRUE(Class(f, "TSeal")->FSealed);
  ExpectSectionGoesOn(f);
}

TEST_F(StructuredTypesTest, ClassBodyDeclarationsTakeTheirSectionsAccess) {
  TkvPasFile* f = ParseTypes(
      "TFoo = class(TBase)\n"
      "    A, B: Integer;\n"
      "  private\n"
      "    FOnClick: procedure(Sender: TObject) of object;\n"
      "    [Weak] FOwner: TObject;\n"
      "  strict private\n"
      "    FX: Integer;\n"
      "  strict public\n"
      "    FY: Integer;\n"
      "  protected\n"
      "    procedure DoIt;\n"
      "    class function Make: TFoo; virtual;\n"
      "  public\n"
      "    type TInner = class\n      Z: Integer;\n    end;\n"
      "    const Max = 10;\n"
      "    class var Count: Integer;\n"
      "    constructor Create(AOwner: TComponent); override;\n"
      "    destructor Destroy; override;\n"
      "  published\n"
      "    property OnClick: TNotifyEvent read FOnClick write FOnClick;\n"
      "  end;\n");
  TkvPasClass* cls = Class(f, "TFoo");
  ASSERT_TRUE(cls);
  ASSERT_EQ(Names(cls->Members),
            (std::vector<std::string>{"A", "B", "FOnClick", "FOwner", "FX", "FY"}));
  const auto& m = cls->Members;
  // A and B stand before the first section keyword, so they take the class default, which is
  // published.
  EXPECT_EQ(m[0]->AccessType, TAccessType::atPublished);
  EXPECT_EQ(m[0]->FType, "Integer");
  // Names declared together share one type object rather than getting a copy each.
  EXPECT_EQ(m[0]->FObject, m[1]->FObject);
  EXPECT_EQ(m[0]->FObject->Name(), "Integer");
  EXPECT_EQ(m[2]->AccessType, TAccessType::atPrivate);
  ASSERT_TRUE(m[2]->FObject);
  ASSERT_EQ(m[2]->FObject->Kind(), TkvObjectKind::Procedure);
  EXPECT_EQ(Names(static_cast<TkvPasProcedure*>(m[2]->FObject.get())->ParamList),
            std::vector<std::string>{"Sender"});
  // The attribute in square brackets before the field is passed over and becomes neither a member
  // nor part of the type.
  EXPECT_EQ(m[3]->FType, "TObject");
  EXPECT_EQ(m[4]->AccessType, TAccessType::atStrictPrivate);
  // `strict public` is refused with a warning and the access stays.
  EXPECT_EQ(m[5]->AccessType, TAccessType::atStrictPrivate);
  EXPECT_NE(Log().find("Syntax Error: Expecting Private or Protected Token"), std::string::npos);

  ASSERT_EQ(Names(cls->Procedures), std::vector<std::string>{"DoIt"});
  EXPECT_EQ(cls->Procedures[0]->AccessType, TAccessType::atProtected);
  ASSERT_EQ(Names(cls->Functions), std::vector<std::string>{"Make"});
  // TInner is a nested type, so its field Z is absent from the Members list above. Its body does
  // not disturb the section around it either: the constructor declared after it is still public.
  EXPECT_EQ(Names(cls->TypeList), std::vector<std::string>{"TInner"});
  EXPECT_EQ(cls->TypeList[0]->AccessType, TAccessType::atPublic);
  EXPECT_EQ(Names(cls->ConstList), std::vector<std::string>{"Max"});
  EXPECT_EQ(Names(cls->VarList), std::vector<std::string>{"Count"});
  EXPECT_EQ(Names(cls->ConstructorList), std::vector<std::string>{"Create"});
  EXPECT_EQ(cls->ConstructorList[0]->AccessType, TAccessType::atPublic);
  EXPECT_EQ(Names(cls->ConstructorList[0]->ParamList), std::vector<std::string>{"AOwner"});
  EXPECT_EQ(Names(cls->DestructorList), std::vector<std::string>{"Destroy"});
  ASSERT_EQ(Names(cls->Properties), std::vector<std::string>{"OnClick"});
  EXPECT_EQ(cls->Properties[0]->AccessType, TAccessType::atPublished);
  EXPECT_EQ(FindToken(f, "TFoo")->EndToken()->FullText(), ";");
  ExpectSectionGoesOn(f);
}

// A routine is a class method only when `class` stands right before its
// keyword; the `class` of the type declaration around it does not count.
TEST_F(StructuredTypesTest, ClassMethodsNeedClassRightBeforeTheirKeyword) {
  struct Case {
    const char* decl;
    bool classMethod;
  };
  // In the packed case the only `class` opens the type, so the method is an ordinary one; in
  // `class class procedure` the second one belongs to the method. A comment between `class` and
  // the keyword makes no difference.
  const Case cases[] = {
      {"TFoo = class\n    procedure DoIt;\n  end;", false},
      {"TFoo = class(TBase)\n    function DoIt: Integer;\n  end;", false},
      {"TFoo = class(TBase) private FA: Integer; protected procedure DoIt; end;", false},
      {"TFoo = packed class procedure DoIt; end;", false},
      {"TFoo = class class procedure DoIt; end;", true},
      {"TFoo = class\n    class procedure DoIt;\n  end;", true},
      {"TFoo = class\n    class { why } function DoIt: Integer;\n  end;", true},
      {"TFoo = class\n    class constructor DoIt;\n  end;", true},
  };
  for (const Case& c : cases) {
    TkvPasClass* cls = Class(ParseTypes(c.decl), "TFoo");
    ASSERT_TRUE(cls) << c.decl;
    TkvPasBaseCode* routine = nullptr;
    // Each case declares one routine, so just one of these lists is filled and the order of the
    // checks does not matter.
    if (cls->Procedures.Count()) routine = cls->Procedures[0];
    if (cls->Functions.Count()) routine = cls->Functions[0];
    if (cls->ConstructorList.Count()) routine = cls->ConstructorList[0];
    ASSERT_TRUE(routine) << c.decl;
    EXPECT_EQ(routine->Name(), "DoIt") << c.decl;
    EXPECT_EQ(routine->FClass, c.classMethod) << c.decl;
  }
}

// The fields of a record written inside a field's type belong to that
// record, not to the class around it.
TEST_F(StructuredTypesTest, InlineRecordFieldsDoNotEndTheBody) {
  // If the record's `end` were taken for the class's, the `protected` section after it would be
  // lost; if `B` were taken for a class field, Members would hold more than R. The array forms put
  // the record one step further from the field.
  const char* fields[] = {
      "R: record A: Integer; B: string; end;",
      "R: packed record A: Integer; B: string; end;",
      "R: array of record A: Integer; B: string; end;",
      "R: array[0..3] of packed record A: Integer; B: string; end;",
  };
  for (const char* field : fields) {
    TkvPasFile* f = ParseTypes(std::string("TFoo = class\n  private\n    ") + field +
                               "\n  protected\n    procedure X;\n  end;\n");
    TkvPasClass* cls = Class(f, "TFoo");
    ASSERT_TRUE(cls) << field;
    EXPECT_EQ(Names(cls->Members), std::vector<std::string>{"R"}) << field;
    ASSERT_EQ(Names(cls->Procedures), std::vector<std::string>{"X"}) << field;
    EXPECT_EQ(cls->Procedures[0]->AccessType, TAccessType::atProtected) << field;
    // The field's object can be one or more type objects wrapped round the record. The loop steps
    // inward until it meets another kind or null, and the assertion below covers both outcomes.
    TkvPasBaseObject* type = cls->Members[0]->FObject.get();
    while (type && type->Kind() == TkvObjectKind::Type) type = type->FObject.get();
    ASSERT_TRUE(type && type->Kind() == TkvObjectKind::Record) << field;
    EXPECT_EQ(Names(static_cast<TkvPasRecord*>(type)->Members),
              (std::vector<std::string>{"A", "B"}))
        << field;
    ExpectSectionGoesOn(f);
  }
}

TEST_F(StructuredTypesTest, PropertiesWithIndexesTypesAndTrailingSpecifiers) {
  TkvPasFile* f = ParseTypes(
      "TFoo = class\n"
      "  public\n"
      "    property Items[Index: Integer; const S: string]: TItem read GetItem; default;\n"
      "    property Caption;\n"
      "    property Tag: Integer read FTag stored False;\n"
      "  end;\n");
  TkvPasClass* cls = Class(f, "TFoo");
  ASSERT_TRUE(cls);
  ASSERT_EQ(Names(cls->Properties), (std::vector<std::string>{"Items", "Caption", "Tag"}));
  TkvPasProperty* items = cls->Properties[0];
  EXPECT_EQ(items->FType, "TItem");
  ASSERT_TRUE(items->FObject);
  EXPECT_EQ(items->FObject->Name(), "TItem");
  EXPECT_EQ(items->FObject->FParent, items);
  // The index list's own `;` does not end the property; `default;` is its own.
  EXPECT_EQ(FindToken(f, "GetItem")->Owner(), FindToken(f, "Items"));
  EXPECT_EQ(FindToken(f, "default")->Owner(), FindToken(f, "Items"));
  // A property redeclared by name alone has no type text and no type object, so code reading
  // FObject must test it first.
  EXPECT_EQ(cls->Properties[1]->FType, "");
  EXPECT_FALSE(cls->Properties[1]->FObject);
  EXPECT_EQ(FindToken(f, "False")->Owner(), FindToken(f, "Tag"));
}

TEST_F(StructuredTypesTest, RecordsWithVariantsOperatorsAndInlineRecords) {
  TkvPasFile* f = ParseTypes(
      "TRec = record\n"
      "    X, Y: Integer;\n"
      "    Inner: record A: Byte; end;\n"
      "    class operator Add(const A, B: TRec): TRec;\n"
      "    function Len: Double;\n"
      "    constructor Create(AX: Integer);\n"
      "    property PX: Integer read X;\n"
      "  case Kind: TKind of\n"
      "    kA: (A: Integer);\n"
      "    kB, kC: (B: string; C: Char);\n"
      "  end;\n"
      "TVar = packed record\n"
      "    case Integer of\n      0: (I: Integer);\n      1: (W: Word)\n  end;\n"
      "TAligned = record B: Byte; end align 16;\n"
      "TMsg = record\n    name: PChar;\n    message, index: Cardinal;\n    Read: Boolean;\n  end;\n"
      "TRH = record helper for TPoint\n    function Sum: Integer;\n  end;\n");
  TkvPasRecord* rec = Record(f, "TRec");
  ASSERT_TRUE(rec);
  // Fields inside the variant part are not listed here; they are kept as text in the case members
  // checked below.
  EXPECT_EQ(Names(rec->Members), (std::vector<std::string>{"X", "Y", "Inner"}));
  // Without a section keyword a record's fields are public, where a class's are published.
  EXPECT_EQ(rec->Members[0]->AccessType, TAccessType::atPublic);
  TkvPasMember* inner = rec->Members[2];
  // An inline record leaves the word `Record` as the type text. Its fields are two steps down: the
  // member's object holds another object, and that one is the record.
  EXPECT_EQ(inner->FType, "Record");
  ASSERT_TRUE(inner->FObject && inner->FObject->FObject);
  ASSERT_EQ(inner->FObject->FObject->Kind(), TkvObjectKind::Record);
  EXPECT_EQ(Names(static_cast<TkvPasRecord*>(inner->FObject->FObject.get())->Members),
            std::vector<std::string>{"A"});
  ASSERT_EQ(Names(rec->Operators), std::vector<std::string>{"Add"});
  EXPECT_TRUE(rec->Operators[0]->FClass);
  EXPECT_EQ(Names(rec->Operators[0]->ParamList), (std::vector<std::string>{"A", "B"}));
  EXPECT_EQ(Names(rec->Functions), std::vector<std::string>{"Len"});
  EXPECT_EQ(Names(rec->ConstructorList), std::vector<std::string>{"Create"});
  EXPECT_EQ(Names(rec->Properties), std::vector<std::string>{"PX"});
  EXPECT_EQ(rec->FCase->CaseTag->Name(), "Kind");
  EXPECT_EQ(rec->FCase->CaseTag->FType, "TKind");
  // A variant with several labels makes one case member named by its last label, so `kB, kC` is
  // found as kC.
  ASSERT_EQ(Names(rec->FCase->CaseMembers), (std::vector<std::string>{"kA", "kC"}));
  EXPECT_EQ(rec->FCase->CaseMembers[0]->FType, "(A: Integer)");
  EXPECT_EQ(rec->FCase->CaseMembers[1]->FType, "(B: string; C: Char)");

  // Directive words name fields too.
  TkvPasRecord* msg = Record(f, "TMsg");
  ASSERT_TRUE(msg);
  EXPECT_EQ(Names(msg->Members), (std::vector<std::string>{"name", "message", "index", "Read"}));

  TkvPasRecord* variant = Record(f, "TVar");
  ASSERT_TRUE(variant);
  // `case Integer of` has a type but no tag field, so the tag object still exists, with an empty
  // name.
  EXPECT_EQ(variant->FCase->CaseTag->Name(), "");
  EXPECT_EQ(variant->FCase->CaseTag->FType, "Integer");
  EXPECT_EQ(Names(variant->FCase->CaseMembers), (std::vector<std::string>{"0", "1"}));
  EXPECT_EQ(variant->FCase->CaseMembers[1]->FType, "(W: Word)");

  // Counting from `unit U;`, the fifteenth `;` follows `B: Byte` and the sixteenth follows `align
  // 16`, so the type runs on past its `end`.
  EXPECT_EQ(FindToken(f, "TAligned")->EndToken(), FindToken(f, ";", 16));
  EXPECT_EQ(FindToken(f, "16")->Owner(), FindToken(f, "TAligned"));
  EXPECT_EQ(f->FInterface->TypeList[4]->FullTypeDef, "record helper for TPoint");
  EXPECT_EQ(Names(Record(f, "TRH")->Functions), std::vector<std::string>{"Sum"});
  ExpectSectionGoesOn(f);
}

TEST_F(StructuredTypesTest, InterfacesAndDispatchInterfaces) {
  TkvPasFile* f = ParseTypes(
      "IFoo = interface;\n"
      "IBar = interface(System.IInterface)\n"
      "    ['{00000000-0000-0000-0000-000000000000}']\n"
      "    function GetX: Integer;\n"
      "    procedure SetX(Value: Integer);\n"
      "    property X: Integer read GetX write SetX;\n"
      "  end;\n"
      "IDisp = dispinterface\n"
      "    ['{00000000-0000-0000-0000-000000000001}']\n"
      "    property Y: Integer readonly dispid 1;\n"
      "    procedure Z; dispid 2;\n"
      "  end;\n");
  auto intf = [&](std::string_view name) {
    return Structure<TkvPasTypeInterface>(f, name, TkvObjectKind::TypeInterface);
  };
  ASSERT_TRUE(intf("IFoo") && intf("IBar") && intf("IDisp"));
  EXPECT_TRUE(intf("IFoo")->FHeaderOnly);
  // The dot of the qualified parent name is dropped in ParentObject, whereas class ancestors keep
  // it.
  EXPECT_EQ(intf("IBar")->ParentObject, "SystemIInterface");
  EXPECT_FALSE(intf("IBar")->FHeaderOnly);
  EXPECT_EQ(Names(intf("IBar")->Functions), std::vector<std::string>{"GetX"});
  EXPECT_EQ(Names(intf("IBar")->Procedures), std::vector<std::string>{"SetX"});
  EXPECT_EQ(Names(intf("IBar")->Properties), std::vector<std::string>{"X"});
  // The count of six is one `;` after the unit name, one after IFoo, three after IBar's members
  // and the one after its `end`.
  EXPECT_EQ(FindToken(f, "IBar")->EndToken(), FindToken(f, ";", 6));
  EXPECT_TRUE(intf("IDisp")->FDispInterface);
  EXPECT_EQ(f->FInterface->TypeList[2]->FType, "DISPINTERFACE");
  EXPECT_EQ(Names(intf("IDisp")->Properties), std::vector<std::string>{"Y"});
  EXPECT_EQ(Names(intf("IDisp")->Procedures), std::vector<std::string>{"Z"});
  ExpectSectionGoesOn(f);
}

// A body that never closes is cut off where the unit goes on, so that the
// implementation section is still read.
TEST_F(StructuredTypesTest, BrokenBodiesFinishTheParse) {
  // The cases break off in ancestor lists, properties, variant parts and headings. What counts is
  // that parsing returns with the expected sections present; the contents of the broken type are
  // not checked.
  const char* cases[] = {
      "TFoo = class(TBase\n  A: Integer;",
      "TFoo = class\n  A: Integer;\n  property P: Integer read",
      "TFoo = class\n  A, B\n  procedure X;",
      "TFoo = class\n  strict",
      "TFoo = class helper (",
      "TRec = record\n  case K: of\n  0: (A: Integer);",
      "TRec = record\n  case 5 of end;",
      "TRec = record\n  case K: TK\n  0: (A: Integer)",
      "TRec = record\n  class operator ;",
      "IFoo = interface(IBar\n  procedure X;",
      "IFoo = dispinterface\n  property ;",
  };
  for (const char* text : cases) {
    // ParseText is used directly so that `implementation` follows the broken text at once, with no
    // variable declaration in between to help the parser recover.
    TkvPasFile* f = ParseText(std::string("unit U;\ninterface\ntype\n") + text +
                              "\nimplementation\nprocedure Impl;\nbegin\nend;\nend.\n");
    ASSERT_TRUE(f->FInterface) << text;
    EXPECT_TRUE(f->FImplementation) << text;
    // The same with the file ending right there.
    EXPECT_TRUE(ParseText(std::string("unit U;\ninterface\ntype\n") + text)->FInterface) << text;
  }
}

}  // namespace
}  // namespace korvane
