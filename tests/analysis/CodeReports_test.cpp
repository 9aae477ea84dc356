/*
 * Checks how the code reports turn a run's records into rows, totals and summary counts, for
 * referenced declarations, undefined names and literals. One fixture fills a run by hand, so its
 * tests can compare with exact numbers. The other lets the driver analyse a small project and asks
 * only that reports and run agree, whatever was found. In both, a reference is one entry in an
 * object's RefList, so pushing the same dummy referrer again raises the count. A declaration must
 * also stand in its file's RefList, which is where the builders meet it.
 */
#include "analysis/CodeReports.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "TestSupport.h"
#include "analysis/AnalysisDriver.h"
#include "analysis/FileReports.h"
#include "analysis/ReportRows.h"
#include "analysis/Settings.h"
#include "analysis/SummaryTree.h"
#include "pascal/model/PasObjects.h"
#include "pascal/run/Run.h"
#include "pascal/source/PasFile.h"

namespace korvane {
namespace {

// Records what the builders show.
class GaugeLog : public TkvBuildProgress {
 public:
  void ShowGauge(int32_t aMax) override {
    visible = true;
    // Each maximum is kept, so a test sees how often a gauge was opened as well as its size.
    maxima.push_back(aMax);
  }
  void StepGauge(int32_t aPosition, const char* aLabel) override {
    last = aPosition;
    label = aLabel;
  }
  void HideGauge() override { visible = false; }
  bool visible = false;
  std::vector<int32_t> maxima;
  int32_t last = -1;
  std::string label;
};

// A run filled by hand: files whose RefList, DataList and the undefined
// records stand for what resolution and the body reader leave behind.
class CodeReportsTest : public test::CoreTest {
 protected:
  void SetUp() override {
    CoreTest::SetUp();
    // The run's lists have to exist before Undefined() can add to GlobalUndefList.
    run().CreateRunLists();
    summary_ = std::make_unique<TkvSummaryTree>(display());
    code_ = std::make_unique<TkvCodeReports>(summary_.get(), display());
    code_->Run = &run();
    code_->Progress = &gauge_;
  }
  // The reports hold a pointer to the summary, so they are freed before it, and both before the
  // display goes.
  void TearDown() override {
    code_.reset();
    summary_.reset();
    CoreTest::TearDown();
  }

  // An empty path gives a file without source; the helpers below fill its lists.
  TkvPasFile* File() { return TkvPasFile::Create(run(), "", display()); }

  // A declaration of `aFile` referred to `aRefs` times, recorded in the
  // file's RefList as resolution records it.
  template <class T>
  T* Declare(TkvPasFile* aFile, const std::string& aName, const std::string& aType, int aRefs) {
    auto object = std::make_unique<T>(nullptr, aFile);
    T* raw = object.get();
    raw->FName = aName;
    raw->FType = aType;
    // The two lists point in opposite directions: the declaration's RefList holds its users, the
    // file's holds the declarations used. Only the number of users matters here, so one object
    // stands for all of them.
    for (int i = 0; i < aRefs; ++i) raw->RefList.push_back(&referrer_);
    aFile->RefList.push_back(raw);
    // The file's RefList holds bare pointers, so the fixture must keep the declaration alive while
    // the reports are built.
    objects_.push_back(std::move(object));
    return raw;
  }
  // One literal entry of a file's DataList with `aCount` occurrences.
  void Literal(TkvPasFile* aFile, const std::string& aText, const char* aKind, int aCount) {
    auto entry = std::make_unique<TkvPasData>(nullptr, aFile);
    entry->FName = aText;
    entry->FObjectType = aKind;
    for (int i = 0; i < aCount; ++i) entry->RefList.push_back(&referrer_);
    // Unlike a declaration, a literal is owned by its file.
    aFile->DataList.push_back(std::move(entry));
  }
  void Undefined(const std::string& aName, int aReferrers) {
    auto record = std::make_unique<TkvPasBaseObject>();
    record->FName = aName;
    record->FType = "Undefined";
    for (int i = 0; i < aReferrers; ++i) record->RefList.push_back(&referrer_);
    run().GlobalUndefList->Add(std::move(record));
  }

