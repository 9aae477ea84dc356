#include "app/Screenshots.h"

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QLineEdit>
#include <QPixmap>
#include <QScreen>
#include <QTabWidget>
#include <QTimer>
#include <QTreeView>
#include <cstdio>
#include <functional>

#include "analysis/AnalysisDriver.h"
#include "analysis/Settings.h"
#include "forms/DFMFile.h"
#include "log/UiHooks.h"
#include "pascal/run/Run.h"
#include "pascal/source/PasFile.h"
#include "ui/FileView.h"
#include "ui/MainWindow.h"
#include "ui/UnitGraphScene.h"
#include "ui/UnitGraphView.h"

namespace korvane {

namespace {

// A tour nobody watches: boxes must not wait for a click.
class UnattendedUi : public UiHooks {
 public:
  void ProcessEvents() override { QCoreApplication::processEvents(); }
  // "Discard Current Analysis Results?" before the graph's own analysis.
  TMsgAnswer Ask(const std::string&, bool, TMsgAnswer) override { return TMsgAnswer::Yes; }
};

bool Save(QWidget& aWindow, const QString& aFolder, const QString& aName) {
  // Twice: views fit their columns on the turn after they were filled or shown.
  QCoreApplication::processEvents();
  QCoreApplication::processEvents();
  const QString path = QDir(aFolder).filePath(aName + ".png");
  const bool saved = aWindow.grab().save(path);
  std::fprintf(saved ? stdout : stderr, "%s %s\n", saved ? "wrote" : "could not write",
               qPrintable(path));
  return saved;
}

// A source-file viewer on each of its pages, a form-file viewer and
// reference viewers, all on what the analysis of the sample recorded.
bool SaveViewers(TfrmParser& aWindow, const QString& aFolder) {
  bool ok = true;
  for (const auto& f : aWindow.Driver().Run().GlobalUnitList) {
    if (!f->FileName.ends_with("Greeting.pas")) continue;
    TkvFileView* frm = aWindow.OpenFileViewer(f.get(), 30);
    if (!frm) return false;
    frm->resize(1000, 700);
    const std::pair<QWidget*, const char*> pages[] = {{frm->tbLine, "v1-viewer-lines"},
                                                      {frm->tbTree, "v2-viewer-tree"},
                                                      {frm->tbExp, "v3-viewer-objects"},
                                                      {frm->tabRef, "v4-viewer-references"},
                                                      {frm->tbDepend, "v5-viewer-dependencies"}};
    // Opened one level at a start; a user opens the rest to read them.
    frm->vstRef->expandAll();
    for (const auto& [page, name] : pages) {
      frm->pgCode->setCurrentWidget(page);
      ok = Save(*frm, aFolder, name) && ok;
    }
    frm->close();
  }
  const TkvDFMUnitList& forms = aWindow.Driver().DFMUnitList;
  if (forms.Count() == 0) {
    std::fprintf(stderr, "the sample's form file was not analysed\n");
    return false;
  }
  TkvFileView* frm = aWindow.OpenFileViewerDFM(forms.Item(0), 4);
  if (!frm) return false;
  frm->resize(1000, 700);
  ok = Save(*frm, aFolder, "v6-viewer-form-lines") && ok;
  frm->pgCode->setCurrentWidget(frm->tbDFMExp);
  ok = Save(*frm, aFolder, "v7-viewer-form-objects") && ok;
  frm->close();

  // Reference viewers: every use of a class, with the use's line in
  // colour, every place a form member is set, the undefined names and the
  // missing units.
  const std::pair<std::function<void()>, const char*> refs[] = {
      {[&] { aWindow.OpenFileViewer_ObjRef("TGreeter", "Class", "Type"); }, "v8-viewer-object-ref"},
      {[&] { aWindow.OpenFileViewer_DFMObjRef("Caption", "DFM", "Member"); }, "v9-viewer-dfm-ref"},
      {[&] { aWindow.OpenFileViewer_Undef("Undefined Objects"); }, "v10-viewer-undefined"},
      {[&] { aWindow.OpenFileViewer_Miss("Missing Units"); }, "v11-viewer-missing"}};
  for (const auto& [open, name] : refs) {
    open();
    auto* ref = qobject_cast<TkvFileView*>(aWindow.ViewerList().back());
    if (!ref) return false;
    ref->resize(1000, 500);
    ok = Save(*ref, aFolder, name) && ok;
    ref->close();
  }
  return ok;
}

// The Unit Graph window of the ended run in `aScope`, once laid out.
bool SaveUnitGraph(TfrmParser& aWindow, const QString& aFolder, const char* aName,
                   TkvGraphScope aScope, const std::string& aFocus = {}) {
  aWindow.OpenUnitGraph();
  auto* view =
      qobject_cast<TkvUnitGraphView*>(aWindow.FindFormByCaption(TkvUnitGraphView::kCaption));
  if (!view) return false;
  view->resize(1200, 850);
  view->SetScope(aScope);
  if (aFocus.empty())
    view->Relayout();
  else
    view->FocusOn(aFocus);
  QEventLoop wait;
  QObject::connect(view, &TkvUnitGraphView::LayoutEnded, &wait, &QEventLoop::quit);
  QTimer::singleShot(60000, &wait, &QEventLoop::quit);
  if (view->LayingOut()) wait.exec();
  view->Canvas()->FitAll();
  // The focused unit as it looks under the pointer: highlighted with its uses.
  if (!aFocus.empty()) view->Scene()->Highlight(view->Shown().Find(aFocus));
  const bool ok = !view->Shown().Nodes.empty() && Save(*view, aFolder, aName);
  view->close();
  return ok;
}

// Analyses `aShot`'s project in the same window and pictures its graph.
bool SaveOtherGraph(TfrmParser& aWindow, const QString& aFolder, const TGraphShot& aShot) {
  aWindow.NewAnalysis();
  if (auto* ed = aWindow.findChild<QLineEdit*>(QStringLiteral("edProjFile")))
    ed->setText(aShot.Project);
  TkvSettings& s = aWindow.Settings();
  const auto folders = [](const QString& list) {
    std::vector<std::string> out;
    for (const QString& f : list.split(';', Qt::SkipEmptyParts)) out.push_back(f.toStdString());
    return out;
  };
  s.lbxSearchPath = folders(aShot.SearchPath);
  s.lbxSysPath = folders(aShot.SystemPath);
  aWindow.ShowSettings();
  aWindow.ShowPage(TfrmParser::TPage::Options);
  aWindow.Next();
  aWindow.StartProcess();
  // The whole program, then the neighbourhood of a unit of its cycle.
  return SaveUnitGraph(aWindow, aFolder, "g2-unit-graph-fpc", TkvGraphScope::Libraries) &&
         SaveUnitGraph(aWindow, aFolder, "g3-unit-graph-fpc-focus", TkvGraphScope::Libraries,
                       "Dialogs");
}

}  // namespace

int TakeScreenshots(TfrmParser& aWindow, const QString& aFolder, const QString& aExamples,
                    const TGraphShot& aGraphShot) {
  UnattendedUi ui;
  SetUiHooks(&ui);
  QDir().mkpath(aFolder);
  if (auto* ed = aWindow.findChild<QLineEdit*>(QStringLiteral("edProjFile")))
    ed->setText(aExamples + "/Sample/Greetings.dpr");
  TkvSettings& s = aWindow.Settings();
  s.lbxSearchPath = {(aExamples + "/Library").toStdString()};
  s.lbxSysPath = {(aExamples + "/System").toStdString()};
  s.cbxSaveSet = false;
  aWindow.ShowSettings();

  using P = TfrmParser::TPage;
  const std::pair<P, const char*> pages[] = {
      {P::Welcome, "1-welcome"},      {P::Source, "2-source"},  {P::Base, "3-base-folder"},
      {P::SearchPath, "4-libraries"}, {P::SysPath, "5-system"}, {P::Options, "6-options"},
  };
  bool ok = true;
  for (const auto& [page, name] : pages) {
    aWindow.ShowPage(page);
    ok = Save(aWindow, aFolder, name) && ok;
  }
  aWindow.Next();
  ok = Save(aWindow, aFolder, "7-analysis-start") && ok;
  aWindow.StartProcess();
  // Without a window manager nothing maximises the window: size it as one would.
  if (const QScreen* screen = aWindow.screen()) aWindow.setGeometry(screen->availableGeometry());
  // One process row selected, to show its bar in the selected colours.
  if (auto* process = aWindow.findChild<QTreeView*>(QStringLiteral("vstProcess"))) {
    const QModelIndex top = process->model()->index(0, 0);
    process->setCurrentIndex(process->model()->index(0, 0, top));
  }
  ok = Save(aWindow, aFolder, "8-analysis-done") && ok;
  // The project unit tree, with the "[n]" counts of its headings.
  auto* reports = aWindow.findChild<QTabWidget*>(QStringLiteral("pgReports"));
  auto* files = aWindow.findChild<QTabWidget*>(QStringLiteral("pgFiles"));
  if (reports && files) {
    reports->setCurrentIndex(1);
    files->setCurrentIndex(0);
    ok = Save(aWindow, aFolder, "9-analysis-units") && ok;
  }
  ok = SaveViewers(aWindow, aFolder) && ok;
  // Every kind of unit, the missing one too.
  ok = SaveUnitGraph(aWindow, aFolder, "g1-unit-graph", TkvGraphScope::All) && ok;
  if (!aGraphShot.Project.isEmpty()) ok = SaveOtherGraph(aWindow, aFolder, aGraphShot) && ok;
  SetUiHooks(nullptr);
  return ok ? 0 : 1;
}

}  // namespace korvane
