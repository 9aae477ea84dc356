#include "app/Screenshots.h"

#include <QCoreApplication>
#include <QDir>
#include <QLineEdit>
#include <QPixmap>
#include <QScreen>
#include <QTabWidget>
#include <QTreeView>
#include <cstdio>

#include "analysis/Settings.h"
#include "log/UiHooks.h"
#include "ui/MainWindow.h"

namespace korvane {

namespace {

// A tour nobody watches: boxes must not wait for a click.
class UnattendedUi : public UiHooks {
 public:
  void ProcessEvents() override { QCoreApplication::processEvents(); }
};

bool Save(TfrmParser& aWindow, const QString& aFolder, const QString& aName) {
  // Twice: views fit their columns on the turn after they were filled or shown.
  QCoreApplication::processEvents();
  QCoreApplication::processEvents();
  const QString path = QDir(aFolder).filePath(aName + ".png");
  const bool saved = aWindow.grab().save(path);
  std::fprintf(saved ? stdout : stderr, "%s %s\n", saved ? "wrote" : "could not write",
               qPrintable(path));
  return saved;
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
  SetUiHooks(nullptr);
  return ok ? 0 : 1;
}

}  // namespace korvane
