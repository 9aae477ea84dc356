/*
 * Analyses a small fixture project and checks the graph of its units, from the data structure up
 * to the written formats. The first test builds the graph itself with BuildUnitGraph and feeds it
 * to FindUnitCycles and UnitLayers; the next ones go through RunGraphCommand, which picks the
 * units by scope and focus and writes JSON, DOT or SVG. The last test starts the built program
 * through a shell for usage errors and one real run. Names are sorted before comparing wherever
 * the order is not part of the check.
 */
#include "cli/GraphCommand.h"

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdlib>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "TestSupport.h"
#include "analysis/AnalysisDriver.h"
#include "analysis/UnitCycles.h"

namespace korvane {
namespace {

const std::string kFixture = std::string(KORVANE_SOURCE_DIR) + "/tests/data/graph";

// tests/data/graph: App uses A, C, F, Lib1 and a unit that exists nowhere;
// A and B use each other (an interface and an implementation use), C, D and
// E form a ring, F and G use each other in their implementations only; Lib1
// is a library unit and uses the system unit SysU.
class GraphCommandTest : public test::CoreTest {
 protected:
  // Scope and format vary by test; the search paths point into the fixture, so Lib1 is found as a
  // library unit and SysU as a system unit.
  GraphOptions Fixture(TkvGraphScope aScope, const std::string& aFormat) {
    GraphOptions g;
    AnalyzeOptions& o = g.analysis;
    o.project = kFixture + "/project/App.dpr";
    o.searchPathGiven = o.systemPathGiven = true;
    o.searchPath = {kFixture + "/lib"};
    o.systemPath = {kFixture + "/sys"};
    o.temp = (dir().path() / "temp").string();
    g.filter.Scope = aScope;
    g.format = aFormat;
    return g;
  }
  test::CapturedRun Run(const GraphOptions& aOptions) {
    return test::CaptureStreams(
        [&](FILE* out, FILE* err) { return RunGraphCommand(aOptions, display(), out, err); });
  }
};

using Strings = std::vector<std::string>;

Strings Sorted(Strings aNames) {
  std::sort(aNames.begin(), aNames.end());
  return aNames;
}

TEST_F(GraphCommandTest, TheFixtureGivesItsUnitsUsesCyclesAndLayers) {
  int status = -1;
  TkvUnitGraph graph;
  // The graph is built inside the callback, where the analysis result is at hand, and kept for the
  // checks after the run.
  status = RunAnalysis(Fixture(TkvGraphScope::All, "json").analysis, display(), stderr,
                       [&](const AnalysisResult& r) { graph = BuildUnitGraph(r.driver.Run()); });
  ASSERT_EQ(status, 0);

  Strings nodes;
  // A node reads as name:kind, with :file added when a file was found; Nowhere has none.
  for (const TkvUnitNode& n : graph.Nodes)
    nodes.push_back(n.Name + ":" + UnitKindName(n.Kind) + (n.FileName.empty() ? "" : ":file"));
  EXPECT_EQ(Sorted(nodes),
            (Strings{"A:local:file", "App:project:file", "B:local:file", "C:local:file",
                     "D:local:file", "E:local:file", "F:local:file", "G:local:file",
                     "Lib1:library:file", "Nowhere:missing", "SysU:system:file"}));

  Strings edges;
  for (const TkvUnitEdge& e : graph.Edges)
    edges.push_back(graph.Nodes[e.From].Name + (e.Interface ? " i " : " m ") +
                    graph.Nodes[e.To].Name + (e.References > 0 ? " +" : ""));
  // App calls RunA and RunF; A calls RunB, B calls LibValue, Lib1 SysValue.
  EXPECT_EQ(Sorted(edges), (Strings{"A i B +", "App i A +", "App i C", "App i F +", "App i Lib1",
                                    "App i Nowhere", "B i Lib1 +", "B m A", "C i D +", "D i E +",
                                    "E m C +", "F m G +", "G m F +", "Lib1 i SysU +"}));

  std::vector<std::pair<Strings, bool>> cycles;
  for (const TkvUnitCycle& c : FindUnitCycles(graph)) {
    Strings ring;
    // The ring is sorted because its starting unit is not checked here. Its size equals that of
    // the whole component, as each component of the fixture is one plain ring.
    for (size_t n : c.ShortestCycle) ring.push_back(graph.Nodes[n].Name);
    EXPECT_EQ(c.Units.size(), ring.size());
    cycles.emplace_back(Sorted(ring), c.ImplementationOnly);
  }
  std::sort(cycles.begin(), cycles.end());
  EXPECT_EQ(cycles, (std::vector<std::pair<Strings, bool>>{
                        {{"A", "B"}, false}, {{"C", "D", "E"}, false}, {{"F", "G"}, true}}));

  std::vector<Strings> layers;
  // Units of one cycle share a layer, and a unit stands one above the highest it uses: SysU 0,
  // Lib1 1, A and B 2, App 3.
  for (const auto& layer : UnitLayers(graph)) {
    Strings names;
    for (size_t n : layer) names.push_back(graph.Nodes[n].Name);
    layers.push_back(Sorted(names));
  }
  EXPECT_EQ(layers,
            (std::vector<Strings>{
                {"C", "D", "E", "F", "G", "Nowhere", "SysU"}, {"Lib1"}, {"A", "B"}, {"App"}}));
}

TEST_F(GraphCommandTest, JsonHoldsNodesEdgesComponentsAndLayersOfTheScope) {
  const test::CapturedRun run = Run(Fixture(TkvGraphScope::Own, "json"));
  ASSERT_EQ(run.status, 0) << run.err;
  const nlohmann::json doc = nlohmann::json::parse(run.out);
  Strings names;
  for (const auto& n : doc["nodes"]) names.push_back(n["name"]);
  // The own scope drops the library and the system unit but keeps Nowhere, which has no file.
  EXPECT_EQ(Sorted(names), (Strings{"A", "App", "B", "C", "D", "E", "F", "G", "Nowhere"}));
  EXPECT_EQ(doc["nodes"][0],
            (nlohmann::json{
                {"name", "App"}, {"kind", "project"}, {"file", kFixture + "/project/App.dpr"}}));
  bool sawImplementation = false;
  for (const auto& e : doc["edges"]) {
    EXPECT_TRUE(e["section"] == "interface" || e["section"] == "implementation");
    // The test leaves the order of the edges open, so the flag gathers whether one of them is the
    // use of A by B.
    sawImplementation |= e["from"] == "B" && e["to"] == "A" && e["section"] == "implementation";
    EXPECT_GE(e["references"].get<int>(), 0);
  }
  EXPECT_TRUE(sawImplementation);
  ASSERT_EQ(doc["components"].size(), 3u);
  EXPECT_EQ(doc["components"][2]["implementationOnly"], true);
  EXPECT_EQ(doc["layers"].back(), nlohmann::json::array({"App"}));
}

TEST_F(GraphCommandTest, FormatsFocusAndErrors) {
  GraphOptions dot = Fixture(TkvGraphScope::Libraries, "dot");
  // The focus is matched without regard to case. One step from Lib1 reaches its users App and B,
  // while C lies two steps away through App and must be absent.
  dot.filter.Focus = "lib1";
  dot.filter.Depth = 1;
  test::CapturedRun run = Run(dot);
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out.rfind("digraph units {", 0), 0u);
  EXPECT_NE(run.out.find("\"B\" -> \"Lib1\""), std::string::npos);
  EXPECT_EQ(run.out.find("\"C\""), std::string::npos);

