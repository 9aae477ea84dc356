#pragma once

#include <cstdint>
#include <exception>
#include <string>
#include <vector>

#include "log/KvDisplay.h"

namespace korvane {

// The report name a viewer export suggests: `aPrefix`, "_", the project
// file name, "_", the object or file name and ".Txt".
std::string ExportFileName(const std::string& aPrefix, const std::string& aProject,
                           const std::string& aName);

// The name part of a Missing Files export: "All Units" for the view of
// every missing unit.
std::string MissingExportName(const std::string& aObjectName);

// Row level of the source-line rows, left out when lines are not exported.
constexpr int32_t kRefLineLevel = 4;
constexpr int32_t kDFMRefLineLevel = 3;

// Appends `Node` and its subtree to `sl`, four blanks per depth level
// before each row's text, `Node` at depth `lvl`. Without `aIncludeLines` a
// row of level `aLineLevel` is skipped with its subtree. A failure is
// logged as "ListTree: " and the lines appended so far stay. `TNode` has
// `Rec.Text`, `Rec.Level` and `Children` (pointers to nodes).
template <class TNode>
void ListTree(const TNode& Node, std::vector<std::string>& sl, int32_t lvl, bool aIncludeLines,
              int32_t aLineLevel, TKVDisplay* aLog) {
  try {
    if (!aIncludeLines && Node.Rec.Level == aLineLevel) return;
    sl.push_back(std::string(size_t(lvl) * 4, ' ') + Node.Rec.Text);
    for (const auto& child : Node.Children)
      ListTree(*child, sl, lvl + 1, aIncludeLines, aLineLevel, aLog);
  } catch (const std::exception& e) {
    if (aLog && aLog->Passes(DISPLAY_TYPE::dsError))
      aLog->Display(std::string("ListTree: ") + e.what(), DISPLAY_TYPE::dsError);
  }
}

// Writes `sl` to `aPath`, CR LF after every line, replacing an existing
// file. The text goes to a temporary file beside it first and is renamed
// into place, so a failed write leaves an older report untouched. Throws
// KvError on failure.
void WriteExportFile(const std::string& aPath, const std::vector<std::string>& sl);

}  // namespace korvane
