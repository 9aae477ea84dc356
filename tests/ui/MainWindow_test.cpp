/*
 * Drives the analyser's main window through its widgets and checks what a user would see: wizard
 * pages, settings, report trees, the summary, viewers and the questions asked on closing. Each
 * test gets a new window and a temporary program folder from init(), and cleanup() takes both down
 * again. Questions and pickers do not block, because TestHooks and TestWindow answer them from
 * fields the test fills beforehand and record what was asked. A run has ended by the time the
 * button click that started it returns, so whatever must happen in the middle of a run goes into
 * hooks_.OnYield, which is reached through ProcessEvents().
 */
#include <QAction>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeView>
#include <chrono>
#include <deque>
#include <filesystem>
#include <functional>
#include <memory>

#include "BuildInfo.h"
#include "analysis/AnalysisDriver.h"
#include "analysis/CodeReports.h"
#include "analysis/FileReports.h"
#include "analysis/InsightReports.h"
#include "analysis/Settings.h"
#include "analysis/SummaryTree.h"
#include "log/ProgramInfo.h"
#include "log/UiHooks.h"
#include "pascal/model/PasObjects.h"
#include "pascal/run/Run.h"
#include "pascal/source/PasFile.h"
#include "ui/DebugWindow.h"
#include "ui/FileView.h"
#include "ui/MainWindow.h"
#include "ui/ReportTreeModel.h"

using namespace korvane;

namespace {

// The folder comes from a macro set at build time. Tests append "/Sample", "/Library" and the
// like, so the value needs no trailing slash.
const QString kExamples = QStringLiteral(KORVANE_EXAMPLES);

// Answers the core's questions from a script and records every box.
class TestHooks : public UiHooks {
 public:
  // Delivers the queued events first and then calls OnYield, so the callback sees widgets that
  // have already handled what was pending.
  void ProcessEvents() override {
    QCoreApplication::processEvents();
    if (OnYield) OnYield();
  }
  // Keeps the text and drops the message kind, so tests can tell boxes apart by their wording
  // alone.
  void ShowMessageBox(TMsgKind, const std::string& text) override {
    Boxes << QString::fromStdString(text);
  }
  // Records the question, then takes the next scripted answer from the front of the queue. With
  // Answers = {Yes, No} the first question gets Yes, the second No, and a third falls back to the
  // caller's own default.
  TMsgAnswer Ask(const std::string& text, bool, TMsgAnswer defaultAnswer) override {
    Questions << QString::fromStdString(text);
    if (Answers.empty()) return defaultAnswer;
    TMsgAnswer answer = Answers.front();
    Answers.pop_front();
    return answer;
  }

  QStringList Boxes;
  QStringList Questions;
  std::deque<TMsgAnswer> Answers;
  // May call back into the window while a run is on the stack. Tests give it lambdas that capture
  // locals by reference, so they set it to null again before those locals go.
  std::function<void()> OnYield;
};

// The window with its dialogs answered by the test.
class TestWindow : public TfrmParser {
 public:
  // Records the start folder and returns the scripted answer. A null answer plays a cancelled
  // dialog by handing the start folder back, so the caller gets the same string it passed in.
  QString FolderSelect(const QString& aPath) override {
    PickerStarts << aPath;
    return PickerAnswer.isNull() ? aPath : PickerAnswer;
  }
  QString SelectProjectFile(const QString&) override { return FileAnswer; }
  // Keeps the suggested name so that a test can check it, and returns the path the export is to be
  // written to.
  QString SaveExportFile(const QString& aSuggested) override {
    ExportSuggested = aSuggested;
    return ExportAnswer;
  }

  QStringList PickerStarts;
  QString ExportSuggested;
  QString ExportAnswer;  // empty: the user cancels
  QString PickerAnswer;  // null: the user cancels
  QString FileAnswer;
};

// Finds a widget by object name at any depth below the parent. A wrong name or a type that does
// not match ends the whole test program through qFatal, so callers use the result without a null
// check.
template <class T>
T* Child(QObject* parent, const char* name) {
  T* child = parent->findChild<T*>(QString::fromLatin1(name));
  if (!child) qFatal("no child %s", name);
  return child;
}

// Reads the texts in row order, so a comparison with the result checks the order as well as the
// content.
QStringList Entries(QListWidget* lbx) {
  QStringList entries;
  for (int i = 0; i < lbx->count(); ++i) entries << lbx->item(i)->text();
  return entries;
}

// Compares the raw action text, ampersands included. The result is null when nothing matches, and
// several callers trigger it unchecked, so a renamed menu entry crashes the test there.
QAction* MenuAction(QMenu* menu, const QString& text) {
  for (QAction* action : menu->actions())
    if (action->text() == text) return action;
  return nullptr;
}

// The title must be given as it was set, accelerator mark included: "&Window" finds the menu,
// "Window" does not.
QMenu* TopMenu(QMainWindow* window, const QString& title) {
  for (QAction* action : window->menuBar()->actions())
    if (action->text() == title) return action->menu();
  return nullptr;
}

// Every file report and the summary as text.
std::string AllReports(TfrmParser& window) {
  // Joins the trees in a fixed order, each under a "== name" line, so two calls can be compared as
  // strings to show that no row, number or order has changed.
  TkvFileReports& r = window.Reports();
  std::string text;
  for (const TkvReportTree* tree :
       {&r.vstProcess, &r.vstUnits, &r.vstProjects, &r.vstLocal, &r.vstLib, &r.vstSystem,
        &r.vstMiss, &window.Summary().vstMain}) {
    text += "== " + tree->Name() + "\n";
    WriteReportText(*tree, text);
  }
  return text;
}

}  // namespace

// Qt Test runs the private slots in the order they are declared and wraps each one in init() and
// cleanup(), so no test depends on what an earlier one left in the window.
class MainWindowTest : public QObject {
  Q_OBJECT

 private slots:
  void init();
  void cleanup();

  void captionNamesVersionAndEdition();
  void wizardWalksThePagesWithTheirChecks();
  void sourceChoicesFollowEachOther();
  void pathListButtons();
  void baseBrowseCancelledWritesTheDefaultFolder();
  void projectListRemovesEverySelectedEntry();
  void summaryClickOpensPages();
  void analysisFillsTheSummaryAndStartsOnce();
  void stopDuringARunKeepsTheReports();
  void closeQuestions();
  void updateNowBeforeAnalysisDoesNothing();
  void windowMenuNumbersViewers();
  void findFormByObjectComparesExactly();
  void processReportIsCompleteAtTheEnd();
  void optionCaptionsKeepTheirAmpersands();
  void optionsPageShowsAProjectFilesEffectiveSettings();
  void basePageShowsTheScannedProjectList();
  void startUpPlacesTheWindows();
  void doubleClickOnAnEmptyPathListAdds();
  void gaugeAndCountdownResetWhenARunEnds();
  void newAnalysisGivesTheReportsOfAFreshStart();
  void formsTabHoldsTheFiveFormReports();
  void codeAndDataTabsHoldTheCodeReports();
  void codeReportsShowWhatTheRunRecorded();
  void insightsTabShowsTheRunsFindings();

 private:
  // Fills the settings pages for the bundled sample and walks to the
  // Analysis page.
  void SetUpSample();
  // Uses click(), which does nothing on a disabled button, so a step that silently has no effect
  // may mean the button was locked.
  void Click(const char* name) { Child<QPushButton>(window_.get(), name)->click(); }

