/*
 * Fills a report tree with small records and checks how it finds, sorts, dumps and focuses rows
 * and how it notifies a listener. Rows come in through Add, which creates the row, fills its
 * TestRec and then gives the tree the name and path keys that look-ups go by. Look-ups, indexes
 * and dumps follow the current display order, so a change of sort can change which of several
 * matching rows is found.
 */
#include "analysis/ReportTree.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace korvane {
namespace {

struct TestRec {
  std::string Name;
  std::string Path;
  int32_t Value = 0;
  bool Flag = false;
};

const TestRec& Rec(const TkvReportRow& row) {
  return RecordOf<TestRec>(row);
}

class ReportTreeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // SetSort and HeaderClick take an index into this list: 0 is Name and 1 is Value. The dump
    // writes the shown columns in list order, Name, Value, Path, and leaves Hidden out.
    tree.Columns = {
        {"Name", 1, true, TkvAlign::Left, [](const TkvReportRow& r) { return Rec(r).Name; },
         [](const TkvReportRow& a, const TkvReportRow& b) {
           return CompareText(Rec(a).Name, Rec(b).Name);
         }},
        {"Value", 0, true, TkvAlign::Right,
         [](const TkvReportRow& r) { return std::to_string(Rec(r).Value); },
         [](const TkvReportRow& a, const TkvReportRow& b) { return Rec(a).Value - Rec(b).Value; }},
        {"Hidden", 2, false, TkvAlign::Left, [](const TkvReportRow&) { return "h"; }, {}},
        {"Path", 3, true, TkvAlign::Left, [](const TkvReportRow& r) { return Rec(r).Path; }, {}},
    };
  }
  TkvReportRow* Add(TkvReportRow* parent, const std::string& name, int32_t value,
                    const std::string& path = "", bool flag = false) {
    // The row joins the tree before its record is filled, so a sort cannot settle its place at
    // that moment. The keys are kept apart from the record: a later SetNameKey or SetPathKey
    // changes what is found without touching Rec.
    auto* row = tree.AddRow<TestRec>(parent);
    row->Rec = {name, path, value, flag};
    tree.SetNameKey(row, name);
    tree.SetPathKey(row, path);
    return row;
  }
  std::vector<std::string> Names(const TkvReportRow* parent) {
    std::vector<std::string> names;
    for (const TkvReportRow* row : parent->Children()) names.push_back(Rec(*row).Name);
    return names;
  }
  std::string Dump() {
    std::string text;
    WriteReportText(tree, text);
    return text;
  }

  TkvReportTree tree{"test"};
};

TEST_F(ReportTreeTest, PathLookUpFindsTheFirstRowInPreOrderWithinTheSubtree) {
  TkvReportRow* a = Add(nullptr, "a", 0, "/x/A");
  TkvReportRow* b = Add(nullptr, "b", 0, "/x/B");
  TkvReportRow* deep = Add(Add(a, "a1", 0), "deep", 0, "/x/f.pas");
  TkvReportRow* shallow = Add(a, "a2", 0, "/X/F.PAS", true);
  TkvReportRow* inB = Add(b, "b1", 0, "/x/f.pas");
  // Pre-order here is a, a1, deep, a2, b, b1, so deep is found before a2 although it lies one
  // level lower.
  EXPECT_EQ(tree.FindByPath(nullptr, "/x/F.pas"), deep);
  EXPECT_EQ(tree.FindByPath(b, "/x/f.pas"), inB);
  EXPECT_EQ(tree.FindByPath(a, "/x/a"), a);  // the start row itself counts
  EXPECT_EQ(tree.FindByPath(b, "/x/a"), nullptr);
  EXPECT_EQ(tree.FindByPath(nullptr, "/x/f.pas", [](const TkvReportRow& r) { return Rec(r).Flag; }),
            shallow);
  // a1 has an empty path key, yet an empty path finds nothing.
  EXPECT_EQ(tree.FindByPath(nullptr, ""), nullptr);
  // Pre-order follows the sorted order: by name descending a2 comes before a1.
  tree.SetSort(0, TkvSortDirection::Descending);
  EXPECT_EQ(tree.FindByPath(a, "/x/f.pas"), shallow);
  tree.SetPathKey(shallow, "/moved");
  EXPECT_EQ(tree.FindByPath(a, "/x/f.pas"), deep);
  EXPECT_EQ(tree.FindByPath(nullptr, "/MOVED"), shallow);
}

