#pragma once

#include <nlohmann/json.hpp>

#include <string>

namespace korvane {

class TkvReportTree;

// A report tree as JSON: an array of its top-level rows, each an object with
// "text" (the first column), "static" (the text shown after it, when there
// is one), every further visible column under its header in display order
// (number columns as numbers, blank cells left out) and "children".
nlohmann::ordered_json ReportTreeJson(const TkvReportTree& aTree);

// Source text is 8-bit as read: valid UTF-8 stays as it is, anything else
// is taken as Latin-1, so that every name reaches the JSON output.
std::string JsonText(const std::string& aText);

}  // namespace korvane