  // Members are destroyed in reverse order, so the window goes before the hooks and the folder
  // even if cleanup() has not reset it.
  std::unique_ptr<QTemporaryDir> dir_;
  QString savedCwd_;
  TestHooks hooks_;
  std::unique_ptr<TestWindow> window_;
};

void MainWindowTest::init() {
  savedCwd_ = QDir::currentPath();
  dir_ = std::make_unique<QTemporaryDir>();
  QVERIFY(dir_->isValid());
  // The program folder and the hooks are set before the window is built, so that its constructor
  // already works with the temporary folder and asks the test instead of a user.
  SetProgramFolder(dir_->path().toStdString());
  // Assigning a new object empties the recorded boxes and questions, the answers left over and the
  // callback of the previous test in one step.
  hooks_ = TestHooks();
  SetUiHooks(&hooks_);
  window_ = std::make_unique<TestWindow>();
}

void MainWindowTest::cleanup() {
  // The window goes first, while its hooks and program folder are still in place for whatever its
  // destructor does.
  window_.reset();
  SetUiHooks(nullptr);
  SetProgramFolder("");
  // The working directory is moved back before the temporary folder is deleted, because some
  // platforms refuse to remove the current directory.
  QDir::setCurrent(savedCwd_);
  dir_.reset();
}

// A QCOMPARE that fails in here returns from this helper, not from the test that called it. The
// failure is recorded, but the caller carries on from the wrong page.
void MainWindowTest::SetUpSample() {
  Click("btnWelcome");
  Child<QLineEdit>(window_.get(), "edProjFile")->setText(kExamples + "/Sample/Greetings.dpr");
  Click("btnNext");  // Source
  QCOMPARE(window_->CurrentPage(), TfrmParser::TPage::Base);
  TkvSettings& s = window_->Settings();
  // The two lists are written straight into the settings, bypassing the list widgets. The paths
  // must be in place before the run starts, since that is when the sample's library and system
  // units are looked up.
  s.lbxSearchPath = {(kExamples + "/Library").toStdString()};
  s.lbxSysPath = {(kExamples + "/System").toStdString()};
  Child<QLineEdit>(window_.get(), "edTempDir")->setText(dir_->path());
  // ShowPage() goes straight to Options without walking the pages between. Next() is used for the
  // last step so that the analysis folder typed above goes through that page's own check.
  window_->ShowPage(TfrmParser::TPage::Options);
  window_->Next();
  QCOMPARE(window_->CurrentPage(), TfrmParser::TPage::Analysis);
}

void MainWindowTest::captionNamesVersionAndEdition() {
  const QString caption = window_->windowTitle();
  QVERIFY2(caption.startsWith("KORVANE CODE ANALYSIS [Ver. "), qPrintable(caption));
  QVERIFY2(caption.endsWith(QStringLiteral(" " KORVANE_EDITION "]")), qPrintable(caption));
  QVERIFY(window_->kv() != nullptr);
  QCOMPARE(window_->CurrentPage(), TfrmParser::TPage::Welcome);
  // isHidden() is used because the window itself is not shown: isVisible() would be false for
  // every child, while isHidden() tells whether this one was hidden itself.
  QVERIFY(Child<QWidget>(window_.get(), "pnlLeft")->isHidden());
  QVERIFY(!TopMenu(window_.get(), "Analysis")->isEnabled());
}

void MainWindowTest::wizardWalksThePagesWithTheirChecks() {
  using P = TfrmParser::TPage;
  Click("btnWelcome");
  QCOMPARE(window_->CurrentPage(), P::Source);

  auto* edProjFile = Child<QLineEdit>(window_.get(), "edProjFile");
  // Nothing creates this file, so Next() has to show its box and stay on Source.
  edProjFile->setText(dir_->path() + "/missing.dpr");
  window_->Next();
  QCOMPARE(window_->CurrentPage(), P::Source);
  QVERIFY(hooks_.Boxes.contains("Selected File Not Exists"));

  const QString project = kExamples + "/Sample/Greetings.dpr";
  edProjFile->setText(project);
  window_->Next();
  QCOMPARE(window_->CurrentPage(), P::Base);
  const std::string folder = Child<QLineEdit>(window_.get(), "edDefBase")->text().toStdString();
  // Appending an empty path adds a trailing separator, so for ".../Sample/Greetings.dpr" the
  // expected default base is ".../Sample/" and not ".../Sample".
  QCOMPARE(std::filesystem::path(folder),
           std::filesystem::path(project.toStdString()).parent_path() / "");

  // The user-defined base folder is tested only when it is chosen.
  struct {
    bool user;
    QString path;
    P expected;
  } const baseCases[] = {
      {true, dir_->path() + "/gone", P::Base},
      {false, dir_->path() + "/gone", P::SearchPath},
      {true, dir_->path(), P::SearchPath},
  };
  // The second case proves that the choice matters: the same missing folder that stops the user
  // base is ignored when the default base is selected.
  for (const auto& c : baseCases) {
    // Two of the cases end on SearchPath, so each round goes back to Base and starts with no
    // recorded boxes.
    window_->ShowPage(P::Base);
    hooks_.Boxes.clear();
    Child<QRadioButton>(window_.get(), c.user ? "rbUserBase" : "rbDefBase")->setChecked(true);
    Child<QLineEdit>(window_.get(), "edBasePath")->setText(c.path);
    window_->Next();
    QCOMPARE(window_->CurrentPage(), c.expected);
    // The box and the page must agree: the message appears exactly when the page does not change.
    QCOMPARE(hooks_.Boxes.contains("Selected Base Folder Not Exists"), c.expected == P::Base);
  }

  window_->Next();
  QCOMPARE(window_->CurrentPage(), P::SysPath);
  window_->Next();
  QCOMPARE(window_->CurrentPage(), P::Options);

  // An analysis folder that cannot be made keeps the Options page.
  auto* edTempDir = Child<QLineEdit>(window_.get(), "edTempDir");
  // A plain file stands where a folder would be needed, so "/file/sub" cannot be created on any
  // platform, whatever rights the test runs with.
  QFile blocker(dir_->path() + "/file");
  QVERIFY(blocker.open(QIODevice::WriteOnly));
  blocker.close();
  edTempDir->setText(dir_->path() + "/file/sub");
  window_->Next();
  QCOMPARE(window_->CurrentPage(), P::Options);

  edTempDir->setText(dir_->path());
  window_->Next();
  QCOMPARE(window_->CurrentPage(), P::Analysis);
  // Before a run the start panel is shown and the result panel hidden. The analysis folder was set
  // by the step that has just passed.
  QVERIFY(!Child<QWidget>(window_.get(), "pnlAnaTop")->isHidden());
  QVERIFY(Child<QWidget>(window_.get(), "pnlAnaClient")->isHidden());
  QVERIFY(!AnalysisTempFolder().empty());

  // Going back runs through all six earlier pages in reverse, Options down to Welcome, without
  // passing any check again.
  for (P page : {P::Options, P::SysPath, P::SearchPath, P::Base, P::Source, P::Welcome}) {
    window_->Back();
    QCOMPARE(window_->CurrentPage(), page);
  }
}

