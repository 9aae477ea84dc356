// Lays a graph out with Graphviz's dot: reads DOT on standard input and
// writes the drawing in the format named by the one argument ("json",
// "svg", ...) on standard output. The window runs it so that a long layout
// neither blocks it nor outlives a STOP: the process is simply ended.
#include <cstdio>
#include <exception>
#include <iostream>
#include <iterator>
#include <string>

#include "analysis/GraphvizRender.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: graph-layout FORMAT < GRAPH.dot > DRAWING\n");
    return 2;
  }
  std::cin >> std::noskipws;
  const std::string dot{std::istream_iterator<char>(std::cin), std::istream_iterator<char>()};
  try {
    const std::string drawing = korvane::RenderDot(dot, argv[1]);
    std::fwrite(drawing.data(), 1, drawing.size(), stdout);
    return std::fflush(stdout) == 0 ? 0 : 1;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "graph-layout: %s\n", e.what());
    return 1;
  }
}
