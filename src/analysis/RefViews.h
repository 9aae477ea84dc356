#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace korvane {

class TKVDisplay;
class TkvDFMUnitList;
class TkvRun;

// The reference pages one view of the analysis can be listed from.
enum class TkvRefPage : uint8_t {
  References,
  Dependencies,
  ObjectRef,
  Undefined,
  Missing,
  Data,
  DFMRef
};

// The page of a command-line page name ("references", "dependencies",
// "object-ref", "undefined", "missing", "data", "dfm-ref"); false for any
// other name.
bool RefPageByName(std::string_view aName, TkvRefPage& aPage);

// Builds the page for `aTarget` and appends its rows in the export form,
// four blanks per depth level, line rows only with `aIncludeLines`. The
// target names a source file (by path or by name) for References and
// Dependencies, "NAME:TYPE:OBJECTTYPE" for Object Ref, "TEXT:KIND" for a
// literal, "NAME:KIND" for DFM Reference and a name otherwise. The
// References page is ordered by the using units, or by the used objects
// with `aByObjects`. Returns false with `aError` set when the target names
// nothing the page can show.
bool ListRefView(TkvRun& aRun, const TkvDFMUnitList& aForms, TkvRefPage aPage,
                 const std::string& aTarget, bool aIncludeLines, TKVDisplay* aLog,
                 std::vector<std::string>& aLines, std::string& aError, bool aByObjects = false);

}  // namespace korvane
