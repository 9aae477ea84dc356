#pragma once

#include <string>
#include <vector>

#include "log/KvDisplay.h"

namespace korvane {

// Appends to `lbx` every file below `DirName` whose extension (from the last
// ".", dot included) equals `ext` blind to case, or every file when `ext` is
// empty; with `includeDir` each sub-folder is listed too, with a trailing "/",
// just before its own entries. Each folder's entries are taken in name order
// (blind to case), sub-folders searched where they are listed. A folder
// reached twice (through links) is searched once. Folders that cannot be read
// are logged at dsWarning and passed over. `display` may be null.
void FileSearch(const std::string& DirName, const std::string& ext, std::vector<std::string>& lbx,
                bool includeDir, TKVDisplay* display);

// Refills `lbx` with the .dpr files below `aPath` and then the .dpk files,
// each replaced by the .dproj of the same name beside it when there is one;
// leaves it alone when `aPath` is not an existing folder.
void ScanProjectFolder(const std::string& aPath, std::vector<std::string>& lbx,
                       TKVDisplay* display);

}  // namespace korvane
