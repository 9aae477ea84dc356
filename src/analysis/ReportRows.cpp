/*
 * Creates, finds and updates the file rows of a report tree. The Add functions go through NewRow,
 * which fills the record and registers its name and path as look-up keys; the Find functions
 * search by those keys. Functions that catch an exception log it on the tree's display, and those
 * that return a row then give nullptr. FileRowTarget turns a row back into the source or form
 * object it stands for.
 */
#include "analysis/ReportRows.h"

#include <exception>

#include "log/KvDisplay.h"
#include "pascal/source/PasFile.h"

namespace korvane {

namespace {

void LogFailure(const TkvReportTree& vst, const char* aName, const std::exception& e) {
  TKVDisplay* display = vst.Display();
  if (display && display->Passes(DISPLAY_TYPE::dsError))
    display->Display(std::string(aName) + ": " + e.what(), DISPLAY_TYPE::dsError);
}

// A new row with its look-up keys set from the record's name and path.
TkvReportRow* NewRow(TkvReportTree& vst, TkvReportRow* Node, std::string aName,
                     std::string aFileName, int32_t aLevel) {
  // The keys are set apart from the record, so both must be written for the row to be found under
  // its name and path.
  TFileRow* row = vst.AddRow<TFileNodeRec>(Node);
  row->Rec.Name = std::move(aName);
  row->Rec.FileName = std::move(aFileName);
  row->Rec.Level = aLevel;
  vst.SetNameKey(row, row->Rec.Name);
  vst.SetPathKey(row, row->Rec.FileName);
  return row;
}

}  // namespace

// Cuts at either kind of slash. A path without one is returned whole, and one that ends in a slash
// gives an empty name.
std::string ExtractFileName(std::string_view aPath) {
  const size_t slash = aPath.find_last_of("/\\");
  return std::string(slash == std::string_view::npos ? aPath : aPath.substr(slash + 1));
}

std::string ExtractFileExt(std::string_view aPath) {
  // Slashes are searched along with the dot so that a dot in a folder name is not taken: in
  // "src.v2/Main" the last hit is the slash and the result is empty, while "Main.pas" gives
  // ".pas".
  const size_t dot = aPath.find_last_of("./\\");
  if (dot == std::string_view::npos || aPath[dot] != '.') return {};
  return std::string(aPath.substr(dot));
}

// The row shows only the file name but keeps the full text as its path, so it can be found by
// path.
TkvReportRow* AddParentToTreeList(TkvReportTree& vst, TkvReportRow* Node, const std::string& aText,
                                  int32_t aLevel) {
  try {
    return NewRow(vst, Node, ExtractFileName(aText), aText, aLevel);
  } catch (const std::exception& e) {
    LogFailure(vst, "AddParentToTreeList", e);
    return nullptr;
  }
}

// The text becomes the name unchanged, slashes included, and the path stays empty.
TkvReportRow* AddItemToTreeList(TkvReportTree& vst, TkvReportRow* Node, const std::string& aText,
                                int32_t aLevel) {
  try {
    return NewRow(vst, Node, aText, std::string(), aLevel);
  } catch (const std::exception& e) {
    LogFailure(vst, "AddItemToTreeList", e);
    return nullptr;
  }
}

TkvReportRow* AddFileItemToTreeList(TkvReportTree& vst, TkvReportRow* Node,
                                    const std::string& aFileName, int32_t aLevel) {
  try {
    TkvReportRow* row = NewRow(vst, Node, ExtractFileName(aFileName), aFileName, aLevel);
    // Read after NewRow, when the row is already in the tree.
    FileRec(*row).Sequence = static_cast<int32_t>(vst.RowCount());
    return row;
  } catch (const std::exception& e) {
    LogFailure(vst, "AddFileItemToTreeList", e);
    return nullptr;
  }
}

TkvReportRow* AddUnitToTreeList(TkvReportTree& vst, TkvReportRow* Node, TkvPasFile* kvUnit,
                                int32_t aLevel) {
  // A null unit is not treated as a failure: nothing is logged and no row is added.
  if (!kvUnit) return nullptr;
  try {
    TkvReportRow* row =
        NewRow(vst, Node, ExtractFileName(kvUnit->FileName), kvUnit->FileName, aLevel);
    // The line and reference counts are copied as they are now and do not follow later changes to
    // the file. The file itself is kept as a plain pointer and must outlive its use through the
    // row.
    TFileNodeRec& rec = FileRec(*row);
    rec.PasFile = kvUnit;
    rec.Loc = static_cast<int32_t>(kvUnit->Lines.size());
    rec.RefCount = kvUnit->RefCount();
    rec.Sequence = static_cast<int32_t>(vst.RowCount());
    return row;
  } catch (const std::exception& e) {
    LogFailure(vst, "AddUnitToTreeList", e);
    return nullptr;
  }
}

TkvReportRow* FindUnitNodeByFileName(TkvReportTree& vst, TkvReportRow* aParentNode,
                                     const std::string& aText, bool aMeta) {
  try {
    return vst.FindByPath(aParentNode, aText, [aMeta](const TkvReportRow& row) {
      // The parent test comes first because the root row has no file record for FileRec to read.
      return row.Parent() && FileRec(row).Meta == aMeta;
    });
  } catch (const std::exception& e) {
    LogFailure(vst, "FindUnitNodeByFileName", e);
    return nullptr;
  }
}

TkvReportRow* FindUnitNodeByName(TkvReportTree& vst, TkvReportRow* aParentNode,
                                 const std::string& aText) {
  try {
    return vst.FindChildByName(aParentNode, aText);
  } catch (const std::exception& e) {
    LogFailure(vst, "FindUnitNodeByName", e);
    return nullptr;
  }
}

namespace {

// Clears the three counters of a row and of everything below it; names, paths and Sequence stay.
// The root is passed over for want of a record, but its children are still visited.
void ResetRow(TkvReportRow& aRow) {
  if (aRow.Parent()) {
    TFileNodeRec& rec = FileRec(aRow);
    rec.Count = 0;
    rec.Loc = 0;
    rec.RefCount = 0;
  }
  for (TkvReportRow* child : aRow.Children()) ResetRow(*child);
}

}  // namespace

void ResetTreeCounters(TkvReportTree& vst, TkvReportRow* aParentNode) {
  try {
    // A null parent stands for the whole tree.
    ResetRow(aParentNode ? *aParentNode : *vst.Root());
  } catch (const std::exception& e) {
    LogFailure(vst, "ResetTreeCounters", e);
  }
}

// Changes record and key together; with the record alone, FindUnitNodeByName would go on finding
// the row under its old name. The row must be neither null nor the root, and exceptions reach the
// caller.
void SetRowName(TkvReportTree& vst, TkvReportRow* aRow, const std::string& aName) {
  FileRec(*aRow).Name = aName;
  vst.SetNameKey(aRow, aName);
}

// At most one of the two pointers is set, and the path's extension decides which. A row with a
// PasFile but an extension such as ".inc" gives neither, as do a null row and the root.
TFileRowTarget FileRowTarget(const TkvReportRow* aRow) {
  if (!aRow || !aRow->Parent()) return {};
  const TFileNodeRec& rec = FileRec(*aRow);
  const std::string ext = ExtractFileExt(rec.FileName);
  if (rec.PasFile && (CompareText(ext, ".pas") == 0 || CompareText(ext, ".dpr") == 0 ||
                      CompareText(ext, ".dpk") == 0 || CompareText(ext, ".pp") == 0 ||
                      CompareText(ext, ".lpr") == 0))
    return {rec.PasFile, nullptr};
  if (rec.DFMObject && CompareText(ext, ".dfm") == 0) return {nullptr, rec.DFMObject};
  return {};
}

}  // namespace korvane
