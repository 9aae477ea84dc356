/*
 * Nests a file's lines by block in one pass, hanging each row below the row whose token owns the
 * line's first significant token. The pass carries the current owner and its row along, and looks
 * in a map of opening tokens only when the owner changes. Rows are stored in line order, which the
 * search by line number relies on.
 */
#include "analysis/CodeTree.h"

#include <algorithm>
#include <unordered_map>

#include "pascal/source/PasFile.h"
#include "pascal/source/PasLine.h"

namespace korvane {

namespace {

bool HasValidToken(const TkvPasLine& aLine) {
  return std::any_of(aLine.begin(), aLine.end(), [](const TkvPasToken& t) { return t.Valid(); });
}

const TkvPasToken* FirstSignificant(const TkvPasLine& aLine) {
  for (const TkvPasToken& t : aLine)
    if (!t.IsWhiteSpace() && !t.IsComment()) return &t;
  return nullptr;
}

}  // namespace

// The root's child pointers lead into FNodes, so both are emptied together; row pointers handed
// out earlier are dead afterwards.
void TkvCodeTree::Clear() {
  FRoot.Children.clear();
  FNodes.clear();
}

TkvCodeTreeNode* TkvCodeTree::Append(TkvCodeTreeNode* aParent, const TkvPasLine* aLine,
                                     int32_t aLineNum) {
  TkvCodeTreeNode& node = FNodes.emplace_back();
  node.Line = aLine;
  node.LineNum = aLineNum;
  node.Parent = aParent;
  // Taken before the push, so Row equals the index in Children.
  node.Row = static_cast<int32_t>(aParent->Children.size());
  aParent->Children.push_back(&node);
  return &node;
}

void TkvCodeTree::ShowCodeTree(const TkvPasFile* kvPasFile) {
  Clear();
  if (!kvPasFile) return;
  // The row of each block-opening token; the first pair for a token wins.
  std::unordered_map<const TkvPasToken*, TkvCodeTreeNode*> parents;
  const TkvPasToken* owner = nullptr;
  TkvCodeTreeNode* parent = &FRoot;
  TkvCodeTreeNode* previous = nullptr;
  for (size_t i = 0; i < kvPasFile->Lines.size(); ++i) {
    const TkvPasLine* line = kvPasFile->Lines[i];
    if (!line || !HasValidToken(*line)) continue;
    const TkvPasToken* first = FirstSignificant(*line);
    // A line of comments alone has no first token and stays under the current parent.
    if (first && first->Owner() != owner) {
      owner = first->Owner();
      auto found = parents.find(owner);
      parent = found != parents.end() ? found->second : &FRoot;
    }
    TkvCodeTreeNode* node = Append(parent, line, static_cast<int32_t>(i));
    if (previous) previous->NextLine = node;
    previous = node;
    for (const TkvPasToken& t : *line) {
      if (!t.isParent) continue;
      parents.emplace(&t, node);
      // Lines owned by this token now hang here without a lookup. With two openers on one line the
      // last becomes the current owner, and the map still finds the first.
      parent = node;
      owner = &t;
      node->IsParent = true;
    }
  }
}

const TkvCodeTreeNode* TkvCodeTree::GetNodeByLineNum(int32_t aLineNum) const {
  // Rows are made in line order, and a line has at most one row.
  auto it = std::lower_bound(
      FNodes.begin(), FNodes.end(), aLineNum,
      [](const TkvCodeTreeNode& n, int32_t lineNum) { return n.LineNum < lineNum; });
  return it != FNodes.end() && it->LineNum == aLineNum ? &*it : nullptr;
}

}  // namespace korvane