void MainWindowTest::sourceChoicesFollowEachOther() {
  auto* single = Child<QRadioButton>(window_.get(), "rbSingleProj");
  auto* multi = Child<QRadioButton>(window_.get(), "rbMultiProj");
  QVERIFY(single->isChecked());
  // click() acts as a user would and emits clicked() as well as toggled(), so the test holds
  // whichever of the two the window listens to.
  multi->click();
  QVERIFY(!single->isChecked());
  QVERIFY(!window_->Settings().rbSingleProj);
  // The choice also decides which inputs are usable: the project file for a single project, the
  // list and its scan button for several.
  QVERIFY(!Child<QLineEdit>(window_.get(), "edProjFile")->isEnabled());
  QVERIFY(Child<QListWidget>(window_.get(), "lbxPrj")->isEnabled());
  single->click();
  QVERIFY(!multi->isChecked());
  QVERIFY(window_->Settings().rbSingleProj);
  QVERIFY(Child<QLineEdit>(window_.get(), "edProjFile")->isEnabled());
  QVERIFY(!Child<QPushButton>(window_.get(), "btnPrjScan")->isEnabled());
}

void MainWindowTest::pathListButtons() {
  QDir(dir_->path()).mkpath("one");
  QDir(dir_->path()).mkpath("two");
  const QString one = dir_->path() + "/one";
  const QString two = dir_->path() + "/two";
  struct {
    const char* list;
    const char* prefix;
    // A pointer to member lets one loop check both lists, since the settings field differs from
    // page to page but the steps do not.
    std::vector<std::string> TkvSettings::*entries;
  } const pages[] = {
      {"lbxSearchPath", "btnLib", &TkvSettings::lbxSearchPath},
      {"lbxSysPath", "btnSys", &TkvSettings::lbxSysPath},
  };
  for (const auto& page : pages) {
    auto* lbx = Child<QListWidget>(window_.get(), page.list);
    // Builds the button name from the prefix and the action, so "btnLib" and "Add" give
    // "btnLibAdd". The temporary string lives until the click has returned, which keeps its
    // c_str() valid.
    const auto button = [&](const char* what) {
      Child<QPushButton>(window_.get(), (std::string(page.prefix) + what).c_str())->click();
    };
    window_->PickerStarts.clear();
    window_->PickerAnswer = one;
    button("Add");
    // Expects one picker call with a blank start, which is not the same as an empty list, where no
    // picker would have been opened.
    QCOMPARE(window_->PickerStarts, QStringList{QString()});  // the current folder
    QCOMPARE(Entries(lbx), QStringList{one});
    QCOMPARE(window_->Settings().*page.entries, std::vector<std::string>{one.toStdString()});

    // Three attempts that must all leave the list alone: a duplicate, a cancelled picker and a
    // folder that does not exist.
    button("Add");                      // already listed
    window_->PickerAnswer = QString();  // cancelled: a blank start comes back
    button("Add");
    window_->PickerAnswer = dir_->path() + "/gone";
    button("Add");
    QCOMPARE(Entries(lbx), QStringList{one});

    // Replace acts on the selection, and adding an entry may have selected it, so it is cleared to
    // reach the case without one.
    lbx->clearSelection();
    window_->PickerAnswer = two;
    button("Replace");  // nothing selected
    QCOMPARE(Entries(lbx), QStringList{one});
    lbx->setCurrentRow(0);
    // Forgets the earlier starts, so that the next check sees just the start of this Replace,
    // which is the entry being replaced.
    window_->PickerStarts.clear();
    button("Replace");
    QCOMPARE(window_->PickerStarts, QStringList{one});
    QCOMPARE(Entries(lbx), QStringList{two});

    lbx->setCurrentRow(0);
    // The Delete key is to do the same as the Remove button, in the list and in the settings
    // behind it.
    QTest::keyClick(lbx, Qt::Key_Delete);
    QCOMPARE(lbx->count(), 0);
    QVERIFY((window_->Settings().*page.entries).empty());
    // Runs on an empty list with no current row, where removing by index would be out of range.
    button("Remove");  // nothing left to remove
    QCOMPARE(lbx->count(), 0);
  }

  auto* enabled = Child<QCheckBox>(window_.get(), "cbxSearchPathEnabled");
  enabled->setChecked(false);
  QVERIFY(!Child<QListWidget>(window_.get(), "lbxSearchPath")->isEnabled());
  QVERIFY(!window_->Settings().cbxSearchPathEnabled);
}

void MainWindowTest::baseBrowseCancelledWritesTheDefaultFolder() {
  // Goes into the settings and not into the edit field, which shows that browsing takes its start
  // folder from the settings.
  window_->Settings().edDefBase = dir_->path().toStdString();
  Child<QRadioButton>(window_.get(), "rbUserBase")->setChecked(true);
  Click("btnBrowseBase");
  // PickerAnswer is still null, so the picker returns its start folder. That value is then written
  // to the edit field and the settings as if it had been picked.
  QCOMPARE(window_->PickerStarts, QStringList{dir_->path()});
  QCOMPARE(Child<QLineEdit>(window_.get(), "edBasePath")->text(), dir_->path());
  QCOMPARE(window_->Settings().edBasePath, dir_->path().toStdString());
}

void MainWindowTest::projectListRemovesEverySelectedEntry() {
  for (const char* name : {"a/A.dpr", "b/B.dpr", "c/C.dpk", "d/D.dpr"}) {
    const QString path = dir_->path() + "/projects/" + name;
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    // Opening for writing creates an empty file, and leaving the loop body closes it. The scan
    // goes by file names, so no content is needed.
    QVERIFY(file.open(QIODevice::WriteOnly));
  }
  Child<QRadioButton>(window_.get(), "rbMultiProj")->click();
  Child<QLineEdit>(window_.get(), "edSrcPrjFolder")->setText(dir_->path() + "/projects");
  Click("btnPrjScan");
  auto* lbx = Child<QListWidget>(window_.get(), "lbxPrj");
  QCOMPARE(lbx->count(), 4);
  // Three of the four rows are selected, which makes the removal delete several rows in one go.
  // Each deletion shifts the rows behind it, so code that walks upwards by index would miss
  // entries.
  const QString kept = dir_->path() + "/projects/c/C.dpk";
  for (int row = 0; row < lbx->count(); ++row)
    lbx->item(row)->setSelected(lbx->item(row)->text() != kept);
  Click("btnPrjRemove");
  QCOMPARE(Entries(lbx), QStringList{kept});
  // The settings list must shrink with the widget, as the entries are held in both places.
  QCOMPARE(window_->Settings().lbxPrj.size(), size_t(1));
  Click("btnPrjClear");
  QCOMPARE(lbx->count(), 0);
  QVERIFY(window_->Settings().lbxPrj.empty());
}

void MainWindowTest::summaryClickOpensPages() {
  using P = TfrmParser::TPage;
  auto* view = Child<QTreeView>(window_.get(), "vstMain");
  auto* model = static_cast<TkvReportTreeModel*>(view->model());
  TkvSummaryTree& s = window_->Summary();
  // Emits the view's signal directly with the index of the row, so the window need not be shown
  // and the row need not be expanded or scrolled into view.
  const auto click = [&](TkvReportRow* row) { emit view->clicked(model->IndexOf(row)); };
  const std::pair<TkvReportRow*, P> cases[] = {
      {s.nProj_Lib, P::SearchPath}, {s.nProj_Opt, P::Options}, {s.nSettings, P::Options},
      {s.nFiles, P::Options},       {s.nLocal, P::Analysis},
  };
  for (const auto& [row, page] : cases) {
    click(row);
    QCOMPARE(window_->CurrentPage(), page);
  }
  // The last case clicked was nLocal, so both tab widgets must now stand on its report.
  QCOMPARE(Child<QTabWidget>(window_.get(), "pgReports")->currentIndex(), 1);
  // Compares the caption of the current inner tab, so the check survives a change in the order of
  // the tabs.
  QCOMPARE(Child<QTabWidget>(window_.get(), "pgFiles")
               ->tabText(Child<QTabWidget>(window_.get(), "pgFiles")->currentIndex()),
           QStringLiteral("Local Files"));
}

