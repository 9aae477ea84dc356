#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace korvane {

class TkvDFMBaseObject;
class TkvDFMFile;
class TkvDFMItem;
class TkvDFMMember;
class TkvDFMObject;
class TkvPasLine;

// The record of an explorer row.
struct TExpNodeRec {
  std::string Text;
  bool IsParent = false;
  int32_t Level = 0;
  // The source line of the declaration the row shows, if any.
  const TkvPasLine* Line = nullptr;
};

// One row of an explorer tree with the rows below it. A row knows its place
// among its parent's rows, so a view model finds it without a search.
struct TkvExpNode {
  TExpNodeRec Rec;
  TkvExpNode* Parent = nullptr;
  int32_t Row = 0;
  std::vector<std::unique_ptr<TkvExpNode>> Children;

  // Appends a row below this one and returns it.
  TkvExpNode* AddChild(const std::string& aText, int32_t aLevel, bool aIsParent);
};

// The rows below `aRoot` in tree order, four blanks per depth level before
// each text, each line ended by `aLineEnd`.
std::string ListTree(const TkvExpNode& aRoot, const std::string& aLineEnd);

// The DFM Explorer of a form file as data: the form's objects with their
// properties and child objects.
class TkvDFMExplorer {
 public:
  // Fills the tree from `kvDFMFile`, emptying it first.
  void ShowDFMCodeExplorer(TkvDFMFile* kvDFMFile);
  void Clear() { FRoot.Children.clear(); }

  const TkvExpNode& Root() const { return FRoot; }
  // The rows in tree order, four blanks per depth level before each text,
  // each line ended by `aLineEnd`.
  std::string ExportText(const std::string& aLineEnd) const;

  TkvExpNode* AddParentToTree(TkvExpNode* nParent, const std::string& nText, int32_t aLevel);
  TkvExpNode* AddItemToTree(TkvExpNode* nParent, const std::string& nText, int32_t aLevel);
  TkvExpNode* AddDFM_Object_ToExpTree(TkvExpNode* nParent, TkvDFMObject* nObj, int32_t aLevel);
  TkvExpNode* AddDFM_Member_ToExpTree(TkvExpNode* nParent, TkvDFMMember* nObj, int32_t aLevel);
  TkvExpNode* AddDFM_Item_ToTree(TkvExpNode* nParent, TkvDFMItem* nObj, int32_t aLevel);

  // Where failures are logged; may be nullptr.
  TkvDFMFile* LogFile = nullptr;

 private:
  TkvExpNode* AddRow(TkvExpNode* nParent, const std::string& nText, int32_t aLevel, bool aIsParent);
  void LogFailure(const char* aName, const std::exception& e);
  TkvExpNode FRoot;
};

}  // namespace korvane
