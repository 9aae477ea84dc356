#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <vector>

namespace korvane {

class TkvPasFile;
class TkvPasLine;

// One row of the Tree view: a source line hung below the line that opened
// the block owning its first significant token. The row refers to the
// file's line; its text and tokens are read from there.
struct TkvCodeTreeNode {
  const TkvPasLine* Line = nullptr;
  // Index of the line in the file's line list.
  int32_t LineNum = 0;
  TkvCodeTreeNode* Parent = nullptr;
  // Place among the parent's rows.
  int32_t Row = 0;
  // The line holds a token that opens a block.
  bool IsParent = false;
  // The row of the next line added, so the rows form a chain in line order.
  TkvCodeTreeNode* NextLine = nullptr;
  std::vector<TkvCodeTreeNode*> Children;
};

// The lines of a source file nested by block structure. Lines made only of
// ignored tokens are left out.
class TkvCodeTree {
 public:
  // Builds the rows from `kvPasFile`, emptying the tree first; nullptr
  // leaves it empty.
  void ShowCodeTree(const TkvPasFile* kvPasFile);
  void Clear();

  const TkvCodeTreeNode& Root() const { return FRoot; }
  size_t Count() const { return FNodes.size(); }
  // The row of line `aLineNum` (a line index), or nullptr when the tree
  // leaves that line out.
  const TkvCodeTreeNode* GetNodeByLineNum(int32_t aLineNum) const;

 private:
  TkvCodeTreeNode* Append(TkvCodeTreeNode* aParent, const TkvPasLine* aLine, int32_t aLineNum);

  TkvCodeTreeNode FRoot;
  // Rows in line order; a deque keeps them in place as it grows.
  std::deque<TkvCodeTreeNode> FNodes;
};

}  // namespace korvane
