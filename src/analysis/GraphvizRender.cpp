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

struct GraphCloser {
  void operator()(Agraph_t* g) const { agclose(g); }
};
using GraphPtr = std::unique_ptr<Agraph_t, GraphCloser>;

GraphPtr ReadDot(const std::string& aDot) {
  gMessages.clear();
  GraphPtr g(agmemread(aDot.c_str()));
  if (!g && gMessages.empty()) gMessages = "the text holds no graph";
  return g;
}

std::string Failure(const char* aWhat) {
  return std::string(aWhat) + (gMessages.empty() ? std::string() : ": " + gMessages);
}

bool IsLoose(Agedge_t* e) {
  const char* constraint = agget(e, const_cast<char*>("constraint"));
  return constraint && (std::strcmp(constraint, "false") == 0 || std::strcmp(constraint, "0") == 0);
}

// Lays a large graph out in two steps: dot places the units with only the
// edges that decide the layers (the ones not marked constraint=false, far
// fewer and shorter), then Graphviz's no-op engine keeps those places and
// draws every edge as a straight line.
bool LayOutLarge(GVC_t* gvc, Agraph_t* g, const std::string& aDot) {
  GraphPtr frame = ReadDot(aDot);
  if (!frame) return false;
  std::vector<Agedge_t*> loose;
  for (Agnode_t* n = agfstnode(frame.get()); n; n = agnxtnode(frame.get(), n))
    for (Agedge_t* e = agfstout(frame.get(), n); e; e = agnxtout(frame.get(), e))
      if (IsLoose(e)) loose.push_back(e);
  if (loose.empty()) return false;
  for (Agedge_t* e : loose) agdeledge(frame.get(), e);
  if (gvLayout(gvc, frame.get(), "dot") != 0) throw KvError(Failure("Graphviz layout failed"));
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
  gvFreeLayout(gvc, frame.get());
  agsafeset(g, const_cast<char*>("splines"), const_cast<char*>("line"), const_cast<char*>(""));
  if (gvLayout(gvc, g, "nop") != 0) throw KvError(Failure("Graphviz layout failed"));
  return true;
}

}  // namespace

std::string RenderDot(const std::string& aDot, const std::string& aFormat) {
  std::lock_guard lock(gGraphvizLock);
  GVC_t* gvc = Context();
  if (!gvc) throw KvError("Graphviz could not start");
  GraphPtr g = ReadDot(aDot);
  if (!g) throw KvError(Failure("Graphviz could not read the graph"));
  const bool large =
      size_t(agnedges(g.get())) > kLargeGraphEdges && LayOutLarge(gvc, g.get(), aDot);
  if (!large && gvLayout(gvc, g.get(), "dot") != 0)
    throw KvError(Failure("Graphviz layout failed"));
  char* data = nullptr;
  unsigned int length = 0;
  const int failed = gvRenderData(gvc, g.get(), aFormat.c_str(), &data, &length);
  std::string out = failed || !data ? std::string() : std::string(data, length);
  if (data) gvFreeRenderData(data);
  gvFreeLayout(gvc, g.get());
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