  GraphOptions svg = Fixture(TkvGraphScope::All, "svg");
  svg.output = (dir().path() / "graph.svg").string();
  run = Run(svg);
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_TRUE(run.out.empty());
  EXPECT_NE(test::ReadFileBytes(svg.output).find("<svg"), std::string::npos);

  GraphOptions unknown = Fixture(TkvGraphScope::Own, "json");
  unknown.filter.Focus = "Lib1";  // a library unit is outside the own scope
  run = Run(unknown);
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.err.find("no unit 'Lib1' in the own scope"), std::string::npos) << run.err;

  GraphOptions unwritable = Fixture(TkvGraphScope::Own, "dot");
  unwritable.output = (dir().path() / "no-such-folder" / "graph.dot").string();
  run = Run(unwritable);
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.err.find("cannot write"), std::string::npos);

  GraphOptions missing = Fixture(TkvGraphScope::Own, "dot");
  missing.analysis.project = kFixture + "/project/NoSuch.dpr";
  EXPECT_EQ(Run(missing).status, 1);
}

TEST(GraphCommandProgram, BadUsageExitsWithTwoAndTheProgramWritesTheGraph) {
  for (const char* args :
       {"graph", "graph --project x.dpr --scope some", "graph --project x.dpr --format png",
        "graph --project x.dpr --depth 2", "graph --project x.dpr --focus A --depth -1"}) {
    // Nothing here creates x.dpr: status 2 is for arguments refused as such, among them a depth
    // without a focus and a negative depth.
    std::string cmd = std::string("'") + KORVANE_CLI_PATH + "' " + args + " >/dev/null 2>&1";
    EXPECT_EQ(WEXITSTATUS(std::system(cmd.c_str())), 2) << args;
  }
  test::TempDir dir("graph-program");
  const std::string out = (dir.path() / "units.json").string();
  const std::string cmd = std::string("'") + KORVANE_CLI_PATH + "' graph --project '" + kFixture +
                          "/project/App.dpr' --search-path '" + kFixture + "/lib' --temp '" +
                          dir.path().string() + "' --format json --focus F -o '" + out +
                          "' >/dev/null 2>&1";
  ASSERT_EQ(WEXITSTATUS(std::system(cmd.c_str())), 0);
  const nlohmann::json doc = nlohmann::json::parse(test::ReadFileBytes(out));
  Strings names;
  for (const auto& n : doc["nodes"]) names.push_back(n["name"]);
  // App is there as a user of F, yet A and C, which App also uses, are not drawn in.
  EXPECT_EQ(Sorted(names), (Strings{"App", "F", "G"}));
}

}  // namespace
}  // namespace korvane
