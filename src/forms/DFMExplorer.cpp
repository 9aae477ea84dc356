/*
 * Turns a parsed form file into a tree of text rows for display or export. ShowDFMCodeExplorer
 * empties the tree and descends from the form's main object: objects lead to their members and
 * child objects, members to collection items, and items to nested collections. Row texts are
 * copies, so the tree stays readable without the form. Failures are logged through LogFile, which
 * ShowDFMCodeExplorer points at the form being shown.
 */
#include "forms/DFMExplorer.h"

#include <typeinfo>

#include "forms/DFMFile.h"
#include "forms/DFMObjects.h"
#include "log/KvDisplay.h"
#include "pascal/lex/Keywords.h"

namespace korvane {

namespace {

// A text of blanks alone must return early, because substr with npos as its start would throw.
std::string Trim(const std::string& s) {
  size_t b = s.find_first_not_of(" \t\r\n");
  if (b == std::string::npos) return {};
  size_t e = s.find_last_not_of(" \t\r\n");
  return s.substr(b, e - b + 1);
}

// Both kinds of slash count as separators, so "C:\a/b.dfm" gives "b.dfm"; a path without any is
// returned whole.
std::string FileNameOnly(const std::string& path) {
  size_t slash = path.find_last_of("/\\");
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The node itself is not written, only the rows below it, so its direct children have depth 0. A
// row two levels further down gets 2 * 4 = 8 blanks.
void ListRows(const TkvExpNode& node, int depth, const std::string& lineEnd, std::string& out) {
  for (const auto& child : node.Children) {
    out.append(size_t(depth) * 4, ' ');
    out += child->Rec.Text;
    out += lineEnd;
    ListRows(*child, depth + 1, lineEnd, out);
  }
}

}  // namespace

// Parent is a plain pointer to this node, so a node must keep its address while it has children.
TkvExpNode* TkvExpNode::AddChild(const std::string& aText, int32_t aLevel, bool aIsParent) {
  auto node = std::make_unique<TkvExpNode>();
  node->Rec.Text = Trim(aText);
  node->Rec.IsParent = aIsParent;
  node->Rec.Level = aLevel;
  node->Parent = this;
  // Taken before the push, so the first child gets 0; it stays right as long as rows are only
  // appended.
  node->Row = static_cast<int32_t>(Children.size());
  Children.push_back(std::move(node));
  // `node` is empty after the move. The returned pointer survives growth of the vector, since only
  // the owning pointers are moved, not the rows.
  return Children.back().get();
}

std::string ListTree(const TkvExpNode& aRoot, const std::string& aLineEnd) {
  std::string out;
  ListRows(aRoot, 0, aLineEnd, out);
  return out;
}

// `aName` brings its own colon and blank. Testing LogPasses first avoids building a message that
// would be filtered out.
void TkvDFMExplorer::LogFailure(const char* aName, const std::exception& e) {
  if (LogFile && LogFile->LogPasses(DISPLAY_TYPE::dsError))
    LogFile->Log(nullptr, std::string(aName) + e.what(), DISPLAY_TYPE::dsError);
}

// A null parent stands for the root. Rows added below a heading that could not be made therefore
// land at the top level instead of going through a null pointer.
TkvExpNode* TkvDFMExplorer::AddRow(TkvExpNode* nParent, const std::string& nText, int32_t aLevel,
                                   bool aIsParent) {
  return (nParent ? nParent : &FRoot)->AddChild(nText, aLevel, aIsParent);
}

TkvExpNode* TkvDFMExplorer::AddParentToTree(TkvExpNode* nParent, const std::string& nText,
                                            int32_t aLevel) {
  try {
    return AddRow(nParent, nText, aLevel, true);
  } catch (const std::exception& e) {
    // Logged as a warning, while a failed item row is logged as an error.
    if (LogFile)
      LogFile->Log(nullptr, std::string("AddParentToTree: ") + e.what(), DISPLAY_TYPE::dsWarning);
    return nullptr;
  }
}

TkvExpNode* TkvDFMExplorer::AddItemToTree(TkvExpNode* nParent, const std::string& nText,
                                          int32_t aLevel) {
  try {
    return AddRow(nParent, nText, aLevel, false);
  } catch (const std::exception& e) {
    LogFailure("AddItemToTree: ", e);
    return nullptr;
  }
}

void TkvDFMExplorer::ShowDFMCodeExplorer(TkvDFMFile* kvDFMFile) {
  Clear();
  // Set before the null test, so a null file also drops the previous log target. The pointer is
  // kept after the return, so the file must outlive later calls that may log.
  LogFile = kvDFMFile;
  try {
    if (!kvDFMFile) return;
    TkvExpNode* unit = AddParentToTree(nullptr, "UNIT", 1);
    AddItemToTree(unit, "Name: " + FileNameOnly(kvDFMFile->OriginalFilePath), 4);
    AddItemToTree(unit, "Module: " + (kvDFMFile->FUnit ? kvDFMFile->FUnit->Name() : std::string()),
                  4);
    if (kvDFMFile->MainObject) AddDFM_Object_ToExpTree(unit, kvDFMFile->MainObject.get(), 1);
  } catch (const std::exception& e) {
    LogFailure("ShowDFMCodeExplorer: ", e);
  }
}

// A failure ends only this object's remaining rows: it is caught here, the rows made so far stay,
// and the caller's loop goes on with the next sibling.
TkvExpNode* TkvDFMExplorer::AddDFM_Object_ToExpTree(TkvExpNode* nParent, TkvDFMObject* nObj,
                                                    int32_t aLevel) {
  try {
    TkvExpNode* row = AddParentToTree(nParent, nObj->Name(), aLevel);
    AddItemToTree(row, "Type: " + nObj->FType, 4);
    if (!nObj->Members.List.empty()) {
      TkvExpNode* props = AddParentToTree(row, "Properties", 0);
      for (const auto& m : nObj->Members.List) AddDFM_Member_ToExpTree(props, m.get(), 1);
    }
    if (!nObj->Objects.empty()) {
      TkvExpNode* objects = AddParentToTree(row, "Objects", 0);
      for (const auto& o : nObj->Objects) AddDFM_Object_ToExpTree(objects, o.get(), 1);
    }
    return row;
  } catch (const std::exception& e) {
    LogFailure("AddDFM_Object_ToExpTree: ", e);
    return nullptr;
  }
}

TkvExpNode* TkvDFMExplorer::AddDFM_Member_ToExpTree(TkvExpNode* nParent, TkvDFMMember* nObj,
                                                    int32_t aLevel) {
  (void)aLevel;
  // The exact type is compared, not a base class match: a plain member becomes a single "name =
  // value" row, while an object of a derived class gets a row of its own with details below.
  // Exceptions are not caught here and end the member loop of the calling object.
  if (typeid(*nObj) == typeid(TkvDFMMember))
    return AddItemToTree(nParent, nObj->Name() + " = " + nObj->Value, 3);
  TkvExpNode* row = AddParentToTree(nParent, nObj->Name(), 1);
  AddItemToTree(row, "Type: " + nObj->FType, 4);
  const std::string kind = Trim(nObj->FType);
  // The type text picks the branch and the cast confirms the class. If the two disagree, the
  // member keeps just its "Type: " row.
  if (SameText(kind, "Lines")) {
    if (auto* lines = dynamic_cast<TkvDFMMemberLines*>(nObj))
      for (const std::string& s : lines->Lines) AddItemToTree(row, s, 3);
  } else if (SameText(kind, "Data")) {
    if (auto* data = dynamic_cast<TkvDFMMemberData*>(nObj))
      for (const std::string& s : data->Data) AddItemToTree(row, s, 3);
  } else if (SameText(kind, "Items")) {
    if (auto* items = dynamic_cast<TkvDFMMemberItems*>(nObj)) {
      TkvExpNode* heading = AddParentToTree(row, "ITEMS", 2);
      for (const auto& item : items->Items.List) AddDFM_Item_ToTree(heading, item.get(), 1);
    }
  }
  return row;
}

TkvExpNode* TkvDFMExplorer::AddDFM_Item_ToTree(TkvExpNode* nParent, TkvDFMItem* nObj,
                                               int32_t aLevel) {
  try {
    TkvExpNode* row = AddParentToTree(nParent, nObj->Name(), aLevel);
    for (const auto& m : nObj->Members.List) {
      // A collection inside an item recurses through this method, one level of the tree deeper
      // each time. Other members, whatever their class, are shown by their Value alone.
      if (auto* items = dynamic_cast<TkvDFMMemberItems*>(m.get())) {
        TkvExpNode* heading = AddParentToTree(row, "ITEMS", 2);
        for (const auto& item : items->Items.List) AddDFM_Item_ToTree(heading, item.get(), 1);
      } else {
        AddItemToTree(row, m->Name() + " = " + m->Value, 3);
      }
    }
    return row;
  } catch (const std::exception& e) {
    LogFailure("AddDFM_Item_ToTree: ", e);
    return nullptr;
  }
}

std::string TkvDFMExplorer::ExportText(const std::string& aLineEnd) const {
  return ListTree(FRoot, aLineEnd);
}

}  // namespace korvane
