#include "analysis/UnitCycles.h"

#include <algorithm>
#include <deque>
#include <limits>

namespace korvane {

namespace {

constexpr size_t kNone = std::numeric_limits<size_t>::max();

// Per node, the nodes it uses (each once) and whether any use of each is in
// an interface.
struct TUses {
  std::vector<std::vector<size_t>> To;
  std::vector<std::vector<bool>> ByInterface;
};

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
      TFrame& f = calls.back();
      const size_t v = f.Node;
      if (f.Child == 0 && index[v] == kNone) {
        index[v] = low[v] = next++;
        stack.push_back(v);
        onStack[v] = true;
      }
      if (f.Child < aUses.To[v].size()) {
        const size_t w = aUses.To[v][f.Child++];
        if (index[w] == kNone)
          calls.push_back({w, 0});
        else if (onStack[w])
          low[v] = std::min(low[v], index[w]);
        continue;
      }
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
      if (!calls.empty()) low[calls.back().Node] = std::min(low[calls.back().Node], low[v]);
    }
  }
  return out;
}

// The shortest ring from `aStart` back to it inside component `aComponent`
// (breadth first), or an empty list.
std::vector<size_t> RingFrom(const TUses& aUses, const TkvUnitComponents& aComponents,
                             size_t aComponent, size_t aStart) {
  std::vector<size_t> before(aUses.To.size(), kNone);
  std::deque<size_t> queue{aStart};
  while (!queue.empty()) {
    const size_t v = queue.front();
    queue.pop_front();
    for (size_t w : aUses.To[v]) {
      if (aComponents.ComponentOf[w] != aComponent) continue;
      if (w == aStart) {
        std::vector<size_t> ring;
        for (size_t u = v; u != aStart; u = before[u]) ring.push_back(u);
        ring.push_back(aStart);
        std::reverse(ring.begin(), ring.end());
        return ring;
      }
      if (before[w] == kNone) {
        before[w] = v;
        queue.push_back(w);
      }
    }
  }
  return {};
}

bool NoInterfaceStep(const TUses& aUses, const std::vector<size_t>& aRing) {
  for (size_t i = 0; i < aRing.size(); ++i) {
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
  for (size_t c = 0; c < components.Members.size(); ++c) {
    const std::vector<size_t>& members = components.Members[c];
    std::vector<size_t> best;
    if (members.size() == 1) {
      const auto& to = uses.To[members[0]];
      if (std::find(to.begin(), to.end(), members[0]) != to.end()) best = members;
    } else {
      for (size_t start : members) {
        std::vector<size_t> ring = RingFrom(uses, components, c, start);
        if (!ring.empty() && (best.empty() || ring.size() < best.size())) best = std::move(ring);
        if (best.size() == 1) break;
      }
    }
    if (best.empty()) continue;
    cycles.push_back({members, best, NoInterfaceStep(uses, best)});
  }
  return cycles;
}

}  // namespace korvane
