#pragma once

#include <string>

namespace korvane {

// Lays `aDot` out with Graphviz's dot and renders it as `aFormat` ("svg",
// "json", "png", ...). Calls are serialised: Graphviz keeps global state.
// Throws KvError with Graphviz's message when the text does not parse, the
// layout fails or the format is unknown.
std::string RenderDot(const std::string& aDot, const std::string& aFormat);

// Whether Graphviz's own parser reads `aDot`; `aError` gets its message.
bool DotParses(const std::string& aDot, std::string& aError);

}  // namespace korvane