void MainWindowTest::formsTabHoldsTheFiveFormReports() {
  auto* forms = Child<QTabWidget>(window_.get(), "pgForms");
  const char* views[] = {"vstDFMType", "vstDFMMem", "vstDFMObj", "vstDFMData", "vstDFMValues"};
  QCOMPARE(forms->count(), 5);
  // Looks for each view inside the tab of the same index, so this checks the tab order as well as
  // the presence of the views.
  for (int i = 0; i < 5; ++i) {
    auto* view = forms->widget(i)->findChild<QTreeView*>(QString::fromLatin1(views[i]));
    QVERIFY2(view, views[i]);
    // The last of the five, vstDFMValues, has one column more than the others.
    const int columns = i == 4 ? 3 : 2;
    QCOMPARE(view->model()->columnCount(), columns);
    QCOMPARE(view->model()->headerData(0, Qt::Horizontal).toString(),
             QStringLiteral("Object Name"));
  }
}

void MainWindowTest::codeAndDataTabsHoldTheCodeReports() {
  auto* code = Child<QTabWidget>(window_.get(), "pgCode");
  const char* views[] = {"vstTypes",   "vstVars",  "vstMethods", "vstConsts",
                         "vstMembers", "vstProps", "vstObj",     "vstLeftUndef"};
  QCOMPARE(code->count(), 8);
  for (int i = 0; i < 8; ++i) {
    auto* view = code->widget(i)->findChild<QTreeView*>(QString::fromLatin1(views[i]));
    QVERIFY2(view, views[i]);
    QStringList headers;
    for (int c = 0; c < view->model()->columnCount(); ++c)
      headers << view->model()->headerData(c, Qt::Horizontal).toString();
    // The first seven views share four columns. The eighth, for undefined objects, drops both type
    // columns.
    const QStringList expected =
        i < 7 ? QStringList{"Object Name", "Type", "Object Type", "Reference"}
              : QStringList{"Object Name", "Reference"};
    QCOMPARE(headers, expected);
  }
  auto* data = Child<QTreeView>(window_.get(), "vstData");
  QCOMPARE(data->model()->columnCount(), 3);
  QCOMPARE(data->model()->headerData(0, Qt::Horizontal).toString(), QStringLiteral("Data"));

  // The summary rows open their tabs.
  auto* summary = Child<QTreeView>(window_.get(), "vstMain");
  auto* model = static_cast<TkvReportTreeModel*>(summary->model());
  TkvSummaryTree& s = window_->Summary();
  emit summary->clicked(model->IndexOf(s.nMethods));
  QCOMPARE(Child<QTabWidget>(window_.get(), "pgReports")->currentIndex(), 2);
  QCOMPARE(code->tabText(code->currentIndex()), QStringLiteral("Methods"));
  emit summary->clicked(model->IndexOf(s.nHardData));
  QCOMPARE(Child<QTabWidget>(window_.get(), "pgReports")->currentIndex(), 4);
  // Asks whether the page now shown contains the data view, which is stronger than the tab number
  // alone.
  QVERIFY(Child<QTabWidget>(window_.get(), "pgReports")->currentWidget()->isAncestorOf(data));
}

void MainWindowTest::codeReportsShowWhatTheRunRecorded() {
  SetUpSample();
  Click("btnAnaStart");
  TkvAnalysisDriver& driver = window_->Driver();
  QVERIFY2(driver.FailureMessage.empty(), driver.FailureMessage.c_str());

  // What resolution and the body reader record, by hand.
  TkvRun& run = driver.Run();
  // Takes the first file of the finished run as the home of the hand-made declaration. The run
  // owns the file, so the pointer is good until the run is cleared.
  TkvPasFile* file = run.GlobalUnitList.front().get();
  TkvPasVar count(nullptr, file);
  count.FName = "Count";
  count.FType = "Integer";
  // The same address is listed twice on purpose: the report counts entries, so this gives the 2
  // expected in the Reference column further down.
  count.RefList = {&count, &count};
  // The file now holds a plain pointer to a local variable, which has to be taken out before this
  // function ends.
  file->RefList.push_back(&count);
  auto undefined = std::make_unique<TkvPasBaseObject>();
  undefined->FName = "Missing";
  undefined->RefList = {&count};
  // Ownership moves into the run's list, unlike the variable above, so this object needs no
  // clean-up here.
  run.GlobalUndefList->Add(std::move(undefined));
  struct Forget {
    TkvPasFile* f;
    // Runs on each way out, a failed check included. It is declared after the variable and so is
    // destroyed before it, which empties the list while its pointers are still good.
    ~Forget() { f->RefList.clear(); }
  } forget{file};

  // Lets every yield through to the hooks, as the update is too short for the normal rate. The
  // rate is global, so the guard below puts back 15 ms and 64 for later tests.
  SetYieldRate(std::chrono::milliseconds(0), 1);
  struct RestoreRate {
    ~RestoreRate() { SetYieldRate(std::chrono::milliseconds(15), 64); }
  } restoreRate;
  QStringList labels;
  bool gaugeShown = false;
  bool closeTried = false;
  hooks_.Questions.clear();
  // Collects what the window shows during the update. The label and the gauge change back before
  // trigger() returns, so they can be seen only from in here.
  hooks_.OnYield = [&] {
    labels << Child<QLabel>(window_.get(), "lblFileInProc")->text();
    auto* gauge = Child<QProgressBar>(window_.get(), "ggParse");
    gaugeShown = gaugeShown || !gauge->isHidden();
    // The files stay while the reports are built from them.
    if (!closeTried && window_->Driver().BuildingLists()) {
      // Set before close() is called, so that a further yield from inside it does not try to close
      // again.
      closeTried = true;
      // Inside a lambda a failed QVERIFY returns from the lambda alone. The failure is recorded,
      // but the update goes on.
      QVERIFY(!window_->close());
    }
  };
  MenuAction(TopMenu(window_.get(), "Run"), "Update Now")->trigger();
  // The lambda refers to locals of this test, so it is dropped as soon as the update is over.
  hooks_.OnYield = nullptr;
  QVERIFY(MenuAction(TopMenu(window_.get(), "Run"), "New Analysis")->isEnabled());
  // Shows that the attempt was really made. Without it the two checks that follow would pass even
  // if the yield had never come at the right moment.
  QVERIFY(closeTried);
  // During the building of the lists the window refuses to close outright. It does not ask, so
  // there is no answer that could free the files.
  QVERIFY(hooks_.Questions.isEmpty());
  QVERIFY(!window_->Driver().Run().GlobalUnitList.empty());
  QVERIFY2(labels.contains("Updating Pascal Object Lists"), qPrintable(labels.join("|")));
  QVERIFY(labels.contains("Updating Undefined Objects List"));
  QVERIFY(gaugeShown);
  QVERIFY(Child<QProgressBar>(window_.get(), "ggParse")->isHidden());
  // The rows of the sample's own references come with the hand-made ones.
  auto* vars = Child<QTreeView>(window_.get(), "vstVars");
  auto* varsModel = static_cast<TkvReportTreeModel*>(vars->model());
  TkvCodeReports& code = window_->CodeReports();
  // The tree has one heading below its root, and the objects are the children of that heading. The
  // summary count must equal the number of those children.
  TkvReportRow* heading = code.vstVars.Root()->Child(0);
  QCOMPARE(window_->Summary().rVars->Count, int32_t(heading->ChildCount()));
  TkvReportRow* undefHeading = code.vstLeftUndef.Root()->Child(0);
  QCOMPARE(window_->Summary().rMainUndef->Count, int32_t(undefHeading->ChildCount()));
  QCOMPARE(varsModel->IndexOf(heading, 3).data().toString(), QStringLiteral("0"));
  // Searches by the text shown in the first column, because the sample adds rows of its own and
  // the position of the hand-made one is not fixed.
  auto rowNamed = [](TkvReportTreeModel* aReport, TkvReportRow* aHeading,
                     const QString& aName) -> TkvReportRow* {
    for (TkvReportRow* child : aHeading->Children())
      if (aReport->IndexOf(child, 0).data().toString() == aName) return child;
    return nullptr;
  };
  TkvReportRow* row = rowNamed(varsModel, heading, QStringLiteral("Count"));
  QVERIFY(row);
  QCOMPARE(varsModel->IndexOf(row, 3).data().toString(), QStringLiteral("2"));
  // A double-click opens the object's reference viewer.
  emit vars->doubleClicked(varsModel->IndexOf(row));
  QCOMPARE(window_->ViewerList().size(), size_t(1));
  // The title is put together from the object's name, its type and its kind: "Count", "Integer",
  // "Variable".
  QCOMPARE(window_->ViewerList().back()->windowTitle(),
           QStringLiteral("Count [Integer] [Variable]"));

  auto* undef = Child<QTreeView>(window_.get(), "vstLeftUndef");
  auto* undefModel = static_cast<TkvReportTreeModel*>(undef->model());
  // The number in brackets is not part of the cell text. The model gives it under a role of its
  // own, and it must match the rows below the heading.
  QCOMPARE(undefModel->IndexOf(undefHeading).data(TkvReportTreeModel::StaticTextRole).toString(),
           QStringLiteral("[%1]").arg(undefHeading->ChildCount()));
  QCOMPARE(undefModel->IndexOf(undefHeading).data(Qt::ToolTipRole).toString(),
           QStringLiteral("Undefined Objects"));
  TkvReportRow* missing = rowNamed(undefModel, undefHeading, QStringLiteral("Missing"));
  QVERIFY(missing);
  emit undef->doubleClicked(undefModel->IndexOf(missing));
  QCOMPARE(window_->ViewerList().size(), size_t(2));
  // An undefined object has no type, so its title carries just the name and the kind.
  QCOMPARE(window_->ViewerList().back()->windowTitle(), QStringLiteral("Missing [Undefined]"));
  // The rows are gone before the declaration they were built from.
  code.Clear();
}

