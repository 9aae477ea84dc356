#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "analysis/UnitGraph.h"

namespace korvane {

// The strongly connected components of a unit graph: every node belongs to
// exactly one. Components come used before users: a component is listed
// after every component its units use.
struct TkvUnitComponents {
  std::vector<std::vector<size_t>> Members;  // each in node order
  std::vector<size_t> ComponentOf;           // per node, index into Members
};
TkvUnitComponents StrongComponents(const TkvUnitGraph& aGraph);

// A set of units that use each other in a ring.
struct TkvUnitCycle {
  // The component's units, in node order.
  std::vector<size_t> Units;
  // A shortest ring through the component: each unit uses the next, the
  // last uses the first. Of equal rings, the one starting at the earliest
  // node.
  std::vector<size_t> ShortestCycle;
  // No step of that ring is an interface use. (A ring of interface uses
  // only does not compile; one implementation use anywhere makes it legal.)
  bool ImplementationOnly = false;
};

// The components that hold a cycle (two units or more, or one that uses
// itself), in the order of StrongComponents.
std::vector<TkvUnitCycle> FindUnitCycles(const TkvUnitGraph& aGraph);

}  // namespace korvane
