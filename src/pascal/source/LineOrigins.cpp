/*
 * Maps spliced lines to their sources through spans of consecutive lines. AddInclude records the
 * marker lines, Build walks the final line order with a stack of open files, and Of searches the
 * spans. Build must follow the last AddInclude or reordering, since Of sees only the spans.
 */
#include "pascal/source/LineOrigins.h"

#include <algorithm>

namespace korvane {

void TkvLineOrigins::AddInclude(const TkvPasLine* aStartMarker, const TkvPasLine* aEndMarker,
                                const std::string& aPath) {
  // A file included twice keeps one FPaths entry, so both inclusions share an index.
  auto known = std::find(FPaths.begin(), FPaths.end(), aPath);
  int32_t origin = int32_t(known - FPaths.begin());
  if (known == FPaths.end()) FPaths.push_back(aPath);
  FIncludes[aStartMarker] = {origin, aEndMarker};
}

void TkvLineOrigins::Build(const TkvLineList& aLines) {
  FSpans.clear();
  if (FIncludes.empty()) return;
  struct Open {
    int32_t Origin;
    int32_t Next;  // the next line to read from that file
    const TkvPasLine* EndMarker;
  };
  std::vector<Open> open{{-1, 0, nullptr}};
  auto note = [&](int32_t aLine, int32_t aOrigin, int32_t aSourceLine) {
    if (!FSpans.empty()) {
      const Span& last = FSpans.back();
      if (last.Origin == aOrigin && last.SourceLine + (aLine - last.First) == aSourceLine) return;
    }
    FSpans.push_back({aLine, aOrigin, aSourceLine});
  };
  for (size_t i = 0; i < aLines.size(); ++i) {
    const TkvPasLine* line = aLines[i];
    const Open& top = open.back();
    // A marker stands for the directive's line, the last one read before it.
    const int32_t directiveLine = std::max(0, top.Next - 1);
    if (auto it = FIncludes.find(line); it != FIncludes.end()) {
      note(int32_t(i), top.Origin, directiveLine);
      open.push_back({it->second.Origin, 0, it->second.EndMarker});
    } else if (open.size() > 1 && line == top.EndMarker) {
      open.pop_back();
      const Open& outer = open.back();
      note(int32_t(i), outer.Origin, std::max(0, outer.Next - 1));
    } else {
      note(int32_t(i), top.Origin, open.back().Next++);
    }
  }
}

TkvLineOrigin TkvLineOrigins::Of(int32_t aLineNum) const {
  if (FSpans.empty() || aLineNum < 0) return {nullptr, aLineNum};
  auto after = std::upper_bound(FSpans.begin(), FSpans.end(), aLineNum,
                                [](int32_t line, const Span& s) { return line < s.First; });
  if (after == FSpans.begin()) return {nullptr, aLineNum};
  const Span& span = *(after - 1);
  const std::string* path = span.Origin >= 0 ? &FPaths[size_t(span.Origin)] : nullptr;
  return {path, span.SourceLine + (aLineNum - span.First)};
}

void TkvLineOrigins::Clear() {
  FPaths.clear();
  FIncludes.clear();
  FSpans.clear();
}

}  // namespace korvane