void MainWindowTest::analysisFillsTheSummaryAndStartsOnce() {
  SetUpSample();
  Click("btnAnaStart");

  TkvAnalysisDriver& driver = window_->Driver();
  // FStarted stays set after the run while FInProcess is cleared. The pair tells a finished run
  // from one that is active and from none at all.
  QVERIFY(driver.FStarted);
  QVERIFY(!driver.FInProcess);
  QVERIFY2(driver.FailureMessage.empty(), driver.FailureMessage.c_str());
  QVERIFY(!Child<QWidget>(window_.get(), "pnlLeft")->isHidden());
  QVERIFY(TopMenu(window_.get(), "Analysis")->isEnabled());
  // Once a run has started the options are locked, so the settings on show stay those the results
  // were made with.
  QVERIFY(!Child<QWidget>(window_.get(), "tbOptions")->isEnabled());
  QVERIFY(Child<QWidget>(window_.get(), "pnlAnaBar")->isHidden());
  // The start button changes its role after the run, so clicking it a second time would not start
  // another one.
  QCOMPARE(Child<QPushButton>(window_.get(), "btnAnaStart")->text(), QStringLiteral("CLOSE"));
  QCOMPARE(Child<QLabel>(window_.get(), "lblFileInProc")->text(),
           QStringLiteral("Code Analysis Completed"));

  TkvSummaryTree& s = window_->Summary();
  QCOMPARE(s.rProj->Count, 1);
  QVERIFY(s.rLocal->Count >= 1);
  QCOMPARE(s.rMainLib->Count, 1);
  QVERIFY(s.rMainSys->Count >= 1);
  QVERIFY(s.rBuild->Loc > 0);

  // The tree shows the counts; rows without numbers stay blank.
  auto* model =
      static_cast<TkvReportTreeModel*>(Child<QTreeView>(window_.get(), "vstMain")->model());
  // The second column is read through the model, which checks the path from the summary record to
  // the text on screen. A settings row has no number and gives an empty string, not "0".
  QCOMPARE(model->IndexOf(s.nProj, 1).data().toString(), QStringLiteral("1"));
  QCOMPARE(model->IndexOf(s.nSettings, 1).data().toString(), QString());
  QVERIFY(window_->Reports().vstUnits.RowCount() > 0);

  // The settings pages stay locked and show the banner.
  window_->ShowPage(TfrmParser::TPage::Source);
  QVERIFY(!Child<QWidget>(window_.get(), "TabSource")->isEnabled());

  // Remembers the row count and the questions so far. Starting again, by menu and by direct call,
  // must add no rows and ask nothing.
  const size_t units = window_->Reports().vstUnits.RowCount();
  const QStringList questions = hooks_.Questions;
  TopMenu(window_.get(), "Run")->actions().first()->trigger();  // Start Process
  window_->StartProcess();
  QCOMPARE(window_->Reports().vstUnits.RowCount(), units);
  QCOMPARE(hooks_.Questions, questions);
}

void MainWindowTest::stopDuringARunKeepsTheReports() {
  SetUpSample();
  // The sample parses in a few milliseconds: every yield must reach the hooks.
  SetYieldRate(std::chrono::milliseconds(0), 1);
  struct RestoreRate {
    ~RestoreRate() { SetYieldRate(std::chrono::milliseconds(15), 64); }
  } restoreRate;
  bool stopped = false;
  hooks_.OnYield = [&] {
    // Acts once, at the first yield where a run is in progress and tmParseObj is set. Yields
    // before that point are let through.
    if (stopped || !window_->Driver().FInProcess || !window_->Driver().tmParseObj) return;
    stopped = true;
    // A close request during the run asks to stop it and keeps the window.
    hooks_.Answers = {TMsgAnswer::Yes, TMsgAnswer::No};
    // The close request takes both scripted answers: Yes ends the run, No declines the update of
    // the lists. The window stays open all the same.
    QVERIFY(!window_->close());
  };
  Click("btnAnaStart");
  hooks_.OnYield = nullptr;
  QVERIFY(stopped);
  // The comparison covers order and number, so a third question, or the two in reverse, would
  // fail. The texts are matched as the window spells them.
  QCOMPARE(hooks_.Questions, (QStringList{"Terminated Process?", "Process Stoped. Update Lists?"}));
  QCOMPARE(Child<QLabel>(window_.get(), "lblFileInProc")->text(),
           QStringLiteral("Process Stopped By User"));
  QVERIFY(!window_->Driver().FInProcess);
  QVERIFY(!Child<QPushButton>(window_.get(), "btnAnaStop")->isEnabled());
}

