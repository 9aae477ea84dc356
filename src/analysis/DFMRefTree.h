#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "analysis/RefTree.h"

namespace korvane {

class TkvDFMBaseObject;
class TkvDFMFile;
class TkvDFMUnitList;

// A row of the DFM Reference view.
struct TDFMRefNodeRec {
  // The form object's name, by which rows are found.
  std::string Name;
  bool IsParent = false;
  // 0 to 4; 3 is a form-line row.
  int32_t Level = 0;
  TkvDFMBaseObject* Object = nullptr;
  std::string TypeText;
  int32_t Count = 0;
  // The shown text, by which file rows are found.
  std::string Text;
};

using TkvDFMRefNode = TkvRefTreeNode<TDFMRefNodeRec>;

// The red suffix of a DFM Reference row: "[Count]" above 1.
std::string DFMRefSuffix(const TDFMRefNodeRec& aRec);

// Which reference list of the form files a DFM Reference view reads.
enum class TkvDFMRefKind : uint8_t { Object, Member, Type, HardCode, HardValue };

// The kind a report row names ("Type", "Member", "Object", "Hard Code",
// "Hard Value", case ignored); false for any other text.
bool DFMRefKindByName(std::string_view aName, TkvDFMRefKind& aKind);

// The DFM Reference views as data: every use of a form object, member,
// type or value across the form files of the analysis.
class TkvDFMRefTree {
 public:
  explicit TkvDFMRefTree(TKVDisplay* aLog = nullptr) : FLog(aLog) {}

  // Empties the tree and fills it for `aObjName` from the list of each
  // form file that `aKind` reads; the name that asks for every entry lists
  // them all.
  void ShowCodeDFMRef(TkvDFMRefKind aKind, const TkvDFMUnitList& aForms,
                      const std::string& aObjName);
  void Clear();

  const TkvDFMRefNode& Root() const { return FRoot; }
  TkvDFMRefNode* TopRow() { return FRoot.Children.empty() ? nullptr : FRoot.Children[0].get(); }
  // The page title the last filling set.
  const std::string& Title() const { return FTitle; }

  TkvDFMRefNode* AddDFMRefToTree(TkvDFMRefNode* nParent, TkvDFMBaseObject* aRef);
  TkvDFMRefNode* FindDFMRefByName(TkvDFMRefNode* aParentNode, std::string_view aName);
  TkvDFMRefNode* FindDFMRefByText(TkvDFMRefNode* aParentNode, std::string_view aText);

 private:
  template <class TList>
  void AddEntries(const TList& aList, const TkvDFMFile& aFile, TkvDFMRefNode* aRoot,
                  const std::string& aObjName, bool aAll);
  TkvDFMRefNode* AddRow(TkvDFMRefNode* nParent, TDFMRefNodeRec aRec);
  TkvDFMRefNode* AddDFM_Parent_ToRefTree(TkvDFMRefNode* nParent, TkvDFMBaseObject* aObj,
                                         const std::string& aText, int32_t aLevel);
  TkvDFMRefNode* AddDFM_Item_ToRefTree(TkvDFMRefNode* nParent, TkvDFMBaseObject* aObj,
                                       const std::string& aText);
  // A heading row for a member of several lines, with its lines below.
  TkvDFMRefNode* AddDFMHeading(TkvDFMRefNode* nParent, TkvDFMBaseObject* aRef);
  void Guard(const char* aName, DISPLAY_TYPE aLevel, const std::function<void()>& aBody);

  TKVDisplay* FLog;
  TkvDFMRefNode FRoot;
  std::string FTitle;
  TkvChildIndex<std::string> FByName;
  TkvChildIndex<std::string> FByText;
};

}  // namespace korvane
