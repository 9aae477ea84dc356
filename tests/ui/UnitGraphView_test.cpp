/*
 * Drives a main window through the analysis of a small sample project and checks the unit graph
 * window built from the result. Each test gets its own window and temporary folder, runs the
 * analysis, then reaches the graph through the summary, the main window or a file viewer. Layout
 * ends some time after a request, so a test waits for it before it reads the shown nodes or their
 * places. Mouse input and the file question are simulated, so no user has to answer.
 */
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QGraphicsItem>
#include <QImage>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeView>
#include <memory>

#include "analysis/AnalysisDriver.h"
#include "analysis/Settings.h"
#include "analysis/SummaryTree.h"
#include "log/ProgramInfo.h"
#include "log/UiHooks.h"
#include "pascal/run/Run.h"
#include "pascal/source/PasFile.h"
#include "ui/FileView.h"
#include "ui/MainWindow.h"
#include "ui/UnitGraphScene.h"
#include "ui/UnitGraphView.h"

using namespace korvane;

namespace {

const QString kExamples = QStringLiteral(KORVANE_EXAMPLES);

class QuietHooks : public UiHooks {
 public:
  // Lets queued Qt events be handled whenever the analysis calls this hook from inside the start
  // button's click.
  void ProcessEvents() override { QCoreApplication::processEvents(); }
};

// Stands in for the save question: it records the suggested name and returns the answer a test has
// set.
class TestWindow : public TfrmParser {
 public:
  QString SaveExportFile(const QString& aSuggested) override {
    Suggested << aSuggested;
    return SaveAnswer;
  }
  QStringList Suggested;
  QString SaveAnswer;
};

// Sorted, so that comparisons don't depend on the order of the nodes in the graph.
QStringList Names(const TkvUnitGraph& aGraph) {
  QStringList names;
  for (const TkvUnitNode& n : aGraph.Nodes) names << QString::fromStdString(n.Name);
  names.sort();
  return names;
}

bool WaitForLayout(TkvUnitGraphView* aView) {
  // Without this check a layout that has already ended would cost the full 30 seconds and then
  // fail, as its signal won't come again.
  if (!aView->LayingOut()) return true;
  QSignalSpy ended(aView, &TkvUnitGraphView::LayoutEnded);
  return ended.wait(30000);
}

// Where the canvas shows unit `aNode`.
QPoint PointOf(TkvUnitGraphView* aView, size_t aNode) {
  // Data slot 0 of an item holds its node index. The validity test matters because an empty
  // QVariant converts to 0 and would pass for node 0.
  for (QGraphicsItem* item : aView->Scene()->items())
    if (item->data(0).isValid() && item->data(0).toULongLong() == aNode)
      return aView->Canvas()->mapFromScene(item->sceneBoundingRect().center());
  return {-1, -1};
}

// sendEvent delivers before it returns, so the effect can be checked on the next line.
void SendMouse(QWidget* aTarget, QEvent::Type aType, QPoint aAt) {
  // A move carries no button, neither as its cause nor as held down, which makes it a hover and
  // not a drag.
  const Qt::MouseButton button = aType == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
  QMouseEvent event(aType, QPointF(aAt), aTarget->mapToGlobal(QPointF(aAt)), button,
                    aType == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(aTarget, &event);
}

}  // namespace

class UnitGraphViewTest : public QObject {
  Q_OBJECT

 private slots:
  void init();
  void cleanup();

  void opensFromTheSummaryAndDrawsTheOwnUnits();
  void hoverHighlightsAndDoubleClickOpensTheViewer();
  void focusPicksTheScopeThatHoldsTheUnit();
  void stopEndsTheLayoutAndTheViewStaysUsable();
  void exportWritesDotPngAndSvg();
  void viewerButtonShowsItsUnitInTheGraph();

 private:
  void AnalyseSample();
  TkvUnitGraphView* Graph();

