#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace korvane {

class TkvPasFile;
class TkvRun;

// Where a unit of the picture comes from.
enum class TkvUnitKind : uint8_t { Project, Local, Library, System, Missing };
// The unit's declared name, or the file's name without folder and extension.
std::string UnitNameOf(const TkvPasFile& aFile);

// "project", "local", "library", "system", "missing".
const char* UnitKindName(TkvUnitKind aKind);

struct TkvUnitNode {
  std::string Name;
  TkvUnitKind Kind = TkvUnitKind::Missing;
  // Empty for a missing unit.
  std::string FileName;
  // The analysed file; nullptr for a missing unit.
  TkvPasFile* File = nullptr;
};

// One uses entry: `From` names `To` in its interface or implementation
// uses clause; `References` counts what `From` refers to through it.
struct TkvUnitEdge {
  size_t From = 0;
  size_t To = 0;
  bool Interface = true;
  int32_t References = 0;
};

// Units as nodes and uses entries as edges.
class TkvUnitGraph {
 public:
  static constexpr size_t npos = static_cast<size_t>(-1);

  std::vector<TkvUnitNode> Nodes;
  std::vector<TkvUnitEdge> Edges;

  // The node named `aName` (case ignored), or npos.
  size_t Find(std::string_view aName) const;
  // Adds a node unless one of that name exists (a found unit replaces a
  // missing one of its name); returns its position.
  size_t AddNode(TkvUnitNode aNode);
  // Adds a use, or adds its references to the same use already there.
  void AddEdge(size_t aFrom, size_t aTo, bool aInterface, int32_t aReferences);

 private:
  std::unordered_map<std::string, size_t> FByName;
  std::unordered_map<uint64_t, size_t> FByEnds;
};

// One node per analysed unit of the run and per unit it could not find,
// one edge per uses entry.
TkvUnitGraph BuildUnitGraph(const TkvRun& aRun);

// Which units a picture holds: the project's own units, or with the
// libraries, or everything; optionally only the units within `Depth` uses
// (either way) of `Focus`.
enum class TkvGraphScope : uint8_t { Own, Libraries, All };
struct TkvGraphFilter {
  TkvGraphScope Scope = TkvGraphScope::Own;
  std::string Focus;
  int32_t Depth = 1;
};
// "own", "libraries", "all".
const char* GraphScopeName(TkvGraphScope aScope);
bool GraphScopeByName(std::string_view aName, TkvGraphScope& aScope);

// The part of `aGraph` that `aFilter` keeps, nodes in their order. A missing
// unit stays when a unit kept uses it. An unknown focus gives an empty graph.
TkvUnitGraph FilterUnitGraph(const TkvUnitGraph& aGraph, const TkvGraphFilter& aFilter);

// Layers bottom first: a unit sits one layer above the highest unit it uses,
// and the units of a cycle share one layer. Each layer in node order.
std::vector<std::vector<size_t>> UnitLayers(const TkvUnitGraph& aGraph);

// Per edge: another chain of uses already leads from its user to the unit it
// uses (so the edge adds nothing to the layering). Uses inside a cycle are
// never implied.
std::vector<bool> ImpliedUses(const TkvUnitGraph& aGraph);

}  // namespace korvane
