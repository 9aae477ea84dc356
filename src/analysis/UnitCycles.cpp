/*
 * Finds the groups of units that use each other in a circle and picks a shortest ring for each.
 * UsesOf folds the edges into one list of uses per unit, Components splits the units into strongly
 * connected groups, and TRingSearch looks for rings inside one group. FindUnitCycles runs these in
 * that order and marks a ring that has no step in an interface.
 */
#include "analysis/UnitCycles.h"

#include <algorithm>
#include <deque>
#include <limits>

namespace korvane {

namespace {

// Stands for not visited, no predecessor or not reached, and as a limit for no limit.
constexpr size_t kNone = std::numeric_limits<size_t>::max();

// Per node, the nodes it uses (each once) and whether any use of each is in
// an interface.
struct TUses {
  std::vector<std::vector<size_t>> To;
  std::vector<std::vector<bool>> ByInterface;
};

// Edge ends must be valid node indexes. Two edges from 0 to 1, only the second in an interface,
// give To[0] = {1} and ByInterface[0] = {true}.
TUses UsesOf(const TkvUnitGraph& aGraph) {
  TUses uses;
  uses.To.resize(aGraph.Nodes.size());
  uses.ByInterface.resize(aGraph.Nodes.size());
  for (const TkvUnitEdge& e : aGraph.Edges) {
    auto& to = uses.To[e.From];
    auto it = std::find(to.begin(), to.end(), e.To);
    if (it == to.end()) {
      to.push_back(e.To);
      uses.ByInterface[e.From].push_back(e.Interface);
    } else if (e.Interface) {
      uses.ByInterface[e.From][size_t(it - to.begin())] = true;
    }
  }
  return uses;
}

// Tarjan's algorithm without recursion, so deep chains of units cannot
// exhaust the stack.
TkvUnitComponents Components(const TUses& aUses) {
  const size_t n = aUses.To.size();
  TkvUnitComponents out;
  out.ComponentOf.assign(n, kNone);
  std::vector<size_t> index(n, kNone), low(n, 0), stack;
  std::vector<bool> onStack(n, false);
  size_t next = 0;
  struct TFrame {
    size_t Node, Child;
  };
  std::vector<TFrame> calls;
  for (size_t root = 0; root < n; ++root) {
    if (index[root] != kNone) continue;
    calls.push_back({root, 0});
    while (!calls.empty()) {
      // f refers into calls and must not be used after the push_back below, which may move the
      // frames; v is a copy.
      TFrame& f = calls.back();
      const size_t v = f.Node;
      if (f.Child == 0 && index[v] == kNone) {
        index[v] = low[v] = next++;
        stack.push_back(v);
        onStack[v] = true;
      }
      if (f.Child < aUses.To[v].size()) {
        const size_t w = aUses.To[v][f.Child++];
        // A use that is visited but off the stack belongs to a finished group and must not lower
        // low[v], or v's own group might never be closed.
        if (index[w] == kNone)
          calls.push_back({w, 0});
        else if (onStack[w])
          low[v] = std::min(low[v], index[w]);
        continue;
      }
      // v is the first visited unit of its group, which is v and all above it on the stack. With
      // uses 0 to 1, 1 to 0 and 1 to 2, unit 2 closes first as group 0, then units 0 and 1 as
      // group 1.
      if (low[v] == index[v]) {
        std::vector<size_t> members;
        size_t w;
        do {
          w = stack.back();
          stack.pop_back();
          onStack[w] = false;
          out.ComponentOf[w] = out.Members.size();
          members.push_back(w);
        } while (w != v);
        std::sort(members.begin(), members.end());
        out.Members.push_back(std::move(members));
      }
      calls.pop_back();
      // What a recursive call would do on return: the user takes over the lowest index found
      // through its use.
      if (!calls.empty()) low[calls.back().Node] = std::min(low[calls.back().Node], low[v]);
    }
  }
  return out;
}

// Breadth-first searches for the shortest ring through one unit, inside one
// component; the distances are kept between searches and reset through the
// list of nodes one search reached, so a search costs what it visits.
class TRingSearch {
 public:
  TRingSearch(const TUses& aUses, const TkvUnitComponents& aComponents)
      : FUses(aUses),
        FComponents(aComponents),
        FBefore(aUses.To.size(), kNone),
        FDistance(aUses.To.size(), kNone) {}

