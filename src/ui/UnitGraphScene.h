#pragma once

#include <QGraphicsScene>
#include <QGraphicsView>
#include <QPen>
#include <cstddef>
#include <vector>

#include "analysis/GraphDrawing.h"
#include "analysis/UnitGraph.h"

class QGraphicsPathItem;
class QGraphicsPolygonItem;

namespace korvane {

// The painted unit graph: a rounded box per unit, a curve with an arrowhead
// per use, a dashed box per cycle, all where Graphviz placed them. The unit
// under the pointer is highlighted with its uses.
class TkvUnitGraphScene : public QGraphicsScene {
 public:
  static constexpr size_t npos = TkvUnitGraph::npos;

  explicit TkvUnitGraphScene(QObject* aParent = nullptr);

  // Replaces the picture with `aDrawing` of `aGraph`.
  void ShowDrawing(const TkvUnitGraph& aGraph, const TkvGraphDrawing& aDrawing);
  void ClearDrawing();
  // The unit (position in the graph) painted at `aPos`, or npos.
  size_t NodeAt(const QPointF& aPos) const;
  // Highlights one unit and its uses; npos takes the highlight away.
  void Highlight(size_t aNode);
  size_t Highlighted() const { return FHighlighted; }

 private:
  struct TEdgeItems {
    size_t From = 0, To = 0;
    QGraphicsPathItem* Line = nullptr;
    QGraphicsPolygonItem* Arrow = nullptr;
    QPen Pen;
  };
  struct TNodeItems {
    QGraphicsPathItem* Box = nullptr;
    QPen Pen;
    std::vector<size_t> Edges;  // into FEdges
  };
  void Mark(size_t aNode, bool aOn);

  std::vector<TNodeItems> FNodes;  // by graph position; Box nullptr when not drawn
  std::vector<TEdgeItems> FEdges;
  size_t FHighlighted = npos;
};

// The view of the scene: the wheel zooms about the pointer, dragging pans,
// hovering highlights, a double-click on a unit reports it.
class TkvUnitGraphCanvas : public QGraphicsView {
  Q_OBJECT
 public:
  explicit TkvUnitGraphCanvas(TkvUnitGraphScene* aScene, QWidget* aParent = nullptr);
  void ZoomBy(double aFactor);
  void FitAll();

 signals:
  void NodeActivated(size_t aNode);

 protected:
  void wheelEvent(QWheelEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void leaveEvent(QEvent* event) override;

 private:
  TkvUnitGraphScene* FScene;
};

}  // namespace korvane
