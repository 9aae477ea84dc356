/*
 * Turns the JSON that Graphviz writes for a laid-out graph into nodes, edges and cycle boxes ready
 * to paint. ReadGraphvizJson takes the drawing's bounding box first, because TReader needs its
 * upper edge to turn y around. The "objects" array then gives nodes and cluster boxes, and "edges"
 * the paths and arrowheads. Nodes and edges are tied to the unit graph by the number in their id,
 * so a skipped entry does not shift the others.
 */
#include "analysis/GraphDrawing.h"

#include <cstdio>
#include <cstdlib>
#include <nlohmann/json.hpp>

#include "log/KvError.h"

namespace korvane {

namespace {

using json = nlohmann::json;

// "x0,y0,x1,y1" of a bounding box.
bool ReadBox(const json& aObject, double (&aBox)[4]) {
  const auto it = aObject.find("bb");
  if (it == aObject.end() || !it->is_string()) return false;
  // Fewer than four numbers fail but may already have set the first ones, so aBox counts only
  // after true.
  return std::sscanf(it->get<std::string>().c_str(), "%lf,%lf,%lf,%lf", &aBox[0], &aBox[1],
                     &aBox[2], &aBox[3]) == 4;
}

// The number after the one-letter prefix of our id ("n12" -> 12).
bool ReadId(const json& aObject, char aPrefix, size_t& aIndex) {
  const auto it = aObject.find("id");
  if (it == aObject.end() || !it->is_string()) return false;
  const std::string id = it->get<std::string>();
  if (id.size() < 2 || id[0] != aPrefix) return false;
  unsigned long long value = 0;
  for (size_t i = 1; i < id.size(); ++i) {
    if (id[i] < '0' || id[i] > '9') return false;
    value = value * 10 + unsigned(id[i] - '0');
  }
  aIndex = size_t(value);
  return true;
}

// Takes a JSON number or a number written as text, such as "0.75"; a missing key or another type
// gives 0.
double Number(const json& aObject, const char* aKey) {
  const auto it = aObject.find(aKey);
  if (it == aObject.end()) return 0;
  if (it->is_number()) return it->get<double>();
  return it->is_string() ? std::atof(it->get<std::string>().c_str()) : 0;
}

class TReader {
 public:
  explicit TReader(double aHeight) : FHeight(aHeight) {}

  // Graphviz counts y upwards: with a height of 100, y 30 becomes 70.
  TkvPoint Flip(double x, double y) const { return {x, FHeight - y}; }

  // The points of the first drawing operation `aOp` in a draw list.
  std::vector<TkvPoint> Points(const json& aObject, const char* aList, const char* aOp) const {
    std::vector<TkvPoint> out;
    const auto list = aObject.find(aList);
    if (list == aObject.end() || !list->is_array()) return out;
    for (const json& op : *list) {
      if (op.value("op", "") != aOp || !op.contains("points")) continue;
      for (const json& p : op["points"])
        if (p.is_array() && p.size() == 2)
          out.push_back(Flip(p[0].get<double>(), p[1].get<double>()));
      break;
    }
    return out;
  }

 private:
  double FHeight;
};

}  // namespace

TkvGraphDrawing ReadGraphvizJson(const std::string& aJson) {
  // With exceptions off, a syntax error comes back as a discarded value, tested below.
  const json doc = json::parse(aJson, nullptr, false);
  double bb[4];
  if (doc.is_discarded() || !doc.is_object() || !ReadBox(doc, bb))
    throw KvError("the layout is no Graphviz drawing");
  TkvGraphDrawing drawing;
  drawing.Width = bb[2] - bb[0];
  drawing.Height = bb[3] - bb[1];
  const TReader reader(bb[3]);
  try {
    for (const json& object : doc.value("objects", json::array())) {
      size_t index = 0;
      double box[4];
      if (ReadId(object, 'n', index)) {
        const std::string pos = object.value("pos", "");
        double x = 0, y = 0;
        if (std::sscanf(pos.c_str(), "%lf,%lf", &x, &y) != 2) continue;
        // Graphviz gives node sizes in inches but places in points, 72 to the inch: a width of
        // 0.75 becomes 54.
        drawing.Nodes.push_back({index, reader.Flip(x, y), Number(object, "width") * 72,
                                 Number(object, "height") * 72});
      } else if (object.value("name", "").rfind("cluster", 0) == 0 && ReadBox(object, box)) {
        // box[3] is the upper edge before the flip: a box 8,8,100,60 under a height of 100 starts
        // at (8,40), 92 wide and 52 high.
        drawing.Boxes.push_back({object.value("label", ""), reader.Flip(box[0], box[3]),
                                 box[2] - box[0], box[3] - box[1]});
      }
    }
    for (const json& edge : doc.value("edges", json::array())) {
      size_t index = 0;
      if (!ReadId(edge, 'e', index)) continue;
      drawing.Edges.push_back(
          {index, reader.Points(edge, "_draw_", "b"), reader.Points(edge, "_hdraw_", "P")});
    }
  } catch (const json::exception& e) {
    // A value of an unexpected type throws in the loops above; callers still meet a KvError.
    throw KvError(std::string("the layout is no Graphviz drawing: ") + e.what());
  }
  return drawing;
}

}  // namespace korvane