void MainWindowTest::closeQuestions() {
  // Nothing was ever loaded: the window closes without a question.
  QVERIFY(window_->close());
  QVERIFY(hooks_.Questions.isEmpty());

  // The closed window is replaced by a new one, so the run that follows starts from a clean state.
  window_ = std::make_unique<TestWindow>();
  SetUpSample();
  Click("btnAnaStart");
  // Drops whatever was asked during set-up and the run, leaving just the question of the close
  // below.
  hooks_.Questions.clear();
  hooks_.Answers = {TMsgAnswer::No};
  QVERIFY(!window_->close());
  QCOMPARE(hooks_.Questions, QStringList{"Exit Application?"});
  // After No the files must still be there, as the reports and viewers go on using them.
  QVERIFY(!window_->Driver().Run().GlobalUnitList.empty());

  hooks_.Answers = {TMsgAnswer::Yes};
  QVERIFY(window_->close());
  // Closing hides the window but does not delete it, so the driver and reports can still be read
  // to see that they were emptied.
  QVERIFY(window_->Driver().Run().GlobalUnitList.empty());
  QCOMPARE(window_->Reports().vstUnits.RowCount(), size_t(0));

  // Yes closes also when the run's file list is already empty.
  window_ = std::make_unique<TestWindow>();
  hooks_.Answers = {TMsgAnswer::Yes};
  QVERIFY(window_->close());
}

void MainWindowTest::updateNowBeforeAnalysisDoesNothing() {
  window_->UpdateReports();
  // Without a run there is nothing to update, so the update must not set the countdown going
  // either.
  QCOMPARE(window_->Driver().iTimer, 0);
  auto* autoUpdate = Child<QCheckBox>(window_.get(), "cbxAutoUpdate");
  QAction* interactive = MenuAction(TopMenu(window_.get(), "Run"), "Interactive Updates");
  QVERIFY(interactive->isChecked());
  // One trigger has to reach three places: the menu's check mark, the check box and the stored
  // setting.
  interactive->trigger();
  QVERIFY(!interactive->isChecked());
  QVERIFY(!autoUpdate->isChecked());
  QVERIFY(!window_->Settings().cbxAutoUpdate);
}

void MainWindowTest::windowMenuNumbersViewers() {
  QWidget a, b, c;
  a.setWindowTitle("Viewer A");
  b.setWindowTitle("Viewer B");
  c.setWindowTitle("Viewer C");
  window_->AddViewer(&a);
  window_->AddViewer(&b);
  // Viewer A had number 1 and B number 2. With A gone, one viewer is left, so C becomes 2 as well,
  // while B keeps the caption it was given. The expected captions below therefore hold two entries
  // starting with "2:".
  window_->RemoveViewer(&a);
  window_->AddViewer(&c);

  QMenu* menu = TopMenu(window_.get(), "&Window");
  QStringList captions;
  for (QAction* action : menu->actions())
    if (!action->isSeparator()) captions << action->text();
  QCOMPARE(captions, (QStringList{"Arrange Windows", "2: Viewer B", "2: Viewer C"}));
  QCOMPARE(window_->ViewerList(), (std::vector<QWidget*>{&b, &c}));

  // C is hidden first so that its menu entry has something to do. B has not been shown at all, so
  // its check proves that the entry opened C and left B alone.
  c.hide();
  MenuAction(menu, "2: Viewer C")->trigger();
  QVERIFY(c.isVisible());
  QVERIFY(b.isHidden());
  // Captions are matched without regard to case, unlike the object names in FindFormByObject(). A
  // removed viewer is no longer found.
  QCOMPARE(window_->FindFormByCaption("viewer b"), &b);
  QCOMPARE(window_->FindFormByCaption("Viewer A"), nullptr);

  window_->move(100, 50);
  window_->ArrangeWindows();
  // Each arranged window is placed 30 pixels right of and below the one before it. The difference
  // is compared, so the place of the first does not matter.
  QCOMPARE(c.pos() - b.pos(), QPoint(30, 30));
  // The viewers are local widgets, so they are taken off the window's list before they are
  // destroyed.
  window_->RemoveViewer(&b);
  window_->RemoveViewer(&c);
}

void MainWindowTest::findFormByObjectComparesExactly() {
  QWidget plain, viewer;
  // Has none of the three properties, so the search must pass over it and go on to the next
  // viewer.
  plain.setWindowTitle("plain");
  // A viewer is recognised by these dynamic properties, so any widget can stand in for one. All
  // three values have to match.
  viewer.setProperty("FObjectName", "TForm1");
  viewer.setProperty("FType", "Class");
  viewer.setProperty("FObjectType", "Type");
  window_->AddViewer(&plain);
  window_->AddViewer(&viewer);
  QCOMPARE(window_->FindFormByObject("TForm1", "Class", "Type"), &viewer);
  QCOMPARE(window_->FindFormByObject("tform1", "Class", "Type"), nullptr);
  QCOMPARE(window_->FindFormByObject("TForm1", "Class", "Var"), nullptr);
  window_->RemoveViewer(&plain);
  window_->RemoveViewer(&viewer);
}

void MainWindowTest::processReportIsCompleteAtTheEnd() {
  // The sample ends long before the first 500 ms tick: only the end of the
  // run can fill the process tree.
  SetUpSample();
  Click("btnAnaStart");
  const TkvReportTree& process = window_->Reports().vstProcess;
  size_t files = 0;
  for (const auto& file : window_->Driver().Run().GlobalUnitList) {
    // Units without an interface part are left out of the count, since no row is expected for
    // them.
    if (!file->FInterface) continue;
    ++files;
    const TkvReportRow* row = process.FindByPath(nullptr, file->FileName);
    QVERIFY2(row, file->FileName.c_str());
    // In a file's row Loc holds the lines processed and Count the lines of the file, so both can
    // be checked against the run itself.
    QCOMPARE(FileRec(*row).Loc, file->ProcessLine);
    QCOMPARE(FileRec(*row).Count, int32_t(file->Lines.size()));
  }
  QVERIFY(files >= 5);
  // The sample's form file is a process row of its own.
  const TkvDFMUnitList& forms = window_->Driver().DFMUnitList;
  QCOMPARE(forms.Count(), size_t(1));
  // The form file is not among the units, so it is added before the total is compared. One missing
  // or doubled row would make the totals differ.
  files += forms.Count();
  QCOMPARE(process.RowCount(), files);
  QCOMPARE(window_->Summary().rBuild->Count, int32_t(files));
  auto* view = Child<QTreeView>(window_.get(), "vstProcess");
  QVERIFY(view->model()->rowCount() > 0);

  // "Update Now" reaches the same rows.
  const std::string before = AllReports(*window_);
  MenuAction(TopMenu(window_.get(), "Run"), "Update Now")->trigger();
  // Updating again from the same data must replace the rows and not append to them, otherwise the
  // text would grow.
  QCOMPARE(AllReports(*window_), before);
}

