/*
 * Builds small sets of references by hand or from form texts, shows them in the reference,
 * missing-name and form trees, and compares the rows with expected listings. RefTreeTest parses
 * units A and B, then Declare and Use write the lists that resolution would fill, so a test has to
 * record its uses before it asks a tree for a view. DFMRefTreeTest goes through Show, which
 * searches the loaded forms and lists the result. Each Show call replaces what the tree held, so
 * counts and rows are read before the next one.
 */
#include "analysis/RefTree.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "TestSupport.h"
#include "analysis/DFMRefTree.h"
#include "analysis/RefViews.h"
#include "analysis/ViewExport.h"
#include "forms/FormTestSupport.h"
#include "pascal/model/PasObjects.h"
#include "pascal/run/Run.h"
#include "pascal/source/PasFile.h"
#include "pascal/source/PasLine.h"

namespace korvane {
namespace {

// The rows below a tree's holder as the export writes them, "|" after each.
template <class TNode>
std::string Listed(const TNode& aHolder, int32_t aLineLevel, bool aLines = true) {
  // ListTree starts at depth 0 for each child of the holder, so the holder itself gets no row and
  // the top row is not indented. Each level below adds four spaces, and aLines false leaves the
  // line rows out.
  std::vector<std::string> sl;
  for (const auto& top : aHolder.Children) ListTree(*top, sl, 0, aLines, aLineLevel, nullptr);
  std::string s;
  for (const std::string& line : sl) s += line + "|\n";
  return s;
}

// Two parsed units, A declaring and B using, with the references that
// resolution would record filled in by hand.
class RefTreeTest : public test::CoreTest {
 protected:
  void SetUp() override {
    CoreTest::SetUp();
    dir().Write("kvdefs.ini", "");
    run().CreateRunLists();
    a_ = Parse("A.pas", "unit A;\ninterface\nvar Count: Integer;\nimplementation\nend.\n");
    b_ = Parse("B.pas",
               "unit B;\ninterface\nuses A;\nimplementation\n"
               "procedure DoIt;\nbegin\n  Count := Count + Count;\n  Count := 1;\nend;\nend.\n");
    count_ = Declare(a_, "Count", "Integer", nullptr);
    doIt_ = Declare(b_, "DoIt", "", nullptr);
    doIt_->FObjectType = "Procedure";
  }

  TkvPasFile* Parse(const std::string& name, const std::string& text) {
    std::string path = dir().Write(name, text);
    TkvPasFile* f = TkvPasFile::Create(run(), path, display());
    f->LoadFile(path);
    f->Parse();
    return f;
  }
  // objects_ owns the object through a unique_ptr, so the raw pointer handed out stays valid when
  // the vector grows.
  TkvPasBaseObject* Declare(TkvPasFile* aFile, const std::string& aName, const std::string& aType,
                            TkvPasBaseObject* aParent) {
    objects_.push_back(std::make_unique<TkvPasBaseObject>(aParent, aFile));
    TkvPasBaseObject* o = objects_.back().get();
    o->FName = aName;
    o->FType = aType;
    return o;
  }
  // A use of `aDecl` at the `aNth` token of line `aLine` (from 0) of B,
  // inside `aParent`; recorded as resolution records it.
  TkvPasBaseObject* Use(TkvPasBaseObject* aDecl, int32_t aLine, uint32_t aNth,
                        TkvPasBaseObject* aParent) {
    TkvPasBaseObject* r = Declare(b_, aDecl->Name(), "", aParent);
    // Tokens count from 0 and include the blanks. In "  Count := 1;" token 0 is the indent, 1 is
    // Count, 3 is := and 5 is the literal 1; on the line before it the three names are tokens 1, 5
    // and 9.
    r->token = b_->Lines[size_t(aLine)]->Token(aNth);
    aDecl->RefList.push_back(r);
    TkvPasFile* owner = aDecl->FFile;
    // The records for undefined names are made without a file, so for them the declaration's own
    // RefList is all there is to fill.
    if (!owner) return r;
    // The owning file lists a declaration and a using unit once each, however many uses there are,
    // while FRefCount grows with each use. UseCountFourTimes thus adds one declaration and one
    // using unit to A, and 4 to its count.
    if (std::find(owner->RefList.begin(), owner->RefList.end(), aDecl) == owner->RefList.end())
      owner->RefList.push_back(aDecl);
    if (std::find(owner->RefUnits.begin(), owner->RefUnits.end(), b_) == owner->RefUnits.end())
      owner->RefUnits.push_back(b_);
    ++owner->FRefCount;
    return r;
  }
  // The three uses on line 7 and the one on line 8 of B.
  void UseCountFourTimes() {
    for (uint32_t nth : {1u, 5u, 9u}) Use(count_, 6, nth, doIt_);
    Use(count_, 7, 1, doIt_);
  }

