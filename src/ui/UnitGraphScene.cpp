/*
 * Paints a laid-out unit graph as graphics items and lets the pointer explore it. ShowDrawing
 * turns boxes, nodes and edges into items and keeps pointers to the nodes and edges, with their
 * normal pens, in FNodes and FEdges. The canvas maps mouse positions into the scene, asks NodeAt
 * which unit is there and hands the answer to Highlight, which lets Mark repaint the unit and its
 * uses through the kept pointers. Node numbers are positions in the graph last given to
 * ShowDrawing.
 */
#include "ui/UnitGraphScene.h"

#include <QGraphicsPathItem>
#include <QGraphicsPolygonItem>
#include <QGraphicsSimpleTextItem>
#include <QMouseEvent>
#include <QPainterPath>
#include <QWheelEvent>
#include <cmath>

#include "analysis/UnitCycles.h"
#include "analysis/UnitGraphDot.h"

namespace korvane {

namespace {

const QColor kHighlight(0x1d, 0x4e, 0xd8);
constexpr double kLargestFit = 1.5;
constexpr int kNodeKey = 0;

QPointF At(const TkvPoint& p) {
  return {p.X, p.Y};
}

// The same look as the DOT text gives Graphviz's own drawings.
QPen EdgePen(const TkvUnitEdge& aEdge, bool aInCycle) {
  QPen pen(aInCycle ? QColor(kCycleColor) : QColor(0x6c, 0x75, 0x7d));
  pen.setWidthF(UnitEdgeWidth(aEdge.References));
  if (!aEdge.Interface) pen.setStyle(Qt::DashLine);
  return pen;
}

// The first point is the start; after it, each three points are two control points and an end
// point. With 7 points the loop draws two curves, from 1 to 3 and from 4 to 6. Points left over,
// such as the second of just two, are joined by straight lines.
QPainterPath CurveOf(const std::vector<TkvPoint>& aPath) {
  QPainterPath path;
  if (aPath.empty()) return path;
  path.moveTo(At(aPath[0]));
  size_t i = 1;
  for (; i + 2 < aPath.size(); i += 3)
    path.cubicTo(At(aPath[i]), At(aPath[i + 1]), At(aPath[i + 2]));
  for (; i < aPath.size(); ++i) path.lineTo(At(aPath[i]));
  return path;
}

}  // namespace

TkvUnitGraphScene::TkvUnitGraphScene(QObject* aParent) : QGraphicsScene(aParent) {}

void TkvUnitGraphScene::ClearDrawing() {
  // This deletes the items that FNodes and FEdges point to, so both lists must be emptied along
  // with it. FHighlighted is reset too, or Highlight would take the same number in the next
  // picture for already done.
  clear();
  FNodes.clear();
  FEdges.clear();
  FHighlighted = npos;
}

void TkvUnitGraphScene::ShowDrawing(const TkvUnitGraph& aGraph, const TkvGraphDrawing& aDrawing) {
  ClearDrawing();
  // Leaves a margin of 20 on each side, so a drawing 100 wide gets a scene 140 wide.
  setSceneRect(-20, -20, aDrawing.Width + 40, aDrawing.Height + 40);
  std::vector<size_t> cycleOf(aGraph.Nodes.size(), npos);
  const std::vector<TkvUnitCycle> cycles = FindUnitCycles(aGraph);
  for (size_t c = 0; c < cycles.size(); ++c)
    for (size_t n : cycles[c].Units) cycleOf[n] = c;
  for (const TkvDrawnBox& box : aDrawing.Boxes) {
    QPainterPath outline;
    outline.addRoundedRect(QRectF(At(box.TopLeft), QSizeF(box.Width, box.Height)), 8, 8);
    QPen pen{QColor(kCycleColor)};
    pen.setStyle(Qt::DashLine);
    auto* item = addPath(outline, pen);
    // Cycle boxes lie at -2, edges at -1 and units at the default 0, so lines pass over the cycle
    // boxes but under the units.
    item->setZValue(-2);
    auto* label = addSimpleText(QString::fromStdString(box.Label));
    label->setBrush(QColor(kCycleColor));
    label->setPos(box.TopLeft.X + (box.Width - label->boundingRect().width()) / 2,
                  box.TopLeft.Y + 2);
  }

  // Sized for the whole graph, not just the drawn nodes, so that graph positions index it
  // directly. A node without a drawing keeps a null Box, which Mark and Highlight test for.
  FNodes.assign(aGraph.Nodes.size(), {});
  QFont font = this->font();
  font.setPointSizeF(8);
  for (const TkvDrawnNode& drawn : aDrawing.Nodes) {
    if (drawn.Node >= aGraph.Nodes.size()) continue;
    const TkvUnitNode& node = aGraph.Nodes[drawn.Node];
    const QRectF rect(drawn.Centre.X - drawn.Width / 2, drawn.Centre.Y - drawn.Height / 2,
                      drawn.Width, drawn.Height);
    QPainterPath outline;
    outline.addRoundedRect(rect, 4, 4);
    QPen pen(node.Kind == TkvUnitKind::Missing ? QColor(kCycleColor) : QColor(Qt::black));
    if (node.Kind == TkvUnitKind::Missing) pen.setStyle(Qt::DashLine);
    auto* box = addPath(outline, pen, QColor(UnitKindColor(node.Kind)));
    // The number is kept on the box only. Its name text is a child item, from which NodeAt climbs
    // up to the box.
    box->setData(kNodeKey, qulonglong(drawn.Node));
    box->setToolTip(
        QString::fromStdString(node.FileName.empty() ? node.Name + " (missing)" : node.FileName));
    auto* text = new QGraphicsSimpleTextItem(QString::fromStdString(node.Name), box);
    text->setFont(font);
    if (node.Kind == TkvUnitKind::Missing) text->setBrush(QColor(kCycleColor));
    const QRectF textRect = text->boundingRect();
    // The box item itself stays at position (0, 0), so scene coordinates also hold for its child
    // text.
    text->setPos(rect.center() - textRect.center());
    FNodes[drawn.Node].Box = box;
    FNodes[drawn.Node].Pen = pen;
  }

  for (const TkvDrawnEdge& drawn : aDrawing.Edges) {
    if (drawn.Edge >= aGraph.Edges.size() || drawn.Path.empty()) continue;
    const TkvUnitEdge& edge = aGraph.Edges[drawn.Edge];
    TEdgeItems items;
    items.From = edge.From;
    items.To = edge.To;
    // An edge is red only when both ends lie in the same cycle. One that leads from cycle 0 to
    // cycle 1, or out of a cycle, keeps the grey pen.
    items.Pen = EdgePen(edge, cycleOf[edge.From] != npos && cycleOf[edge.From] == cycleOf[edge.To]);
    items.Line = addPath(CurveOf(drawn.Path), items.Pen);
    items.Line->setZValue(-1);
    if (!drawn.Arrow.empty()) {
      QPolygonF arrow;
      for (const TkvPoint& p : drawn.Arrow) arrow << At(p);
      // A fresh pen takes just the colour, so the arrowhead has a solid outline even when its line
      // is dashed.
      QPen arrowPen(items.Pen.color());
      items.Arrow = addPolygon(arrow, arrowPen, items.Pen.color());
      items.Arrow->setZValue(-1);
    }
    const size_t index = FEdges.size();
    FEdges.push_back(items);
    if (edge.From < FNodes.size()) FNodes[edge.From].Edges.push_back(index);
    // A unit that uses itself gets the edge entered once, not twice.
    if (edge.To < FNodes.size() && edge.To != edge.From) FNodes[edge.To].Edges.push_back(index);
  }
}

size_t TkvUnitGraphScene::NodeAt(const QPointF& aPos) const {
  // Items come topmost first. Edges and cycle boxes carry no number and are passed over, so a unit
  // is found even below a highlighted line. The test is for a value being present, since 0 is a
  // valid node number.
  for (QGraphicsItem* item : items(aPos)) {
    for (QGraphicsItem* i = item; i; i = i->parentItem())
      if (i->data(kNodeKey).isValid()) return size_t(i->data(kNodeKey).toULongLong());
  }
  return npos;
}

void TkvUnitGraphScene::Mark(size_t aNode, bool aOn) {
  // Accepts npos and undrawn nodes, so Highlight can call it without checks of its own.
  if (aNode >= FNodes.size() || !FNodes[aNode].Box) return;
  TNodeItems& node = FNodes[aNode];
  // Works on a copy. The stored pen stays as painted, and putting it back unchanged is how the
  // highlight is taken off.
  QPen pen = node.Pen;
  if (aOn) {
    pen.setColor(kHighlight);
    pen.setWidthF(3);
  }
  node.Box->setPen(pen);
  for (size_t e : node.Edges) {
    TEdgeItems& edge = FEdges[e];
    QPen edgePen = edge.Pen;
    if (aOn) {
      edgePen.setColor(kHighlight);
      edgePen.setWidthF(edge.Pen.widthF() + 1.5);
    }
    edge.Line->setPen(edgePen);
    edge.Line->setZValue(aOn ? 1 : -1);
    if (edge.Arrow) {
      edge.Arrow->setPen(QPen(edgePen.color()));
      edge.Arrow->setBrush(edgePen.color());
      edge.Arrow->setZValue(aOn ? 1 : -1);
    }
    const size_t other = edge.From == aNode ? edge.To : edge.From;
    // The unit at the far end gets a thinner frame, 2 against 3. For a self use the other end is
    // aNode itself, whose pen must not be overwritten here.
    if (other < FNodes.size() && FNodes[other].Box && other != aNode) {
      QPen otherPen = FNodes[other].Pen;
      if (aOn) {
        otherPen.setColor(kHighlight);
        otherPen.setWidthF(2);
      }
      FNodes[other].Box->setPen(otherPen);
    }
  }
}

void TkvUnitGraphScene::Highlight(size_t aNode) {
  if (aNode == FHighlighted) return;
  // The old mark must go first. The two units may share an edge or neighbour, and clearing
  // afterwards would wipe part of the new highlight.
  Mark(FHighlighted, false);
  FHighlighted = aNode < FNodes.size() && FNodes[aNode].Box ? aNode : npos;
  Mark(FHighlighted, true);
}

TkvUnitGraphCanvas::TkvUnitGraphCanvas(TkvUnitGraphScene* aScene, QWidget* aParent)
    : QGraphicsView(aScene, aParent), FScene(aScene) {
  setRenderHint(QPainter::Antialiasing);
  setDragMode(QGraphicsView::ScrollHandDrag);
  setTransformationAnchor(QGraphicsView::AnchorUnderMouse);
  setMouseTracking(true);
  setBackgroundBrush(Qt::white);
}

void TkvUnitGraphCanvas::ZoomBy(double aFactor) {
  // Only uniform scales are applied, so m11 is the zoom. A step that would leave 0.01 to 20 is
  // dropped, not clamped: at 18, a factor of 1.25 would give 22.5 and changes nothing.
  const double scale = transform().m11() * aFactor;
  if (scale < 0.01 || scale > 20) return;
  this->scale(aFactor, aFactor);
}

void TkvUnitGraphCanvas::FitAll() {
  fitInView(sceneRect(), Qt::KeepAspectRatio);
  // A few units are not blown up past a comfortable reading size.
  if (transform().m11() > kLargestFit)
    setTransform(QTransform::fromScale(kLargestFit, kLargestFit));
}

void TkvUnitGraphCanvas::wheelEvent(QWheelEvent* event) {
  // A usual wheel notch of 120 zooms by about 1.2, and a notch back by the inverse, so the two
  // cancel out.
  ZoomBy(std::pow(1.0015, event->angleDelta().y()));
  event->accept();
}

void TkvUnitGraphCanvas::mouseMoveEvent(QMouseEvent* event) {
  // The base class pans first, so the position is then mapped with the view already moved.
  QGraphicsView::mouseMoveEvent(event);
  FScene->Highlight(FScene->NodeAt(mapToScene(event->position().toPoint())));
}

void TkvUnitGraphCanvas::mouseDoubleClickEvent(QMouseEvent* event) {
  const size_t node = FScene->NodeAt(mapToScene(event->position().toPoint()));
  if (node != TkvUnitGraphScene::npos) emit NodeActivated(node);
  event->accept();
}

void TkvUnitGraphCanvas::leaveEvent(QEvent* event) {
  FScene->Highlight(TkvUnitGraphScene::npos);
  QGraphicsView::leaveEvent(event);
}

}  // namespace korvane