  // The shortest ring from `aStart` back to it with fewer than `aLimit`
  // units, or an empty list.
  std::vector<size_t> From(size_t aStart, size_t aLimit) {
    std::vector<size_t> ring;
    const size_t component = FComponents.ComponentOf[aStart];
    std::deque<size_t> queue{aStart};
    Reach(aStart, kNone, 0);
    while (!queue.empty() && ring.empty()) {
      const size_t v = queue.front();
      queue.pop_front();
      // A ring through v has at least distance + 1 units.
      if (FDistance[v] + 1 >= aLimit) break;
      for (size_t w : FUses.To[v]) {
        // A path that leaves the group cannot come back to aStart.
        if (FComponents.ComponentOf[w] != component) continue;
        if (w == aStart) {
          // For the ring 0, 1, 2 started at 0, v is 2: the walk back gives 2, 1, 0 and the
          // reversal 0, 1, 2.
          for (size_t u = v; u != kNone; u = FBefore[u]) ring.push_back(u);
          std::reverse(ring.begin(), ring.end());
          break;
        }
        if (FDistance[w] == kNone) {
          Reach(w, v, FDistance[v] + 1);
          queue.push_back(w);
        }
      }
    }
    // The next search would otherwise take leftover distances for units it has already reached.
    for (size_t n : FReached) FBefore[n] = FDistance[n] = kNone;
    FReached.clear();
    return ring;
  }

 private:
  void Reach(size_t aNode, size_t aBefore, size_t aDistance) {
    FBefore[aNode] = aBefore;
    FDistance[aNode] = aDistance;
    FReached.push_back(aNode);
  }

  const TUses& FUses;
  const TkvUnitComponents& FComponents;
  std::vector<size_t> FBefore, FDistance, FReached;
};

bool NoInterfaceStep(const TUses& aUses, const std::vector<size_t>& aRing) {
  for (size_t i = 0; i < aRing.size(); ++i) {
    // The modulo adds the closing step from the last unit to the first; a ring of one tests the
    // unit's use of itself.
    const size_t from = aRing[i], to = aRing[(i + 1) % aRing.size()];
    const auto& targets = aUses.To[from];
    const size_t at = size_t(std::find(targets.begin(), targets.end(), to) - targets.begin());
    if (aUses.ByInterface[from][at]) return false;
  }
  return true;
}

}  // namespace

TkvUnitComponents StrongComponents(const TkvUnitGraph& aGraph) {
  return Components(UsesOf(aGraph));
}

std::vector<TkvUnitCycle> FindUnitCycles(const TkvUnitGraph& aGraph) {
  const TUses uses = UsesOf(aGraph);
  const TkvUnitComponents components = Components(uses);
  std::vector<TkvUnitCycle> cycles;
  TRingSearch search(uses, components);
  for (size_t c = 0; c < components.Members.size(); ++c) {
    const std::vector<size_t>& members = components.Members[c];
    std::vector<size_t> best;
    for (size_t start : members) {
      const bool selfUse =
          std::find(uses.To[start].begin(), uses.To[start].end(), start) != uses.To[start].end();
      if (selfUse) {
        best = {start};
        break;
      }
    }
    if (best.empty() && members.size() > 1) {
      for (size_t start : members) {
        // Only a strictly shorter ring replaces best, so among equals the lowest starting unit
        // wins.
        std::vector<size_t> ring = search.From(start, best.empty() ? kNone : best.size());
        if (!ring.empty()) best = std::move(ring);
        // No unit uses itself, so no ring is shorter.
        if (best.size() == 2) break;
      }
    }
    // A lone unit that does not use itself has no ring.
    if (best.empty()) continue;
    cycles.push_back({members, best, NoInterfaceStep(uses, best)});
  }
  return cycles;
}

}  // namespace korvane
