#include "analysis/CodeTree.h"

#include <gtest/gtest.h>

#include <string>

#include "TestSupport.h"
#include "pascal/run/Run.h"
#include "pascal/source/PasFile.h"

namespace korvane {
namespace {

class CodeTreeTest : public test::CoreTest {
 protected:
  void SetUp() override {
    CoreTest::SetUp();
    dir().Write("kvdefs.ini", "");
  }
  TkvPasFile* Parse(const std::string& text) {
    std::string path = dir().Write("U.pas", text);
    TkvPasFile* f = TkvPasFile::Create(run(), path, display());
    f->LoadFile(path);
    f->Parse();
    return f;
  }
  // Each row as its 1-based line number, indented two blanks per depth.
  static void Outline(const TkvCodeTreeNode& node, int depth, std::string& out) {
    for (const TkvCodeTreeNode* child : node.Children) {
      out += std::string(size_t(depth) * 2, ' ') + std::to_string(child->LineNum + 1) + "\n";
      Outline(*child, depth + 1, out);
    }
  }
};

TEST_F(CodeTreeTest, LinesHangBelowTheLineThatOpenedTheirBlock) {
  TkvPasFile* f = Parse(
      "unit U;\n"             // 1
      "interface\n"           // 2
      "const K = 1;\n"        // 3
      "implementation\n"      // 4
      "{$IFDEF NEVER}\n"      // 5: ignored directive only
      "var Gone: Integer;\n"  // 6: compiled out
      "{$ENDIF}\n"            // 7
      "end.\n");              // 8
  TkvCodeTree tree;
  tree.ShowCodeTree(f);
  std::string outline;
  Outline(tree.Root(), 0, outline);
  // Lines of ignored tokens only are left out; every row is a line once.
  EXPECT_EQ(outline.find("\n5\n"), std::string::npos) << outline;
  EXPECT_EQ(outline.find("6\n"), std::string::npos) << outline;
  EXPECT_EQ(outline.find("7\n"), std::string::npos) << outline;
  EXPECT_EQ(tree.Count(), 5u) << outline;
  EXPECT_EQ(tree.GetNodeByLineNum(5), nullptr);
  ASSERT_NE(tree.GetNodeByLineNum(2), nullptr);
  EXPECT_EQ(tree.GetNodeByLineNum(2)->LineNum, 2);
  // The rows form a chain in line order.
  int chained = 0;
  for (const TkvCodeTreeNode* n = tree.Root().Children.front(); n; n = n->NextLine) ++chained;
  EXPECT_EQ(chained, 5);
  // A parent row holds a block-opening token and is the parent of the rows
  // its block owns.
  for (int lineNum = 0; lineNum < 8; ++lineNum) {
    const TkvCodeTreeNode* n = tree.GetNodeByLineNum(lineNum);
    if (n && n->Parent != &tree.Root()) EXPECT_TRUE(n->Parent->IsParent) << lineNum;
  }
}

TEST_F(CodeTreeTest, NestsSectionContentBelowItsSectionLine) {
  TkvPasFile* f = Parse("unit U;\ninterface\nconst\n  K = 1;\nimplementation\nend.\n");
  TkvCodeTree tree;
  tree.ShowCodeTree(f);
  const TkvCodeTreeNode* k = tree.GetNodeByLineNum(3);
  ASSERT_NE(k, nullptr);
  EXPECT_NE(k->Parent, &tree.Root()) << "a declaration line hangs below its section";
}

TEST_F(CodeTreeTest, NoFileGivesAnEmptyTree) {
  TkvCodeTree tree;
  tree.ShowCodeTree(nullptr);
  EXPECT_EQ(tree.Count(), 0u);
  EXPECT_EQ(tree.GetNodeByLineNum(0), nullptr);
}

}  // namespace
}  // namespace korvane