TEST_F(ReportTreeTest, NameLookUpSeesOnlyDirectChildrenAndRenames) {
  TkvReportRow* top = Add(nullptr, "Top", 0);
  Add(Add(top, "Mid", 0), "Leaf", 0);
  TkvReportRow* second = Add(top, "twin", 2);
  TkvReportRow* first = Add(top, "TWIN", 1);
  EXPECT_EQ(tree.FindChildByName(nullptr, "top"), top);
  EXPECT_EQ(tree.FindChildByName(top, "Leaf"), nullptr);
  EXPECT_EQ(tree.FindChildByName(top, "Twin"), second);
  // Of the two twins the earlier in display order is found: second while unsorted, since it was
  // added first, and now first, whose value 1 sorts before 2.
  tree.SetSort(1, TkvSortDirection::Ascending);
  EXPECT_EQ(tree.FindChildByName(top, "Twin"), first);
  tree.SetNameKey(first, "Other");
  EXPECT_EQ(tree.FindChildByName(top, "twin"), second);
  EXPECT_EQ(tree.FindChildByName(top, "other"), first);
}

TEST_F(ReportTreeTest, SiblingsAreSortedAtEveryLevelAndHeaderClicksTurnTheOrderRound) {
  TkvReportRow* top = Add(nullptr, "top", 0);
  for (auto [name, value] : {std::pair{"c", 2}, {"a", 2}, {"B", 1}}) Add(top, name, value);
  Add(nullptr, "first", 9);
  EXPECT_EQ(Names(top), (std::vector<std::string>{"c", "a", "B"}));  // no sort column
  tree.HeaderClick(0);
  EXPECT_EQ(Names(tree.Root()), (std::vector<std::string>{"first", "top"}));
  EXPECT_EQ(Names(top), (std::vector<std::string>{"a", "B", "c"}));
  tree.HeaderClick(0);
  EXPECT_EQ(Names(top), (std::vector<std::string>{"c", "B", "a"}));
  // A new sort column keeps the direction; equal keys keep their order.
  tree.HeaderClick(1);
  EXPECT_EQ(tree.SortDirection(), TkvSortDirection::Descending);
  EXPECT_EQ(Names(top), (std::vector<std::string>{"c", "a", "B"}));
  // Index gives the place after sorting, not the order of adding.
  for (size_t i = 0; i < top->ChildCount(); ++i) EXPECT_EQ(top->Child(i)->Index(), int32_t(i));
}

TEST_F(ReportTreeTest, ListenersHearOnceAboutEachOutermostUpdate) {
  struct Counter : TkvReportTreeListener {
    int before = 0, after = 0;
    void TreeAboutToChange(const TkvReportTree&) override { ++before; }
    void TreeChanged(const TkvReportTree&) override { ++after; }
  } counter;
  tree.SetListener(&counter);
  tree.BeginUpdate();
  tree.BeginUpdate();
  Add(nullptr, "x", 1);
  tree.Clear();
  Add(nullptr, "y", 1);
  tree.EndUpdate();
  EXPECT_EQ(counter.after, 0);
  tree.EndUpdate();
  EXPECT_EQ(counter.before, 1);
  EXPECT_EQ(counter.after, 1);
  // Outside an update one Add counts as one change, so setting the keys after AddRow does not
  // notify again.
  Add(nullptr, "z", 1);
  EXPECT_EQ(counter.after, 2);
  // x went with Clear, which leaves y and z.
  EXPECT_EQ(tree.RowCount(), 2u);
}