  static std::string Text(const TkvReportTree& vst) {
    std::string text;
    WriteReportText(vst, text);
    return text;
  }
  // The heading is the first row under the root, and the data rows are its children. The result is
  // null until the tree has been built.
  static TkvReportRow* Heading(TkvReportTree& vst) {
    return vst.Root()->ChildCount() ? vst.Root()->Child(0) : nullptr;
  }

  TkvPasBaseObject referrer_;
  std::vector<std::unique_ptr<TkvPasBaseObject>> objects_;
  GaugeLog gauge_;
  std::unique_ptr<TkvSummaryTree> summary_;
  std::unique_ptr<TkvCodeReports> code_;
};

TEST_F(CodeReportsTest, RowsOfTheSameNameTypeAndKindMergeAndSum) {
  TkvPasFile* a = File();
  TkvPasFile* b = File();
  // Name and type are compared without regard to case: 3 and 2 references make one row of 5, in
  // the spelling met first.
  Declare<TkvPasVar>(a, "Count", "Integer", 3);
  Declare<TkvPasVar>(b, "COUNT", "integer", 2);
  // Same name and type, another kind: a row of its own.
  Declare<TkvPasParam>(b, "Count", "Integer", 1);
  Declare<TkvPasVar>(b, "Count", "Cardinal", 4);
  code_->BuildObjectRefList();
  // Rows stand in order of references, highest first. The heading of an object tree stays at 0 and
  // does not add up its rows.
  EXPECT_EQ(Text(code_->vstVars),
            "Variables\t\t\t0\n"
            "    Count\tInteger\tVariable\t5\n"
            "    Count\tCardinal\tVariable\t4\n"
            "    Count\tInteger\tParameter\t1\n");
  // Counts rows and not declarations: four were made, and two of them share a row.
  EXPECT_EQ(summary_->rVars->Count, 3);
}

TEST_F(CodeReportsTest, ClassNamesChooseTheTree) {
  TkvPasFile* f = File();
  struct Case {
    TkvPasBaseObject* object;
    TkvReportTree* tree;
  };
  // These two are altered before the build: an empty class name must fall through to the tree for
  // everything else, and a lower-case one must still be recognised as a constant.
  TkvPasBaseObject* blank = Declare<TkvPasVar>(f, "Blank", "", 1);
  blank->FClassName = {};
  TkvPasBaseObject* lower = Declare<TkvPasConst>(f, "Lower", "", 1);
  lower->FClassName = "tkvpasconst";
  // Parameters go with the variables, and resource strings with the constants. Properties are
  // placed among the members, while vstProps receives the used units, which the summary counts in
  // rUnits.
  const Case cases[] = {
      {Declare<TkvPasType>(f, "TThing", "", 1), &code_->vstTypes},
      {Declare<TkvPasVar>(f, "V", "", 1), &code_->vstVars},
      {Declare<TkvPasParam>(f, "P", "", 1), &code_->vstVars},
      {Declare<TkvPasConst>(f, "C", "", 1), &code_->vstConsts},
      {Declare<TkvPasResource>(f, "R", "", 1), &code_->vstConsts},
      {lower, &code_->vstConsts},
      {Declare<TkvPasMember>(f, "M", "", 1), &code_->vstMembers},
      {Declare<TkvPasProperty>(f, "Pr", "", 1), &code_->vstMembers},
      {Declare<TkvPasBaseObject>(f, "B", "", 1), &code_->vstMembers},
      {Declare<TkvPasFunction>(f, "Fn", "", 1), &code_->vstMethods},
      {Declare<TkvPasProcedure>(f, "Pc", "", 1), &code_->vstMethods},
      {Declare<TkvPasConstructor>(f, "Create", "", 1), &code_->vstMethods},
      {Declare<TkvPasDestructor>(f, "Destroy", "", 1), &code_->vstMethods},
      {Declare<TkvPasUses>(f, "SysUtils", "", 1), &code_->vstProps},
      {Declare<TkvPasEnumType>(f, "clRed", "", 1), &code_->vstObj},
      {Declare<TkvPasOperator>(f, "Add", "", 1), &code_->vstObj},
      {blank, &code_->vstObj},
  };
  code_->BuildObjectRefList();
  for (const Case& c : cases) {
    // Looked up by name below the heading, so the heading's own text cannot pass for a match.
    TkvReportRow* row = FindObjectNodeByName(*c.tree, Heading(*c.tree), c.object->Name());
    EXPECT_NE(row, nullptr) << c.object->Name() << " in " << c.tree->Name();
  }
  const std::pair<TkvReportTree*, const char*> headings[] = {
      {&code_->vstTypes, "Types"},        {&code_->vstVars, "Variables"},
      {&code_->vstConsts, "Consts"},      {&code_->vstMembers, "Class Members"},
      {&code_->vstMethods, "Methods"},    {&code_->vstProps, "Class Properties"},
      {&code_->vstObj, "Pascal Objects"},
  };
  for (const auto& [tree, text] : headings) {
    ASSERT_EQ(tree->Root()->ChildCount(), 1u) << tree->Name();
    EXPECT_EQ(ObjRec(*Heading(*tree)).Name, text);
    EXPECT_TRUE(ObjRec(*Heading(*tree)).IsParent);
  }
  // Fn, Pc, Create and Destroy are the four methods, SysUtils the one unit, and clRed, Add and
  // Blank the three others.
  EXPECT_EQ(summary_->rMethods->Count, 4);
  EXPECT_EQ(summary_->rUnits->Count, 1);
  EXPECT_EQ(summary_->rOthers->Count, 3);
}

TEST_F(CodeReportsTest, ARebuildResetsAndSumsAgain) {
  TkvPasFile* f = File();
  TkvPasVar* v = Declare<TkvPasVar>(f, "Total", "Integer", 2);
  Literal(f, "'x'", "String", 3);
  Undefined("Missing", 2);
  // Rows survive from one build to the next, so a build has to clear their counts before it adds.
  // Without that, the second pass would show 4, 4 and 6 in place of 2, 2 and 3.
  for (int pass = 0; pass < 2; ++pass) {
    code_->BuildObjectRefList();
    code_->BuildUndefList();
    code_->BuildDataList();
    EXPECT_EQ(ObjRec(*Heading(code_->vstVars)->Child(0)).RefCount, 2) << pass;
    EXPECT_EQ(FileRec(*Heading(code_->vstLeftUndef)->Child(0)).RefCount, 2) << pass;
    EXPECT_EQ(ObjRec(*Heading(code_->vstData)->Child(0)).RefCount, 3) << pass;
    EXPECT_EQ(code_->vstVars.RowCount(), 2u);
  }
  // A declaration without a name keeps its one row too.
  Declare<TkvPasVar>(f, "", "Integer", 1);
  code_->BuildObjectRefList();
  code_->BuildObjectRefList();
  // Heading, Total and the unnamed variable. If an empty name were not matched with its old row,
  // each build would add one more.
  EXPECT_EQ(code_->vstVars.RowCount(), 3u);
  // New references since the last build are counted; old rows stay.
  v->RefList.push_back(&referrer_);
  Declare<TkvPasVar>(f, "Other", "Integer", 1);
  code_->BuildObjectRefList();
  EXPECT_EQ(
      ObjRec(*FindObjectNodeByName(code_->vstVars, Heading(code_->vstVars), "Total")).RefCount, 3);
  // Total, the unnamed variable and Other.
  EXPECT_EQ(summary_->rVars->Count, 3);
}

TEST_F(CodeReportsTest, AHeadingAloneLeavesItsSummaryRow) {
  // Odd starting values make an untouched summary row distinguishable from one set to 0. Types and
  // literals get a heading without rows and undefined names get nothing, so these three values
  // must stay, while rVars is written because its tree has a row.
  summary_->rTypes->Count = 7;
  summary_->rMainUndef->Count = 9;
  summary_->rHardData->Count = 4;
  Declare<TkvPasVar>(File(), "V", "", 1);
  code_->BuildObjectRefList();
  code_->BuildUndefList();
  code_->BuildDataList();
  EXPECT_EQ(summary_->rTypes->Count, 7);
  EXPECT_EQ(summary_->rVars->Count, 1);
  EXPECT_EQ(code_->vstTypes.RowCount(), 1u);
  // No undefined records: not even a heading.
  EXPECT_EQ(code_->vstLeftUndef.RowCount(), 0u);
  EXPECT_EQ(summary_->rMainUndef->Count, 9);
  EXPECT_EQ(Text(code_->vstData), "Hard Coded Data\t\t0\n");
  EXPECT_EQ(summary_->rHardData->Count, 4);
}

TEST_F(CodeReportsTest, UndefinedNamesCountTheirReferrers) {
  Undefined("Foo", 3);
  Undefined("Bar", 1200);
  code_->BuildUndefList();
  // The heading gives the number of names in brackets and, unlike the object trees, the sum of the
  // references: 3 + 1200 is shown as 1,203.
  EXPECT_EQ(Text(code_->vstLeftUndef),
            "Undefined Objects [2]\t1,203\n"
            "    Bar\t1,200\n"
            "    Foo\t3\n");
  EXPECT_EQ(summary_->rMainUndef->Count, 2);
  // The heading's hint is its text without the number in brackets; a name's row has no hint.
  EXPECT_EQ(code_->vstLeftUndef.Hint(*Heading(code_->vstLeftUndef)), "Undefined Objects");
  EXPECT_EQ(code_->vstLeftUndef.Hint(*Heading(code_->vstLeftUndef)->Child(0)), "");
  EXPECT_EQ(gauge_.label, "Updating Undefined Objects List");
  // Sized by the two records and not by their 1,203 references.
  EXPECT_EQ(gauge_.maxima, std::vector<int32_t>{2});
  EXPECT_FALSE(gauge_.visible);
}

TEST_F(CodeReportsTest, LiteralsShareARowWhateverTheirCase) {
  TkvPasFile* a = File();
  TkvPasFile* b = File();
  Literal(a, "'abc'", "String", 2);
  Literal(a, "42", "Number", 1);
  Literal(b, "'ABC'", "String", 3);
  code_->BuildDataList();
  // The two spellings add up to 2 + 3 = 5 and keep the text met first.
  EXPECT_EQ(Text(code_->vstData),
            "Hard Coded Data\t\t0\n"
            "    'abc'\tString\t5\n"
            "    42\tNumber\t1\n");
  EXPECT_EQ(summary_->rHardData->Count, 2);
  EXPECT_EQ(gauge_.label, "Updating Hard Code Data List");
  // Three entries were added and the maximum is 2, so the gauge is not sized by the number of
  // literals.
  EXPECT_EQ(gauge_.maxima, std::vector<int32_t>{2});
}

TEST_F(CodeReportsTest, ObjectTreesShowTheirColumnsAndSortByUpperCase) {
  TkvPasFile* f = File();
  Declare<TkvPasType>(f, "b", "", 1234);
  Declare<TkvPasType>(f, "_a", "", 1);
  Declare<TkvPasType>(f, "A", "", 7);
  code_->BuildObjectRefList();
  TkvReportTree& vst = code_->vstTypes;
  // Column 4 holds the reference count, and a new tree starts with the highest first. The exported
  // text has four fields because the hidden column 2, the class name, is left out.
  EXPECT_EQ(vst.SortColumn(), 4);
  EXPECT_EQ(vst.SortDirection(), TkvSortDirection::Descending);
  EXPECT_EQ(Text(vst),
            "Types\t\t\t0\n"
            "    b\t\tType\t1,234\n"
            "    A\t\tType\t7\n"
            "    _a\t\tType\t1\n");
  EXPECT_FALSE(vst.Columns[2].Visible);
  // A hidden column is missing from the export but can still be read cell by cell.
  EXPECT_EQ(vst.CellText(*Heading(vst)->Child(0), 2), "TkvPasType");
  // "_" sorts after the letters once they are upper-cased.
  vst.HeaderClick(0);
  // It takes the second click to reach ascending order on the name column.
  vst.HeaderClick(0);
  EXPECT_EQ(vst.SortDirection(), TkvSortDirection::Ascending);
  // In ASCII, A is 65, B is 66 and the underscore is 95. Compared as typed, "b" at 98 would come
  // after "_a".
  EXPECT_EQ(Text(vst),
            "Types\t\t\t0\n"
            "    A\t\tType\t7\n"
            "    b\t\tType\t1,234\n"
            "    _a\t\tType\t1\n");
  EXPECT_EQ(vst.StyleOf(*Heading(vst)), (TkvRowStyle{false, true, kBlack}));
  EXPECT_EQ(vst.StyleOf(*Heading(vst)->Child(0)), (TkvRowStyle{false, false, kBlack}));
  EXPECT_EQ(gauge_.label, "Updating Pascal Object Lists");
  EXPECT_EQ(gauge_.maxima, std::vector<int32_t>{0});
  EXPECT_FALSE(gauge_.visible);
}

TEST_F(CodeReportsTest, DoubleClicksOpenTheReferenceViews) {
  Declare<TkvPasVar>(File(), "Count", "Integer", 1);
  Undefined("Foo", 1);
  code_->BuildObjectRefList();
  code_->BuildUndefList();
  std::vector<std::string> opened;
  // Joined with bars so that an empty type or kind remains visible in the recorded text.
  code_->OpenFileViewer_ObjRef = [&](const std::string& n, const std::string& t,
                                     const std::string& k) {
    opened.push_back(n + "|" + t + "|" + k);
  };
  code_->OpenFileViewer_Undef = [&](const std::string& n) { opened.push_back("undef:" + n); };
  code_->ObjDblClick(code_->vstObj);  // nothing focused: nothing opens
  // A heading does open a view: its text goes out as the name, with type and kind empty.
  code_->vstObj.FocusRow(Heading(code_->vstObj));
  code_->ObjDblClick(code_->vstObj);
  code_->vstVars.FocusRow(Heading(code_->vstVars)->Child(0));
  code_->ObjDblClick(code_->vstVars);
  // No undefined row has focus yet. Here the handler is still called, with an empty name, whereas
  // ObjDblClick stays silent in that case.
  code_->UndefDblClick();
  code_->vstLeftUndef.FocusRow(Heading(code_->vstLeftUndef)->Child(0));
  code_->UndefDblClick();
  EXPECT_EQ(opened, (std::vector<std::string>{"Pascal Objects||", "Count|Integer|Variable",
                                              "undef:", "undef:Foo"}));
}

TEST_F(CodeReportsTest, WithoutARunNothingIsBuilt) {
  // Run may be null, and then a builder has to leave before it creates even a heading.
  code_->Run = nullptr;
  code_->BuildObjectRefList();
  code_->BuildUndefList();
  code_->BuildDataList();
  EXPECT_EQ(code_->vstTypes.RowCount() + code_->vstData.RowCount(), 0u);
}

// The code reports of a real analysis of tests/data/code, built by the driver.
class CodeReportsRunTest : public test::CoreTest {
 protected:
  void SetUp() override {
    CoreTest::SetUp();
    dir().Write("kvdefs.ini", "");
    s_ = std::make_unique<Session>(display());
    TkvSettings& st = s_->settings;
    st.InitFolder();
    st.edTempDir = (dir().path() / "temp").string();
    st.cbxSaveSet = false;
    st.cbxSearchPathEnabled = false;
    st.cbxSysPathEnabled = false;
    st.rbSingleProj = true;
    // The project is read from the source tree, while the run's temporary files go to the test
    // folder set above.
    st.edProjFile = std::string(KORVANE_SOURCE_DIR) + "/tests/data/code/App.dpr";
    // The driver is constructed without code reports; it needs this pointer to build them at the
    // end of a run.
    s_->driver.CodeReports = &s_->code;
    // ProgressText holds just the latest label, so the earlier ones are collected as they change.
    s_->driver.OnChange = [this] { labels.push_back(s_->driver.ProgressText); };
  }
  void TearDown() override {
    s_->driver.ClearProcess();
    s_.reset();
    CoreTest::TearDown();
  }
  // Unit names are compared as Pascal does, ignoring case. The result is null if no loaded file
  // has that unit, so callers must check it before use.
  TkvPasFile* Loaded(const std::string& aUnit) {
    for (const auto& f : s_->driver.Run().GlobalUnitList)
      if (f->FUnit && CompareText(f->FUnit->Name(), aUnit) == 0) return f.get();
    return nullptr;
  }
  // What resolution records for a reference to `aDecl`.
  void Refer(TkvPasBaseObject* aDecl) {
    aDecl->RefList.push_back(&referrer_);
    // The declaration gets an entry for each reference, but its file lists it once. A second
    // listing would have the same references added again.
    auto& list = aDecl->FFile->RefList;
    if (std::find(list.begin(), list.end(), aDecl) == list.end()) list.push_back(aDecl);
  }

