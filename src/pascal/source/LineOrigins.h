#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "pascal/source/PasLine.h"

namespace korvane {

// Where a line of a file came from: the file on disk (the file itself or an
// include file spliced into it) and the line's 0-based number there.
struct TkvLineOrigin {
  // Empty for the file itself.
  const std::string* IncludePath = nullptr;
  int32_t Line = 0;
};

// Maps the lines of a file with include files spliced in back to the files
// and lines they were read from. A file without includes keeps nothing:
// its line numbers are the lines' own. The marker lines that frame an
// include are given the line of the directive that included it.
class TkvLineOrigins {
 public:
  // Notes an include spliced in between the two marker lines.
  void AddInclude(const TkvPasLine* aStartMarker, const TkvPasLine* aEndMarker,
                  const std::string& aPath);
  // Works the origins out again for the file's lines in their final order.
  void Build(const TkvLineList& aLines);
  // The origin of the line numbered `aLineNum` in the file.
  TkvLineOrigin Of(int32_t aLineNum) const;
  void Clear();

 private:
  struct Span {
    int32_t First;       // the file's line that starts the span
    int32_t Origin;      // index into FPaths, -1 for the file itself
    int32_t SourceLine;  // the line on disk of First
  };
  struct Include {
    int32_t Origin;
    const TkvPasLine* EndMarker;
  };
  std::vector<std::string> FPaths;
  std::unordered_map<const TkvPasLine*, Include> FIncludes;
  std::vector<Span> FSpans;
};

}  // namespace korvane
