#pragma once

#include <QMainWindow>
#include <QString>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "log/DisplayType.h"

class QAction;
class QCheckBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QMenu;
class QProgressBar;
class QPushButton;
class QSpinBox;
class QRadioButton;
class QSplitter;
class QStackedWidget;
class QTabWidget;
class QTimer;
class QTreeView;
class QWidget;

namespace korvane {

class TKorvane;
class TkvAnalysisDriver;
class TkvCodeReports;
class TkvDFMFile;
class TkvFileView;
class TkvPasFile;
class TkvFileReports;
class TkvFormReports;
class TkvFrmDebug;
class TkvInsightReports;
class TkvReportRow;
class TkvReportTree;
class TkvSettings;
class TkvSummaryTree;

// Forward to the Display of the one main window; nothing happens without one.
void MainLog(const std::string& s, DISPLAY_TYPE aType);
void MainLogError(const std::string& s);

// The program's one top-level window: the set-up wizard with the Analysis
// page on the right, the summary tree on the left, the menus and the list
// of open viewer windows.
class TfrmParser : public QMainWindow {
  Q_OBJECT

 public:
  // The wizard pages in the order BACK and NEXT walk them.
  enum class TPage { Welcome, Source, Base, SearchPath, SysPath, Options, Analysis };

  explicit TfrmParser(QWidget* parent = nullptr);
  ~TfrmParser() override;

  void Display(const std::string& s, DISPLAY_TYPE aType);

  // Wizard.
  TPage CurrentPage() const;
  void ShowPage(TPage aPage);
  void Next();
  void Back();
  void StartProcess();
  void StopProcess();
  void UpdateReports();
  // "New Analysis": after a run has ended, asks to discard its results,
  // closes the viewers, frees the run and returns to the Source page with
  // the settings unlocked.
  void NewAnalysis();
  // Shows the settings in the wizard's controls (after they were changed
  // other than through the controls).
  void ShowSettings();
  void ShowEffectiveSettings();

  // Viewer windows (file viewers arrive later; any window can be listed).
  const std::vector<QWidget*>& ViewerList() const { return FViewerList; }
  void AddViewer(QWidget* frm);
  void RemoveViewer(QWidget* frm);
  void AddFormToMenu(QWidget* frm);
  void RemoveFormMenuItem(QWidget* frm);
  void MenuFileOpen(QAction* sender);
  QWidget* FindFormByCaption(const QString& aCaption) const;
  // Viewers publish the object they show as the properties "FObjectName",
  // "FType" and "FObjectType".
  QWidget* FindFormByObject(const QString& aObjectName, const QString& aType,
                            const QString& aObjectType) const;
  void ArrangeWindows();

  // File viewers: the one of a file is found again by its caption (the
  // file's path) instead of opened twice, and shows line `aLineNum` (a line
  // index). A new viewer is placed 50 pixels below and right of `aFrom`
  // (this window when nullptr). A failure is logged as `aName` + ": ".
  TkvFileView* OpenFileViewer(TkvPasFile* kvPasFile, int32_t aLineNum, QWidget* aFrom = nullptr,
                              const char* aName = "TfrmParser.OpenFileViewer");
  TkvFileView* OpenFileViewerDFM(TkvDFMFile* kvDFMFile, int32_t aLineNum, QWidget* aFrom = nullptr,
                                 const char* aName = "TfrmParser.OpenFileViewerDFM",
                                 DISPLAY_TYPE aLevel = DISPLAY_TYPE::dsWarning);
  // Reference viewers: the one of an object is found again by the object's
  // name and types instead of opened twice. Each is filled once, from the
  // analysis as it stands when it opens.
  void OpenFileViewer_ObjRef(const std::string& aName, const std::string& aType,
                             const std::string& aObjectType);
  void OpenFileViewer_DataRef(const std::string& aName, const std::string& aObjectType);
  void OpenFileViewer_Undef(const std::string& aName);
  void OpenFileViewer_Miss(const std::string& aName);
  void OpenFileViewer_DFMObjRef(const std::string& aName, const std::string& aType,
                                const std::string& aKind);
  // The Unit Graph window of the ended run (found again instead of opened
  // twice), focused on `aFocus` when it names a unit.
  void OpenUnitGraph(const std::string& aFocus = {});
  // The save dialog of a viewer export; an empty answer cancels.
  virtual QString SaveExportFile(const QString& aSuggested);

