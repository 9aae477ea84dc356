/*
 * Runs the project analysis, narrows the unit graph with the requested filter and writes it as
 * DOT, SVG or JSON, to the given stream or to a file. The graph is built, rendered and written
 * inside the callback handed to RunAnalysis, since it comes from the run that the callback's
 * result refers to. A rendering failure arrives as an exception and a failed file write as a false
 * return. Both leave the same flag unset, and the exit status follows from that flag.
 */
#include "cli/GraphCommand.h"

#include <fstream>
#include <nlohmann/json.hpp>

#include "analysis/AnalysisDriver.h"
#include "analysis/GraphvizRender.h"
#include "analysis/UnitCycles.h"
#include "analysis/UnitGraphDot.h"

namespace korvane {

namespace {

// Edges, cycles and layers hold indexes into Nodes, so they must be resolved against the same
// filtered graph that produced them. The order is kept, which matters for the ring of a cycle.
nlohmann::ordered_json Names(const TkvUnitGraph& aGraph, const std::vector<size_t>& aNodes) {
  nlohmann::ordered_json names = nlohmann::ordered_json::array();
  for (size_t n : aNodes) names.push_back(aGraph.Nodes[n].Name);
  return names;
}

// The picture in the chosen format.
std::string GraphText(const GraphOptions& options, const TkvUnitGraph& graph) {
  if (options.format == "json") return UnitGraphJson(graph);
  const std::string dot = UnitGraphToDot(graph);
  // Any format other than "json" and "svg" yields plain DOT text here; an unknown name is not
  // rejected.
  return options.format == "svg" ? RenderDot(dot, "svg") : dot;
}

bool WriteText(const GraphOptions& options, const std::string& text, std::FILE* out,
               std::FILE* err) {
  if (options.output.empty()) {
    std::fwrite(text.data(), 1, text.size(), out);
    std::fflush(out);
    return true;
  }
  std::ofstream file(options.output, std::ios::binary);
  file << text;
  // Closing before the test flushes the buffer, so a write that fails late still shows in the
  // stream state. A failed open ends in the same test.
  file.close();
  if (file) return true;
  std::fprintf(err, "korvane-cli: cannot write '%s'\n", options.output.c_str());
  return false;
}

}  // namespace

const std::vector<std::string>& GraphFormatNames() {
  static const std::vector<std::string> names = {"dot", "svg", "json"};
  return names;
}

std::string UnitGraphJson(const TkvUnitGraph& aGraph) {
  nlohmann::ordered_json doc;
  doc["nodes"] = nlohmann::ordered_json::array();
  for (const TkvUnitNode& node : aGraph.Nodes)
    doc["nodes"].push_back(
        {{"name", node.Name}, {"kind", UnitKindName(node.Kind)}, {"file", node.FileName}});
  doc["edges"] = nlohmann::ordered_json::array();
  for (const TkvUnitEdge& e : aGraph.Edges)
    doc["edges"].push_back({{"from", aGraph.Nodes[e.From].Name},
                            {"to", aGraph.Nodes[e.To].Name},
                            {"section", e.Interface ? "interface" : "implementation"},
                            {"references", e.References}});
  doc["components"] = nlohmann::ordered_json::array();
  for (const TkvUnitCycle& c : FindUnitCycles(aGraph))
    doc["components"].push_back({{"units", Names(aGraph, c.Units)},
                                 {"cycle", Names(aGraph, c.ShortestCycle)},
                                 {"implementationOnly", c.ImplementationOnly}});
  doc["layers"] = nlohmann::ordered_json::array();
  for (const auto& layer : UnitLayers(aGraph)) doc["layers"].push_back(Names(aGraph, layer));
  return doc.dump(2) + "\n";
}

int RunGraphCommand(const GraphOptions& options, TKVDisplay* display, std::FILE* out,
                    std::FILE* err) {
  bool written = false;
  const int status = RunAnalysis(options.analysis, display, err, [&](const AnalysisResult& r) {
    const TkvUnitGraph graph = FilterUnitGraph(BuildUnitGraph(r.driver.Run()), options.filter);
    // An empty graph is an error only when a focus was asked for; without one it is written as it
    // is. Returning here leaves `written` false, so the command gives 1.
    if (!options.filter.Focus.empty() && graph.Nodes.empty()) {
      std::fprintf(err, "korvane-cli: no unit '%s' in the %s scope\n", options.filter.Focus.c_str(),
                   GraphScopeName(options.filter.Scope));
      return;
    }
    try {
      written = WriteText(options, GraphText(options, graph), out, err);
    } catch (const std::exception& e) {
      std::fprintf(err, "korvane-cli: %s\n", e.what());
    }
  });
  // The analysis status counts only once something was written: status 0 with nothing written
  // still gives 1.
  return written ? status : 1;
}

}  // namespace korvane
