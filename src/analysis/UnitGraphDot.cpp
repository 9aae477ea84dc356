/*
 * Writes a unit graph as DOT text in one pass: graph defaults, a cluster per cycle, then the nodes
 * and the edges. Nodes are referred to by their quoted names, which works because AddNode keeps
 * names unique, while the ids carry positions in Nodes and Edges. FindUnitCycles supplies the
 * boxes and the red edges; ImpliedUses is consulted only for large graphs.
 */
#include "analysis/UnitGraphDot.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "analysis/GraphvizRender.h"
#include "analysis/UnitCycles.h"

namespace korvane {

namespace {

// A DOT string literal.
std::string Quoted(const std::string& aText) {
  std::string out = "\"";
  for (char c : aText) {
    // Backslashes are doubled so that DOT does not read those of a Windows path as escapes:
    // C:\a.pas becomes C:\\a.pas.
    if (c == '"' || c == '\\') out.push_back('\\');
    if (c == '\n' || c == '\r') c = ' ';
    out.push_back(c);
  }
  out.push_back('"');
  return out;
}

}  // namespace

double UnitEdgeWidth(int32_t aReferences) {
  // No references give 1.0, 7 give 2.0 (log2 of 8 is 3), and from 511 on the width stays at 4.0.
  // Negative counts are taken as 0, which keeps the logarithm defined.
  return 1.0 + std::min(3.0, std::log2(1.0 + std::max(aReferences, 0)) / 3.0);
}

const char* UnitKindColor(TkvUnitKind aKind) {
  switch (aKind) {
    case TkvUnitKind::Project:
      return "#ffd166";
    case TkvUnitKind::Local:
      return "#a8dadc";
    case TkvUnitKind::Library:
      return "#b7e4c7";
    case TkvUnitKind::System:
      return "#dee2e6";
    case TkvUnitKind::Missing:
      return "#ffffff";
  }
  return "#ffffff";
}

std::string UnitGraphToDot(const TkvUnitGraph& aGraph) {
  const std::vector<TkvUnitCycle> cycles = FindUnitCycles(aGraph);
  // dot routes edges that do not decide the layers in wide detours, so they
  // are marked only where RenderDot leaves them out of the layout. There the
  // crossing reduction and the network simplex passes are also cut short:
  // at full length they take minutes.
  const bool large = aGraph.Edges.size() > kLargeGraphEdges;
  const std::vector<bool> implied =
      large ? ImpliedUses(aGraph) : std::vector<bool>(aGraph.Edges.size(), false);
  // npos marks a unit outside every cycle.
  std::vector<size_t> cycleOf(aGraph.Nodes.size(), TkvUnitGraph::npos);
  for (size_t c = 0; c < cycles.size(); ++c)
    for (size_t n : cycles[c].Units) cycleOf[n] = c;

  std::string dot = "digraph units {\n";
  dot += "  graph [rankdir=TB, nodesep=0.25, ranksep=0.6, fontname=\"Helvetica\", fontsize=10";
  if (large) dot += ", mclimit=0.05, nslimit=1, nslimit1=1";
  dot += "];\n";
  dot +=
      "  node [shape=box, style=\"rounded,filled\", fontname=\"Helvetica\", fontsize=10, "
      "height=0.3, margin=\"0.08,0.03\"];\n";
  dot += "  edge [arrowsize=0.6, color=\"#6c757d\"];\n";

  for (size_t c = 0; c < cycles.size(); ++c) {
    // A unit that uses itself gets no box, but its edge is still coloured through cycleOf. The
    // numbers of the boxes can therefore have gaps.
    if (cycles[c].Units.size() < 2) continue;
    // Graphviz draws a box only for subgraphs whose name starts with "cluster".
    dot += "  subgraph " + Quoted("cluster_cycle" + std::to_string(c + 1)) +
           " {\n    graph [style=\"rounded,dashed\", color=\"" + kCycleColor +
           "\", label=" + Quoted("cycle " + std::to_string(c + 1)) + ", fontcolor=\"" +
           kCycleColor + "\"];\n";
    for (size_t n : cycles[c].Units) dot += "    " + Quoted(aGraph.Nodes[n].Name) + ";\n";
    dot += "  }\n";
  }

  for (size_t i = 0; i < aGraph.Nodes.size(); ++i) {
    const TkvUnitNode& node = aGraph.Nodes[i];
    // Adds attributes to a node that a cluster may already have listed; it stays in that cluster.
    dot += "  " + Quoted(node.Name) + " [id=\"n" + std::to_string(i) + "\", fillcolor=\"" +
           UnitKindColor(node.Kind) + "\", tooltip=" +
           Quoted(node.FileName.empty() ? node.Name + " (missing)" : node.FileName);
    if (node.Kind == TkvUnitKind::Missing)
      dot += std::string(", style=\"rounded,dashed,filled\", color=\"") + kCycleColor +
             "\", fontcolor=\"" + kCycleColor + "\"";
    dot += "];\n";
  }

  char width[32];
  for (size_t i = 0; i < aGraph.Edges.size(); ++i) {
    const TkvUnitEdge& e = aGraph.Edges[i];
    // Without the npos test, two units outside any cycle would compare equal and their edge would
    // be drawn as part of one.
    const bool inCycle = cycleOf[e.From] != TkvUnitGraph::npos && cycleOf[e.From] == cycleOf[e.To];
    std::snprintf(width, sizeof width, "%.2f", UnitEdgeWidth(e.References));
    dot += "  " + Quoted(aGraph.Nodes[e.From].Name) + " -> " + Quoted(aGraph.Nodes[e.To].Name) +
           " [id=\"e" + std::to_string(i) + "\", penwidth=" + width;
    if (!e.Interface) dot += ", style=dashed";
    if (implied[i]) dot += ", constraint=false";
    if (inCycle) dot += std::string(", color=\"") + kCycleColor + "\"";
    dot += ", tooltip=" +
           Quoted(aGraph.Nodes[e.From].Name + " uses " + aGraph.Nodes[e.To].Name + " (" +
                  (e.Interface ? "interface" : "implementation") + ", " +
                  std::to_string(e.References) + " references)") +
           "];\n";
  }
  dot += "}\n";
  return dot;
}

}  // namespace korvane