  // The reports agree with what the run recorded, whatever it recorded.
  void ExpectConsistent() {
    TkvCodeReports& code = s_->code;
    TkvRun& r = s_->driver.Run();
    const auto trees = code.ObjectTrees();
    // `expected` sums what the run recorded and `shown` what the rows display, tree by tree. Sums
    // are compared because declarations of the same name, type and kind share a row.
    std::vector<int64_t> expected(trees.size(), 0), shown(trees.size(), 0);
    for (const auto& f : r.GlobalUnitList)
      for (TkvPasBaseObject* obj : f->RefList) {
        // Each referenced declaration must be found in exactly one tree: none would mean that it
        // was lost, two that it was counted twice.
        int homes = 0;
        for (size_t t = 0; t < trees.size(); ++t)
          if (FindNodeByObjectNameType(*trees[t], Heading(*trees[t]), obj)) {
            expected[t] += obj->RefCount();
            ++homes;
          }
        EXPECT_EQ(homes, 1) << obj->Name();
      }
    for (size_t t = 0; t < trees.size(); ++t) {
      for (const TkvReportRow* row : Heading(*trees[t])->Children())
        shown[t] += ObjRec(*row).RefCount;
      EXPECT_EQ(shown[t], expected[t]) << trees[t]->Name();
    }
    // Paired with the trees by index, so this list must keep the order of ObjectTrees().
    const TNodeRec* summary[] = {s_->summary.rTypes,   s_->summary.rVars,    s_->summary.rConsts,
                                 s_->summary.rMembers, s_->summary.rMethods, s_->summary.rUnits,
                                 s_->summary.rOthers};
    // One row less than the tree holds, since the heading is not counted.
    for (size_t t = 0; t < trees.size(); ++t)
      EXPECT_EQ(summary[t]->Count, int32_t(trees[t]->RowCount()) - 1) << trees[t]->Name();
    for (size_t i = 0; i < r.GlobalUndefList->Count(); ++i) {
      const TkvPasBaseObject* record = (*r.GlobalUndefList)[i];
      TkvReportRow* row =
          FindUnitNodeByName(code.vstLeftUndef, Heading(code.vstLeftUndef), record->Name());
      ASSERT_NE(row, nullptr) << record->Name();
      EXPECT_EQ(FileRec(*row).RefCount, record->RefCount());
    }
    int64_t literals = 0, dataShown = 0;
    for (const auto& f : r.GlobalUnitList)
      for (const auto& entry : f->DataList) literals += entry->RefCount();
    for (const TkvReportRow* row : Heading(code.vstData)->Children())
      dataShown += ObjRec(*row).RefCount;
    EXPECT_EQ(dataShown, literals);
    int64_t codeRows = 0;
    // A tree that was never built has no heading, and RowCount() - 1 would take one off the sum;
    // the lower bound of 0 prevents that.
    for (const TkvReportTree* vst : s_->reports.CodeTrees)
      codeRows += std::max<int64_t>(int64_t(vst->RowCount()) - 1, 0);
    // Checked only when there are rows, as an empty build may leave the summary's old value
    // standing.
    if (codeRows > 0) {
      EXPECT_EQ(s_->summary.rCode->Count, codeRows);
    }
  }

