/*
 * Builds the reference view for one kind of form entry: a root row for the asked name, below it
 * the form files that use it or, when everything is asked for, a row per entry name with its
 * files, and below each file the places of use. ShowCodeDFMRef picks each form's list, AddEntries
 * merges equal names across forms and sums their counts, and AddDFMRefToTree lays out a single
 * use. Rows enter through AddRow, which also feeds the two indexes that the merging searches.
 * Guard logs failures, and rows added before one stay.
 */
#include "analysis/DFMRefTree.h"

#include <array>

#include "forms/DFMFile.h"
#include "forms/DFMObjects.h"
#include "forms/DFMUnitList.h"
#include "log/CaseText.h"
#include "log/FilePaths.h"
#include "log/KvDisplay.h"
#include "log/KvError.h"

namespace korvane {

namespace {

struct TkvDFMRefKindInfo {
  const char* KindName;
  const char* Title;
  const char* AllName;
  // The form report's heading, which asks for every entry too.
  const char* Heading;
};

// A row's position is the kind's numeric value: DFMRefKindByName casts an index to the kind, and
// ShowCodeDFMRef indexes with the kind. The rows must keep the enum's order.
constexpr std::array<TkvDFMRefKindInfo, 5> kKinds = {{
    {"Object", "DFM Objects Reference", "DFM Objects", "DATA TYPES"},
    {"Member", "DFM Members Reference", "DFM Members", "DFM Members"},
    {"Type", "DFM Types Reference", "DFM Types", "DFM Types"},
    {"Hard Code", "DFM Hard Coded Data Reference", "DFM Hard Code", "DFM Data"},
    {"Hard Value", "DFM Hard Coded Value Reference", "DFM Hard Value", "DFM Value"},
}};

const TkvDFMLine* LineOf(const TkvDFMBaseObject* aObject) {
  return aObject && aObject->token ? aObject->token->Line : nullptr;
}

int32_t LineNumOf(const TkvDFMBaseObject* aObject) {
  const TkvDFMLine* line = LineOf(aObject);
  return line ? line->LineNum : 0;
}

std::string LineTextOf(const TkvDFMBaseObject* aObject) {
  const TkvDFMLine* line = LineOf(aObject);
  return line ? line->FullText() : std::string();
}

}  // namespace

// A count of 1 gives "[1]" on a parent row at level 0 but nothing on other rows; 3 gives "[3]" on
// both. A count of 0 gives nothing anywhere.
std::string DFMRefSuffix(const TDFMRefNodeRec& aRec) {
  // A top row shows its count always, as the other reference views do.
  if (aRec.Count <= (aRec.Level == 0 && aRec.IsParent ? 0 : 1)) return {};
  std::string s = "[";
  s += std::to_string(aRec.Count);
  s += ']';
  return s;
}

// aKind is left as it was when no name matches, so read it only after a true result.
bool DFMRefKindByName(std::string_view aName, TkvDFMRefKind& aKind) {
  for (size_t i = 0; i < kKinds.size(); ++i) {
    if (SameText(aName, kKinds[i].KindName)) {
      aKind = TkvDFMRefKind(i);
      return true;
    }
  }
  return false;
}

// Exceptions not derived from std::exception pass through. Guards nest: an inner one ends its own
// failure, so the outer body runs on and a node assigned before the throw is still returned.
void TkvDFMRefTree::Guard(const char* aName, DISPLAY_TYPE aLevel,
                          const std::function<void()>& aBody) {
  try {
    aBody();
  } catch (const std::exception& e) {
    LogRefFailure(FLog, aName, e, aLevel);
  }
}

// The indexes refer to rows by their parent, so they have to be emptied along with the rows.
void TkvDFMRefTree::Clear() {
  FRoot.Children.clear();
  FByName.Clear();
  FByText.Clear();
}

TkvDFMRefNode* TkvDFMRefTree::AddRow(TkvDFMRefNode* nParent, TDFMRefNodeRec aRec) {
  TkvDFMRefNode* node = nParent->AddChild(std::move(aRec));
  // The keys are read from the stored record because aRec has been moved from. They are folded
  // just as the finders fold theirs, or lookups would miss.
  FByName.Note(nParent, FoldCase(node->Rec.Name), node);
  FByText.Note(nParent, FoldCase(node->Rec.Text), node);
  return node;
}

TkvDFMRefNode* TkvDFMRefTree::FindDFMRefByName(TkvDFMRefNode* aParentNode, std::string_view aName) {
  return aParentNode ? FByName.Find(aParentNode, FoldCase(aName)) : nullptr;
}

TkvDFMRefNode* TkvDFMRefTree::FindDFMRefByText(TkvDFMRefNode* aParentNode, std::string_view aText) {
  return aParentNode ? FByText.Find(aParentNode, FoldCase(aText)) : nullptr;
}

// The level marks the sort of row, not its depth: a member heading at level 1 hangs below a file
// row at level 2. A null parent or object adds nothing and gives nullptr.
TkvDFMRefNode* TkvDFMRefTree::AddDFM_Parent_ToRefTree(TkvDFMRefNode* nParent,
                                                      TkvDFMBaseObject* aObj,
                                                      const std::string& aText, int32_t aLevel) {
  TkvDFMRefNode* node = nullptr;
  Guard("AddDFM_Parent_ToRefTree", DISPLAY_TYPE::dsWarning, [&] {
    if (!nParent || !aObj) return;
    node = AddRow(nParent, {aObj->Name(), true, aLevel, aObj, aObj->FObjectType, 0, aText});
  });
  return node;
}

TkvDFMRefNode* TkvDFMRefTree::AddDFM_Item_ToRefTree(TkvDFMRefNode* nParent, TkvDFMBaseObject* aObj,
                                                    const std::string& aText) {
  TkvDFMRefNode* node = nullptr;
  Guard("AddDFM_Item_ToRefTree", DISPLAY_TYPE::dsWarning, [&] {
    if (!nParent || !aObj) return;
    node = AddRow(nParent, {aObj->Name(), false, 3, aObj, aObj->FObjectType, 0, aText});
  });
  return node;
}

// For a member with line index 11 inside Panel1 of type TPanel the text is "[12] [Panel1 :
// TPanel]"; without an owner it is "[12] [ : ]". The member's own source line becomes the first
// item below the heading.
TkvDFMRefNode* TkvDFMRefTree::AddDFMHeading(TkvDFMRefNode* nParent, TkvDFMBaseObject* aRef) {
  const TkvDFMBaseObject* owner = aRef->FParent;
  std::string text = "[";
  text += std::to_string(LineNumOf(aRef) + 1);
  text += "] [";
  if (owner) text += owner->Name();
  text += " : ";
  if (owner) text += owner->FType;
  text += ']';
  TkvDFMRefNode* heading = AddDFM_Parent_ToRefTree(nParent, aRef, text, 1);
  AddDFM_Item_ToRefTree(heading, aRef, LineTextOf(aRef));
  return heading;
}

TkvDFMRefNode* TkvDFMRefTree::AddDFMRefToTree(TkvDFMRefNode* nParent, TkvDFMBaseObject* aRef) {
  TkvDFMRefNode* node = nullptr;
  Guard("AddDFMRefToTree", DISPLAY_TYPE::dsError, [&] {
    if (!nParent || !aRef) return;
    const std::string_view type = TrimView(aRef->FType);
    // Class and type text must both agree; otherwise the use falls through to the last branch and
    // gets one row with its line.
    if (auto* lines = dynamic_cast<TkvDFMMemberLines*>(aRef); lines && SameText(type, "Lines")) {
      Guard("AddDFM_Lines_ToRefTree", DISPLAY_TYPE::dsWarning, [&] {
        node = AddDFMHeading(nParent, aRef);
        for (const std::string& s : lines->Lines) AddDFM_Item_ToRefTree(node, aRef, s);
      });
    } else if (auto* data = dynamic_cast<TkvDFMMemberData*>(aRef); data && SameText(type, "Data")) {
      Guard("AddDFM_Data_ToRefTree", DISPLAY_TYPE::dsWarning, [&] {
        node = AddDFMHeading(nParent, aRef);
        for (const std::string& s : data->Data) AddDFM_Item_ToRefTree(node, aRef, s);
      });
    } else if (dynamic_cast<TkvDFMMemberItems*>(aRef) && SameText(type, "Items")) {
      Guard("AddDFM_MemItems_ToRefTree", DISPLAY_TYPE::dsWarning, [&] {
        // The end token's line bounds the walk, itself included: a member starting at line index
        // 20 and ending at 23 adds 21, 22 and 23 after the heading. The check comes before the
        // heading is added, so a missing end leaves no partly filled row.
        const TkvDFMToken* end = aRef->token ? aRef->token->EndToken : nullptr;
        if (!end || !end->Line) throw KvError("Missing EndToken");
        node = AddDFMHeading(nParent, aRef);
        // The heading already shows the member's own line; an empty
        // collection ("<>") ends on it and has no more.
        for (const TkvDFMLine* line = aRef->token->Line->NextLine;
             line && line->LineNum <= end->Line->LineNum; line = line->NextLine)
          AddDFM_Item_ToRefTree(node, aRef, line->FullText());
      });
    } else {
      node =
          AddDFM_Item_ToRefTree(nParent, aRef, LineRowText(LineNumOf(aRef) + 1, LineTextOf(aRef)));
    }
  });
  return node;
}

// Adds one form's entries. An entry with the asked name uses the root itself as its row; others
// are taken only with aAll and get a row below the root, shared by equal names from all forms. If
// one form has 2 uses of a name and the next has 3, the shared row starts at 2 and grows to 5, and
// the root gains 5 as well.
template <class TList>
void TkvDFMRefTree::AddEntries(const TList& aList, const TkvDFMFile& aFile, TkvDFMRefNode* aRoot,
                               const std::string& aObjName, bool aAll) {
  for (const auto& entry : aList) {
    TkvDFMBaseObject* object = entry.get();
    const bool same = SameText(object->Name(), aObjName);
    if (!same && !aAll) continue;
    // An entry's count is its uses in every form file.
    TkvDFMRefNode* objectRow = same ? aRoot : FindDFMRefByName(aRoot, object->Name());
    if (objectRow) {
      if (objectRow != aRoot) objectRow->Rec.Count += object->RefCount();
    } else {
      objectRow = AddRow(aRoot, {object->Name(), true, 0, object,
                                 object->FType.empty() ? object->FObjectType : object->FType,
                                 object->RefCount(), object->Name()});
    }
    // The root sums every entry taken, which is why the step above skips the root: its uses would
    // count twice.
    aRoot->Rec.Count += object->RefCount();
    const std::string fileName = ExtractFileName(aFile.FileName);
    TkvDFMRefNode* fileRow = FindDFMRefByText(objectRow, fileName);
    if (!fileRow && aFile.MainObject)
      fileRow = AddDFM_Parent_ToRefTree(objectRow, aFile.MainObject.get(), fileName, 2);
    // Without a main object no new file row can be made, so the uses are counted but not listed.
    if (!fileRow) continue;
    for (TkvDFMBaseObject* ref : object->RefList) AddDFMRefToTree(fileRow, ref);
  }
}

void TkvDFMRefTree::ShowCodeDFMRef(TkvDFMRefKind aKind, const TkvDFMUnitList& aForms,
                                   const std::string& aObjName) {
  Clear();
  const TkvDFMRefKindInfo& info = kKinds[size_t(aKind)];
  static constexpr std::array<const char*, 5> kNames = {
      "ShowCodeDFMObjectRef", "ShowCodeDFMMemberRef", "ShowCodeDFMTypeRef",
      "ShowCodeDFMHardCodeRef", "ShowCodeDFMHardValueRef"};
  Guard(kNames[size_t(aKind)], DISPLAY_TYPE::dsError, [&] {
    FTitle = info.Title;
    // Added before any form is read, so a name that matches nothing still shows a root row, with
    // count 0.
    TkvDFMRefNode* root = AddRow(&FRoot, {aObjName, true, 0, nullptr, "", 0, aObjName});
    // For the Type kind, "DFM Types" takes every entry, while a name such as "TButton" takes just
    // the entries called that.
    const bool all = SameText(aObjName, info.AllName) || SameText(aObjName, info.Heading);
    for (size_t i = 0; i < aForms.Count(); ++i) {
      const TkvDFMFile& form = *aForms.Item(i);
      switch (aKind) {
        case TkvDFMRefKind::Object:
          AddEntries(form.Object_RefList, form, root, aObjName, all);
          break;
        case TkvDFMRefKind::Member:
          AddEntries(form.Member_RefList, form, root, aObjName, all);
          break;
        case TkvDFMRefKind::Type:
          AddEntries(form.Type_RefList, form, root, aObjName, all);
          break;
        // Both kinds read the same list; they differ in the title, the names that ask for
        // everything and the name used in the log.
        case TkvDFMRefKind::HardCode:
        case TkvDFMRefKind::HardValue:
          AddEntries(form.Data_RefList, form, root, aObjName, all);
          break;
      }
    }
  });
}

}  // namespace korvane
