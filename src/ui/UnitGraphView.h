#pragma once

#include <QString>
#include <QWidget>
#include <memory>
#include <string>

#include "analysis/UnitGraph.h"

class QComboBox;
class QLabel;
class QLayout;
class QLineEdit;
class QProcess;
class QPushButton;
class QSpinBox;

namespace korvane {

class TfrmParser;
class TkvUnitGraphCanvas;
class TkvUnitGraphScene;

// The "Unit Graph" window: the units of an ended analysis as boxes and
// their uses as arrows, laid out by Graphviz in a process of its own
// (graph-layout beside the program), so the window stays responsive and
// STOP ends a long layout at once. A double-click on a unit opens its
// viewer; EXPORT writes .svg, .png or .dot.
class TkvUnitGraphView : public QWidget {
  Q_OBJECT
 public:
  static inline const QString kCaption = QStringLiteral("Unit Graph");

  TkvUnitGraphView(TfrmParser* aMain, TkvUnitGraph aGraph, const std::string& aProject);
  ~TkvUnitGraphView() override;

  // Shows `aUnit` and its neighbours in the narrowest scope that holds it.
  void FocusOn(const std::string& aUnit);
  void SetScope(TkvGraphScope aScope);
  // Filters the graph by the toolbar and starts laying it out.
  void Relayout();
  // Ends a running layout; the picture shown stays.
  void Stop();
  bool LayingOut() const;
  // Writes the picture by the file's extension (.svg, .png or .dot); an
  // SVG is drawn by Graphviz first, so it may be written after this returns.
  bool ExportTo(const QString& aPath);

  const TkvUnitGraph& Shown() const { return FShown; }
  TkvUnitGraphScene* Scene() const { return FScene; }
  TkvUnitGraphCanvas* Canvas() const { return FCanvas; }
  QString StatusText() const;

 signals:
  // A layout ended (finished, failed or stopped).
  void LayoutEnded();

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  QLayout* BuildToolbar();
  void LayoutFinished();
  void ShowStatus(const QString& aText);
  void OpenUnit(size_t aNode);
  void Export();
  // Starts graph-layout on `aDot` for `aFormat`.
  std::unique_ptr<QProcess> StartLayout(const std::string& aDot, const QString& aFormat);

  TfrmParser* FMain;
  TkvUnitGraph FGraph;
  TkvUnitGraph FShown;
  std::string FDot;
  std::string FProject;
  std::unique_ptr<QProcess> FLayout;
  std::unique_ptr<QProcess> FSvgExport;
  QString FSvgPath;

  QComboBox* cbScope = nullptr;
  QLineEdit* edFocus = nullptr;
  QSpinBox* spDepth = nullptr;
  QPushButton* btnStop = nullptr;
  QPushButton* btnExport = nullptr;
  QLabel* lbStatus = nullptr;
  TkvUnitGraphScene* FScene = nullptr;
  TkvUnitGraphCanvas* FCanvas = nullptr;
};

}  // namespace korvane
