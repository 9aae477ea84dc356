/*
 * Runs the unit graph window: it filters the graph, has an outside program lay it out and shows or
 * exports the result. Relayout reads the toolbar, keeps the filtered graph in FShown and its DOT
 * text in FDot, and starts a process. LayoutFinished reads that process's JSON into the scene,
 * while Stop drops it. Node numbers reported by the canvas are positions in FShown, not in the
 * full FGraph. SVG export draws FDot again in a second process, independent of the layout.
 */
#include "ui/UnitGraphView.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QCompleter>
#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QProcess>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>
#include <algorithm>

#include "analysis/GraphDrawing.h"
#include "analysis/UnitCycles.h"
#include "analysis/UnitGraphDot.h"
#include "log/ProgramInfo.h"
#include "ui/MainWindow.h"
#include "ui/UnitGraphScene.h"

namespace korvane {

namespace {

// graph-layout lives beside the program.
QString LayoutProgram() {
  // The application's own folder wins if the file is there. The second path is returned without a
  // check, so a program missing from both places shows up later as a failed start.
  const QString beside = QCoreApplication::applicationDirPath() + QStringLiteral("/graph-layout");
  if (QFileInfo::exists(beside)) return beside;
  return QString::fromStdString(ProgramFolder()) + QStringLiteral("graph-layout");
}

// The biggest PNG side; a larger picture is scaled down to it.
constexpr int kMaxPngSide = 12000;

QString Legend() {
  QString html;
  // The kinds are listed by hand, but colours come from UnitKindColor, which also paints the boxes
  // in the scene, so the two agree.
  for (TkvUnitKind kind : {TkvUnitKind::Project, TkvUnitKind::Local, TkvUnitKind::Library,
                           TkvUnitKind::System, TkvUnitKind::Missing})
    html += QStringLiteral("<span style=\"background:%1\">&nbsp;%2&nbsp;</span> ")
                .arg(UnitKindColor(kind), UnitKindName(kind));
  return html + QStringLiteral(
                    "&nbsp; solid: interface use, dashed: implementation use, "
                    "<span style=\"color:%1\">red: cycle</span>")
                    .arg(kCycleColor);
}

}  // namespace

// Builds the window without starting a layout; the picture stays empty until Relayout or FocusOn
// is called.
TkvUnitGraphView::TkvUnitGraphView(TfrmParser* aMain, TkvUnitGraph aGraph,
                                   const std::string& aProject)
    : FMain(aMain), FGraph(std::move(aGraph)), FProject(aProject) {
  setAttribute(Qt::WA_DeleteOnClose);
  setWindowTitle(kCaption);
  resize(1100, 750);
  FScene = new TkvUnitGraphScene(this);
  // The canvas must exist before BuildToolbar, which connects the Fit button straight to it.
  // BuildToolbar in turn creates lbStatus, which is added to the layout below.
  FCanvas = new TkvUnitGraphCanvas(FScene, this);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(BuildToolbar());
  auto* legend = new QLabel(Legend(), this);
  legend->setTextFormat(Qt::RichText);
  layout->addWidget(legend);
  layout->addWidget(FCanvas, 1);
  layout->addWidget(lbStatus);
  connect(FCanvas, &TkvUnitGraphCanvas::NodeActivated, this, [this](size_t n) { OpenUnit(n); });
}

// The body runs while the child widgets still exist, so Stop can write to the status label. The
// export process is disconnected before the kill, so its handler cannot run during the wait and
// write a file.
TkvUnitGraphView::~TkvUnitGraphView() {
  Stop();
  if (FSvgExport) {
    FSvgExport->disconnect(this);
    FSvgExport->kill();
    FSvgExport->waitForFinished(2000);
  }
}

QLayout* TkvUnitGraphView::BuildToolbar() {
  auto* bar = new QHBoxLayout;
  cbScope = new QComboBox(this);
  cbScope->setObjectName(QStringLiteral("cbScope"));
  // The order must match the values of TkvGraphScope, because SetScope and Relayout cast between
  // the index and the enum. The items are added before the change signal is connected, so filling
  // the box starts no layout.
  cbScope->addItems(
      {QStringLiteral("Own units"), QStringLiteral("With libraries"), QStringLiteral("All units")});
  edFocus = new QLineEdit(this);
  edFocus->setObjectName(QStringLiteral("edFocus"));
  edFocus->setPlaceholderText(QStringLiteral("Focus on unit"));
  edFocus->setClearButtonEnabled(true);
  QStringList names;
  for (const TkvUnitNode& n : FGraph.Nodes) names << QString::fromStdString(n.Name);
  auto* completer = new QCompleter(names, edFocus);
  completer->setCaseSensitivity(Qt::CaseInsensitive);
  edFocus->setCompleter(completer);
  spDepth = new QSpinBox(this);
  spDepth->setObjectName(QStringLiteral("spDepth"));
  spDepth->setRange(0, 99);
  spDepth->setValue(1);
  spDepth->setPrefix(QStringLiteral("Depth "));
  auto button = [&](const QString& text, const char* name) {
    auto* b = new QPushButton(text, this);
    b->setObjectName(QLatin1String(name));
    return b;
  };
  QPushButton* btnFit = button(QStringLiteral("Fit"), "btnFit");
  QPushButton* btnIn = button(QStringLiteral("+"), "btnZoomIn");
  QPushButton* btnOut = button(QStringLiteral("-"), "btnZoomOut");
  btnStop = button(QStringLiteral("STOP"), "btnStop");
  btnStop->setEnabled(false);
  btnExport = button(QStringLiteral("EXPORT"), "btnExport");
  for (QWidget* w : std::initializer_list<QWidget*>{cbScope, edFocus, spDepth, btnFit, btnIn,
                                                    btnOut, btnStop, btnExport})
    bar->addWidget(w);
  // The stretch goes after the three filter fields, which pushes the buttons to the right.
  bar->insertStretch(3);
  lbStatus = new QLabel(this);
  lbStatus->setObjectName(QStringLiteral("lbStatus"));

  connect(cbScope, &QComboBox::currentIndexChanged, this, [this] { Relayout(); });
  // This signal also comes when the field merely loses focus. The modified flag lets only text the
  // user has edited start a new layout, and is then cleared so that the same text does not start
  // another.
  connect(edFocus, &QLineEdit::editingFinished, this, [this] {
    if (edFocus->isModified()) Relayout();
    edFocus->setModified(false);
  });
  // Without a focus unit a change of depth starts no layout.
  connect(spDepth, &QSpinBox::valueChanged, this, [this] {
    if (!edFocus->text().isEmpty()) Relayout();
  });
  connect(btnFit, &QPushButton::clicked, FCanvas, &TkvUnitGraphCanvas::FitAll);
  // The factors 1.25 and 0.8 are inverses, so one step in and one step out give the old zoom.
  connect(btnIn, &QPushButton::clicked, this, [this] { FCanvas->ZoomBy(1.25); });
  connect(btnOut, &QPushButton::clicked, this, [this] { FCanvas->ZoomBy(0.8); });
  connect(btnStop, &QPushButton::clicked, this, [this] { Stop(); });
  connect(btnExport, &QPushButton::clicked, this, [this] { Export(); });
  return bar;
}

// Signals are blocked so that setting the scope does not start a layout; the caller has to call
// Relayout when it is ready.
void TkvUnitGraphView::SetScope(TkvGraphScope aScope) {
  const QSignalBlocker block(cbScope);
  cbScope->setCurrentIndex(int(aScope));
}

// Widens the scope when the unit's kind calls for it but does not narrow it: a library unit turns
// Own into Libraries and leaves All alone. A name that Find does not know leaves the scope as it
// is. Neither SetScope nor setText starts a layout, so the call at the end is the only one.
void TkvUnitGraphView::FocusOn(const std::string& aUnit) {
  const size_t node = FGraph.Find(aUnit);
  if (node != TkvUnitGraph::npos) {
    const TkvUnitKind kind = FGraph.Nodes[node].Kind;
    TkvGraphScope scope = TkvGraphScope(cbScope->currentIndex());
    if (kind == TkvUnitKind::Library && scope == TkvGraphScope::Own)
      scope = TkvGraphScope::Libraries;
    if (kind == TkvUnitKind::System) scope = TkvGraphScope::All;
    SetScope(scope);
  }
  edFocus->setText(QString::fromStdString(aUnit));
  edFocus->setModified(false);
  Relayout();
}

// Returns at once. QProcess buffers the text and closes the input after the last byte, which gives
// the program its end of input. The caller owns the process and connects its signals.
std::unique_ptr<QProcess> TkvUnitGraphView::StartLayout(const std::string& aDot,
                                                        const QString& aFormat) {
  auto process = std::make_unique<QProcess>();
  process->start(LayoutProgram(), {aFormat});
  process->write(aDot.data(), qint64(aDot.size()));
  process->closeWriteChannel();
  return process;
}

void TkvUnitGraphView::Relayout() {
  // A running layout belongs to the old filter. Ending it here sends its LayoutEnded before the
  // new layout begins.
  Stop();
  TkvGraphFilter filter;
  filter.Scope = TkvGraphScope(cbScope->currentIndex());
  filter.Focus = edFocus->text().trimmed().toStdString();
  filter.Depth = spDepth->value();
  FShown = FilterUnitGraph(FGraph, filter);
  // No process is started for an empty graph, but LayoutEnded is still sent so that a listener is
  // not left waiting.
  if (FShown.Nodes.empty()) {
    FScene->ClearDrawing();
    ShowStatus(filter.Focus.empty()
                   ? QStringLiteral("No units in this scope")
                   : QStringLiteral("No unit \"%1\" in this scope").arg(edFocus->text()));
    emit LayoutEnded();
    return;
  }
  FDot = UnitGraphToDot(FShown);
  FLayout = StartLayout(FDot, QStringLiteral("json"));
  QProcess* process = FLayout.get();
  connect(process, &QProcess::finished, this, [this] { LayoutFinished(); });
  // A process that fails to start sends no finished signal, so that case is passed on here. After
  // a crash finished does follow, and reacting to both would be redundant.
  connect(process, &QProcess::errorOccurred, this, [this](QProcess::ProcessError error) {
    if (error == QProcess::FailedToStart) LayoutFinished();
  });
  btnStop->setEnabled(true);
  ShowStatus(QStringLiteral("Laying out %1 units and %2 uses...")
                 .arg(FShown.Nodes.size())
                 .arg(FShown.Edges.size()));
}

bool TkvUnitGraphView::LayingOut() const {
  return FLayout != nullptr;
}

// Does nothing when no layout runs. FLayout is emptied first, so LayingOut is already false when
// LayoutEnded goes out. Disconnecting before the kill keeps LayoutFinished from running during the
// wait, which lasts two seconds at most.
void TkvUnitGraphView::Stop() {
  if (!FLayout) return;
  std::unique_ptr<QProcess> process = std::move(FLayout);
  process->disconnect(this);
  process->kill();
  process->waitForFinished(2000);
  btnStop->setEnabled(false);
  ShowStatus(QStringLiteral("Layout stopped"));
  emit LayoutEnded();
}

void TkvUnitGraphView::LayoutFinished() {
  if (!FLayout) return;
  // Still emitting the signal that called this, so it goes later.
  QProcess* process = FLayout.release();
  process->deleteLater();
  process->disconnect(this);
  btnStop->setEnabled(false);
  const QByteArray out = process->readAllStandardOutput();
  // Tested first, because exit status and exit code mean nothing for a process that never ran.
  if (process->error() == QProcess::FailedToStart) {
    ShowStatus(QStringLiteral("The layout program could not start: ") + LayoutProgram());
  } else if (process->exitStatus() != QProcess::NormalExit || process->exitCode() != 0) {
    ShowStatus(QStringLiteral("Layout failed: ") +
               QString::fromLocal8Bit(process->readAllStandardError()).trimmed());
  } else {
    try {
      // The JSON is read before ShowDrawing clears the scene, so if reading throws, the old
      // picture stays. The exception is caught here because it must not travel up through Qt's
      // event handling.
      FScene->ShowDrawing(FShown, ReadGraphvizJson(out.toStdString()));
      FCanvas->FitAll();
      const size_t cycles = FindUnitCycles(FShown).size();
      ShowStatus(QStringLiteral("%1 units, %2 uses, %3 cycles")
                     .arg(FShown.Nodes.size())
                     .arg(FShown.Edges.size())
                     .arg(cycles));
    } catch (const std::exception& e) {
      ShowStatus(QStringLiteral("Layout failed: ") + QString::fromUtf8(e.what()));
    }
  }
  emit LayoutEnded();
}

void TkvUnitGraphView::ShowStatus(const QString& aText) {
  lbStatus->setText(aText);
}

QString TkvUnitGraphView::StatusText() const {
  return lbStatus->text();
}

// A unit with a source file opens in a viewer; one without is passed on by name only.
void TkvUnitGraphView::OpenUnit(size_t aNode) {
  if (aNode >= FShown.Nodes.size() || !FMain) return;
  const TkvUnitNode& node = FShown.Nodes[aNode];
  if (node.File)
    FMain->OpenFileViewer(node.File, 0, this);
  else
    FMain->OpenFileViewer_Miss(node.Name);
}

void TkvUnitGraphView::Export() {
  if (!FMain) return;
  // Only the last suffix is dropped: a project App.Core.dpr suggests UnitGraph_App.Core.svg.
  const QString suggested =
      QStringLiteral("UnitGraph_%1.svg")
          .arg(QFileInfo(QString::fromStdString(FProject)).completeBaseName());
  const QString path = FMain->SaveExportFile(suggested);
  if (!path.isEmpty()) ExportTo(path);
}

bool TkvUnitGraphView::ExportTo(const QString& aPath) {
  // Lower case makes the choice ignore case, so Graph.PNG is written as a PNG.
  const QString ext = QFileInfo(aPath).suffix().toLower();
  if (ext == QLatin1String("dot")) {
    QFile file(aPath);
    const bool ok = file.open(QIODevice::WriteOnly) &&
                    file.write(FDot.data(), qint64(FDot.size())) == qint64(FDot.size());
    ShowStatus(ok ? QStringLiteral("Exported to ") + aPath
                  : QStringLiteral("Cannot write ") + aPath);
    return ok;
  }
  if (ext == QLatin1String("png")) {
    QRectF area = FScene->sceneRect();
    // Draws at double size unless the longer side would pass the limit. An area of 500 by 400
    // becomes 1000 by 800; one of 30000 by 6000 is scaled by 0.4 to 12000 by 2400.
    const double scale = std::min(2.0, kMaxPngSide / std::max(area.width(), area.height()));
    QImage image((area.size() * scale).toSize(), QImage::Format_ARGB32);
    // A new QImage holds undefined pixels, so it must be filled before painting.
    image.fill(Qt::white);
    {
      // The painter lives in its own block so that painting has ended before the image is saved.
      QPainter painter(&image);
      painter.setRenderHint(QPainter::Antialiasing);
      FScene->render(&painter, QRectF(), area);
    }
    const bool ok = image.save(aPath, "PNG");
    ShowStatus(ok ? QStringLiteral("Exported to ") + aPath
                  : QStringLiteral("Cannot write ") + aPath);
    return ok;
  }
  if (ext == QLatin1String("svg")) {
    // Only one SVG export runs at a time. A new one ends the earlier one, whose file is then not
    // written.
    if (FSvgExport) {
      FSvgExport->disconnect(this);
      FSvgExport->kill();
      FSvgExport->waitForFinished(2000);
    }
    FSvgPath = aPath;
    FSvgExport = StartLayout(FDot, QStringLiteral("svg"));
    ShowStatus(QStringLiteral("Drawing ") + aPath + QStringLiteral("..."));
    connect(FSvgExport.get(), &QProcess::finished, this, [this] {
      const QByteArray svg = FSvgExport->readAllStandardOutput();
      const bool drawn = FSvgExport->exitCode() == 0 && !svg.isEmpty();
      QFile file(FSvgPath);
      // The file is opened only after a good drawing, so a failed one leaves an existing file
      // untouched.
      const bool ok = drawn && file.open(QIODevice::WriteOnly) && file.write(svg) == svg.size();
      ShowStatus(ok ? QStringLiteral("Exported to ") + FSvgPath
                    : QStringLiteral("Cannot write ") + FSvgPath);
      // The process is still sending its signal, so it is deleted later. Releasing it also empties
      // FSvgExport, which tells ExportTo and the destructor that nothing runs.
      FSvgExport.release()->deleteLater();
    });
    // True means only that drawing has begun; the outcome appears in the status line.
    return true;
  }
  ShowStatus(QStringLiteral("Export writes .svg, .png or .dot files"));
  return false;
}

void TkvUnitGraphView::closeEvent(QCloseEvent* event) {
  // Ends the layout before FMain lets go of this viewer and before the close leads to deletion.
  Stop();
  if (FMain) FMain->RemoveViewer(this);
  QWidget::closeEvent(event);
}

}  // namespace korvane
