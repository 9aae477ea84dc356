#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace korvane {

// A unit graph as Graphviz placed it (its "json" output of a graph written
// by UnitGraphToDot), in points with y growing downwards, ready to paint.
struct TkvPoint {
  double X = 0, Y = 0;
};

struct TkvDrawnNode {
  size_t Node = 0;  // position in the unit graph
  TkvPoint Centre;
  double Width = 0, Height = 0;
};

struct TkvDrawnEdge {
  size_t Edge = 0;  // position in the unit graph
  // A cubic Bezier path: the start, then three points per piece.
  std::vector<TkvPoint> Path;
  // The arrowhead's outline at the used unit; empty when none was drawn.
  std::vector<TkvPoint> Arrow;
};

// A cycle's box.
struct TkvDrawnBox {
  std::string Label;
  TkvPoint TopLeft;
  double Width = 0, Height = 0;
};

struct TkvGraphDrawing {
  double Width = 0, Height = 0;
  std::vector<TkvDrawnNode> Nodes;
  std::vector<TkvDrawnEdge> Edges;
  std::vector<TkvDrawnBox> Boxes;
};

// Reads Graphviz's "json" rendering; nodes and edges without our "n…" or
// "e…" ids are left out. Throws KvError when the text is no such drawing.
TkvGraphDrawing ReadGraphvizJson(const std::string& aJson);

}  // namespace korvane