void MainWindowTest::optionCaptionsKeepTheirAmpersands() {
  // "&&" is how a caption shows one ampersand; none of these has an accelerator.
  const std::pair<const char*, const char*> boxes[] = {
      {"cbxOwnRef", "Project Scan - Delphi Code Analysis  of Project's Objects && References "},
      {"cbxFullScan",
       "Full Library Scan - Full Scan && Analysis of Depended Files, including System && "
       "Libraries Files."},
      {"cbxRefAll",
       "Complete System Scan - Full Cross Reference of all used files, including System && "
       "Libraries."},
  };
  for (const auto& [name, caption] : boxes) {
    const QString text = Child<QCheckBox>(window_.get(), name)->text();
    QCOMPARE(text, QString::fromUtf8(caption));
    // A single "&" before a letter would turn that letter into a shortcut and vanish from the
    // label. An empty mnemonic shows that both ampersands are escaped.
    QVERIFY2(QKeySequence::mnemonic(text).isEmpty(), name);
  }
}

void MainWindowTest::optionsPageShowsAProjectFilesEffectiveSettings() {
  Child<QLineEdit>(window_.get(), "edProjFile")
      ->setText(kExamples + "/../tests/data/projects/lazarus/LazApp.lpi");
  auto* effective = Child<QPlainTextEdit>(window_.get(), "memEffective");
  // Each define is listed with its origin in brackets: the project file here, "[settings]" for one
  // typed by the user.
  QVERIFY2(effective->toPlainText().contains("    DEBUG  [LazApp.lpi]\n"),
           qPrintable(effective->toPlainText()));
  // Each edit refreshes the list at once, without leaving the page. Switching the configuration
  // brings in RELEASE from the same project file.
  Child<QLineEdit>(window_.get(), "edConfig")->setText("Release");
  Child<QLineEdit>(window_.get(), "edDefines")->setText("EXTRA");
  QVERIFY(effective->toPlainText().contains("    RELEASE  [LazApp.lpi]\n"));
  QVERIFY(effective->toPlainText().contains("    EXTRA  [settings]\n"));
  QCOMPARE(window_->Settings().edDefines, std::string("EXTRA"));
}

void MainWindowTest::basePageShowsTheScannedProjectList() {
  for (const char* name : {"a/A.dpr", "b/B.dpk"}) {
    const QString path = dir_->path() + "/projects/" + name;
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
  }
  Child<QRadioButton>(window_.get(), "rbMultiProj")->click();
  Child<QLineEdit>(window_.get(), "edSrcPrjFolder")->setText(dir_->path() + "/projects");
  // Typing the folder alone does not scan it. The two projects must come from the page change that
  // follows.
  QVERIFY(window_->Settings().lbxPrj.empty());
  window_->ShowPage(TfrmParser::TPage::Base);  // SetFolder scans the empty list
  QCOMPARE(window_->Settings().lbxPrj.size(), size_t(2));
  QStringList scanned;
  for (const std::string& entry : window_->Settings().lbxPrj)
    scanned << QString::fromStdString(entry);
  // The scan fills the settings, so the list widget has to be refreshed to the same entries in the
  // same order.
  QCOMPARE(Entries(Child<QListWidget>(window_.get(), "lbxPrj")), scanned);
}

void MainWindowTest::startUpPlacesTheWindows() {
  const QScreen* screen = QGuiApplication::primaryScreen();
  QVERIFY(screen);
  // Compares the centres of the window and of the usable screen area, which leaves out task bars
  // and docks.
  const QPoint offset = window_->geometry().center() - screen->availableGeometry().center();
  // Halving odd sizes can shift each centre by one pixel, and manhattanLength() adds both
  // directions, so 1 + 1 = 2 is still accepted.
  QVERIFY2(offset.manhattanLength() <= 2,
           qPrintable(QString("%1,%2").arg(offset.x()).arg(offset.y())));
  // The debug window is a window of its own, owned by no other.
  TkvFrmDebug* debug = window_->DebugWindow();
  QVERIFY(debug);
  QVERIFY(debug->isWindow());
  // With a parent it would stay above the main window and be hidden along with it.
  QVERIFY(!debug->parentWidget());
}

void MainWindowTest::doubleClickOnAnEmptyPathListAdds() {
  QDir(dir_->path()).mkpath("lib");
  auto* lbx = Child<QListWidget>(window_.get(), "lbxSearchPath");
  window_->ShowPage(TfrmParser::TPage::SearchPath);
  // The mouse events below need real positions in a laid-out list, so the window is shown and
  // waited for before the first one is sent.
  window_->show();
  QVERIFY(QTest::qWaitForWindowExposed(window_.get()));
  QCOMPARE(lbx->count(), 0);
  window_->PickerAnswer = dir_->path() + "/lib";
  // Sent to the viewport, which is the part of the list that receives mouse events. The point lies
  // inside the empty area.
  QTest::mouseDClick(lbx->viewport(), Qt::LeftButton, {}, QPoint(10, 10));
  QCOMPARE(window_->PickerStarts, QStringList{QString()});
  QCOMPARE(Entries(lbx), QStringList{dir_->path() + "/lib"});
  // On an entry it adds too, once.
  window_->PickerStarts.clear();
  QTest::mouseDClick(lbx->viewport(), Qt::LeftButton, {},
                     lbx->visualItemRect(lbx->item(0)).center());
  // One double-click on an entry must open the picker once, even though a list can report it both
  // as an event and as a signal.
  QCOMPARE(window_->PickerStarts.size(), 1);
}

void MainWindowTest::gaugeAndCountdownResetWhenARunEnds() {
  SetUpSample();
  SetYieldRate(std::chrono::milliseconds(0), 1);
  struct RestoreRate {
    ~RestoreRate() { SetYieldRate(std::chrono::milliseconds(15), 64); }
  } restoreRate;
  bool ticked = false;
  hooks_.OnYield = [&] {
    // Waits for the driver's timer to be on, as a tick before that would not be part of a run, and
    // acts at the first such yield.
    if (ticked || !window_->Driver().TimerEnabled) return;
    ticked = true;
    // Calls the tick by hand, because the sample is finished before the real timer would fire.
    // After this one tick the countdown label shows 59.
    window_->Driver().tmParseTimer();
    QVERIFY(!Child<QProgressBar>(window_.get(), "ggUpdate")->isHidden());
    QCOMPARE(Child<QLabel>(window_.get(), "lblUpdateTmr")->text(), QStringLiteral("59"));
  };
  Click("btnAnaStart");
  hooks_.OnYield = nullptr;
  // Makes sure the tick took place. Otherwise the checks below would merely find the initial
  // state.
  QVERIFY(ticked);
  QVERIFY(Child<QProgressBar>(window_.get(), "ggUpdate")->isHidden());
  QCOMPARE(Child<QLabel>(window_.get(), "lblUpdateTmr")->text(), QString());
  QCOMPARE(window_->Driver().iTimer, 0);
}

