// The menu bar, the Window menu's viewer entries and the list of open viewers.

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QVariant>

#include "analysis/AnalysisDriver.h"
#include "log/KvDisplay.h"
#include "ui/DebugWindow.h"
#include "ui/MainWindow.h"

namespace korvane {

namespace {

// Builds the menu bar and keeps the open viewers in step with the Window menu. AddViewer and
// RemoveViewer change FViewerList and the menu together, so viewers should enter and leave through
// them. A menu entry holds no pointer to its window: the two are linked by caption alone, both
// when an entry is clicked and when it is removed. A viewer therefore needs its final title before
// it is added, and must keep it while it is listed.
constexpr int kCascadeStep = 30;

// The caption of a Window-menu entry after its number: everything past the
// first ":", trimmed.
QString EntryCaption(const QString& aText) {
  // Searching for the first colon keeps later ones in the title: "3: C:\Src\Main.pas" yields
  // "C:\Src\Main.pas". Text without a colon yields an empty string.
  const int colon = aText.indexOf(QLatin1Char(':'));
  return colon < 0 ? QString() : aText.mid(colon + 1).trimmed();
}

// Case is ignored, so titles that differ only in case count as the same viewer.
bool SameCaption(const QString& a, const QString& b) {
  return a.compare(b, Qt::CaseInsensitive) == 0;
}

}  // namespace

void TfrmParser::BuildMenus() {
  QMenuBar* bar = menuBar();
  // The designer's "&File" menu is empty and never shown.
  QMenu* settings = bar->addMenu(QStringLiteral("Settings"));
  const std::pair<const char*, TPage> pages[] = {
      {"Project Source", TPage::Source},   {"Project Base", TPage::Base},
      {"Library Path", TPage::SearchPath}, {"System Path", TPage::SysPath},
      {"Options", TPage::Options},
  };
  // The init-capture gives each action its own copy of the page, since the action outlives the
  // loop.
  for (const auto& [caption, page] : pages)
    settings->addAction(QString::fromUtf8(caption), this, [this, page = page] { ShowPage(page); });

  QMenu* run = bar->addMenu(QStringLiteral("Run"));
  run->addAction(QStringLiteral("Start Process"), this, &TfrmParser::StartProcess);
  run->addAction(QStringLiteral("Stop Process"), this, &TfrmParser::StopProcess);
  actNewAnalysis = run->addAction(QStringLiteral("New Analysis"), this, &TfrmParser::NewAnalysis);
  // DriverChanged enables this entry once the driver reports that the run has ended.
  actNewAnalysis->setEnabled(false);
  run->addSeparator();
  actInteractive = run->addAction(QStringLiteral("Interactive Updates"));
  actInteractive->setCheckable(true);
  actInteractive->setChecked(true);
  // Unlike toggled, triggered is not emitted by setChecked, so only a user's choice reaches
  // InteractiveUpdates.
  connect(actInteractive, &QAction::triggered, this, &TfrmParser::InteractiveUpdates);
  run->addAction(QStringLiteral("Update Now"), this, &TfrmParser::UpdateReports);
  run->addSeparator();
  run->addAction(QStringLiteral("View Debug Log"), this, [this] {
    Guard("mnuDebugClick", [&] {
      if (!FDebug) return;
      FDebug->show();
      FDebug->raise();
    });
  });

  mnuAnalysis = bar->addMenu(QStringLiteral("Analysis"));
  // The report entries stay locked until SetRunningState, and SetSetupState locks them again.
  mnuAnalysis->setEnabled(false);
  // Both numbers go straight to ShowAnalysisTab. The outer ones repeat the TReportTab values as
  // literals, 1 for files up to 4 for data, and must be changed along with that enum.
  const auto report = [this](QMenu* menu, const char* caption, int tab, int inner) {
    menu->addAction(QString::fromUtf8(caption), this, [this, tab, inner] {
      Guard("mnuAnalysisClick", [&] { ShowAnalysisTab(tab, inner); });
    });
  };
  report(mnuAnalysis, "Analysis Process", 0, -1);
  QMenu* files = mnuAnalysis->addMenu(QStringLiteral("Projects && Files"));
  // The numbers skip 1 because that inner tab is hidden.
  const std::pair<const char*, int> fileItems[] = {{"Projects", 0},
                                                   {"Local Files", 2},
                                                   {"Library Files", 3},
                                                   {"System Files", 4},
                                                   {"Missing Files", 5}};
  for (const auto& [caption, inner] : fileItems) report(files, caption, 1, inner);
  files->addAction(QStringLiteral("Unit Graph"), this, [this] { OpenUnitGraph(); });
  QMenu* code = mnuAnalysis->addMenu(QStringLiteral("Pascal Code"));
  const char* const codeItems[] = {"Types",   "Variables", "Methods", "Constants",
                                   "Members", "Units",     "Others",  "Undefined"};
  // The position in the list is the inner tab index, so the entries must keep the order of the
  // pgCode tabs even where the captions differ.
  for (int i = 0; i < static_cast<int>(std::size(codeItems)); ++i) report(code, codeItems[i], 2, i);
  QMenu* forms = mnuAnalysis->addMenu(QStringLiteral("Forms && Modules"));
  const char* const formItems[] = {"Form Types", "Object Members", "Data Types", "Hard Code",
                                   "Hard Values"};
  for (int i = 0; i < static_cast<int>(std::size(formItems)); ++i)
    report(forms, formItems[i], 3, i);
  report(mnuAnalysis, "Hard Coded Data", 4, -1);

  BuildWindowMenu();
}

// Leaves exactly two actions in the menu, the command and the separator. AddFormToMenu's numbering
// counts on that.
void TfrmParser::BuildWindowMenu() {
  mnuWindow = menuBar()->addMenu(QStringLiteral("&Window"));
  actArrange = mnuWindow->addAction(QStringLiteral("Arrange Windows"), this,
                                    [this] { Guard("ArrangeWindows", [&] { ArrangeWindows(); }); });
  mnuWindow->addSeparator();
}

void TfrmParser::AddViewer(QWidget* frm) {
  FViewerList.push_back(frm);
  AddFormToMenu(frm);
}

// The menu entry goes first, and finding it reads the window's title, so frm must still be alive.
// The window itself is neither closed nor deleted.
void TfrmParser::RemoveViewer(QWidget* frm) {
  RemoveFormMenuItem(frm);
  std::erase(FViewerList, frm);
}

// The first viewer finds two actions and gets number 1. With entries 1 to 3 there are five
// actions; closing one leaves four, so the next viewer is numbered 3 again. The number is for
// display only and is never used to find a window.
void TfrmParser::AddFormToMenu(QWidget* frm) {
  try {
    // Numbers follow the menu's length and are never reused, so two entries
    // can share one after a viewer closed.
    const int number = static_cast<int>(mnuWindow->actions().size()) - 1;
    QAction* item =
        mnuWindow->addAction(QStringLiteral("%1: %2").arg(number).arg(frm->windowTitle()));
    connect(item, &QAction::triggered, this, [this, item] { MenuFileOpen(item); });
  } catch (const std::exception& e) {
    Display(std::string("AddFormToMenu: ") + e.what(), DISPLAY_TYPE::dsWarning);
  }
}

void TfrmParser::RemoveFormMenuItem(QWidget* frm) {
  try {
    for (QAction* item : mnuWindow->actions()) {
      if (item->isSeparator() || !SameCaption(EntryCaption(item->text()), frm->windowTitle()))
        continue;
      mnuWindow->removeAction(item);
      // removeAction only detaches the action, so it must be deleted separately. Deferring that
      // keeps it valid if its own signal is still being handled.
      item->deleteLater();
      return;
    }
  } catch (const std::exception& e) {
    Display(std::string("RemoveFormMenuItem: ") + e.what(), DISPLAY_TYPE::dsWarning);
  }
}

void TfrmParser::MenuFileOpen(QAction* sender) {
  Guard("MenuFileOpen", [&] {
    if (!sender) return;
    QWidget* frm = FindFormByCaption(EntryCaption(sender->text()));
    // An entry whose window can no longer be found is ignored.
    if (!frm) return;
    frm->showNormal();
    frm->raise();
    frm->activateWindow();
  });
}

// Returns the earliest added viewer when several share a title, and null when none matches or an
// exception was logged.
QWidget* TfrmParser::FindFormByCaption(const QString& aCaption) const {
  try {
    for (QWidget* frm : FViewerList)
      if (SameCaption(frm->windowTitle(), aCaption)) return frm;
  } catch (const std::exception& e) {
    MainLog("FindFormByCaption: [" + aCaption.toStdString() + "] " + e.what(),
            DISPLAY_TYPE::dsWarning);
  }
  return nullptr;
}

// All three properties must match exactly, including case, unlike the search by caption.
QWidget* TfrmParser::FindFormByObject(const QString& aObjectName, const QString& aType,
                                      const QString& aObjectType) const {
  try {
    for (QWidget* frm : FViewerList) {
      const QVariant name = frm->property("FObjectName");
      if (!name.isValid()) continue;  // not a file viewer
      if (name.toString() == aObjectName && frm->property("FType").toString() == aType &&
          frm->property("FObjectType").toString() == aObjectType)
        return frm;
    }
  } catch (const std::exception& e) {
    MainLog(std::string("FindFormByObject: ") + e.what(), DISPLAY_TYPE::dsWarning);
  }
  return nullptr;
}

// Cascades from the main window: with it at 100,100 the viewers go to 130,130, then 160,160. Each
// is raised in turn, so the last one added ends up on top.
void TfrmParser::ArrangeWindows() {
  QPoint previous = pos();
  for (QWidget* frm : FViewerList) {
    frm->move(previous + QPoint(kCascadeStep, kCascadeStep));
    previous = frm->pos();
    frm->raise();
  }
}

}  // namespace korvane
