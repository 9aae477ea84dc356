#include "app/Screenshots.h"

#include <QCoreApplication>
#include <QDir>
#include <QLineEdit>
#include <QPixmap>
#include <QScreen>
#include <QTabWidget>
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

namespace korvane {

namespace {

// A tour nobody watches: boxes must not wait for a click.
class UnattendedUi : public UiHooks {
 public:
  void ProcessEvents() override { QCoreApplication::processEvents(); }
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

}  // namespace

int TakeScreenshots(TfrmParser& aWindow, const QString& aFolder, const QString& aExamples) {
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
  SetUiHooks(nullptr);
  return ok ? 0 : 1;
}

}  // namespace korvane
