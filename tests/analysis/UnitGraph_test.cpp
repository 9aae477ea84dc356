/*
 * Builds small unit graphs by hand and checks what is derived from them: merged uses, cycles,
 * layers, implied uses, filtered views, Graphviz text and the drawing read back from it. Units and
 * uses are known by index, in the order they were first added, so expected values and the ids n0
 * and e0 in the picture follow the order of the lists given to Graph. The drawing tests run the
 * whole chain: UnitGraphToDot, then RenderDot, then ReadGraphvizJson.
 */
#include "analysis/UnitGraph.h"

#include <gtest/gtest.h>

#include <pugixml.hpp>
#include <string>
#include <vector>

#include "analysis/GraphDrawing.h"
#include "analysis/GraphvizRender.h"
#include "analysis/UnitCycles.h"
#include "analysis/UnitGraphDot.h"

namespace korvane {
namespace {

struct Use {
  std::string from, to;
  bool interface = true;
  int32_t references = 1;
};

// A graph of the named units (kind by the first letter: P, L, B for a
// library, S, M) and uses.
TkvUnitGraph Graph(const std::vector<std::string>& aUnits, const std::vector<Use>& aUses) {
  TkvUnitGraph g;
  for (const std::string& name : aUnits) {
    TkvUnitNode n;
    n.Name = name;
    switch (name[0]) {
      case 'P':
        n.Kind = TkvUnitKind::Project;
        break;
      case 'B':
        n.Kind = TkvUnitKind::Library;
        break;
      case 'S':
        n.Kind = TkvUnitKind::System;
        break;
      case 'M':
        n.Kind = TkvUnitKind::Missing;
        break;
      default:
        n.Kind = TkvUnitKind::Local;
    }
    if (n.Kind != TkvUnitKind::Missing) n.FileName = "/src/" + name + ".pas";
    g.AddNode(n);
  }
  // Find answers npos for a name it does not know, so a use may name only units in aUnits. AddEdge
  // merges repeated uses of the same kind, so g.Edges can be shorter than aUses.
  for (const Use& u : aUses) g.AddEdge(g.Find(u.from), g.Find(u.to), u.interface, u.references);
  return g;
}

std::vector<std::string> Names(const TkvUnitGraph& g, const std::vector<size_t>& nodes) {
  std::vector<std::string> out;
  for (size_t n : nodes) out.push_back(g.Nodes[n].Name);
  return out;
}

using Names2 = std::vector<std::vector<std::string>>;

TEST(UnitGraphTest, AddingMergesUsesAndNamesIgnoreCase) {
  // The two interface uses become one edge with 2 + 3 = 5 references, l1 counting as L1; the
  // implementation use added next stays an edge of its own.
  TkvUnitGraph g = Graph({"L1", "L2"}, {{"L1", "L2", true, 2}, {"l1", "L2", true, 3}});
  g.AddEdge(0, 1, false, 1);
  ASSERT_EQ(g.Edges.size(), 2u);
  EXPECT_EQ(g.Edges[0].References, 5);
  EXPECT_EQ(g.AddNode({"l2", TkvUnitKind::Local, "", nullptr}), 1u);
  EXPECT_EQ(g.Find("nothing"), TkvUnitGraph::npos);
  // A unit one project missed and another found is the found one.
  g.AddNode({"M1", TkvUnitKind::Missing, "", nullptr});
  // The pointer made from 8 is only there to be non-null; this test never reads through it.
  // AddNode has to return the old index 2, because edges refer to units by index.
  TkvUnitNode found{"m1", TkvUnitKind::Library, "/lib/M1.pas", reinterpret_cast<TkvPasFile*>(8)};
  EXPECT_EQ(g.AddNode(found), 2u);
  EXPECT_EQ(g.Nodes[2].Kind, TkvUnitKind::Library);
}

TEST(UnitCyclesTest, ComponentsAndShortestRings) {
  struct Case {
    const char* what;
    std::vector<std::string> units;
    std::vector<Use> uses;
    Names2 components, rings;
    std::vector<bool> implementationOnly;
  };
  // Components come with used ones before their users, and the rings and flags are parallel to
  // them. One interface use in the cycle is enough to make implementationOnly false: L3 uses L2 in
  // its implementation, yet L2 uses L3 in its interface.
  const std::vector<Case> cases = {
      {"no cycle", {"L1", "L2", "L3"}, {{"L1", "L2"}, {"L2", "L3"}, {"L1", "L3"}}, {}, {}, {}},
      {"a unit that uses itself",
       {"L1", "L2"},
       {{"L1", "L1", false}, {"L1", "L2"}},
       {{"L1"}},
       {{"L1"}},
       {true}},
      // The long ring L1..L4 and the short one L2 L3 share units; the short
      // one is found although it does not start at the first unit.
      {"shortest of two rings",
       {"L1", "L2", "L3", "L4"},
       {{"L1", "L2"}, {"L2", "L3"}, {"L3", "L4"}, {"L4", "L1"}, {"L3", "L2", false}},
       {{"L1", "L2", "L3", "L4"}},
       {{"L2", "L3"}},
       {false}},
      {"implementation uses only",
       {"L1", "L2", "L3"},
       {{"L1", "L2", false}, {"L2", "L3", false}, {"L3", "L1", false}},
       {{"L1", "L2", "L3"}},
       {{"L1", "L2", "L3"}},
       {true}},
      // Both kinds of use between the same two units: the step is an interface one.
      {"interface and implementation use of one unit",
       {"L1", "L2"},
       {{"L1", "L2", false}, {"L1", "L2", true}, {"L2", "L1", false}},
       {{"L1", "L2"}},
       {{"L1", "L2"}},
       {false}},
      {"two separate cycles",
       {"L1", "L2", "L3", "L4", "L5"},
       {{"L1", "L2"}, {"L2", "L1"}, {"L2", "L3"}, {"L3", "L4"}, {"L4", "L5"}, {"L5", "L3"}},
       {{"L3", "L4", "L5"}, {"L1", "L2"}},  // used before users
       {{"L3", "L4", "L5"}, {"L1", "L2"}},
       {false, false}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const TkvUnitGraph g = Graph(c.units, c.uses);
    Names2 components, rings;
    std::vector<bool> implOnly;
    for (const TkvUnitCycle& cycle : FindUnitCycles(g)) {
      components.push_back(Names(g, cycle.Units));
      rings.push_back(Names(g, cycle.ShortestCycle));
      implOnly.push_back(cycle.ImplementationOnly);
    }
    EXPECT_EQ(components, c.components);
    EXPECT_EQ(rings, c.rings);
    EXPECT_EQ(implOnly, c.implementationOnly);
  }
}

TEST(UnitCyclesTest, LongChainsAndRingsNeedNoDeepStack) {
  TkvUnitGraph g;
  // At this length a search that recursed once per unit could exhaust the call stack. The open
  // chain has no cycle and one unit per layer; the single use added from the last unit to the
  // first turns all 200000 into one component.
  const size_t n = 200000;
  for (size_t i = 0; i < n; ++i)
    g.AddNode({"U" + std::to_string(i), TkvUnitKind::Local, "", nullptr});
  for (size_t i = 0; i + 1 < n; ++i) g.AddEdge(i, i + 1, true, 0);
  EXPECT_TRUE(FindUnitCycles(g).empty());
  EXPECT_EQ(UnitLayers(g).size(), n);
  g.AddEdge(n - 1, 0, false, 0);
  const TkvUnitComponents components = StrongComponents(g);
  ASSERT_EQ(components.Members.size(), 1u);
  EXPECT_EQ(components.Members[0].size(), n);
}

TEST(UnitGraphTest, LayersPutUsersAboveAndACycleInOneLayerAndImpliedUsesAreFound) {
  const TkvUnitGraph g = Graph({"P1", "L1", "L2", "L3", "S1", "M1"}, {{"P1", "L1"},
                                                                      {"P1", "M1"},
                                                                      {"L1", "L2"},
                                                                      {"L2", "L1", false},
                                                                      {"L2", "L3"},
                                                                      {"L3", "S1"},
                                                                      {"L1", "S1"}});
  std::vector<std::vector<std::string>> layers;
  for (const auto& layer : UnitLayers(g)) layers.push_back(Names(g, layer));
  // A layer is one above the highest one its units use. S1 and M1 use nothing and lie in layer 0,
  // L3 uses S1 and is in 1, L1 and L2 share 2 as a cycle, and P1 comes out at 3 although it also
  // uses M1 in layer 0.
  EXPECT_EQ(layers, (Names2{{"S1", "M1"}, {"L3"}, {"L1", "L2"}, {"P1"}}));
  EXPECT_TRUE(UnitLayers(TkvUnitGraph()).empty());
  // L1 reaches S1 through its cycle with L2 and then L3; the cycle's own
  // uses are never implied.
  EXPECT_EQ(ImpliedUses(g), (std::vector<bool>{false, false, false, false, false, false, true}));
}

TEST(UnitGraphTest, FiltersByScopeAndNeighbourhood) {
  const TkvUnitGraph g = Graph({"P1", "L1", "L2", "B1", "S1", "M1", "M2"}, {{"P1", "L1"},
                                                                            {"P1", "B1"},
                                                                            {"L1", "L2"},
                                                                            {"L1", "M1"},
                                                                            {"B1", "S1"},
                                                                            {"S1", "M2"},
                                                                            {"B1", "L2"}});
  struct Case {
    TkvGraphScope scope;
    std::string focus;
    int32_t depth;
    std::vector<std::string> nodes;
    size_t edges;
  };
  // Each row gives the units kept, in graph order, and the number of uses with both ends kept. Own
  // drops B1 and S1, and with them M2, which only S1 uses, leaving P1-L1, L1-L2 and L1-M1. From
  // L2, two steps reach P1 and M1 through L1, and S1 through B1; M2 is three steps away, so six of
  // the seven uses remain.
  const std::vector<Case> cases = {
      // A missing unit stays only when a unit kept uses it.
      {TkvGraphScope::Own, "", 1, {"P1", "L1", "L2", "M1"}, 3},
      {TkvGraphScope::Libraries, "", 1, {"P1", "L1", "L2", "B1", "M1"}, 5},
      {TkvGraphScope::All, "", 1, {"P1", "L1", "L2", "B1", "S1", "M1", "M2"}, 7},
      // Users and used units alike count as near.
      {TkvGraphScope::All, "l2", 1, {"L1", "L2", "B1"}, 2},
      {TkvGraphScope::All, "L2", 2, {"P1", "L1", "L2", "B1", "S1", "M1"}, 6},
      {TkvGraphScope::Own, "L2", 5, {"P1", "L1", "L2", "M1"}, 3},
      {TkvGraphScope::All, "L2", 0, {"L2"}, 0},
      {TkvGraphScope::Own, "B1", 1, {}, 0},  // outside the scope
      {TkvGraphScope::All, "Nothing", 1, {}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(GraphScopeName(c.scope)) + " " + c.focus);
    const TkvUnitGraph f = FilterUnitGraph(g, {c.scope, c.focus, c.depth});
    std::vector<std::string> names;
    for (const TkvUnitNode& n : f.Nodes) names.push_back(n.Name);
    EXPECT_EQ(names, c.nodes);
    EXPECT_EQ(f.Edges.size(), c.edges);
  }
  TkvGraphScope scope = TkvGraphScope::Own;
  EXPECT_TRUE(GraphScopeByName("Libraries", scope));
  EXPECT_EQ(scope, TkvGraphScope::Libraries);
  EXPECT_FALSE(GraphScopeByName("some", scope));
}

// Every use of a cycle drawn red, implementation uses dashed, a box per cycle.
TEST(UnitGraphDotTest, GraphvizReadsTheDotAndDrawsWellFormedSvg) {
  // The odd unit name holds a quote and a backslash, both of which need escaping in dot text; a
  // bare quote would end the name early.
  const TkvUnitGraph g =
      Graph({"P1", "L\"odd\\name", "L2", "B1", "S1", "M1"}, {{"P1", "L\"odd\\name"},
                                                             {"L\"odd\\name", "L2", true, 40},
                                                             {"L2", "L\"odd\\name", false},
                                                             {"P1", "B1"},
                                                             {"B1", "S1"},
                                                             {"P1", "M1"}});
  const std::string dot = UnitGraphToDot(g);
  std::string error;
  EXPECT_TRUE(DotParses(dot, error)) << error << "\n" << dot;
  // Graphviz draws a box only around subgraphs whose names begin with cluster.
  EXPECT_NE(dot.find("subgraph \"cluster_cycle1\""), std::string::npos);
  EXPECT_NE(dot.find("\"L2\" -> \"L\\\"odd\\\\name\" [id=\"e2\", penwidth=1.33, style=dashed, "
                     "color=\"#d62828\""),
            std::string::npos)
      << dot;
  // With tooltip directly after penwidth, an interface use outside a cycle is shown to get neither
  // dashes nor a colour.
  EXPECT_NE(dot.find("\"P1\" -> \"B1\" [id=\"e3\", penwidth=1.33, tooltip="), std::string::npos);

  pugi::xml_document svg;
  const std::string text = RenderDot(dot, "svg");
  const pugi::xml_parse_result parsed = svg.load_string(text.c_str());
  ASSERT_TRUE(parsed) << parsed.description();
  for (const char* id : {"n0", "n1", "n5", "e0", "e5"})
    EXPECT_TRUE(svg.find_node([&](const pugi::xml_node& n) {
      return std::string(n.attribute("id").value()) == id;
    })) << id;

  EXPECT_FALSE(DotParses("digraph { a -> }", error));
  EXPECT_FALSE(error.empty());
  EXPECT_THROW(RenderDot("digraph { a -> }", "svg"), std::exception);
  EXPECT_THROW(RenderDot(dot, "no-such-format"), std::exception);
  EXPECT_TRUE(DotParses(UnitGraphToDot(TkvUnitGraph()), error));
}

// Graphviz's drawing read back: every unit placed inside the picture, every
// use a Bezier path with an arrowhead, one box per cycle of two or more.
TEST(GraphDrawingTest, ReadsGraphvizPlacesBackOntoTheGraph) {
  const TkvUnitGraph g = Graph({"P1", "L1", "L2", "S1"},
                               {{"P1", "L1"}, {"L1", "L2"}, {"L2", "L1", false}, {"L2", "S1"}});
  const TkvGraphDrawing drawing = ReadGraphvizJson(RenderDot(UnitGraphToDot(g), "json"));
  ASSERT_EQ(drawing.Nodes.size(), g.Nodes.size());
  std::vector<bool> seen(g.Nodes.size(), false);
  for (const TkvDrawnNode& n : drawing.Nodes) {
    // The index is used unchecked, so it must be a place in g.Nodes; the comparison after the loop
    // then shows that no unit was left out.
    seen[n.Node] = true;
    EXPECT_GT(n.Centre.X, 0);
    EXPECT_LT(n.Centre.X, drawing.Width);
    EXPECT_GT(n.Width, 0);
  }
  EXPECT_EQ(seen, std::vector<bool>(g.Nodes.size(), true));
  // Top to bottom: the program above what it uses.
  const auto centreOf = [&](size_t node) {
    for (const TkvDrawnNode& n : drawing.Nodes)
      if (n.Node == node) return n.Centre;
    return TkvPoint{};
  };
  // Graphviz counts Y upwards from the bottom, so a smaller Y for the user holds only if the axis
  // is turned over on the way. L1 and L2 use each other, so their order is not tested.
  EXPECT_LT(centreOf(0).Y, centreOf(1).Y);
  EXPECT_LT(centreOf(2).Y, centreOf(3).Y);
  ASSERT_EQ(drawing.Edges.size(), g.Edges.size());
  for (const TkvDrawnEdge& e : drawing.Edges) {
    // A Bezier path is a start point plus three points per segment, so 4, 7, 10 and so on, which
    // leaves a remainder of 1.
    EXPECT_EQ(e.Path.size() % 3, 1u);
    EXPECT_FALSE(e.Arrow.empty());
  }
  ASSERT_EQ(drawing.Boxes.size(), 1u);
  EXPECT_EQ(drawing.Boxes[0].Label, "cycle 1");

  // Broken input has to throw and not give an empty drawing: no text, an array at the top, and
  // objects given as a number, first without and then with a bb.
  for (const char* bad : {"", "[]", "{\"objects\": 3}", "{\"bb\": \"0,0,10,10\", \"objects\": 3}"})
    EXPECT_THROW(ReadGraphvizJson(bad), std::exception) << bad;
}

// A graph too big for dot's full crossing reduction is placed by its layering
// uses only, and still draws every use.
TEST(GraphDrawingTest, LargeGraphsAreLaidOutInTwoSteps) {
  TkvUnitGraph g;
  const size_t n = 400;
  for (size_t i = 0; i < n; ++i)
    g.AddNode({"U" + std::to_string(i), TkvUnitKind::Local, "", nullptr});
  // Each unit uses the next eleven, fewer near the end: 389 * 11 + 55 = 4334 uses, above the 3000
  // asserted below.
  for (size_t i = 0; i < n; ++i)
    for (size_t j = i + 1; j < std::min(n, i + 12); ++j) g.AddEdge(i, j, true, 0);
  ASSERT_GT(g.Edges.size(), 3000u);
  const TkvGraphDrawing drawing = ReadGraphvizJson(RenderDot(UnitGraphToDot(g), "json"));
  EXPECT_EQ(drawing.Nodes.size(), n);
  EXPECT_EQ(drawing.Edges.size(), g.Edges.size());
  double lastY = -1;
  for (const TkvDrawnNode& node : drawing.Nodes) {
    // Each unit but the last uses the one after it, so no two can share a layer. The comparison
    // also relies on drawing.Nodes listing the units in graph order.
    EXPECT_GT(node.Centre.Y, lastY) << node.Node;  // each unit below its user
    lastY = node.Centre.Y;
  }
}

}  // namespace
}  // namespace korvane
