/*
 * Turns the reference lists of the analysis model into trees of text rows with counts, one tree
 * per view. A Show method of TkvRefTree clears the tree, adds a top row under FRoot, then walks
 * the model's lists and calls the Add methods to find or create the rows below. New rows of that
 * tree pass through AddRow, which also enters them in the indexes the Find methods read. A null
 * parent makes an Add method do nothing and return nullptr, so the loops can pass results on
 * unchecked. TkvMissTree builds its smaller tree with AddChild alone and keeps no indexes.
 */
#include "analysis/RefTree.h"

#include <cstdio>

#include "log/CaseText.h"
#include "log/FilePaths.h"
#include "log/KvDisplay.h"
#include "log/SharedRoutines.h"
#include "pascal/model/PasObjects.h"
#include "pascal/run/Run.h"
#include "pascal/source/PasFile.h"
#include "pascal/source/PasLine.h"

namespace korvane {

namespace {

// Gives nullptr for a null object and for one without a token, so callers need only one test.
const TkvPasLine* LineOf(const TkvPasBaseObject* aObject) {
  return aObject && aObject->token ? aObject->token->Line : nullptr;
}

// The line number (from 1) and full text of the line of a use's token.
std::string UseLineText(const TkvPasBaseObject* aRef, bool aTrim) {
  // A use without a line still gets a row text, "[0] " with nothing after it.
  const TkvPasLine* line = LineOf(aRef);
  if (!line) return LineRowText(0, "");
  std::string_view text = line->FullTextView();
  // Without a file to supply a label, the stored LineNum, which counts from 0, is raised by one:
  // LineNum 27 is shown as 28.
  const std::string label =
      line->FFile ? line->FFile->LineLabel(line) : std::to_string(line->LineNum + 1);
  return LineRowText(label, aTrim ? TrimView(text) : text);
}

std::string FileNameOf(const TkvPasFile* aFile) {
  return aFile ? ExtractFileName(aFile->FileName) : std::string();
}

}  // namespace

// A leaf counted once gets no suffix, while a grouping row shows even a zero. A grouping row with
// Count 3 and NodeType "Object Source" gives "[3] [Object Source]".
std::string RefSuffix(const TRefNodeRec& aRec) {
  if (!aRec.IsParent && aRec.Count <= 1) return {};
  std::string s = "[";
  s += std::to_string(aRec.Count);
  s += ']';
  if (!aRec.NodeType.empty()) {
    s += " [";
    s += aRec.NodeType;
    s += ']';
  }
  return s;
}

// Unlike RefSuffix, a count of 1 is shown here; only zero and below give no suffix.
std::string MissSuffix(const TMissNodeRec& aRec) {
  if (aRec.Count <= 0) return {};
  std::string s = "[";
  s += FormatThousands(aRec.Count);
  s += ']';
  return s;
}

std::string LineRowText(int32_t aLineNum, std::string_view aText) {
  return LineRowText(std::to_string(aLineNum), aText);
}

std::string LineRowText(std::string_view aLabel, std::string_view aText) {
  std::string s = "[";
  s.append(aLabel);
  s += "] ";
  s.append(aText);
  return s;
}

void LogRefFailure(TKVDisplay* aLog, const char* aName, const std::exception& e,
                   DISPLAY_TYPE aLevel) {
  if (aLog && aLog->Passes(aLevel)) aLog->Display(std::string(aName) + ": " + e.what(), aLevel);
}

// Exceptions derived from std::exception end here, and rows added before the throw stay in the
// tree. Since each builder has its own Guard, one failed row is logged as a warning while the Show
// loop around it goes on.
void TkvRefTree::Guard(const char* aName, DISPLAY_TYPE aLevel, const std::function<void()>& aBody) {
  try {
    aBody();
  } catch (const std::exception& e) {
    LogRefFailure(FLog, aName, e, aLevel);
  }
}

// The indexes must be emptied together with the rows. They hold plain pointers to rows, and FRoot
// keeps its address, so an entry left under it would lead to a deleted row. FExpandAll is reset
// too, which is why the Show methods that want it set it after this call.
void TkvRefTree::Clear() {
  FRoot.Children.clear();
  FByName.Clear();
  FByObject.Clear();
  FByLine.Clear();
  FExpandAll = false;
}

// Text and Object must be final when a row comes in, because the index keys are taken from them
// here and are not renewed later. An index keeps the first row noted for a parent and key, so a
// later row with the same text exists in the tree but is not found by name.
TkvRefNode* TkvRefTree::AddRow(TkvRefNode* nParent, TRefNodeRec aRec) {
  TkvRefNode* node = nParent->AddChild(std::move(aRec));
  FByName.Note(nParent, FoldCase(node->Rec.Text), node);
  if (node->Rec.Object) {
    FByObject.Note(nParent, node->Rec.Object, node);
    if (const TkvPasLine* line = LineOf(node->Rec.Object)) FByLine.Note(nParent, line, node);
  }
  return node;
}

// The name is folded the same way as in AddRow; both sides must use FoldCase or the look-up
// misses.
TkvRefNode* TkvRefTree::FindRefNodeByName(TkvRefNode* aParentNode, std::string_view aName) {
  return aParentNode ? FByName.Find(aParentNode, FoldCase(aName)) : nullptr;
}

TkvRefNode* TkvRefTree::FindRefNodeByObject(TkvRefNode* aParentNode,
                                            const TkvPasBaseObject* aObject) {
  return aParentNode && aObject ? FByObject.Find(aParentNode, static_cast<const void*>(aObject))
                                : nullptr;
}

// Compares the line itself, not the object, so a different use on the same source line finds the
// same row.
TkvRefNode* TkvRefTree::FindRefNodeByLine(TkvRefNode* aParentNode,
                                          const TkvPasBaseObject* aObject) {
  const TkvPasLine* line = LineOf(aObject);
  return aParentNode && line ? FByLine.Find(aParentNode, static_cast<const void*>(line)) : nullptr;
}

// Adds a row without looking for an equal one; a caller that wants one row per unit searches
// first, as ByUnits does. A file without a unit gets an empty text.
TkvRefNode* TkvRefTree::AddUnitToRefTree(TkvRefNode* nParent, TkvPasFile* kvFile) {
  TkvRefNode* node = nullptr;
  Guard("AddUnitToRefTree", DISPLAY_TYPE::dsWarning, [&] {
    if (!kvFile || !nParent) return;
    TRefNodeRec rec;
    rec.Text = kvFile->FUnit ? Trim(kvFile->FUnit->Name()) : std::string();
    // Only a starting value: the Show methods set it to 0 where they count the listed uses
    // themselves.
    rec.Count = kvFile->RefCount();
    rec.IsParent = true;
    rec.Level = 0;
    node = AddRow(nParent, std::move(rec));
  });
  return node;
}

TkvRefNode* TkvRefTree::AddObjectToRefTree(TkvRefNode* nParent, TkvPasBaseObject* aObj) {
  TkvRefNode* node = nullptr;
  Guard("AddObjectToRefTree", DISPLAY_TYPE::dsWarning, [&] {
    if (!nParent || !aObj) return;
    std::string label;
    if (aObj->FFile) {
      label += '[';
      label += FileNameOf(aObj->FFile);
      label += "] ";
    }
    if (aObj->FParent) {
      label += " [";
      label += aObj->TypeOrKind();
      label += "] ";
      label += aObj->FParent->Name();
      label += '.';
    }
    label += aObj->Name();
    // Objects with equal labels share one row. Its count grows by the newcomer's uses, but
    // Rec.Object stays the first object.
    if ((node = FindRefNodeByName(nParent, label))) {
      node->Rec.Count += aObj->RefCount();
      return;
    }
    TRefNodeRec rec;
    rec.Text = std::move(label);
    rec.NodeType = "Object Source";
    rec.Object = aObj;
    rec.Count = aObj->RefCount();
    rec.IsParent = true;
    // A default that ByUnits and ShowCodeDepend overwrite, as their object rows lie deeper.
    rec.Level = 1;
    node = AddRow(nParent, std::move(rec));
  });
  return node;
}

// Files a use under three nested rows: file, enclosing object, source line. The tree must already
// have a top row, since its count is raised as well. The count of `nParent` is left to the caller,
// because AddObjectToRefTree has already set it from RefCount().
TkvRefNode* TkvRefTree::AddRefToRefTree(TkvRefNode* nParent, TkvPasBaseObject* aRef) {
  TkvRefNode* lineRow = nullptr;
  Guard("AddRefToRefTree", DISPLAY_TYPE::dsWarning, [&] {
    // A use without token, file or parent gets no row and raises no count.
    if (!nParent || !aRef || !aRef->token || !aRef->FFile || !aRef->FParent) return;
    const std::string fileName = FileNameOf(aRef->FFile);
    TkvRefNode* fileRow = FindRefNodeByName(nParent, fileName);
    if (!fileRow) fileRow = AddRow(nParent, {fileName, true, 2, nullptr, 0, "Reference Unit"});
    TkvPasBaseObject* parent = aRef->FParent;
    TkvRefNode* routineRow = FindRefNodeByName(fileRow, parent->Name());
    if (!routineRow)
      routineRow = AddRow(fileRow, {parent->Name(), true, 3, parent, 0, "Reference Object"});
    // Uses are merged by line here: for `x := x + 1` the two uses of x give one row with Count 2.
    lineRow = FindRefNodeByLine(routineRow, aRef);
    if (lineRow)
      ++lineRow->Rec.Count;
    else
      lineRow = AddRow(routineRow, {UseLineText(aRef, true), false, 4, aRef, 1, "Reference Line"});
    // The grouping rows start at 0 and rise with each use, whether its line row is new or found.
    ++routineRow->Rec.Count;
    ++fileRow->Rec.Count;
    ++TopRow()->Rec.Count;
  });
  return lineRow;
}

// The variant for the Dependencies view. It accepts a use without a parent, filing it under an
// empty name, and keeps the line's indentation. Line rows are found by object, so two uses on one
// line get two rows.
TkvRefNode* TkvRefTree::AddRefToDepTree(TkvRefNode* nParent, TkvPasBaseObject* aRef) {
  TkvRefNode* lineRow = nullptr;
  Guard("AddRefToDepTree", DISPLAY_TYPE::dsWarning, [&] {
    if (!nParent || !aRef || !aRef->token || !aRef->FFile) return;
    const std::string routine = aRef->FParent ? aRef->FParent->Name() : std::string();
    TkvRefNode* routineRow = FindRefNodeByName(nParent, routine);
    if (!routineRow) routineRow = AddRow(nParent, {routine, true, 3, nullptr, 0, ""});
    lineRow = FindRefNodeByObject(routineRow, aRef);
    if (lineRow)
      ++lineRow->Rec.Count;
    else
      lineRow = AddRow(routineRow, {UseLineText(aRef, false), false, 4, aRef, 1, ""});
    // Raises each grouping row from the routine up to the top row by one. FRoot is only the holder
    // and has no count to keep, so the walk stops there.
    for (TkvRefNode* row = routineRow; row && row != &FRoot; row = row->Parent) ++row->Rec.Count;
  });
  return lineRow;
}

// With a null file no top row is made and the tree stays empty. With `aByObjects` the rows run
// object, file, routine, line; otherwise ByUnits puts the using units first.
void TkvRefTree::ShowCodeReference(TkvPasFile* kvPasFile, bool aByObjects) {
  Clear();
  Guard("ShowCodeReference", DISPLAY_TYPE::dsError, [&] {
    TkvRefNode* root = AddUnitToRefTree(&FRoot, kvPasFile);
    if (!root) return;
    // Set back from RefCount(), since the builders below add one for each use they list and would
    // otherwise count on top of it.
    root->Rec.Count = 0;
    if (!aByObjects) return ByUnits(root, kvPasFile);
    for (TkvPasBaseObject* object : kvPasFile->RefList) {
      TkvRefNode* objectRow = AddObjectToRefTree(root, object);
      for (TkvPasBaseObject* ref : object->RefList) AddRefToRefTree(objectRow, ref);
    }
  });
}

// Builds unit, used object, using object and line rows below the top row.
void TkvRefTree::ByUnits(TkvRefNode* aRoot, TkvPasFile* kvPasFile) {
  // Units that refer to this file get their rows first, so one without any listed use still shows,
  // with a count of 0.
  for (TkvPasFile* user : kvPasFile->RefUnits) {
    if (TkvRefNode* row = AddUnitToRefTree(aRoot, user)) {
      row->Rec.Count = 0;
      row->Rec.Level = 1;
    }
  }
  for (TkvPasBaseObject* object : kvPasFile->RefList) {
    for (TkvPasBaseObject* ref : object->RefList) {
      if (!ref->token || !ref->FFile) continue;
      const TkvPasUnit* unit = ref->FFile->FUnit.get();
      // Units are matched by trimmed name, the same text AddUnitToRefTree gives the row. A using
      // unit absent from RefUnits gets its row at its first use.
      TkvRefNode* unitRow = FindRefNodeByName(aRoot, unit ? Trim(unit->Name()) : std::string());
      if (!unitRow && (unitRow = AddUnitToRefTree(aRoot, ref->FFile))) {
        unitRow->Rec.Count = 0;
        unitRow->Rec.Level = 1;
      }
      if (!unitRow) continue;
      TkvRefNode* objectRow = FindRefNodeByObject(unitRow, object);
      if (!objectRow && (objectRow = AddObjectToRefTree(unitRow, object))) objectRow->Rec.Count = 0;
      if (!objectRow) continue;
      objectRow->Rec.Level = 2;
      TkvPasBaseObject* parent = ref->FParent;
      // The unit and object rows made so far stay, but nothing is counted, as the counts rise
      // together at the end of the loop body.
      if (!parent) continue;
      TkvRefNode* parentRow = FindRefNodeByObject(objectRow, parent);
      if (!parentRow && (parentRow = AddObjectToRefTree(objectRow, parent)))
        parentRow->Rec.Count = 0;
      if (!parentRow) continue;
      parentRow->Rec.Level = 3;
      if (TkvRefNode* lineRow = FindRefNodeByObject(parentRow, ref))
        ++lineRow->Rec.Count;
      else
        AddRow(parentRow, {UseLineText(ref, false), false, 4, ref, 1, ""});
      // One listed use raises all four grouping rows by one; the line row has its own count.
      for (TkvRefNode* row : {objectRow, unitRow, parentRow, aRoot}) ++row->Rec.Count;
    }
  }
}

// Lists, for each unit in the interface uses list, the objects used from it and where this file
// uses them.
void TkvRefTree::ShowCodeDepend(TkvPasFile* kvPasFile) {
  Clear();
  Guard("ShowCodeDepend", DISPLAY_TYPE::dsError, [&] {
    TkvRefNode* root = AddUnitToRefTree(&FRoot, kvPasFile);
    if (!root) return;
    root->Rec.Count = 0;
    root->Rec.Level = 0;
    // Without an interface part the view consists of the top row alone.
    if (!kvPasFile->FInterface) return;
    for (const auto& entry : kvPasFile->FInterface->UsesList) {
      TkvRefNode* unitRow = AddUnitToRefTree(root, entry->ObjectFile);
      // An entry without an ObjectFile gives no row and is passed over with its used objects.
      if (!unitRow) continue;
      unitRow->Rec.Count = 0;
      unitRow->Rec.Level = 1;
      for (const auto& used : entry->UsedRefList) {
        TkvPasBaseObject* object = used;
        TkvRefNode* objectRow = AddObjectToRefTree(unitRow, object);
        if (!objectRow) continue;
        objectRow->Rec.Level = 2;
        objectRow->Rec.Count = 0;
        // An object's RefList can hold uses from other files; this view keeps those made in
        // `kvPasFile`.
        for (TkvPasBaseObject* ref : object->RefList)
          if (ref->FFile == kvPasFile) AddRefToDepTree(objectRow, ref);
      }
    }
  });
}

// Searches the units of the run for declarations that match in name, type and object type. All
// matches go below one top row, which stays with a count of 0 if there are none.
void TkvRefTree::ShowCodeObjectRef(TkvRun& aRun, const std::string& aObjName,
                                   const std::string& aFType, const std::string& aFObjectType) {
  Clear();
  FExpandAll = true;
  Guard("ShowCodeObjectRef", DISPLAY_TYPE::dsError, [&] {
    TkvRefNode* root = AddRow(&FRoot, {aObjName, true, 1, nullptr, 0, "Root Object"});
    for (const auto& file : aRun.GlobalUnitList) {
      for (TkvPasBaseObject* object : file->RefList) {
        if (!SameText(object->Name(), aObjName) || !SameText(object->FType, aFType) ||
            !SameText(object->FObjectType, aFObjectType))
          continue;
        TkvRefNode* objectRow = AddObjectToRefTree(root, object);
        for (TkvPasBaseObject* ref : object->RefList) AddRefToRefTree(objectRow, ref);
      }
    }
  });
}

// Works like ShowCodeObjectRef but reads each file's DataList and matches on name and object type
// only.
void TkvRefTree::ShowCodeDataRef(TkvRun& aRun, const std::string& aObjName,
                                 const std::string& aFObjectType) {
  Clear();
  FExpandAll = true;
  Guard("ShowCodeDataRef", DISPLAY_TYPE::dsError, [&] {
    TkvRefNode* root = AddRow(&FRoot, {aObjName, true, 1, nullptr, 0, ""});
    for (const auto& file : aRun.GlobalUnitList) {
      for (const auto& data : file->DataList) {
        if (!SameText(data->Name(), aObjName) || !SameText(data->FObjectType, aFObjectType))
          continue;
        TkvRefNode* objectRow = AddObjectToRefTree(root, data.get());
        for (TkvPasBaseObject* ref : data->RefList) AddRefToRefTree(objectRow, ref);
      }
    }
  });
}

// The name "Undefined Objects" asks for all records; any other name shows just the records that
// bear it.
void TkvRefTree::ShowCodeUndef(TkvRun& aRun, const std::string& aObjName) {
  Clear();
  FExpandAll = true;
  Guard("ShowCodeUndef", DISPLAY_TYPE::dsError, [&] {
    const TkvPasBaseObjectList* list = aRun.GlobalUndefList.get();
    const int32_t records = list ? int32_t(list->Count()) : 0;
    TkvRefNode* root = AddRow(&FRoot, {aObjName, true, 0, nullptr, 0, ""});
    const bool all = SameText(aObjName, "Undefined Objects");
    int32_t names = 0, uses = 0;
    for (int32_t i = 0; i < records; ++i) {
      TkvPasBaseObject* record = (*list)[size_t(i)];
      const bool same = SameText(record->Name(), aObjName);
      if (!same && !all) continue;
      // For a single name the top row stands for the record itself, so its uses hang directly
      // below; otherwise each record gets a row of its own.
      TkvRefNode* row = same ? root : AddRow(root, {record->Name(), true, 2, nullptr, 0, ""});
      for (TkvPasBaseObject* ref : record->RefList) AddRefToRefTree(row, ref);
      // A name's row counts its uses; the root of all names counts the names.
      row->Rec.Count = int32_t(record->RefList.size());
      ++names;
      uses += row->Rec.Count;
    }
    // Replaces what AddRefToRefTree added to the top row on the way. Two records with 3 and 2 uses
    // give 2 in the view of all names; if both bear the name asked for, they give 5.
    root->Rec.Count = all ? names : uses;
  });
}

// The top row stands for the missing unit itself when its name is asked for, and groups one row
// per unit for "Missing Units".
void TkvMissTree::ShowCodeMiss(TkvRun& aRun, const std::string& aObjName) {
  Clear();
  try {
    TkvMissNode* root = FRoot.AddChild({aObjName, 0, 0, nullptr});
    const bool all = SameText(aObjName, "Missing Units");
    int32_t total = 0;
    for (const auto& missing : aRun.GlobalMissUnitList) {
      const bool same = SameText(missing->FileName, aObjName);
      if (!same && !all) continue;
      TkvMissNode* row = same ? root : root->AddChild({missing->FileName, 0, 1, nullptr});
      row->Rec.Count = int32_t(missing->RefList.size());
      total += row->Rec.Count;
      for (TkvPasFile* file : missing->RefList) row->AddChild({file->FileName, 0, 2, file});
    }
    // In both forms this is the sum of the referring files: two units named by 3 and 1 files give
    // 4, not 2.
    root->Rec.Count = total;
  } catch (const std::exception& e) {
    LogRefFailure(FLog, "ShowCodeMiss", e, DISPLAY_TYPE::dsError);
  }
}

}  // namespace korvane