  // Core objects; nullptr only for kv when its creation failed.
  TKorvane* kv() const { return FKv.get(); }
  TkvSettings& Settings() const { return *FSettings; }
  TkvAnalysisDriver& Driver() const { return *FDriver; }
  TkvFileReports& Reports() const { return *FReports; }
  TkvCodeReports& CodeReports() const { return *FCodeReports; }
  TkvInsightReports& InsightReports() const { return *FInsightReports; }
  TkvSummaryTree& Summary() const { return *FSummary; }
  TkvFrmDebug* DebugWindow() const { return FDebug.get(); }

  std::string FDateTimeStrStamp;

 protected:
  // Dialogs, kept apart so that tests can answer them.
  virtual QString FolderSelect(const QString& aPath);
  virtual QString SelectProjectFile(const QString& aStart);

  void closeEvent(QCloseEvent* event) override;
  // The Delete key in a path list removes its selected entry.
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  // The reports open reference viewers through these.
  void ConnectViewerOpeners();
  // Finds the reference viewer of an object again, or opens one and fills
  // it through `aFill`; a failure is logged as `aName` + ": ".
  void OpenRefViewer(const char* aName, const std::string& aObject, const std::string& aType,
                     const std::string& aObjectType, bool aSetProject,
                     const std::function<void(TkvFileView*)>& aFill);
  // Runs one event handler: a failure is logged as `aName` + ": " + message
  // at dsError and the window stays usable.
  void Guard(const char* aName, const std::function<void()>& aBody);

  // Start-up.
  void FormCreate();
  void CreateCoreObjects();
  void SetCaption();

  // Building the window.
  void BuildLayout();
  QWidget* BuildLeftPanel();
  QWidget* BuildRightPanel();
  QWidget* BuildWelcomePage();
  QWidget* BuildSourcePage();
  QWidget* BuildBasePage();
  QWidget* BuildPathPage(TPage aPage);
  QWidget* BuildOptionsPage();
  QWidget* BuildAnalysisPage();
  QWidget* BuildAnalysisReports();
  QWidget* BuildProgressPanel();
  QWidget* WizardBar(TPage aPage);
  QTreeView* ReportView(TkvReportTree& aTree, const char* aDblClickName, bool aFitColumns = true);
  // Widens the summary panel to its columns, so that no header is clipped
  // and no horizontal scroll bar is needed.
  void FitSummaryPanel();
  void BuildMenus();
  void BuildWindowMenu();
  void BindControls();

  // Settings and controls.
  void ShowList(QListWidget* lbx, const std::vector<std::string>& aList);
  void UpdateSourceControls();
  void UpdateBaseControls();
  void UpdatePathControls();

  // Pages.
  void PageShown(int aIndex);
  void SetWelcomePage();
  void SetOptionsPage();
  // Shows the Analysis page with report tab `aTab` and, when not -1, the
  // inner tab `aInner` of that report tab.
  void ShowAnalysisTab(int aTab, int aInner = -1);
  void WelcomeStart();

  // Buttons.
  void BrowseSelectProject();
  void BrowseSourceFolder();
  void ScanProjects();
  void RemoveProjects();
  void BrowseBase();
  void PathAdd(TPage aPage);
  void PathReplace(TPage aPage);
  void PathRemove(TPage aPage);
  QListWidget* PathList(TPage aPage) const;
  std::vector<std::string>& PathEntries(TPage aPage) const;

  // Analysis.
  void SetRunningState();
  // The set-up state of start-up: settings pages unlocked, no reports.
  void SetSetupState();
  void CloseViewers();
  void DriverChanged();
  void TimerTick();
  void InteractiveUpdates();
  void SummaryClicked(const TkvReportRow* aRow);
  // A view of one form report; a double-click opens the form reference view.
  QTreeView* FormReportView(TkvReportTree& aTree);
  // A view of one code report; a double-click focuses the row and runs
  // `aDblClick`, which opens the matching reference view.
  QTreeView* CodeReportView(TkvReportTree& aTree, std::function<void()> aDblClick);
  // The INSIGHTS tab: a tree per finding kind and EXPORT for the one shown.
  QWidget* BuildInsightsTab();
  void ExportInsights();
  void ReportDoubleClicked(const char* aName, TkvReportTree& aTree, const TkvReportRow* aRow);

