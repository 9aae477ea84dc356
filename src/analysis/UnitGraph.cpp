/*
 * Turns the uses clauses of an analysed run into a directed graph, then cuts it down, layers it
 * and marks its redundant edges. BuildUnitGraph and FilterUnitGraph both fill their result through
 * AddNode and AddEdge, which merge duplicates by folded name and by packed key. Positions in Nodes
 * serve as ids in the edges and in both indexes, so a node may be replaced in place but not moved,
 * and positions in a filtered graph differ from those in its source. UnitLayers and ImpliedUses
 * collapse cycles with StrongComponents and need its used-before-users order to finish in one
 * pass.
 */
#include "analysis/UnitGraph.h"

#include <algorithm>
#include <deque>

#include "analysis/UnitCycles.h"
#include "log/CaseText.h"
#include "log/FilePaths.h"
#include "pascal/model/PasObjects.h"
#include "pascal/run/Run.h"
#include "pascal/source/PasFile.h"

namespace korvane {

namespace {

// The order of the tests is the precedence: a file flagged both project and main is Project, one
// flagged both main and library is Local.
TkvUnitKind KindOf(const TkvPasFile& aFile) {
  if (aFile.IsProjectFile) return TkvUnitKind::Project;
  if (aFile.IsMainFile || aFile.IsBaseCodeFile) return TkvUnitKind::Local;
  if (aFile.IsLibraryFile) return TkvUnitKind::Library;
  if (aFile.IsSystemFile) return TkvUnitKind::System;
  // A file the loader placed nowhere else was found beside the project.
  return TkvUnitKind::Local;
}

// Can be called for every mention of a file, since AddNode returns the existing position when the
// name is already known.
size_t NodeOfFile(TkvUnitGraph& aGraph, const TkvPasFile& aFile) {
  TkvUnitNode node;
  node.Name = UnitNameOf(aFile);
  node.Kind = KindOf(aFile);
  node.FileName = aFile.FileName;
  // The graph only borrows the file and does not keep it alive.
  node.File = const_cast<TkvPasFile*>(&aFile);
  return aGraph.AddNode(std::move(node));
}

void AddUses(TkvUnitGraph& aGraph, size_t aFrom, const TkvPasUsesList& aList, bool aInterface) {
  for (const auto& entry : aList) {
    size_t to;
    if (entry->ObjectFile) {
      to = NodeOfFile(aGraph, *entry->ObjectFile);
    } else if (!entry->IsMiss) {
      continue;  // never looked for (loading was off): nothing is known of it
    } else {
      // Kind and File keep their defaults, Missing and nullptr, which is what lets AddNode replace
      // this node if the unit turns up later.
      TkvUnitNode missing;
      missing.Name = entry->FName;
      to = aGraph.AddNode(std::move(missing));
    }
    aGraph.AddEdge(aFrom, to, aInterface, entry->UsedRefCount);
  }
}

bool InScope(TkvUnitKind aKind, TkvGraphScope aScope) {
  switch (aKind) {
    case TkvUnitKind::Project:
    case TkvUnitKind::Local:
      return true;
    case TkvUnitKind::Library:
      return aScope != TkvGraphScope::Own;
    case TkvUnitKind::System:
      return aScope == TkvGraphScope::All;
    case TkvUnitKind::Missing:
      return false;  // kept only for a unit that uses it
  }
  return false;
}

// The nodes within `aDepth` uses of `aFocus`, either way, among `aKept`.
void KeepNeighbourhood(const TkvUnitGraph& aGraph, size_t aFocus, int32_t aDepth,
                       std::vector<bool>& aKept) {
  // Each edge is entered at both ends, so the walk goes to users as well as used units. Edges with
  // an end outside aKept are dropped, so no path leads through a filtered unit.
  std::vector<std::vector<size_t>> near(aGraph.Nodes.size());
  for (const TkvUnitEdge& e : aGraph.Edges) {
    if (!aKept[e.From] || !aKept[e.To]) continue;
    near[e.From].push_back(e.To);
    near[e.To].push_back(e.From);
  }
  std::vector<int32_t> distance(aGraph.Nodes.size(), -1);
  std::deque<size_t> queue{aFocus};
  distance[aFocus] = 0;
  while (!queue.empty()) {
    const size_t n = queue.front();
    queue.pop_front();
    // A node at the limit is kept but not expanded: with depth 1 the focus has distance 0, its
    // neighbours 1, and the walk stops there.
    if (distance[n] >= aDepth) continue;
    for (size_t m : near[n])
      if (distance[m] < 0) {
        distance[m] = distance[n] + 1;
        queue.push_back(m);
      }
  }
  // Narrows aKept and cannot widen it: a unit that was not kept has no entry in `near`, and the
  // caller has checked the focus.
  for (size_t i = 0; i < aKept.size(); ++i) aKept[i] = distance[i] >= 0;
}

}  // namespace

std::string UnitNameOf(const TkvPasFile& aFile) {
  if (aFile.FUnit && !aFile.FUnit->FName.empty()) return aFile.FUnit->FName;
  return ChangeFileExt(ExtractFileName(aFile.FileName), "");
}

const char* UnitKindName(TkvUnitKind aKind) {
  switch (aKind) {
    case TkvUnitKind::Project:
      return "project";
    case TkvUnitKind::Local:
      return "local";
    case TkvUnitKind::Library:
      return "library";
    case TkvUnitKind::System:
      return "system";
    case TkvUnitKind::Missing:
      return "missing";
  }
  return "";
}

const char* GraphScopeName(TkvGraphScope aScope) {
  switch (aScope) {
    case TkvGraphScope::Own:
      return "own";
    case TkvGraphScope::Libraries:
      return "libraries";
    case TkvGraphScope::All:
      return "all";
  }
  return "";
}

// Leaves aScope untouched when no name matches, so a caller's default survives.
bool GraphScopeByName(std::string_view aName, TkvGraphScope& aScope) {
  for (TkvGraphScope s : {TkvGraphScope::Own, TkvGraphScope::Libraries, TkvGraphScope::All})
    if (SameText(aName, GraphScopeName(s))) {
      aScope = s;
      return true;
    }
  return false;
}

size_t TkvUnitGraph::Find(std::string_view aName) const {
  auto it = FByName.find(FoldCase(aName));
  return it == FByName.end() ? npos : it->second;
}

size_t TkvUnitGraph::AddNode(TkvUnitNode aNode) {
  // The index entry is made with the position the push_back below fills. For a known name emplace
  // changes nothing, and a missing node is overwritten in its old position, so edges that already
  // point there stay right.
  auto [it, added] = FByName.emplace(FoldCase(aNode.Name), Nodes.size());
  if (added)
    Nodes.push_back(std::move(aNode));
  else if (Nodes[it->second].Kind == TkvUnitKind::Missing && aNode.File)
    Nodes[it->second] = std::move(aNode);  // one project missed what another found
  return it->second;
}

void TkvUnitGraph::AddEdge(size_t aFrom, size_t aTo, bool aInterface, int32_t aReferences) {
  // Bit 0 holds the clause, bits 1 to 32 aTo, the bits above aFrom: 2 using 3 in its interface
  // gives (2 << 33) + 6 + 1. Keys stay distinct while aTo is below 2^32 and aFrom below 2^31. The
  // same pair may have two edges, one per clause.
  const uint64_t key = (uint64_t(aFrom) << 33) | (uint64_t(aTo) << 1) | (aInterface ? 1 : 0);
  auto [it, added] = FByEnds.emplace(key, Edges.size());
  if (added)
    Edges.push_back({aFrom, aTo, aInterface, aReferences});
  else
    Edges[it->second].References += aReferences;
}

TkvUnitGraph BuildUnitGraph(const TkvRun& aRun) {
  TkvUnitGraph graph;
  for (const auto& file : aRun.GlobalUnitList) {
    if (!file->FUnit) continue;
    const size_t from = NodeOfFile(graph, *file);
    if (file->FInterface) AddUses(graph, from, file->FInterface->UsesList, true);
    if (file->FImplementation) AddUses(graph, from, file->FImplementation->UsesList, false);
  }
  return graph;
}

TkvUnitGraph FilterUnitGraph(const TkvUnitGraph& aGraph, const TkvGraphFilter& aFilter) {
  std::vector<bool> kept(aGraph.Nodes.size());
  for (size_t i = 0; i < kept.size(); ++i) kept[i] = InScope(aGraph.Nodes[i].Kind, aFilter.Scope);
  // Runs before the focus step, so a missing unit can itself be the focus or count as a neighbour.
  for (const TkvUnitEdge& e : aGraph.Edges)
    if (kept[e.From] && aGraph.Nodes[e.To].Kind == TkvUnitKind::Missing) kept[e.To] = true;
  if (!aFilter.Focus.empty()) {
    const size_t focus = aGraph.Find(aFilter.Focus);
    // A focus that exists but lies outside the scope also gives an empty graph.
    if (focus == TkvUnitGraph::npos || !kept[focus]) return {};
    KeepNeighbourhood(aGraph, focus, std::max(aFilter.Depth, 0), kept);
  }
  TkvUnitGraph out;
  // Maps old positions to new ones: if 0 and 2 are kept, 2 becomes 1.
  std::vector<size_t> position(aGraph.Nodes.size(), TkvUnitGraph::npos);
  for (size_t i = 0; i < kept.size(); ++i)
    if (kept[i]) position[i] = out.AddNode(aGraph.Nodes[i]);
  for (const TkvUnitEdge& e : aGraph.Edges)
    if (kept[e.From] && kept[e.To])
      out.AddEdge(position[e.From], position[e.To], e.Interface, e.References);
  return out;
}

std::vector<std::vector<size_t>> UnitLayers(const TkvUnitGraph& aGraph) {
  const TkvUnitComponents components = StrongComponents(aGraph);
  std::vector<std::vector<size_t>> uses(components.Members.size());
  for (const TkvUnitEdge& e : aGraph.Edges) {
    const size_t from = components.ComponentOf[e.From], to = components.ComponentOf[e.To];
    // A use inside a component is dropped, or the component would have to sit above itself.
    if (from != to) uses[from].push_back(to);
  }
  // Components come used before users, so what a component uses is placed.
  std::vector<size_t> layerOf(components.Members.size(), 0);
  size_t top = 0;
  for (size_t c = 0; c < components.Members.size(); ++c) {
    // The highest used unit decides: using layers 0 and 2 gives layer 3.
    for (size_t used : uses[c]) layerOf[c] = std::max(layerOf[c], layerOf[used] + 1);
    top = std::max(top, layerOf[c]);
  }
  // `top` is 0 for an empty graph too, so that case is split off to return no layers instead of
  // one empty layer.
  std::vector<std::vector<size_t>> layers(aGraph.Nodes.empty() ? 0 : top + 1);
  for (size_t n = 0; n < aGraph.Nodes.size(); ++n)
    layers[layerOf[components.ComponentOf[n]]].push_back(n);
  return layers;
}

std::vector<bool> ImpliedUses(const TkvUnitGraph& aGraph) {
  const TkvUnitComponents components = StrongComponents(aGraph);
  const size_t count = components.Members.size(), words = (count + 63) / 64;
  std::vector<std::vector<size_t>> uses(count);
  for (const TkvUnitEdge& e : aGraph.Edges) {
    const size_t from = components.ComponentOf[e.From], to = components.ComponentOf[e.To];
    if (from != to) uses[from].push_back(to);
  }
  // What each component reaches through one use or more; components come
  // used before users, so the used ones are complete when a user is built.
  std::vector<std::vector<uint64_t>> reach(count, std::vector<uint64_t>(words, 0));
  const auto reaches = [&](size_t from, size_t to) {
    return (reach[from][to / 64] >> (to % 64)) & 1;
  };
  for (size_t c = 0; c < count; ++c)
    for (size_t used : uses[c]) {
      // One bit per component: 70 is bit 6 of word 1.
      reach[c][used / 64] |= uint64_t(1) << (used % 64);
      for (size_t w = 0; w < words; ++w) reach[c][w] |= reach[used][w];
    }
  std::vector<bool> implied(aGraph.Edges.size(), false);
  for (size_t i = 0; i < aGraph.Edges.size(); ++i) {
    const size_t from = components.ComponentOf[aGraph.Edges[i].From];
    const size_t to = components.ComponentOf[aGraph.Edges[i].To];
    if (from == to) continue;
    // If A uses B and C, and B uses C, only A's use of C is implied. Skipping `to` itself keeps an
    // interface and an implementation use of the same unit from implying each other.
    for (size_t via : uses[from])
      if (via != to && reaches(via, to)) {
        implied[i] = true;
        break;
      }
  }
  return implied;
}

}  // namespace korvane