  TkvPasFile* a_ = nullptr;
  TkvPasFile* b_ = nullptr;
  TkvPasBaseObject* count_ = nullptr;
  TkvPasBaseObject* doIt_ = nullptr;
  std::vector<std::unique_ptr<TkvPasBaseObject>> objects_;
};

TEST_F(RefTreeTest, ObjectsOrderGroupsUsesByFileRoutineAndLine) {
  UseCountFourTimes();
  TkvRefTree tree(display());
  // True asks for the objects order: unit, declaration, using file, routine, line.
  tree.ShowCodeReference(a_, true);
  EXPECT_EQ(Listed(tree.Root(), kRefLineLevel),
            "A|\n"
            "    [A.pas] Count|\n"
            "        B.pas|\n"
            "            DoIt|\n"
            "                [7] Count := Count + Count;|\n"
            "                [8] Count := 1;|\n");
  // Root() is the holder, so its first child is the unit's row, and the steps below follow one
  // branch through Count, B.pas and DoIt. All four uses lie on that branch, so each of its rows
  // shows [4].
  const TkvRefNode& root = *tree.Root().Children[0];
  EXPECT_EQ(RefSuffix(root.Rec), "[4]");
  const TkvRefNode& object = *root.Children[0];
  EXPECT_EQ(RefSuffix(object.Rec), "[4] [Object Source]");
  const TkvRefNode& routine = *object.Children[0]->Children[0];
  EXPECT_EQ(RefSuffix(object.Children[0]->Rec), "[4] [Reference Unit]");
  EXPECT_EQ(RefSuffix(routine.Rec), "[4] [Reference Object]");
  // Three uses on one line make one row counted three times.
  EXPECT_EQ(RefSuffix(routine.Children[0]->Rec), "[3] [Reference Line]");
  EXPECT_EQ(RefSuffix(routine.Children[1]->Rec), "");
  EXPECT_EQ(routine.Children[1]->Rec.Level, 4);
  // Without the line rows each routine row ends its branch.
  EXPECT_EQ(Listed(tree.Root(), kRefLineLevel, false),
            "A|\n    [A.pas] Count|\n        B.pas|\n            DoIt|\n");
}

TEST_F(RefTreeTest, UnitsOrderGroupsUsesByUsingUnitFirst) {
  UseCountFourTimes();
  // A use outside any declaration gives its object row and nothing below.
  TkvPasBaseObject* loose = Declare(a_, "Loose", "", nullptr);
  Use(loose, 7, 3, nullptr);
  TkvRefTree tree(display());
  // False puts the using unit above the declaration. Line rows in this order keep the source's
  // two-space indent after the number, while the objects order drops it.
  tree.ShowCodeReference(a_, false);
  // This order keeps one line row per use, not per line.
  EXPECT_EQ(Listed(tree.Root(), kRefLineLevel),
            "A|\n"
            "    B|\n"
            "        [A.pas] Count|\n"
            "            [B.pas] DoIt|\n"
            "                [7]   Count := Count + Count;|\n"
            "                [7]   Count := Count + Count;|\n"
            "                [7]   Count := Count + Count;|\n"
            "                [8]   Count := 1;|\n"
            "        [A.pas] Loose|\n");
  const TkvRefNode& unit = *tree.Root().Children[0]->Children[0];
  EXPECT_EQ(unit.Rec.Level, 1);
  // Use has raised A's FRefCount by 5, but the tree counts the uses it lists below a routine: 4
  // for Count and 0 for Loose, so the unit and root rows both show 4.
  EXPECT_EQ(unit.Rec.Count, 4);
  EXPECT_EQ(unit.Children[0]->Rec.Level, 2);
  EXPECT_EQ(unit.Children[1]->Rec.Count, 0);
  EXPECT_TRUE(unit.Children[1]->Children.empty());
  EXPECT_EQ(tree.Root().Children[0]->Rec.Count, 4);
}

TEST_F(RefTreeTest, DependenciesFollowTheInterfaceUses) {
  UseCountFourTimes();
  // This is B's "uses A". The view needs the entry linked to the used unit and a list of the
  // declarations used from it, so the test sets both by hand.
  TkvPasUses* entry = (*b_->FInterface).UsesList[0];
  entry->ObjectFile = a_;
  entry->UsedRefList.Add(count_);
  TkvRefTree tree(display());
  tree.ShowCodeDepend(b_);
  EXPECT_EQ(Listed(tree.Root(), kRefLineLevel),
            "B|\n"
            "    A|\n"
            "        [A.pas] Count|\n"
            "            DoIt|\n"
            "                [7]   Count := Count + Count;|\n"
            "                [7]   Count := Count + Count;|\n"
            "                [7]   Count := Count + Count;|\n"
            "                [8]   Count := 1;|\n");
  EXPECT_EQ(tree.Root().Children[0]->Rec.Count, 4);
  // A unit without a uses clause in its interface shows its root alone.
  tree.ShowCodeDepend(a_);
  EXPECT_EQ(Listed(tree.Root(), kRefLineLevel), "A|\n");
  // A missing unit gives no row.
  entry->ObjectFile = nullptr;
  // The entry still holds its used declarations, but with ObjectFile null the whole branch is
  // gone, not just the unit's name.
  tree.ShowCodeDepend(b_);
  EXPECT_EQ(Listed(tree.Root(), kRefLineLevel), "B|\n");
}

TEST_F(RefTreeTest, ObjectViewMatchesNameTypeAndKindBlindToCase) {
  UseCountFourTimes();
  // COUNT equals Count apart from case, so the type alone has to keep this one out; its use would
  // otherwise raise the expected count from 4 to 5.
  TkvPasBaseObject* other = Declare(a_, "COUNT", "Cardinal", nullptr);
  Use(other, 7, 1, doIt_);
  TkvRefTree tree(display());
  tree.ShowCodeObjectRef(run(), "count", "INTEGER", "object");
  EXPECT_TRUE(tree.ExpandAll());
  // The root row repeats the name as it was asked for, in lower case, while the row below it has
  // the declared spelling.
  EXPECT_EQ(Listed(tree.Root(), kRefLineLevel, false),
            "count|\n    [A.pas] Count|\n        B.pas|\n            DoIt|\n");
  EXPECT_EQ(RefSuffix(tree.Root().Children[0]->Rec), "[4] [Root Object]");
}

TEST_F(RefTreeTest, DataViewListsTheLiteralsUses) {
  // Literals stand in the file's DataList, which owns them, apart from the declarations in
  // objects_. The test enters the record and its one use directly instead of through Use.
  b_->DataList.push_back(std::make_unique<TkvPasData>(nullptr, b_));
  TkvPasData* one = b_->DataList.back().get();
  one->FName = "1";
  one->FObjectType = "Number";
  TkvPasBaseObject* use = Declare(b_, "1", "", doIt_);
  use->token = b_->Lines[7]->Token(5);
  one->RefList.push_back(use);
  TkvRefTree tree(display());
  tree.ShowCodeDataRef(run(), "1", "number");
  EXPECT_EQ(
      Listed(tree.Root(), kRefLineLevel),
      "1|\n    [B.pas] 1|\n        B.pas|\n            DoIt|\n                [8] Count := 1;|\n");
  tree.ShowCodeDataRef(run(), "1", "String");
  EXPECT_EQ(Listed(tree.Root(), kRefLineLevel), "1|\n");
}

TEST_F(RefTreeTest, UndefinedViewOfOneNameOrOfAll) {
  // These records have no file, which is why their rows carry no prefix such as [A.pas] and why
  // Use stops after adding to RefList.
  for (const char* name : {"Foo", "Bar"}) {
    auto record = std::make_unique<TkvPasBaseObject>();
    record->FName = name;
    record->FType = "Undefined";
    run().GlobalUndefList->Add(std::move(record));
  }
  TkvPasBaseObject* foo = (*run().GlobalUndefList)[0];
  Use(foo, 6, 1, doIt_);
  TkvRefTree tree(display());
  tree.ShowCodeUndef(run(), "Undefined Objects");
  EXPECT_EQ(Listed(tree.Root(), kRefLineLevel, false),
            "Undefined Objects|\n    Foo|\n        B.pas|\n            DoIt|\n    Bar|\n");
  // The root of all counts the names; a name's row counts its uses.
  const TkvRefNode& all = *tree.Root().Children[0];
  EXPECT_EQ(RefSuffix(all.Rec), "[2]");
  EXPECT_EQ(RefSuffix(all.Children[0]->Rec), "[1]");
  EXPECT_EQ(RefSuffix(all.Children[1]->Rec), "[0]");
  // The second use is on another line of the same routine, so Foo's count goes to 2 while DoIt
  // stays one row. Asked for alone, the name is the root and the files move up one level.
  Use(foo, 7, 1, doIt_);
  tree.ShowCodeUndef(run(), "foo");
  EXPECT_EQ(Listed(tree.Root(), kRefLineLevel, false), "foo|\n    B.pas|\n        DoIt|\n");
  EXPECT_EQ(RefSuffix(tree.Root().Children[0]->Rec), "[2]");
}

// The heading adds up the files of each missing unit: Gone has A and B, Lost has B, so it shows 3
// although just two files are involved.
TEST_F(RefTreeTest, MissingViewCountsTheNamingFiles) {
  run().GlobalMissUnitList.push_back(std::make_unique<TkvMissFile>("Gone"));
  run().GlobalMissUnitList.back()->RefList = {a_, b_};
  run().GlobalMissUnitList.push_back(std::make_unique<TkvMissFile>("Lost"));
  run().GlobalMissUnitList.back()->RefList = {b_};
  TkvMissTree tree(display());
  tree.ShowCodeMiss(run(), "Missing Units");
  EXPECT_EQ(Listed(tree.Root(), kRefLineLevel),
            "Missing Units|\n    Gone|\n        " + a_->FileName + "|\n        " + b_->FileName +
                "|\n    Lost|\n        " + b_->FileName + "|\n");
  EXPECT_EQ(MissSuffix(tree.Root().Children[0]->Rec), "[3]");
  EXPECT_EQ(tree.Root().Children[0]->Children[0]->Children[0]->Rec.File, a_);
  tree.ShowCodeMiss(run(), "gone");
  EXPECT_EQ(tree.Root().Children[0]->Rec.Count, 2);
  EXPECT_EQ(tree.Root().Children[0]->Children.size(), 2u);
}

// The command-line listing of a page gives the rows of the view's tree.
TEST_F(RefTreeTest, PagesListedByNameAndTarget) {
  UseCountFourTimes();
  TkvDFMUnitList forms;
  // Runs a page from its name and target text and joins the lines in the form Listed gives, so
  // that the two results can be compared directly.
  const auto listed = [&](const char* aPage, const std::string& aTarget, bool aLines) {
    TkvRefPage page{};
    EXPECT_TRUE(RefPageByName(aPage, page)) << aPage;
    std::vector<std::string> lines;
    std::string error;
    EXPECT_TRUE(ListRefView(run(), forms, page, aTarget, aLines, display(), lines, error)) << error;
    std::string s;
    for (const std::string& line : lines) s += line + "|\n";
    return s;
  };
  TkvRefTree tree(display());
  tree.ShowCodeReference(a_, false);
  EXPECT_EQ(listed("references", a_->FileName, true), Listed(tree.Root(), kRefLineLevel));
  // The page name is blind to case, and the unit may be given by its bare file name in another
  // case as well as by its full name.
  EXPECT_EQ(listed("References", "a.PAS", false), Listed(tree.Root(), kRefLineLevel, false));
  tree.ShowCodeObjectRef(run(), "Count", "Integer", "Object");
  EXPECT_EQ(listed("object-ref", "Count:Integer:Object", true), Listed(tree.Root(), kRefLineLevel));
  EXPECT_EQ(listed("dfm-ref", "Caption:Member", true), "Caption|\n");

  TkvRefPage page{};
  EXPECT_FALSE(RefPageByName("lines", page));
  // Each target fails for its own reason: no such unit, no kind after the type, no kind after the
  // literal, and "Value", which is not a kind word although "hard value" is.
  const std::pair<TkvRefPage, const char*> bad[] = {{TkvRefPage::References, "Nowhere.pas"},
                                                    {TkvRefPage::ObjectRef, "Count:Integer"},
                                                    {TkvRefPage::Data, "1"},
                                                    {TkvRefPage::DFMRef, "Caption:Value"}};
  for (const auto& [aPage, target] : bad) {
    std::vector<std::string> lines;
    std::string error;
    // A refused target has to leave a message and no rows, so that a caller cannot take a partial
    // listing for a result.
    EXPECT_FALSE(ListRefView(run(), forms, aPage, target, true, display(), lines, error)) << target;
    EXPECT_FALSE(error.empty()) << target;
    EXPECT_TRUE(lines.empty()) << target;
  }
}

class DFMRefTreeTest : public test::FormTest {
 protected:
  std::string Show(TkvDFMRefKind aKind, const std::string& aName, bool aLines = true) {
    tree.ShowCodeDFMRef(aKind, forms, aName);
    return Listed(tree.Root(), kDFMRefLineLevel, aLines);
  }
  TkvDFMRefTree tree{nullptr};
};

TEST_F(DFMRefTreeTest, MembersOfOneOrSeveralLines) {
  TkvDFMFile* f = Load(
      "object Form1: TForm1\n"
      "  Caption = 'Hi'\n"
      "  object Memo1: TMemo\n"
      "    Caption = 'Hi'\n"
      "    Lines.Strings = (\n"
      "      'one'\n"
      "      'two')\n"
      "    Columns = <\n"
      "      item\n"
      "      end>\n"
      "  end\n"
      "end");
  f->FileName = "/p/Form1.dfm";
  EXPECT_EQ(Show(TkvDFMRefKind::Member, "caption"),
            "caption|\n"
            "    Form1.dfm|\n"
            "        [2]   Caption = 'Hi'|\n"
            "        [4]     Caption = 'Hi'|\n");
  EXPECT_EQ(tree.Title(), "DFM Members Reference");
  // A member over several lines gets a heading with the number of its first line and its object.
  // The lines below have no number: 12 spaces come from depth 3 and the rest from the form, so
  // Lines.Strings, indented by 4 there, follows 16 spaces. The closing parenthesis is not listed.
  EXPECT_EQ(Show(TkvDFMRefKind::Member, "Lines.Strings"),
            "Lines.Strings|\n"
            "    Form1.dfm|\n"
            "        [5] [Memo1 : TMemo]|\n"
            "                Lines.Strings = (|\n"
            "                  'one'|\n"
            "                  'two'|\n");
  // Without lines a heading ends its branch.
  EXPECT_EQ(Show(TkvDFMRefKind::Member, "Columns", false),
            "Columns|\n    Form1.dfm|\n        [8] [Memo1 : TMemo]|\n");
  EXPECT_EQ(Show(TkvDFMRefKind::Member, "Columns"),
            "Columns|\n    Form1.dfm|\n        [8] [Memo1 : TMemo]|\n"
            "                Columns = <|\n"
            "                  item|\n"
            "                  end>|\n");
  // A name no form file lists gives the root alone.
  EXPECT_EQ(Show(TkvDFMRefKind::Type, "TNothing"), "TNothing|\n");
  EXPECT_EQ(tree.Title(), "DFM Types Reference");
}

TEST_F(DFMRefTreeTest, AllEntriesGroupByNameAcrossFiles) {
  for (const char* name : {"/p/One.dfm", "/p/Two.dfm"}) {
    TkvDFMFile* f = Load("object F: TF\n  object B: TButton\n  end\nend");
    f->FileName = name;
  }
  // Entries stand in the order they are first met, TF before TButton, not by alphabet. Two loaded
  // forms give two file rows under one name rather than two entries.
  EXPECT_EQ(Show(TkvDFMRefKind::Type, "DFM Types"),
            "DFM Types|\n"
            "    TF|\n        One.dfm|\n            [1] object F: TF|\n"
            "        Two.dfm|\n            [1] object F: TF|\n"
            "    TButton|\n        One.dfm|\n            [2]   object B: TButton|\n"
            "        Two.dfm|\n            [2]   object B: TButton|\n");
  const TkvDFMRefNode& button = *tree.Root().Children[0]->Children[1];
  EXPECT_EQ(button.Rec.Count, 2);
  EXPECT_EQ(DFMRefSuffix(button.Rec), "[2]");
}

class DFMRefFixtureTest : public DFMRefTreeTest {
 protected:
  void LoadFixture(const std::string& aName) {
    TkvDFMFile* f = forms.Create(display());
    f->OriginalFilePath = std::string(KORVANE_SOURCE_DIR) + "/tests/data/forms/refviews/" + aName;
    f->LoadFile(f->OriginalFilePath);
    f->Parse();
  }
};

// "Panels = <>" ends on its own line: its heading lists that line alone,
// not the rest of the form.
TEST_F(DFMRefFixtureTest, EmptyCollectionListsItsOwnLine) {
  LoadFixture("EmptyPanels.dfm");
  EXPECT_EQ(Show(TkvDFMRefKind::Member, "Panels"),
            "Panels|\n    EmptyPanels.dfm|\n        [4] [Bar : TStatusBar]|\n"
            "                Panels = <>|\n");
  // The first item's end does not close the collection; the lines run on to "end>", so both items
  // are listed.
  EXPECT_EQ(Show(TkvDFMRefKind::Member, "Columns"),
            "Columns|\n    EmptyPanels.dfm|\n        [8] [Grid : TDBGrid]|\n"
            "                Columns = <|\n"
            "                  item|\n"
            "                    Title.Caption = 'A'|\n"
            "                  end|\n"
            "                  item|\n"
            "                    Title.Caption = 'B'|\n"
            "                  end>|\n");
}

// An entry counts its uses in every form file, and the root the uses of
// all it shows.
TEST_F(DFMRefFixtureTest, CountsAddUpOverFormFiles) {
  LoadFixture("CountsOne.dfm");
  LoadFixture("CountsTwo.dfm");
  Show(TkvDFMRefKind::Member, "DFM Members");
  const TkvDFMRefNode& root = *tree.Root().Children[0];
  const std::pair<const char*, int32_t> counts[] = {{"Left", 5}, {"Caption", 2}};
  for (const auto& [name, count] : counts) {
    const TkvDFMRefNode* row = tree.FindDFMRefByName(tree.TopRow(), name);
    ASSERT_NE(row, nullptr) << name;
    EXPECT_EQ(row->Rec.Count, count) << name;
  }
  EXPECT_EQ(DFMRefSuffix(root.Rec), "[7]");
  Show(TkvDFMRefKind::Member, "left");
  // Asked for alone, the entry becomes the top row and has to show the same 5 as its row in the
  // full list.
  EXPECT_EQ(DFMRefSuffix(tree.TopRow()->Rec), "[5]");
  Show(TkvDFMRefKind::Type, "TButton");
  EXPECT_EQ(DFMRefSuffix(tree.TopRow()->Rec), "[3]");
  // A top row shows a count of one too.
  Show(TkvDFMRefKind::HardCode, "'One'");
  EXPECT_EQ(DFMRefSuffix(tree.TopRow()->Rec), "[1]");
}

// The form reports' headings open the whole list, as the name for all does.
TEST_F(DFMRefFixtureTest, ReportHeadingsListEveryEntry) {
  LoadFixture("CountsOne.dfm");
  // Each case holds the kind, the heading a report uses and the name that stands for all entries.
  // For Type and Member the two texts are the same.
  const std::tuple<TkvDFMRefKind, const char*, const char*> cases[] = {
      {TkvDFMRefKind::Object, "DATA TYPES", "DFM Objects"},
      {TkvDFMRefKind::HardCode, "DFM Data", "DFM Hard Code"},
      {TkvDFMRefKind::HardValue, "DFM Value", "DFM Hard Value"},
      {TkvDFMRefKind::Type, "DFM Types", "DFM Types"},
      {TkvDFMRefKind::Member, "DFM Members", "DFM Members"}};
  for (const auto& [kind, heading, allName] : cases) {
    const std::string byHeading = Show(kind, heading);
    EXPECT_GT(tree.TopRow()->Children.size(), 1u) << heading;
    std::string expected = Show(kind, allName);
    // The root row repeats the text asked for, so it is the one difference allowed. With "DFM Hard
    // Code" at the start replaced by "DFM Data", for example, the two listings have to be equal.
    expected.replace(0, std::string(allName).size(), heading);
    EXPECT_EQ(byHeading, expected) << heading;
  }
}

TEST(DFMRefKind, ByTheReportsKindWord) {
  TkvDFMRefKind kind{};
  const std::pair<const char*, TkvDFMRefKind> cases[] = {{"type", TkvDFMRefKind::Type},
                                                         {"Member", TkvDFMRefKind::Member},
                                                         {"OBJECT", TkvDFMRefKind::Object},
                                                         {"Hard Code", TkvDFMRefKind::HardCode},
                                                         {"hard value", TkvDFMRefKind::HardValue}};
  for (const auto& [name, expected] : cases) {
    ASSERT_TRUE(DFMRefKindByName(name, kind)) << name;
    EXPECT_EQ(kind, expected) << name;
  }
  // The word has to be complete: "Value" alone does not stand for "hard value".
  EXPECT_FALSE(DFMRefKindByName("Value", kind));
}

}  // namespace
}  // namespace korvane