  struct Session {
    explicit Session(TKVDisplay* d)
        : settings(d, "stamp"),
          summary(d),
          reports(&summary, d),
          code(&summary, d),
          driver(settings, reports, summary, d) {}
    // The order matters: the code reports take the summary's address, and the driver, which is
    // later pointed at them, comes last so that it is destroyed first.
    TkvSettings settings;
    TkvSummaryTree summary;
    TkvFileReports reports;
    TkvCodeReports code;
    TkvAnalysisDriver driver;
  };
  static TkvReportRow* Heading(TkvReportTree& vst) {
    return vst.Root()->ChildCount() ? vst.Root()->Child(0) : nullptr;
  }
  TkvPasBaseObject referrer_;
  std::unique_ptr<Session> s_;
  std::vector<std::string> labels;
};

TEST_F(CodeReportsRunTest, TheEndOfAnAnalysisBuildsConsistentReports) {
  s_->driver.StartProcess();
  ASSERT_EQ(s_->driver.FailureMessage, "");
  // ExpectConsistent reads the children of these headings without a null check, so their presence
  // is asserted beforehand.
  for (TkvReportTree* vst : s_->code.ObjectTrees()) ASSERT_NE(Heading(*vst), nullptr);
  ASSERT_NE(Heading(s_->code.vstData), nullptr);
  // The fixture's bodies refer to the units' declarations: the first check
  // is on what resolution recorded.
  size_t recorded = 0;
  for (const auto& f : s_->driver.Run().GlobalUnitList) recorded += f->RefList.size();
  // With nothing recorded, the sums compared next would agree at 0 and prove nothing.
  EXPECT_GT(recorded, 0u);
  ExpectConsistent();

  // References recorded by hand on the parsed declarations, then
  // "Update Now": the same checks with numbers in them.
  TkvPasFile* util = Loaded("Util");
  TkvPasFile* shapes = Loaded("Shapes");
  ASSERT_TRUE(util && shapes && util->FInterface && shapes->FInterface);
  TkvPasBaseObject* count = util->FInterface->VarList.ItemByName("Count");
  TkvPasBaseObject* limit = util->FInterface->ConstList.ItemByName("Limit");
  TkvPasBaseObject* area = shapes->FInterface->FuncList.ItemByName("Area");
  ASSERT_TRUE(count && limit && area);
  // Count is referred to twice, Limit and Area once each. They belong to three different trees, so
  // the code row of the summary must reach at least 3.
  for (TkvPasBaseObject* d : {count, count, limit, area}) Refer(d);
  // Emptied so that a label left from the first build cannot satisfy the search below.
  labels.clear();
  s_->driver.BuildAllLists(false);
  EXPECT_NE(std::find(labels.begin(), labels.end(), "Updating Pascal Object Lists"), labels.end());
  EXPECT_FALSE(s_->driver.ParseGaugeVisible);
  ExpectConsistent();
  // Other variables named Count of that type share the row.
  EXPECT_GE(ObjRec(*FindNodeByObjectNameType(s_->code.vstVars, Heading(s_->code.vstVars), count))
                .RefCount,
            2);
  EXPECT_GE(s_->summary.rCode->Count, 3);
}

TEST_F(CodeReportsRunTest, TheInteractiveRebuildCountsAgain) {
  s_->driver.StartProcess();
  ASSERT_EQ(s_->driver.FailureMessage, "");
  TkvPasFile* util = Loaded("Util");
  ASSERT_TRUE(util && util->FInterface);
  TkvPasBaseObject* count = util->FInterface->VarList.ItemByName("Count");
  ASSERT_NE(count, nullptr);
  Refer(count);
  // A tick in the middle of a run whose countdown has run out.
  TkvAnalysisDriver& d = s_->driver;
  s_->settings.cbxAutoUpdate = true;
  // The real run is over, so the state that a tick looks for is set by hand.
  d.FInProcess = true;
  d.tmParseObj = d.kvFileTest;
  for (int pass = 0; pass < 2; ++pass) {
    // At 60 the tick rebuilds the lists and begins again at 0. The second pass shows that such a
    // rebuild replaces the counts and does not add to them.
    d.iTimer = 60;
    d.tmParseTimer();
    EXPECT_EQ(d.iTimer, 0);
    EXPECT_GE(s_->summary.rVars->Count, 1);
    ExpectConsistent();
  }
  // Put back so that TearDown clears a driver that no longer claims to be running.
  d.FInProcess = false;
}

}  // namespace
}  // namespace korvane
