#pragma once

#include <cstdio>
#include <string>

#include "analysis/UnitGraph.h"
#include "cli/AnalyzeCommand.h"

namespace korvane {

class TKVDisplay;

struct GraphOptions {
  // The project and how it is analysed, as for `analyze`.
  AnalyzeOptions analysis;
  TkvGraphFilter filter;
  // "dot", "svg" or "json".
  std::string format = "dot";
  // Written here instead of standard output when not empty.
  std::string output;
};

// The formats `korvane-cli graph --format` takes.
const std::vector<std::string>& GraphFormatNames();

// The graph as JSON: nodes (name, kind, file), edges (from, to, section,
// references), components (the cycles: units, shortest cycle, whether it
// runs through implementation uses only) and layers (bottom first).
std::string UnitGraphJson(const TkvUnitGraph& aGraph);

// Analyses the project and writes its unit graph. Returns 0, 1 when the
// analysis failed, the focus names no unit of the picture, Graphviz failed
// or the output could not be written (each told on `err`).
int RunGraphCommand(const GraphOptions& options, TKVDisplay* display, std::FILE* out,
                    std::FILE* err);

}  // namespace korvane
