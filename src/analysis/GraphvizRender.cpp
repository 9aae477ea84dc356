#include "analysis/GraphvizRender.h"

#include <graphviz/cgraph.h>
#include <graphviz/gvc.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <mutex>
#include <vector>

#include "log/KvError.h"

namespace korvane {

namespace {

std::mutex gGraphvizLock;
// Graphviz's messages since the last call; written under gGraphvizLock.
std::string gMessages;

int KeepMessage(char* aText) {
  if (aText) gMessages += aText;
  return 0;
}

GVC_t* Context() {
  // Loading the plugins is slow, so the context lives as long as the program.
  static GVC_t* gvc = [] {
    agseterr(AGERR);
    agseterrf(KeepMessage);
    return gvContext();
  }();
  return gvc;
}

std::string Failure(const char* aWhat) {
  return std::string(aWhat) + (gMessages.empty() ? std::string() : ": " + gMessages);
}

struct GraphCloser {
  void operator()(Agraph_t* g) const { agclose(g); }
};
using GraphPtr = std::unique_ptr<Agraph_t, GraphCloser>;

// Frees a graph's layout when it goes, also when the drawing fails.
class TLayout {
 public:
  TLayout(GVC_t* aGvc, Agraph_t* aGraph, const char* aEngine) : FGvc(aGvc), FGraph(aGraph) {
    if (gvLayout(aGvc, aGraph, aEngine) != 0) throw KvError(Failure("Graphviz layout failed"));
  }
  ~TLayout() { gvFreeLayout(FGvc, FGraph); }
  TLayout(const TLayout&) = delete;
  TLayout& operator=(const TLayout&) = delete;

 private:
  GVC_t* FGvc;
  Agraph_t* FGraph;
};

GraphPtr ReadDot(const std::string& aDot) {
  gMessages.clear();
  GraphPtr g(agmemread(aDot.c_str()));
  if (!g && gMessages.empty()) gMessages = "the text holds no graph";
  return g;
}

bool IsLoose(Agedge_t* e) {
  const char* constraint = agget(e, const_cast<char*>("constraint"));
  return constraint && (std::strcmp(constraint, "false") == 0 || std::strcmp(constraint, "0") == 0);
}

// Lays a large graph out in two steps: dot places the units with only the
// edges that decide the layers (the ones not marked constraint=false, far
// fewer and shorter), then Graphviz's no-op engine keeps those places and
// draws every edge as a straight line. Without such edges: dot alone.
std::unique_ptr<TLayout> LayOut(GVC_t* gvc, Agraph_t* g, const std::string& aDot) {
  if (size_t(agnedges(g)) <= kLargeGraphEdges) return std::make_unique<TLayout>(gvc, g, "dot");
  GraphPtr frame = ReadDot(aDot);
  if (!frame) throw KvError(Failure("Graphviz could not read the graph"));
  std::vector<Agedge_t*> loose;
  for (Agnode_t* n = agfstnode(frame.get()); n; n = agnxtnode(frame.get(), n))
    for (Agedge_t* e = agfstout(frame.get(), n); e; e = agnxtout(frame.get(), e))
      if (IsLoose(e)) loose.push_back(e);
  if (loose.empty()) return std::make_unique<TLayout>(gvc, g, "dot");
  for (Agedge_t* e : loose) agdeledge(frame.get(), e);
  const TLayout placed(gvc, frame.get(), "dot");
  char pos[64];
  for (Agnode_t* n = agfstnode(frame.get()); n; n = agnxtnode(frame.get(), n)) {
    Agnode_t* target = agnode(g, agnameof(n), 0);
    if (!target) continue;
    std::snprintf(pos, sizeof pos, "%.2f,%.2f!", ND_coord(n).x, ND_coord(n).y);
    agsafeset(target, const_cast<char*>("pos"), pos, const_cast<char*>(""));
  }
  for (Agraph_t* sub = agfstsubg(frame.get()); sub; sub = agnxtsubg(sub)) {
    Agraph_t* target = agsubg(g, agnameof(sub), 0);
    if (!target) continue;
    const boxf bb = GD_bb(sub);
    std::snprintf(pos, sizeof pos, "%.2f,%.2f,%.2f,%.2f", bb.LL.x, bb.LL.y, bb.UR.x, bb.UR.y);
    agsafeset(target, const_cast<char*>("bb"), pos, const_cast<char*>(""));
  }
  agsafeset(g, const_cast<char*>("splines"), const_cast<char*>("line"), const_cast<char*>(""));
  return std::make_unique<TLayout>(gvc, g, "nop");
}

}  // namespace

std::string RenderDot(const std::string& aDot, const std::string& aFormat) {
  std::lock_guard lock(gGraphvizLock);
  GVC_t* gvc = Context();
  if (!gvc) throw KvError("Graphviz could not start");
  GraphPtr g = ReadDot(aDot);
  if (!g) throw KvError(Failure("Graphviz could not read the graph"));
  const std::unique_ptr<TLayout> layout = LayOut(gvc, g.get(), aDot);
  char* data = nullptr;
  unsigned int length = 0;
  const int failed = gvRenderData(gvc, g.get(), aFormat.c_str(), &data, &length);
  std::string out = failed || !data ? std::string() : std::string(data, length);
  if (data) gvFreeRenderData(data);
  if (failed) throw KvError(Failure(("Graphviz cannot render format '" + aFormat + "'").c_str()));
  return out;
}

bool DotParses(const std::string& aDot, std::string& aError) {
  std::lock_guard lock(gGraphvizLock);
  Context();
  const bool read = ReadDot(aDot) != nullptr;
  aError = read ? std::string() : gMessages;
  return read;
}

}  // namespace korvane
