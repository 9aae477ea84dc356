#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "analysis/ReportTree.h"

namespace korvane {

class TkvPasFile;
class TkvDFMFile;

// The record of a row in the file, missing-unit, undefined-name and form
// reports. A new row starts with every field zero or empty.
struct TFileNodeRec {
  std::string Name;
  // Full path of the row's file, or a heading's text; rows are found by it.
  std::string FileName;
  int32_t Count = 0;
  int32_t Loc = 0;
  int32_t RefCount = 0;
  // Set on project and heading rows; path look-ups match on it.
  bool Meta = false;
  int32_t Level = 0;
  TkvPasFile* PasFile = nullptr;
  TkvDFMFile* DFMObject = nullptr;
  int Depth = 0;
  std::string Source;
  std::string FileType;
  bool IsDecompiled = false;
  std::string FileDCU;
  int32_t Sequence = 0;
};

using TFileRow = TkvRecordRow<TFileNodeRec>;

inline TFileNodeRec& FileRec(TkvReportRow& aRow) {
  return RecordOf<TFileNodeRec>(aRow);
}
inline const TFileNodeRec& FileRec(const TkvReportRow& aRow) {
  return RecordOf<TFileNodeRec>(aRow);
}

// The part of a path after its last slash or backslash.
std::string ExtractFileName(std::string_view aPath);
// The extension with its dot ("" when none), as written.
std::string ExtractFileExt(std::string_view aPath);

// Row helpers shared by the file, code-object and form reports. `Node` is
// the parent row (nullptr or the root for the top level). Failures are
// logged through the tree's display at dsError with the helper's name, and
// the adding helpers then return nullptr.

// A heading or project row: Name is the file-name part of `aText`,
// FileName is `aText`.
TkvReportRow* AddParentToTreeList(TkvReportTree& vst, TkvReportRow* Node, const std::string& aText,
                                  int32_t aLevel);
// A row made by text only: Name is `aText`, FileName stays empty.
TkvReportRow* AddItemToTreeList(TkvReportTree& vst, TkvReportRow* Node, const std::string& aText,
                                int32_t aLevel);
// A file row; Sequence is the tree's row count after the append.
TkvReportRow* AddFileItemToTreeList(TkvReportTree& vst, TkvReportRow* Node,
                                    const std::string& aFileName, int32_t aLevel);
// A row for a source file with its lines and references; nullptr for no file.
TkvReportRow* AddUnitToTreeList(TkvReportTree& vst, TkvReportRow* Node, TkvPasFile* kvUnit,
                                int32_t aLevel);
// The first row in pre-order of the subtree from `aParentNode` (itself
// included) with FileName `aText` (case ignored) and Meta `aMeta`.
TkvReportRow* FindUnitNodeByFileName(TkvReportTree& vst, TkvReportRow* aParentNode,
                                     const std::string& aText, bool aMeta);
// The first direct child of `aParentNode` named `aText` (case ignored).
TkvReportRow* FindUnitNodeByName(TkvReportTree& vst, TkvReportRow* aParentNode,
                                 const std::string& aText);
// Zeroes Count, Loc and RefCount of the row and every row below it.
void ResetTreeCounters(TkvReportTree& vst, TkvReportRow* aParentNode);

// Renames a row, keeping it findable by its new name.
void SetRowName(TkvReportTree& vst, TkvReportRow* aRow, const std::string& aName);

// What a double-click on a file row opens: the source file, the form file,
// or nothing (both nullptr).
struct TFileRowTarget {
  TkvPasFile* PasFile = nullptr;
  TkvDFMFile* DFMObject = nullptr;
};
TFileRowTarget FileRowTarget(const TkvReportRow* aRow);

}  // namespace korvane
