#pragma once

#include <string>

#include "analysis/UnitGraph.h"

namespace korvane {

// The unit graph in Graphviz's DOT language, laid out top to bottom: units
// above the units they use, node colour by kind, each cycle's units in one
// box with its uses in red, interface uses solid and implementation uses
// dashed, lines wider for more references. Nodes carry id "n<position>" and
// edges "e<position>", so a drawing can be mapped back to the graph. In a
// graph of more than kLargeGraphEdges uses, a use that other uses already
// imply is marked constraint=false: it does not decide the layers.
std::string UnitGraphToDot(const TkvUnitGraph& aGraph);

// The fill colour of a kind's nodes, "#rrggbb".
const char* UnitKindColor(TkvUnitKind aKind);
// The line width of a use with `aReferences` references: wider for more,
// growing slowly so that a heavily used unit does not blot out the picture.
double UnitEdgeWidth(int32_t aReferences);
// The colour of a cycle's uses and box.
inline constexpr const char* kCycleColor = "#d62828";

}  // namespace korvane