  std::unique_ptr<QTemporaryDir> dir_;
  QString savedCwd_;
  // Registered by address, so it has to live until cleanup() clears the registration.
  QuietHooks hooks_;
  std::unique_ptr<TestWindow> window_;
};

void UnitGraphViewTest::init() {
  savedCwd_ = QDir::currentPath();
  dir_ = std::make_unique<QTemporaryDir>();
  // Folder and hooks are set before the window is built, so its constructor already runs with
  // them.
  SetProgramFolder(dir_->path().toStdString());
  SetUiHooks(&hooks_);
  window_ = std::make_unique<TestWindow>();
}

void UnitGraphViewTest::cleanup() {
  // The window goes first, while the hooks and the program folder are still in place.
  window_.reset();
  SetUiHooks(nullptr);
  SetProgramFolder("");
  // Leaves the temporary folder before it is removed, since some platforms refuse to delete a
  // process's current folder.
  QDir::setCurrent(savedCwd_);
  dir_.reset();
}

void UnitGraphViewTest::AnalyseSample() {
  window_->findChild<QPushButton*>("btnWelcome")->click();
  window_->findChild<QLineEdit*>("edProjFile")->setText(kExamples + "/Sample/Greetings.dpr");
  window_->findChild<QPushButton*>("btnNext")->click();
  // A reference, so the paths below go straight into the window's own settings.
  TkvSettings& s = window_->Settings();
  s.lbxSearchPath = {(kExamples + "/Library").toStdString()};
  s.lbxSysPath = {(kExamples + "/System").toStdString()};
  window_->findChild<QLineEdit*>("edTempDir")->setText(dir_->path());
  window_->ShowPage(TfrmParser::TPage::Options);
  window_->Next();
  window_->findChild<QPushButton*>("btnAnaStart")->click();
  // The click returns only after the run has ended, so the tests need no wait here.
  QVERIFY(window_->Driver().RunEnded());
}

// Looked up afresh on each call and null when no such window is found, which lets a test see it
// close.
TkvUnitGraphView* UnitGraphViewTest::Graph() {
  return qobject_cast<TkvUnitGraphView*>(window_->FindFormByCaption(TkvUnitGraphView::kCaption));
}

void UnitGraphViewTest::opensFromTheSummaryAndDrawsTheOwnUnits() {
  // Before a run has ended there is nothing to draw.
  window_->OpenUnitGraph();
  QVERIFY(!Graph());
  AnalyseSample();
  auto* summary = window_->findChild<QTreeView*>("vstMain");
  QVERIFY(summary);
  // Searches the tree at all depths but stops at the first hit, so a size of 1 means found, not
  // unique.
  const QModelIndexList rows =
      summary->model()->match(summary->model()->index(0, 0), Qt::DisplayRole, "Unit Graph", 1,
                              Qt::MatchExactly | Qt::MatchRecursive);
  QCOMPARE(rows.size(), 1);
  emit summary->clicked(rows[0]);
  TkvUnitGraphView* view = Graph();
  QVERIFY(view);
  QVERIFY(WaitForLayout(view));
  QCOMPARE(Names(view->Shown()), (QStringList{"Greeting", "Greetings", "Helpers", "MissingUnit"}));
  QVERIFY2(view->StatusText().startsWith("4 units, 4 uses, 0 cycles"),
           qPrintable(view->StatusText()));
  for (size_t n = 0; n < view->Shown().Nodes.size(); ++n)
    QVERIFY(PointOf(view, n) != QPoint(-1, -1));
  // Opened again, the same window comes back.
  window_->OpenUnitGraph();
  QCOMPARE(Graph(), view);
  QCOMPARE(window_->ViewerList().size(), size_t(1));
}

void UnitGraphViewTest::hoverHighlightsAndDoubleClickOpensTheViewer() {
  AnalyseSample();
  window_->OpenUnitGraph();
  TkvUnitGraphView* view = Graph();
  QVERIFY(view && WaitForLayout(view));
  view->resize(900, 700);
  view->show();
  // Fitting changes the scale, so the window gets its size before this and the node's point is
  // taken after it.
  view->Canvas()->FitAll();
  const size_t helpers = view->Shown().Find("Helpers");
  const QPoint at = PointOf(view, helpers);
  QWidget* viewport = view->Canvas()->viewport();
  SendMouse(viewport, QEvent::MouseMove, at);
  // The scene numbers its nodes as Shown() does, so the index from Find can be compared directly.
  QCOMPARE(view->Scene()->Highlighted(), helpers);
  SendMouse(viewport, QEvent::MouseMove, QPoint(1, 1));
  QCOMPARE(view->Scene()->Highlighted(), TkvUnitGraphScene::npos);

  SendMouse(viewport, QEvent::MouseButtonDblClick, at);
  // Relies on a newly opened viewer standing last in the list.
  auto* viewer = qobject_cast<TkvFileView*>(window_->ViewerList().back());
  QVERIFY(viewer);
  QVERIFY(viewer->windowTitle().endsWith("Helpers.pas"));
  // A missing unit opens the missing-unit viewer.
  SendMouse(viewport, QEvent::MouseButtonDblClick,
            PointOf(view, view->Shown().Find("MissingUnit")));
  QCOMPARE(window_->ViewerList().back()->windowTitle(), QString("MissingUnit [Missing]"));
}

void UnitGraphViewTest::focusPicksTheScopeThatHoldsTheUnit() {
  AnalyseSample();
  window_->OpenUnitGraph();
  TkvUnitGraphView* view = Graph();
  QVERIFY(view && WaitForLayout(view));
  // Case doesn't matter in the name. LibStrings is not among the four units drawn at first, so the
  // view has to change scope to show it.
  view->FocusOn("libstrings");
  QVERIFY(WaitForLayout(view));
  QCOMPARE(Names(view->Shown()), (QStringList{"Greetings", "Helpers", "LibStrings"}));
  view->FocusOn("System.SysUtils");
  QVERIFY(WaitForLayout(view));
  QCOMPARE(Names(view->Shown()),
           (QStringList{"Greeting", "Greetings", "LibStrings", "System.SysUtils"}));
  view->FocusOn("Nothing");
  QVERIFY(WaitForLayout(view));
  QVERIFY(view->Shown().Nodes.empty());
  QCOMPARE(view->StatusText(), QString("No unit \"Nothing\" in this scope"));
}

void UnitGraphViewTest::stopEndsTheLayoutAndTheViewStaysUsable() {
  AnalyseSample();
  window_->OpenUnitGraph();
  TkvUnitGraphView* view = Graph();
  QVERIFY(view);
  // Holds because no event loop has run since the graph was opened; a wait before this line could
  // let the layout finish.
  QVERIFY(view->LayingOut());
  view->findChild<QPushButton*>("btnStop")->click();
  QVERIFY(!view->LayingOut());
  QCOMPARE(view->StatusText(), QString("Layout stopped"));
  view->Relayout();
  QVERIFY(WaitForLayout(view));
  QVERIFY(view->StatusText().startsWith("4 units"));
  // Closing the window while it lays out ends the layout too.
  view->Relayout();
  view->close();
  // Polled, because the window may go only once the event loop runs again.
  QTRY_VERIFY(!Graph());
}

void UnitGraphViewTest::exportWritesDotPngAndSvg() {
  AnalyseSample();
  window_->OpenUnitGraph();
  TkvUnitGraphView* view = Graph();
  QVERIFY(view && WaitForLayout(view));
  const QString base = dir_->path() + "/graph";
  window_->SaveAnswer = base + ".dot";
  view->findChild<QPushButton*>("btnExport")->click();
  // Comparing the whole list also proves that the question was asked just once.
  QCOMPARE(window_->Suggested, QStringList{"UnitGraph_Greetings.svg"});
  QFile dot(base + ".dot");
  QVERIFY(dot.open(QIODevice::ReadOnly));
  QVERIFY(dot.readAll().startsWith("digraph units {"));
  // Called directly, ExportTo takes the format from the file's ending: .png gives an image, while
  // .txt is refused with false.
  QVERIFY(view->ExportTo(base + ".png"));
  QImage png(base + ".png");
  QVERIFY(!png.isNull() && png.width() > 100);
  QVERIFY(view->ExportTo(base + ".svg"));
  // The SVG may be finished after ExportTo returns, so the status is polled before the file is
  // read.
  QTRY_VERIFY_WITH_TIMEOUT(view->StatusText().startsWith("Exported"), 30000);
  QFile svg(base + ".svg");
  QVERIFY(svg.open(QIODevice::ReadOnly));
  QVERIFY(svg.readAll().contains("<svg"));
  QVERIFY(!view->ExportTo(base + ".txt"));
}

void UnitGraphViewTest::viewerButtonShowsItsUnitInTheGraph() {
  AnalyseSample();
  TkvPasFile* helpers = nullptr;
  // The run keeps ownership of its units; the plain pointer is only borrowed from it.
  for (const auto& f : window_->Driver().Run().GlobalUnitList)
    if (f->FileName.ends_with("Helpers.pas")) helpers = f.get();
  QVERIFY(helpers);
  TkvFileView* viewer = window_->OpenFileViewer(helpers, 0);
  // isVisibleTo asks whether the button would show along with its viewer, so the viewer need not
  // be on screen.
  QVERIFY(viewer && viewer->btnUnitGraph->isVisibleTo(viewer));
  viewer->btnUnitGraph->click();
  TkvUnitGraphView* view = Graph();
  QVERIFY(view && WaitForLayout(view));
  // MissingUnit, part of the full four-unit graph, is absent here, which shows that the view is
  // focused on Helpers.
  QCOMPARE(Names(view->Shown()), (QStringList{"Greeting", "Greetings", "Helpers"}));
}

QTEST_MAIN(UnitGraphViewTest)
#include "UnitGraphView_test.moc"