void MainWindowTest::newAnalysisGivesTheReportsOfAFreshStart() {
  // The action is fetched once and kept, and its enabled state is followed through the whole test:
  // off, on after the run, off after the reset.
  QAction* newAnalysis = MenuAction(TopMenu(window_.get(), "Run"), "New Analysis");
  QVERIFY(newAnalysis);
  QVERIFY(!newAnalysis->isEnabled());
  SetUpSample();
  Click("btnAnaStart");
  QVERIFY(newAnalysis->isEnabled());
  // Serves twice as the reference: after the declined reset, and after the second run.
  const std::string first = AllReports(*window_);
  QVERIFY(!window_->Reports().vstProcess.Root()->Children().empty());

  // No keeps everything.
  hooks_.Questions.clear();
  hooks_.Answers = {TMsgAnswer::No};
  newAnalysis->trigger();
  QCOMPARE(hooks_.Questions, QStringList{"Discard Current Analysis Results?"});
  QCOMPARE(AllReports(*window_), first);

  QWidget viewer;
  viewer.setWindowTitle("Viewer");
  // The viewer is a local widget that is read after the reset, so New Analysis may hide it and
  // drop it from the list but must not delete it.
  window_->AddViewer(&viewer);
  viewer.show();
  hooks_.Answers = {TMsgAnswer::Yes};
  newAnalysis->trigger();
  QVERIFY(!viewer.isVisible());
  QVERIFY(window_->ViewerList().empty());
  QVERIFY(window_->Driver().Run().GlobalUnitList.empty());
  for (TkvReportTree* tree :
       {&window_->Reports().vstProcess, &window_->Reports().vstUnits, &window_->Reports().vstMiss})
    QCOMPARE(tree->RowCount(), size_t(0));
  QCOMPARE(window_->Summary().rBuild->Count, 0);
  QVERIFY(!newAnalysis->isEnabled());
  // The reset leads to Source and not to Welcome, with the settings pages unlocked and the report
  // side hidden and disabled again.
  QCOMPARE(window_->CurrentPage(), TfrmParser::TPage::Source);
  QVERIFY(Child<QWidget>(window_.get(), "TabSource")->isEnabled());
  QVERIFY(Child<QWidget>(window_.get(), "pnlLeft")->isHidden());
  QVERIFY(!TopMenu(window_.get(), "Analysis")->isEnabled());
  QCOMPARE(Child<QPushButton>(window_.get(), "btnAnaStart")->text(), QStringLiteral("START"));

  // The settings pages walk again, and a second run reports what the first did.
  Click("btnNext");
  QCOMPARE(window_->CurrentPage(), TfrmParser::TPage::Base);
  window_->ShowPage(TfrmParser::TPage::Options);
  window_->Next();
  QCOMPARE(window_->CurrentPage(), TfrmParser::TPage::Analysis);
  Click("btnAnaStart");
  QVERIFY2(window_->Driver().FailureMessage.empty(), window_->Driver().FailureMessage.c_str());
  // Equal text means that nothing of the first run was left behind or counted twice.
  QCOMPARE(AllReports(*window_), first);
}

// Supplies main(), which runs the slots named in the class declaration. The test defined below it
// is therefore run like the others.
QTEST_MAIN(MainWindowTest)
void MainWindowTest::insightsTabShowsTheRunsFindings() {
  auto* reports = Child<QTabWidget>(window_.get(), "pgReports");
  QCOMPARE(reports->tabText(5), QStringLiteral("INSIGHTS"));
  auto* insights = Child<QTabWidget>(window_.get(), "pgInsights");
  // The names are in tab order. The last check on the tabs relies on it: vstUnusedDecls has index
  // 3.
  const char* views[] = {"vstUnusedUses", "vstInitOnlyUses", "vstUsesToImpl", "vstUnusedDecls",
                         "vstUnitCycles"};
  QCOMPARE(insights->count(), 5);
  for (int i = 0; i < 5; ++i)
    QVERIFY2(insights->widget(i)->findChild<QTreeView*>(QString::fromLatin1(views[i])), views[i]);

  SetUpSample();
  Click("btnAnaStart");
  QVERIFY(window_->Driver().FailureMessage.empty());
  // The sample's units name in their interfaces units that only their
  // implementations use, and declare two things nothing uses.
  TkvInsightReports& found = window_->InsightReports();
  // The array is indexed by the value of the finding kind, so the kinds are cast to size_t to read
  // it.
  const std::array<size_t, 5> counts = CountByKind(found.Findings());
  QCOMPARE(counts[size_t(TkvFindingKind::UsesToImplementation)], size_t(3));
  QCOMPARE(counts[size_t(TkvFindingKind::UnusedDeclarations)], size_t(2));
  QCOMPARE(counts[size_t(TkvFindingKind::UnusedUses)], size_t(0));
  TkvSummaryTree& s = window_->Summary();
  QCOMPARE(s.rUsesToImpl->Count, 3);
  QCOMPARE(s.rUnusedDecls->Count, 2);
  // The parent row carries the total, 3 + 2 = 5.
  QCOMPARE(s.rInsights->Count, 5);

  // The summary row opens its tree.
  auto* summary = Child<QTreeView>(window_.get(), "vstMain");
  emit summary->clicked(
      static_cast<TkvReportTreeModel*>(summary->model())->IndexOf(s.nUnusedDecls));
  QCOMPARE(reports->currentIndex(), 5);
  QCOMPARE(insights->currentIndex(), 3);

  // A finding's row opens the viewer on its file, at its line.
  auto* decls = Child<QTreeView>(window_.get(), "vstUnusedDecls");
  auto* model = static_cast<TkvReportTreeModel*>(decls->model());
  const TkvReportTree& tree = found.vstUnusedDecls;
  // The two findings lie in different units, so each of the two headings holds a single row.
  QCOMPARE(tree.Root()->ChildCount(), size_t(2));  // one heading per unit
  const TkvReportRow* unit = tree.Root()->Child(0);
  // IndexOf() takes a pointer to a row that is not const, while the tree is read here through a
  // const reference. The cast changes nothing in the row.
  QCOMPARE(model->IndexOf(const_cast<TkvReportRow*>(unit)).data().toString(),
           QStringLiteral("Greeting"));
  TkvReportRow* limit = unit->Child(0);
  QCOMPARE(model->IndexOf(limit).data().toString(),
           QStringLiteral("Interface constant Greeting.Limit is never used"));
  QCOMPARE(model->IndexOf(limit, 1).data().toString(), QStringLiteral("12"));
  emit decls->doubleClicked(model->IndexOf(limit));
  QCOMPARE(window_->ViewerList().size(), size_t(1));
  // The window's list holds plain widgets. The cast gives null if the double-click opened another
  // kind of viewer.
  auto* viewer = qobject_cast<TkvFileView*>(window_->ViewerList().back());
  QVERIFY(viewer);
  // The file and the line come from the finding's own record, so the viewer must show the same
  // file object and stand on the same line.
  QCOMPARE(viewer->FkvPasFile, InsightRec(*limit).SourceFile);
  QCOMPARE(viewer->FocusedLine, InsightRec(*limit).LineNum);

  // EXPORT writes the tree shown, one line per row.
  window_->ExportAnswer = dir_->filePath("insights.txt");
  // The export takes the tree of the current inner tab, which the click on the summary row has set
  // to unused declarations.
  Click("btnInsightsExport");
  // The suggested name joins the project's file name and the kind of finding. Checking just the
  // start leaves the rest of the name open.
  QVERIFY2(window_->ExportSuggested.startsWith("Insights_Greetings.dpr_unused-declarations"),
           qPrintable(window_->ExportSuggested));
  QFile exported(window_->ExportAnswer);
  // Opened without the Text flag, so the line ends are read as they were written and "\r\n" can be
  // checked on every platform.
  QVERIFY(exported.open(QIODevice::ReadOnly));
  const QString text = QString::fromUtf8(exported.readAll());
  // A heading is written with the number of its rows in brackets. Its rows follow with four spaces
  // of indent and a tab between the columns.
  QVERIFY2(text.startsWith("Greeting [1]"), qPrintable(text));
  QVERIFY(text.contains("    Interface constant Greeting.Limit is never used\t12\t"));
  QVERIFY(text.contains("\r\n"));
}

#include "MainWindow_test.moc"
