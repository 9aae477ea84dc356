#pragma once

#include <cstddef>
#include <string>

namespace korvane {

// Past this many edges dot's crossing reduction takes minutes, so RenderDot
// lays a graph out in two steps (see there).
inline constexpr size_t kLargeGraphEdges = 3000;

// Lays `aDot` out with Graphviz's dot and renders it as `aFormat` ("svg",
// "json", "png", ...). A graph of more than kLargeGraphEdges edges, some
// marked constraint=false, is placed by dot with only the other edges; then
// every edge is drawn straight between the places found. Calls are serialised: Graphviz keeps
// global state. Throws KvError with Graphviz's message when the text does not parse, the layout
// fails or the format is unknown.
std::string RenderDot(const std::string& aDot, const std::string& aFormat);

// Whether Graphviz's own parser reads `aDot`; `aError` gets its message.
bool DotParses(const std::string& aDot, std::string& aError);

}  // namespace korvane