  std::unique_ptr<TKorvane> FKv;
  std::unique_ptr<TkvSummaryTree> FSummary;
  std::unique_ptr<TkvSettings> FSettings;
  std::unique_ptr<TkvFileReports> FReports;
  std::unique_ptr<TkvFormReports> FFormReports;
  std::unique_ptr<TkvCodeReports> FCodeReports;
  std::unique_ptr<TkvInsightReports> FInsightReports;
  std::unique_ptr<TkvAnalysisDriver> FDriver;
  // A window of its own, without an owner (its own taskbar entry).
  std::unique_ptr<TkvFrmDebug> FDebug;
  std::vector<QWidget*> FViewerList;
  bool FInStart = false;

  QTimer* tmParse = nullptr;
  QSplitter* FSplitter = nullptr;
  QWidget* pnlLeft = nullptr;
  QTreeView* vstMain = nullptr;
  QLabel* lblSetLock = nullptr;
  QStackedWidget* pgMain = nullptr;
  std::vector<QWidget*> FPages;
  std::vector<QWidget*> FWizardBars;

  // Source page.
  QRadioButton* rbSingleProj = nullptr;
  QRadioButton* rbMultiProj = nullptr;
  QWidget* pnlMultiProj = nullptr;
  QLineEdit* edProjFile = nullptr;
  QLabel* lblProjFile = nullptr;
  QPushButton* btnBrowse_SelectProject = nullptr;
  QLineEdit* edSrcPrjFolder = nullptr;
  QLabel* lblSrcPrjFolder = nullptr;
  QPushButton* btnBrwSrcFolder = nullptr;
  QListWidget* lbxPrj = nullptr;
  QLabel* lblPrj = nullptr;
  QPushButton* btnPrjScan = nullptr;
  QPushButton* btnPrjRemove = nullptr;
  QPushButton* btnPrjClear = nullptr;

  // Base Folder page.
  QRadioButton* rbDefBase = nullptr;
  QRadioButton* rbUserBase = nullptr;
  QLineEdit* edDefBase = nullptr;
  QLineEdit* edBasePath = nullptr;
  QPushButton* btnBrowseBase = nullptr;
  QCheckBox* cbxBaseSubFolders = nullptr;

  // Libraries and System Path pages.
  QListWidget* lbxSearchPath = nullptr;
  QCheckBox* cbxSubFolders = nullptr;
  QCheckBox* cbxSearchPathEnabled = nullptr;
  QListWidget* lbxSysPath = nullptr;
  QCheckBox* cbxSysSubFolders = nullptr;
  QCheckBox* cbxSysPathEnabled = nullptr;

  // Options page.
  QCheckBox* cbxOwnRef = nullptr;
  QCheckBox* cbxFullScan = nullptr;
  QCheckBox* cbxRefAll = nullptr;
  QLineEdit* edTempDir = nullptr;
  QPushButton* btnTempDir = nullptr;
  QCheckBox* cbxSaveSet = nullptr;
  QCheckBox* cbxAutoUpdate = nullptr;
  QCheckBox* cbxKeepTemp = nullptr;
  // Threads of an analysis; 0 shows as one per core.
  QSpinBox* spnJobs = nullptr;
  QLineEdit* edUnitScopes = nullptr;
  QLineEdit* edDefines = nullptr;
  QLineEdit* edConfig = nullptr;
  QLineEdit* edPlatform = nullptr;
  // What the chosen project is analysed with, and where each value came from.
  QPlainTextEdit* memEffective = nullptr;

  // Analysis page.
  QWidget* pnlAnaTop = nullptr;
  QWidget* pnlAnaClient = nullptr;
  QWidget* pnlAnaBar = nullptr;
  QWidget* pnlProgress = nullptr;
  QPushButton* btnAnaRepBack = nullptr;
  QPushButton* btnAnaStart = nullptr;
  QPushButton* btnAnaStop = nullptr;
  QLabel* lblFileInProc = nullptr;
  QProgressBar* ggParse = nullptr;
  QProgressBar* ggUpdate = nullptr;
  QLabel* lblUpdateTmr = nullptr;
  QCheckBox* cbxTrackProcess = nullptr;
  QTabWidget* pgReports = nullptr;
  QTabWidget* pgFiles = nullptr;
  QTabWidget* pgCode = nullptr;
  QTabWidget* pgForms = nullptr;
  QTreeView* vstData = nullptr;
  QTabWidget* pgInsights = nullptr;
  QPushButton* btnInsightsExport = nullptr;
  QWidget* tbFileProjects = nullptr;

  // Menus.
  QMenu* mnuAnalysis = nullptr;
  QMenu* mnuWindow = nullptr;
  QAction* actInteractive = nullptr;
  QAction* actNewAnalysis = nullptr;
  QAction* actArrange = nullptr;
};

}  // namespace korvane
