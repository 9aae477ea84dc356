#include "analysis/GraphvizRender.h"

#include <graphviz/cgraph.h>
#include <graphviz/gvc.h>

#include <memory>
#include <mutex>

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

}  // namespace

std::string RenderDot(const std::string& aDot, const std::string& aFormat) {
  std::lock_guard lock(gGraphvizLock);
  GVC_t* gvc = Context();
  if (!gvc) throw KvError("Graphviz could not start");
  GraphPtr g = ReadDot(aDot);
  if (!g) throw KvError(Failure("Graphviz could not read the graph"));
  if (gvLayout(gvc, g.get(), "dot") != 0) throw KvError(Failure("Graphviz layout failed"));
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
