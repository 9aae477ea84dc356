#pragma once

#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "log/DisplayType.h"

namespace korvane {

class TKVDisplay;
class TkvPasBaseObject;
class TkvPasFile;
class TkvPasLine;
class TkvRun;

// A row of the References, Dependencies, Undefined and Object Ref views.
struct TRefNodeRec {
  std::string Text;
  // A grouping row: its count is always shown.
  bool IsParent = false;
  // 0 to 4; 4 is a source-line row.
  int32_t Level = 0;
  // The declaration or use the row stands for; none for file and unit rows.
  TkvPasBaseObject* Object = nullptr;
  int32_t Count = 0;
  std::string NodeType;
};

// A row of the Missing Files view.
struct TMissNodeRec {
  std::string Text;
  int32_t Count = 0;
  int32_t Level = 0;
  // The file that names a missing unit.
  TkvPasFile* File = nullptr;
};

// One row of a reference tree with the rows below it; a row knows its place
// among its parent's rows, so a view model finds it without a search.
template <class TRec>
struct TkvRefTreeNode {
  TRec Rec;
  TkvRefTreeNode* Parent = nullptr;
  int32_t Row = 0;
  std::vector<std::unique_ptr<TkvRefTreeNode>> Children;

  TkvRefTreeNode* AddChild(TRec aRec) {
    auto node = std::make_unique<TkvRefTreeNode>();
    node->Rec = std::move(aRec);
    node->Parent = this;
    node->Row = int32_t(Children.size());
    Children.push_back(std::move(node));
    return Children.back().get();
  }
};

using TkvRefNode = TkvRefTreeNode<TRefNodeRec>;
using TkvMissNode = TkvRefTreeNode<TMissNodeRec>;

// The red suffix drawn after a row's text: "[Count]" and " [NodeType]" for
// a grouping row, "[Count]" for another row counted more than once.
std::string RefSuffix(const TRefNodeRec& aRec);
// The red suffix of a Missing Files row: the count in thousands groups.
std::string MissSuffix(const TMissNodeRec& aRec);

// "[%d] %s": a line number counted from 1 and the line's text.
std::string LineRowText(int32_t aLineNum, std::string_view aText);
// The same with the line named by its label ("28", "Version.inc:3").
std::string LineRowText(std::string_view aLabel, std::string_view aText);

// Finds the first direct child of a row by a key, in O(1): each index
// remembers the first child added under a parent with a key.
template <class TKey>
class TkvChildIndex {
 public:
  template <class TNode>
  TNode* Find(const TNode* aParent, const TKey& aKey) const {
    auto it = FMap.find({aParent, aKey});
    return it == FMap.end() ? nullptr : static_cast<TNode*>(it->second);
  }
  void Note(const void* aParent, TKey aKey, void* aNode) {
    FMap.emplace(std::make_pair(aParent, std::move(aKey)), aNode);
  }
  void Clear() { FMap.clear(); }

 private:
  struct Hash {
    size_t operator()(const std::pair<const void*, TKey>& k) const {
      return std::hash<const void*>()(k.first) * 31 + std::hash<TKey>()(k.second);
    }
  };
  std::unordered_map<std::pair<const void*, TKey>, void*, Hash> FMap;
};

// The References, Dependencies, Object Ref, literal data and Undefined
// views as data, built from the reference lists of the analysis model. The
// tree refers to the model, which must outlive it.
class TkvRefTree {
 public:
  explicit TkvRefTree(TKVDisplay* aLog = nullptr) : FLog(aLog) {}

  // Each empties the tree first and catches and logs its own failures.
  void ShowCodeReference(TkvPasFile* kvPasFile, bool aByObjects);
  void ShowCodeDepend(TkvPasFile* kvPasFile);
  void ShowCodeObjectRef(TkvRun& aRun, const std::string& aObjName, const std::string& aFType,
                         const std::string& aFObjectType);
  void ShowCodeDataRef(TkvRun& aRun, const std::string& aObjName, const std::string& aFObjectType);
  void ShowCodeUndef(TkvRun& aRun, const std::string& aObjName);
  void Clear();

  // The holder of the top-level rows; the view's first row is TopRow().
  const TkvRefNode& Root() const { return FRoot; }
  TkvRefNode* TopRow() { return FRoot.Children.empty() ? nullptr : FRoot.Children[0].get(); }
  // The view opens every row, not only the top row.
  bool ExpandAll() const { return FExpandAll; }

  // Row builders; each returns the row it made or found, or nullptr.
  TkvRefNode* AddUnitToRefTree(TkvRefNode* nParent, TkvPasFile* kvFile);
  TkvRefNode* AddObjectToRefTree(TkvRefNode* nParent, TkvPasBaseObject* aObj);
  TkvRefNode* AddRefToRefTree(TkvRefNode* nParent, TkvPasBaseObject* aRef);
  TkvRefNode* AddRefToDepTree(TkvRefNode* nParent, TkvPasBaseObject* aRef);

  // Row finders over the direct children of `aParentNode`.
  TkvRefNode* FindRefNodeByName(TkvRefNode* aParentNode, std::string_view aName);
  TkvRefNode* FindRefNodeByObject(TkvRefNode* aParentNode, const TkvPasBaseObject* aObject);
  TkvRefNode* FindRefNodeByLine(TkvRefNode* aParentNode, const TkvPasBaseObject* aObject);

 private:
  TkvRefNode* AddRow(TkvRefNode* nParent, TRefNodeRec aRec);
  void ByUnits(TkvRefNode* aRoot, TkvPasFile* kvPasFile);
  // Runs `aBody`; a failure is logged as `aName` and ": " at `aLevel`.
  void Guard(const char* aName, DISPLAY_TYPE aLevel, const std::function<void()>& aBody);

  TKVDisplay* FLog;
  TkvRefNode FRoot;
  bool FExpandAll = false;
  TkvChildIndex<std::string> FByName;
  TkvChildIndex<const void*> FByObject;
  TkvChildIndex<const void*> FByLine;
};

// The Missing Files view as data.
class TkvMissTree {
 public:
  explicit TkvMissTree(TKVDisplay* aLog = nullptr) : FLog(aLog) {}

  // "Missing Units" asks for every missing unit.
  void ShowCodeMiss(TkvRun& aRun, const std::string& aObjName);
  void Clear() { FRoot.Children.clear(); }

  const TkvMissNode& Root() const { return FRoot; }
  TkvMissNode* TopRow() { return FRoot.Children.empty() ? nullptr : FRoot.Children[0].get(); }

 private:
  TKVDisplay* FLog;
  TkvMissNode FRoot;
};

// Logs `aName`, ": " and the failure's message at `aLevel` when the level
// is written.
void LogRefFailure(TKVDisplay* aLog, const char* aName, const std::exception& e,
                   DISPLAY_TYPE aLevel);

}  // namespace korvane