TEST_F(ReportTreeTest, TextDumpIndentsByDepthAndFollowsTheDisplayOrder) {
  TkvReportRow* top = Add(nullptr, "Top", 3, "/p");
  Add(Add(top, "Child", 0), "Grandchild", 12, "/g");
  // Each level adds four spaces, then come the cells with tabs between them; Child's empty path
  // leaves a tab at the end of its line.
  EXPECT_EQ(Dump(), "Top\t3\t/p\n    Child\t0\t\n        Grandchild\t12\t/g\n");
  EXPECT_EQ(top->DescendantCount(), 2u);
  EXPECT_EQ(tree.Root()->DescendantCount(), 3u);
  tree.Clear();
  EXPECT_EQ(Dump(), "");
  EXPECT_EQ(tree.FindChildByName(nullptr, "Top"), nullptr);
  EXPECT_EQ(tree.FindByPath(nullptr, "/p"), nullptr);
}

TEST_F(ReportTreeTest, FocusingARowExpandsItsAncestors) {
  TkvReportRow* top = Add(nullptr, "top", 0);
  TkvReportRow* mid = Add(top, "mid", 0);
  TkvReportRow* leaf = Add(mid, "leaf", 0);
  tree.FocusRow(leaf);
  EXPECT_EQ(tree.FocusedRow(), leaf);
  EXPECT_TRUE(top->Expanded());
  EXPECT_TRUE(mid->Expanded());
  EXPECT_FALSE(leaf->Expanded());
}

std::string Key(const char* prefix, int number) {
  std::string key(prefix);
  key += std::to_string(number);
  return key;
}

TEST_F(ReportTreeTest, AHundredThousandRowsAreFoundAndResorted) {
  constexpr int kParents = 1000, kChildren = 100;
  tree.SetSort(1, TkvSortDirection::Ascending);
  tree.BeginUpdate();
  for (int p = 0; p < kParents; ++p) {
    // The negative value makes ascending order the reverse of adding: P999 comes first, and the
    // parent numbered p has index 999 - p.
    TkvReportRow* parent = Add(nullptr, Key("P", p), -p, Key("/p/", p));
    for (int c = 0; c < kChildren - 1; ++c) {
      const std::string name = Key("c", c);
      // 7919 and 100 share no factor, so the 99 children get different values that do not rise
      // with c: 0, 19, 38, 57, 76, 95, 14 and so on.
      Add(parent, name, (c * 7919) % kChildren, Key("/p/", p) + "/" + name);
    }
  }
  tree.EndUpdate();
  // 1000 parents and 1000 * 99 children make 100,000 rows.
  ASSERT_EQ(tree.RowCount(), size_t(kParents * kChildren));
  for (int p = 0; p < kParents; p += 97) {
    TkvReportRow* parent = tree.FindByPath(nullptr, Key("/P/", p));
    ASSERT_NE(parent, nullptr);
    EXPECT_EQ(Rec(*parent).Value, -p);
    EXPECT_EQ(parent->Index(), kParents - 1 - p);
    TkvReportRow* child = tree.FindByPath(parent, Key("/p/", p) + "/c42");
    ASSERT_NE(child, nullptr);
    EXPECT_EQ(child->Parent(), parent);
    EXPECT_EQ(tree.FindChildByName(parent, "C42"), child);
  }
  // Value is already the sort column, so this click turns it to descending, and P0, with value 0,
  // moves to the front.
  tree.HeaderClick(1);
  for (const TkvReportRow* parent : tree.Root()->Children())
    for (size_t i = 1; i < parent->ChildCount(); ++i)
      ASSERT_GE(Rec(*parent->Child(i - 1)).Value, Rec(*parent->Child(i)).Value);
  EXPECT_EQ(Rec(*tree.Root()->Child(0)).Name, "P0");
}

TEST(ReportTreeText, CompareTextIgnoresAsciiCaseOnly) {
  EXPECT_EQ(CompareText("Abc", "aBC"), 0);
  EXPECT_LT(CompareText("ab", "ABC"), 0);
  EXPECT_GT(CompareText("b", "A"), 0);
  // The two bytes differ by 0x20, as A and a do, but lie outside ASCII and must not be folded.
  EXPECT_NE(CompareText("\xC4", "\xE4"), 0);
}

}  // namespace
}  // namespace korvane
