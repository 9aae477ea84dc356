/*
 * Runs the main window from start-up to exit: it creates the core objects, walks the user through
 * the set-up pages, starts and stops the analysis and takes everything down again. Next moves on
 * only when the settings of the current page hold, and on the last page it starts the run instead.
 * Most handlers run inside Guard, which turns an exception into a log line. Viewers and report
 * rows point into the files of the run, so closing, starting anew and destruction all remove the
 * viewers before those files are freed.
 */
#include "ui/MainWindow.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QRadioButton>
#include <QScreen>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTimer>
#include <QTreeView>
#include <exception>
#include <filesystem>

#include "BuildInfo.h"
#include "analysis/AnalysisDriver.h"
#include "analysis/CodeReports.h"
#include "analysis/FileReports.h"
#include "analysis/FormReports.h"
#include "analysis/InsightReports.h"
#include "analysis/Settings.h"
#include "analysis/SummaryTree.h"
#include "log/KvDisplay.h"
#include "log/KvError.h"
#include "log/SharedRoutines.h"
#include "log/UiHooks.h"
#include "pascal/run/Run.h"
#include "ui/DebugWindow.h"

namespace korvane {

namespace {

// Not an owner: the constructor sets it and the destructor clears it, so MainLog can be called
// before and after the window exists.
TfrmParser* gMainWindow = nullptr;

constexpr int kMinWidth = 800;
constexpr int kMinHeight = 600;

}  // namespace

void MainLog(const std::string& s, DISPLAY_TYPE aType) {
  if (gMainWindow) gMainWindow->Display(s, aType);
}

void MainLogError(const std::string& s) {
  MainLog(s, DISPLAY_TYPE::dsError);
}

TfrmParser::TfrmParser(QWidget* parent) : QMainWindow(parent) {
  // Set before FormCreate, so that messages sent through MainLog during start-up already find the
  // window.
  gMainWindow = this;
  FormCreate();
}

TfrmParser::~TfrmParser() {
  // The views and the debug window refer to the core objects, which go
  // before the window's children would; and report rows point into the
  // run's files, so the trees are emptied before the files are freed.
  if (tmParse) tmParse->stop();
  FDebug.reset();
  // Viewers show the run's files.
  CloseViewers();
  delete centralWidget();
  // FDriver can be null here: FormCreate catches its own failures, so a window whose start-up
  // broke off is still destroyed normally.
  if (FDriver && FDriver->Run().UnitListCreated) FDriver->ClearProcess();
  // Leaves the pointer alone when another window has registered itself since.
  if (gMainWindow == this) gMainWindow = nullptr;
}

// Messages are dropped while FKv is null, which is the case before CreateCoreObjects and after
// TKorvane failed to construct.
void TfrmParser::Display(const std::string& s, DISPLAY_TYPE aType) {
  try {
    if (FKv) FKv->Display(s, aType);
  } catch (const std::exception&) {
    // Logging must never take a handler down with it.
  }
}

// A `return` inside `aBody` leaves only the body; code after the Guard call still runs, as at the
// end of closeEvent. Only exceptions derived from std::exception are caught.
void TfrmParser::Guard(const char* aName, const std::function<void()>& aBody) {
  try {
    aBody();
  } catch (const std::exception& e) {
    Display(std::string(aName) + ": " + e.what(), DISPLAY_TYPE::dsError);
  }
}

// A failure skips the remaining steps but does not leave the constructor, so members created late
// may still be null afterwards.
void TfrmParser::FormCreate() {
  try {
    // Comes first because CreateCoreObjects hands the stamp to the settings.
    FDateTimeStrStamp = GetDateTimeStamp();
    // The summary exists before the display does; it gets the display later.
    FSummary = std::make_unique<TkvSummaryTree>();
    CreateCoreObjects();
    BuildLayout();
    BuildMenus();
    BindControls();

    tmParse = new QTimer(this);
    tmParse->setInterval(500);
    connect(tmParse, &QTimer::timeout, this, &TfrmParser::TimerTick);
    tmParse->start();
    pnlLeft->hide();
    setMinimumSize(kMinWidth, kMinHeight);
    resize(kMinWidth, kMinHeight);
    // Moves the top left corner to the screen's centre less the window's own. With 1920 x 1040
    // pixels free from 0,0 the centres are 959,519 and 399,299, which puts an 800 x 600 window at
    // 560,220.
    if (const QScreen* screen = QGuiApplication::primaryScreen())
      move(screen->availableGeometry().center() - rect().center());

    TKVDisplay* display = FKv ? FKv->KVDisplay() : nullptr;
    if (display) display->ShowErrors = true;
    FSettings->InitFolder();
    ShowSettings();

    // The display exists before the debug window, so its DebugList can be set only now that there
    // is a memo.
    FDebug = std::make_unique<TkvFrmDebug>(display);
    if (display) {
      display->DebugList = FDebug->Memo();
      display->FDebugShow = true;
    }
    SetCaption();

    pgReports->setCurrentIndex(0);
    ShowPage(TPage::Welcome);
    // The stacked widget reports no change for its first page.
    PageShown(pgMain->currentIndex());
  } catch (const std::exception& e) {
    Display(std::string("FormCreate: ") + e.what(), DISPLAY_TYPE::dsError);
  }
}

void TfrmParser::CreateCoreObjects() {
  try {
    FKv = std::make_unique<TKorvane>();
  } catch (const std::exception&) {
    // FKv stays null and start-up goes on: the objects below are then made with a null display.
    ShowErrorBox("Error Create TKorvane Object");
  }
  TKVDisplay* display = FKv ? FKv->KVDisplay() : nullptr;
  FSummary->vstMain.SetDisplay(display);
  FSettings = std::make_unique<TkvSettings>(display, FDateTimeStrStamp);
  FReports = std::make_unique<TkvFileReports>(FSummary.get(), display);
  FFormReports = std::make_unique<TkvFormReports>(FSummary.get(), display);
  FCodeReports = std::make_unique<TkvCodeReports>(FSummary.get(), display);
  FInsightReports = std::make_unique<TkvInsightReports>(FSummary.get(), display);
  // The driver takes references to the settings, reports and summary, so it is made after them. It
  // is also declared after them in the class and is therefore destroyed first.
  FDriver = std::make_unique<TkvAnalysisDriver>(*FSettings, *FReports, *FSummary, display);
  // Plain pointers: this window keeps ownership of the three report objects.
  FDriver->FormReports = FFormReports.get();
  FDriver->CodeReports = FCodeReports.get();
  FDriver->InsightReports = FInsightReports.get();
  ConnectViewerOpeners();
  FDriver->OnChange = [this] { DriverChanged(); };
  FDriver->OnRunning = [this] { SetRunningState(); };
}

// The reports know nothing of the window and call these functions to open a viewer. The lambdas
// capture `this`, so the reports must not call them once the window is gone.
void TfrmParser::ConnectViewerOpeners() {
  FCodeReports->OpenFileViewer_ObjRef = [this](const std::string& n, const std::string& t,
                                               const std::string& o) {
    OpenFileViewer_ObjRef(n, t, o);
  };
  FCodeReports->OpenFileViewer_DataRef = [this](const std::string& n, const std::string& o) {
    OpenFileViewer_DataRef(n, o);
  };
  FCodeReports->OpenFileViewer_Undef = [this](const std::string& n) { OpenFileViewer_Undef(n); };
  FInsightReports->OpenFileViewer = [this](TkvPasFile* f, int32_t line) {
    OpenFileViewer(f, line);
  };
  FFormReports->OpenFileViewer_DFMObjRef = [this](const std::string& n, const std::string& t,
                                                  const std::string& k) {
    OpenFileViewer_DFMObjRef(n, t, k);
  };
}

void TfrmParser::SetCaption() {
  setWindowTitle(QString::fromStdString("KORVANE CODE ANALYSIS [Ver. " +
                                        GetVersionInfoValue("FileVersion") + " " + KORVANE_EDITION +
                                        "]"));
}

// The page number in pgMain is the value of TPage, so the pages must be stacked in the order of
// the enum.
TfrmParser::TPage TfrmParser::CurrentPage() const {
  return static_cast<TPage>(pgMain->currentIndex());
}

void TfrmParser::ShowPage(TPage aPage) {
  pgMain->setCurrentIndex(static_cast<int>(aPage));
}

void TfrmParser::PageShown(int aIndex) {
  Guard("PageShown", [&] {
    const auto page = static_cast<TPage>(aIndex);
    // The five settings pages between Welcome and Analysis show the lock notice, and only while a
    // run is in process.
    const bool banner = page != TPage::Welcome && page != TPage::Analysis;
    lblSetLock->setVisible(banner && FDriver->FInProcess);
    switch (page) {
      case TPage::Welcome:
        SetWelcomePage();
        break;
      case TPage::Base:
        // SetFolder may have scanned an empty project list: show what will be analysed.
        if (!FDriver->FInProcess && FSettings->SetFolder()) {
          // Only the two values that SetFolder may have worked out are refreshed, not every
          // control.
          edDefBase->setText(QString::fromStdString(FSettings->edDefBase));
          ShowList(lbxPrj, FSettings->lbxPrj);
        }
        break;
      case TPage::Options:
        SetOptionsPage();
        break;
      default:
        break;
    }
  });
}

void TfrmParser::SetWelcomePage() {
  Display("Welcome to Korvane", DISPLAY_TYPE::dsInfo);
  // Pairs of the label to log and the key to ask for; a value of 1.2 for the first pair is logged
  // as "FileVersion=1.2".
  static const char* const kEntries[][2] = {
      {"FileVersion=", "FileVersion"},           {"CompanyName= ", "CompanyName"},
      {"FileDescription=", "FileDescription"},   {"InternalName=", "InternalName"},
      {"LegalCopyright=", "LegalCopyright"},     {"LegalTrademarks=", "LegalTrademarks"},
      {"OriginalFilename=", "OriginalFilename"}, {"ProductName=", "ProductName"},
      {"ProductVersion=", "ProductVersion"},     {"Comments=", "Comments"},
  };
  for (const auto& entry : kEntries)
    Display(entry[0] + GetVersionInfoValue(entry[1]), DISPLAY_TYPE::dsInfo);
  rbMultiProj->setEnabled(true);
  pnlMultiProj->setEnabled(true);
}

void TfrmParser::SetOptionsPage() {
  // Fills in a default only. Text already entered is kept, blanks alone count as empty, and
  // nothing changes during a run.
  if (FDriver->FInProcess || !edTempDir->text().trimmed().isEmpty()) return;
  edTempDir->setText(QString::fromStdString(DefaultTempFolder()));
}

// InitFolder works on the settings, not on the controls, so ShowSettings has to follow it. This
// happens each time the user leaves Welcome with Next.
void TfrmParser::WelcomeStart() {
  FSettings->InitFolder();
  ShowSettings();
  ShowPage(TPage::Source);
}

void TfrmParser::Next() {
  Guard("Next", [&] {
    switch (CurrentPage()) {
      case TPage::Welcome:
        WelcomeStart();
        break;
      case TPage::Source:
        // When SetFolder returns false the wizard stays on Source. On success the controls are
        // refreshed before the page changes, as the call may have altered the settings.
        if (FSettings->SetFolder()) {
          ShowSettings();
          ShowPage(TPage::Base);
        }
        break;
      case TPage::Base:
        // Checked only for a folder the user chose. An empty path, a missing one and the path of a
        // file all fail the test; an error while reading the path throws and is logged by Guard.
        if (FSettings->rbUserBase && !std::filesystem::is_directory(FSettings->edBasePath)) {
          Display("Selected Base Folder Not Exists", DISPLAY_TYPE::dsError);
          break;
        }
        ShowPage(TPage::SearchPath);
        break;
      case TPage::SearchPath:
        ShowPage(TPage::SysPath);
        break;
      case TPage::SysPath:
        ShowPage(TPage::Options);
        break;
      case TPage::Options:
        if (FSettings->SetTempPath()) {
          pnlAnaTop->show();
          pnlAnaClient->hide();
          ShowPage(TPage::Analysis);
        }
        break;
      // No page follows this one, so Next means START here.
      case TPage::Analysis:
        StartProcess();
        break;
    }
  });
}

void TfrmParser::Back() {
  Guard("Back", [&] {
    // Steps back one enum value without checking any settings, for example from Base (2) to Source
    // (1). Welcome is 0 and has nothing before it.
    if (CurrentPage() != TPage::Welcome)
      ShowPage(static_cast<TPage>(static_cast<int>(CurrentPage()) - 1));
  });
}

void TfrmParser::StartProcess() {
  Guard("StartProcess", [&] {
    // The handler can be entered again while the driver is still working further down the stack;
    // the second call is ignored.
    if (FInStart) return;
    FInStart = true;
    // Clears the flag on every way out, an exception included. NewAnalysis and closeEvent refuse
    // to free the run while it is set, so a flag left on would block both.
    struct Reset {
      bool& flag;
      ~Reset() { flag = false; }
    } reset{FInStart};
    FDriver->StartProcess();
  });
}

void TfrmParser::StopProcess() {
  Guard("StopProcess", [&] { FDriver->StopProcess(); });
}

void TfrmParser::UpdateReports() {
  Guard("UpdateReports", [&] {
    if (!FDriver->FStarted) return;
    // While a run is going the lists are not built from here; the request is passed on by ticking
    // the automatic update and setting the driver's iTimer.
    if (FDriver->FInProcess) {
      cbxAutoUpdate->setChecked(true);
      FDriver->iTimer = 60;
      return;
    }
    FDriver->BuildAllLists(false);
  });
}

void TfrmParser::NewAnalysis() {
  Guard("mnuNewAnalysisClick", [&] {
    // Both tests matter: the run must have ended, and the START handler must have left the stack,
    // before the files can be freed.
    if (FInStart || !FDriver->RunEnded()) return;
    if (Ui().Ask("Discard Current Analysis Results?", false, TMsgAnswer::No) != TMsgAnswer::Yes)
      return;
    // Viewers and report rows point into the run's files, so they go first.
    CloseViewers();
    FDriver->NewAnalysis();
    // Comes last, when no viewer and no result of the old run is left to show.
    SetSetupState();
  });
}

void TfrmParser::closeEvent(QCloseEvent* event) {
  // Refused from the outset, so each early return and any exception caught by Guard keeps the
  // window open. Only the two accept() calls below let it close.
  event->ignore();
  Guard("Close", [&] {
    // The START handler still on the stack counts as running: the files it
    // walks must outlive it.
    if (FDriver->FInProcess || FInStart) {
      // Closing during a run only asks it to stop; the window stays, and the user has to close it
      // again once the run is over.
      FDriver->StopProcess();
      return;
    }
    // The report pass of "Update Now" walks the files; it ends in a moment.
    if (FDriver->BuildingLists()) return;
    // Without a unit list there are no results to lose, so no question is asked.
    if (!FDriver->Run().UnitListCreated) {
      event->accept();
      return;
    }
    if (Ui().Ask("Exit Application?", false, TMsgAnswer::No) != TMsgAnswer::Yes) return;
    CloseViewers();
    if (!FDriver->Run().GlobalUnitList.empty()) FDriver->ClearProcess();
    event->accept();
  });
  // The debug window has no owner and would stay open by itself, which would also keep Qt from
  // quitting on the last closed window.
  if (event->isAccepted() && FDebug) FDebug->close();
}

}  // namespace korvane
