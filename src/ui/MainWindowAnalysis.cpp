// The Analysis page, the summary tree and the running state.

#include <QCheckBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenuBar>
#include <QProgressBar>
#include <QPushButton>
#include <QSplitter>
#include <QStackedWidget>
#include <QStyle>
#include <QTabWidget>
#include <QTreeView>
#include <QVBoxLayout>
#include <algorithm>

#include "analysis/AnalysisDriver.h"
#include "analysis/CodeReports.h"
#include "analysis/FileReports.h"
#include "analysis/FormReports.h"
#include "analysis/InsightReports.h"
#include "analysis/ReportRows.h"
#include "analysis/Settings.h"
#include "analysis/SummaryTree.h"
#include "analysis/ViewExport.h"
#include "log/FilePaths.h"
#include "log/KvDisplay.h"
#include "log/UiHooks.h"
#include "ui/MainWindow.h"
#include "ui/ReportTreeModel.h"

namespace korvane {

namespace {

// Builds the widgets that present an analysis and switches the window between its setup and
// running states. The Build functions wrap trees held by the report objects in views and set them
// into nested tabs, so those objects must exist before the page is built. While the driver works,
// DriverChanged copies its fields into the gauges, labels and buttons. A click in the summary is
// matched to a row and ends in ShowPage, OpenUnitGraph or ShowAnalysisTab. Tabs are addressed by
// position throughout, so these values must follow the caption order given to pgReports.
enum TReportTab { kTabProcess, kTabFiles, kTabCode, kTabForms, kTabData, kTabInsights };

constexpr int kSummaryNameWidth = 180;
constexpr int kSummaryNumberWidth = 80;

// Each caption gets an empty page, so tab positions are fixed before any content exists. PutInTab
// later fills a page by its index.
QTabWidget* TabsOf(const char* aName, std::initializer_list<const char*> aTabs) {
  auto* tabs = new QTabWidget;
  tabs->setObjectName(QString::fromLatin1(aName));
  for (const char* caption : aTabs) tabs->addTab(new QWidget, QString::fromUtf8(caption));
  return tabs;
}

// Call this once per page: Qt refuses a second layout on a widget that already has one. The index
// must name an existing tab, because the page is used without a check.
void PutInTab(QTabWidget* aTabs, int aIndex, QWidget* aContent) {
  auto* layout = new QVBoxLayout(aTabs->widget(aIndex));
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(aContent);
}

}  // namespace

// The model is a child of the view and dies with it, while the tree is only referenced and must
// outlive the view. The double-click name is kept as a bare pointer for error messages, so pass a
// string literal. Passing null leaves the double click unconnected, for callers that attach their
// own handler.
QTreeView* TfrmParser::ReportView(TkvReportTree& aTree, const char* aDblClickName,
                                  bool aFitColumns) {
  auto* view = new QTreeView;
  view->setObjectName(QString::fromStdString(aTree.Name()));
  auto* model = new TkvReportTreeModel(&aTree, view);
  AttachReportTree(view, model, aFitColumns);
  if (aDblClickName) {
    connect(view, &QTreeView::doubleClicked, this,
            [this, aDblClickName, &aTree, model](const QModelIndex& index) {
              ReportDoubleClicked(aDblClickName, aTree, model->RowAt(index));
            });
  }
  return view;
}

// Null is passed as the name so that the generic file handler is not connected as well; otherwise
// one double click would run both.
QTreeView* TfrmParser::FormReportView(TkvReportTree& aTree) {
  QTreeView* view = ReportView(aTree, nullptr);
  auto* model = static_cast<TkvReportTreeModel*>(view->model());
  connect(view, &QTreeView::doubleClicked, this, [this, &aTree, model](const QModelIndex& index) {
    // DblClick receives only the tree, so the clicked row is made the focused one first. If the
    // index maps to no row, the focus stays as it was and DblClick still runs.
    if (TkvReportRow* row = model->RowAt(index)) aTree.FocusRow(row);
    FFormReports->DblClick(aTree);
  });
  return view;
}

// Works like FormReportView but takes the action from the caller. The callback is moved into the
// connection and lives as long as it does, so whatever it captures must last that long too.
QTreeView* TfrmParser::CodeReportView(TkvReportTree& aTree, std::function<void()> aDblClick) {
  QTreeView* view = ReportView(aTree, nullptr);
  auto* model = static_cast<TkvReportTreeModel*>(view->model());
  connect(view, &QTreeView::doubleClicked, this,
          [&aTree, model, dblClick = std::move(aDblClick)](const QModelIndex& index) {
            if (TkvReportRow* row = model->RowAt(index)) aTree.FocusRow(row);
            dblClick();
          });
  return view;
}

QWidget* TfrmParser::BuildLeftPanel() {
  pnlLeft = new QWidget;
  pnlLeft->setObjectName(QStringLiteral("pnlLeft"));
  auto* layout = new QVBoxLayout(pnlLeft);
  layout->setContentsMargins(0, 0, 0, 0);
  // Column fitting is turned off here because FitSummaryPanel sizes these columns itself, with
  // lower limits the general fitting does not know.
  vstMain = ReportView(FSummary->vstMain, nullptr, false);
  vstMain->header()->setSectionResizeMode(QHeaderView::Interactive);
  // This minimum applies to every column of the header, so the user cannot drag the name column
  // below 80 either.
  vstMain->header()->setMinimumSectionSize(kSummaryNumberWidth);
  vstMain->setColumnWidth(0, kSummaryNameWidth);
  vstMain->setColumnWidth(1, kSummaryNumberWidth);
  vstMain->setColumnWidth(2, kSummaryNumberWidth);
  auto* model = static_cast<TkvReportTreeModel*>(vstMain->model());
  connect(vstMain, &QTreeView::clicked, this,
          [this, model](const QModelIndex& index) { SummaryClicked(model->RowAt(index)); });
  layout->addWidget(vstMain);
  return pnlLeft;
}

// pnlAnaTop and pnlAnaClient take turns in the same space: both have stretch 1 and one of them is
// hidden. The page starts with the introduction visible; SetRunningState and SetSetupState swap
// the two.
QWidget* TfrmParser::BuildAnalysisPage() {
  auto* page = new QWidget;
  auto* layout = new QVBoxLayout(page);

  pnlAnaTop = new QWidget;
  pnlAnaTop->setObjectName(QStringLiteral("pnlAnaTop"));
  auto* intro = new QVBoxLayout(pnlAnaTop);
  auto* title = new QLabel(QStringLiteral("PROJECT CODE ANALYSIS"));
  QFont font = title->font();
  font.setBold(true);
  font.setPointSize(font.pointSize() + 4);
  title->setFont(font);
  auto* text = new QLabel(QStringLiteral(
      "The analysis reads every unit of the project and builds the reports. Press START to "
      "begin; the settings are locked while the analysis runs, and STOP ends it early."));
  text->setWordWrap(true);
  intro->addWidget(title);
  intro->addWidget(text);
  intro->addStretch();

  pnlAnaBar = new QWidget;
  pnlAnaBar->setObjectName(QStringLiteral("pnlAnaBar"));
  auto* bar = new QHBoxLayout(pnlAnaBar);
  bar->addStretch();
  btnAnaRepBack = new QPushButton(QStringLiteral("BACK"));
  btnAnaRepBack->setObjectName(QStringLiteral("btnAnaRepBack"));
  btnAnaStart = new QPushButton(QStringLiteral("START"));
  btnAnaStart->setObjectName(QStringLiteral("btnAnaStart"));
  bar->addWidget(btnAnaRepBack);
  bar->addWidget(btnAnaStart);
  connect(btnAnaRepBack, &QPushButton::clicked, this, &TfrmParser::Back);
  connect(btnAnaStart, &QPushButton::clicked, this, &TfrmParser::StartProcess);

  pnlAnaClient = new QWidget;
  pnlAnaClient->setObjectName(QStringLiteral("pnlAnaClient"));
  auto* client = new QVBoxLayout(pnlAnaClient);
  client->setContentsMargins(0, 0, 0, 0);
  client->addWidget(BuildProgressPanel());
  // The stretch of 1 gives the spare height to the reports, leaving the progress panel at its
  // natural height.
  client->addWidget(BuildAnalysisReports(), 1);
  pnlAnaClient->hide();

  layout->addWidget(pnlAnaTop, 1);
  layout->addWidget(pnlAnaClient, 1);
  layout->addWidget(pnlAnaBar);
  return page;
}

QWidget* TfrmParser::BuildProgressPanel() {
  pnlProgress = new QWidget;
  pnlProgress->setObjectName(QStringLiteral("pnlProgress"));
  auto* layout = new QVBoxLayout(pnlProgress);
  layout->setContentsMargins(0, 0, 0, 0);
  lblFileInProc = new QLabel;
  lblFileInProc->setObjectName(QStringLiteral("lblFileInProc"));
  lblFileInProc->hide();
  ggParse = new QProgressBar;
  ggParse->setObjectName(QStringLiteral("ggParse"));
  // An equal minimum and maximum puts a QProgressBar into its busy animation, which fits the time
  // before the driver knows a total.
  ggParse->setRange(0, 0);
  ggUpdate = new QProgressBar;
  ggUpdate->setObjectName(QStringLiteral("ggUpdate"));
  // The driver's UpdateGauge is shown on this scale of 0 to 60. A negative value is no position
  // but hides the bar, see DriverChanged.
  ggUpdate->setRange(0, 60);
  ggUpdate->setMaximumWidth(120);
  ggUpdate->setTextVisible(false);
  ggUpdate->hide();
  lblUpdateTmr = new QLabel;
  lblUpdateTmr->setObjectName(QStringLiteral("lblUpdateTmr"));
  cbxTrackProcess = new QCheckBox(QStringLiteral("Track Process"));
  cbxTrackProcess->setObjectName(QStringLiteral("cbxTrackProcess"));
  // The box is set before the signal is connected, so taking over the stored value does not write
  // it back.
  cbxTrackProcess->setChecked(FReports->TrackProcess);
  connect(cbxTrackProcess, &QCheckBox::toggled, this,
          [this](bool on) { FReports->TrackProcess = on; });
  btnAnaStop = new QPushButton(QStringLiteral("STOP"));
  btnAnaStop->setObjectName(QStringLiteral("btnAnaStop"));
  btnAnaStop->hide();
  connect(btnAnaStop, &QPushButton::clicked, this, &TfrmParser::StopProcess);

  auto* row = new QHBoxLayout;
  row->addWidget(ggParse, 1);
  row->addWidget(ggUpdate);
  row->addWidget(lblUpdateTmr);
  row->addWidget(cbxTrackProcess);
  row->addWidget(btnAnaStop);
  layout->addWidget(lblFileInProc);
  layout->addLayout(row);
  return pnlProgress;
}

QWidget* TfrmParser::BuildAnalysisReports() {
  pgReports = TabsOf("pgReports", {"PROCESS", "FILES", "CODE", "FORMS", "DATA", "INSIGHTS"});
  PutInTab(pgReports, kTabProcess, ReportView(FReports->vstProcess, "vstProcessDblClick"));

  pgFiles = TabsOf("pgFiles",
                   {"Project Unit", "Projects", "Local Files", "Libraries", "System", "Missing"});
  // The position in this array is the tab index, so the pairs must stay in the order of the
  // captions above.
  const std::pair<TkvReportTree*, const char*> files[] = {
      {&FReports->vstUnits, "vstUnitsDblClick"},   {&FReports->vstProjects, "vstProjectsDblClick"},
      {&FReports->vstLocal, "vstLocalDblClick"},   {&FReports->vstLib, "vstLibDblClick"},
      {&FReports->vstSystem, "vstSystemDblClick"}, {&FReports->vstMiss, "vstMissDblClick"},
  };
  for (int i = 0; i < static_cast<int>(std::size(files)); ++i)
    PutInTab(pgFiles, i, ReportView(*files[i].first, files[i].second));
  tbFileProjects = pgFiles->widget(1);
  tbFileProjects->setObjectName(QStringLiteral("tbFileProjects"));
  // Hiding a tab keeps its index, unlike removing it. Local Files therefore stays at 2 and Missing
  // at 5, which the summary links and the menu entries count on.
  pgFiles->setTabVisible(1, false);
  PutInTab(pgReports, kTabFiles, pgFiles);

  pgCode = TabsOf("pgCode", {"Types", "Variables", "Methods", "Consts", "Members", "Units", "Other",
                             "Undefined"});
  TkvCodeReports& code = *FCodeReports;
  // Seven trees share ObjDblClick and fill tabs 0 to 6 in caption order. The eighth, vstLeftUndef,
  // is added after the loop because it has its own handler; its index is the array size, 7.
  TkvReportTree* objectTrees[] = {&code.vstTypes,  &code.vstVars,    &code.vstMethods,
                                  &code.vstConsts, &code.vstMembers, &code.vstProps,
                                  &code.vstObj};
  for (int i = 0; i < static_cast<int>(std::size(objectTrees)); ++i) {
    TkvReportTree* tree = objectTrees[i];
    // The tree pointer is captured by value, since the loop variable is gone when the user clicks.
    // The reference to code stays valid because it names the object behind FCodeReports, not a
    // local.
    PutInTab(pgCode, i, CodeReportView(*tree, [&code, tree] { code.ObjDblClick(*tree); }));
  }
  PutInTab(pgCode, static_cast<int>(std::size(objectTrees)),
           CodeReportView(code.vstLeftUndef, [&code] { code.UndefDblClick(); }));
  PutInTab(pgReports, kTabCode, pgCode);
  pgForms =
      TabsOf("pgForms", {"Object Types", "Members", "Data Types", "Hard Code", "Hard Values"});
  // The order again follows the captions, so vstDFMObj belongs to Data Types at index 2 and
  // vstDFMData to Hard Code at index 3.
  TkvReportTree* forms[] = {&FFormReports->vstDFMType, &FFormReports->vstDFMMem,
                            &FFormReports->vstDFMObj, &FFormReports->vstDFMData,
                            &FFormReports->vstDFMValues};
  for (int i = 0; i < static_cast<int>(std::size(forms)); ++i)
    PutInTab(pgForms, i, FormReportView(*forms[i]));
  PutInTab(pgReports, kTabForms, pgForms);
  vstData = CodeReportView(code.vstData, [&code] { code.DataDblClick(); });
  PutInTab(pgReports, kTabData, vstData);
  PutInTab(pgReports, kTabInsights, BuildInsightsTab());
  return pgReports;
}

// Tabs are created in the order of AllFindingKinds, which makes a tab's index also the index of
// its kind. ExportInsights relies on this to find the kind, and SummaryClicked names tabs 0 to 4
// by number, so reordering the kinds means changing those links.
QWidget* TfrmParser::BuildInsightsTab() {
  auto* page = new QWidget;
  auto* layout = new QVBoxLayout(page);
  layout->setContentsMargins(0, 0, 0, 0);
  pgInsights = new QTabWidget;
  pgInsights->setObjectName(QStringLiteral("pgInsights"));
  TkvInsightReports& insights = *FInsightReports;
  for (TkvFindingKind kind : AllFindingKinds) {
    TkvReportTree* tree = &insights.TreeOf(kind);
    auto* tab = new QWidget;
    pgInsights->addTab(tab, QString::fromUtf8(FindingKindTitle(kind)));
    auto* tabLayout = new QVBoxLayout(tab);
    tabLayout->setContentsMargins(0, 0, 0, 0);
    tabLayout->addWidget(CodeReportView(*tree, [&insights, tree] { insights.DblClick(*tree); }));
  }
  btnInsightsExport = new QPushButton(QStringLiteral("EXPORT"));
  btnInsightsExport->setObjectName(QStringLiteral("btnInsightsExport"));
  connect(btnInsightsExport, &QPushButton::clicked, this, [this] { ExportInsights(); });
  auto* bar = new QHBoxLayout;
  bar->addStretch(1);
  bar->addWidget(btnInsightsExport);
  layout->addWidget(pgInsights);
  layout->addLayout(bar);
  return page;
}

void TfrmParser::ExportInsights() {
  Guard("btnInsightsExportClick", [&] {
    const int index = pgInsights->currentIndex();
    // QTabWidget reports -1 when it has no current tab, so the index is checked before it is
    // converted to size_t and used on the array.
    if (index < 0 || index >= static_cast<int>(AllFindingKinds.size())) return;
    const TkvFindingKind kind = AllFindingKinds[size_t(index)];
    // The suggested file name carries the project file's name in single-project mode, and
    // otherwise the last part of the source folder.
    const std::string project = ExtractFileName(
        FSettings->rbSingleProj ? FSettings->edProjFile : FSettings->edSrcPrjFolder);
    const QString path = SaveExportFile(
        QString::fromStdString(ExportFileName("Insights", project, FindingKindName(kind))));
    // An empty path means no target file was chosen, so nothing is built or written.
    if (path.isEmpty()) return;
    // One line per row, as the viewers export: four blanks per level.
    std::string text;
    WriteReportText(FInsightReports->TreeOf(kind), text);
    std::vector<std::string> lines;
    // Splits the text without adding an empty last line. For "a\nb\n" the pieces start at 0 and 2,
    // then start becomes 4, the size, and the loop ends with two lines. Without the final newline,
    // end is npos; substr clamps the huge length and start jumps to the size. Blank lines in the
    // middle are kept.
    for (size_t start = 0; start < text.size();) {
      const size_t end = text.find('\n', start);
      lines.push_back(text.substr(start, end - start));
      start = end == std::string::npos ? text.size() : end + 1;
    }
    WriteExportFile(path.toStdString(), lines);
    Ui().ShowMessageBox(TMsgKind::Information, "Data Exported To: " + path.toStdString());
  });
}

// A negative aInner leaves the inner tabs on the page last used there. The process and data tabs
// have no inner tabs, so aInner has no effect for them.
void TfrmParser::ShowAnalysisTab(int aTab, int aInner) {
  ShowPage(TPage::Analysis);
  pgReports->setCurrentIndex(aTab);
  QTabWidget* inner = aTab == kTabFiles      ? pgFiles
                      : aTab == kTabCode     ? pgCode
                      : aTab == kTabForms    ? pgForms
                      : aTab == kTabInsights ? pgInsights
                                             : nullptr;
  if (inner && aInner >= 0) inner->setCurrentIndex(aInner);
}

// Makes the left panel just wide enough for its columns. With a name column needing 150 and two
// number columns needing 60, the widths become 180, 80 and 80, so the header is 340 long. A frame
// of 1 and a scroll bar of 16 bring the panel to 358, and a splitter 1000 wide leaves 642 for the
// pages.
void TfrmParser::FitSummaryPanel() {
  QHeaderView* header = vstMain->header();
  // The row names at their depth and in their fonts, but never narrower than designed.
  vstMain->resizeColumnToContents(0);
  header->resizeSection(0, std::max(header->sectionSize(0), kSummaryNameWidth));
  for (int column = 1; column < header->count(); ++column)
    header->resizeSection(column, std::max(header->sectionSizeHint(column), kSummaryNumberWidth));
  // Room for the vertical scroll bar is always reserved, so its appearance does not cover the last
  // column or force horizontal scrolling.
  const int width = header->length() + 2 * vstMain->frameWidth() +
                    vstMain->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, vstMain);
  pnlLeft->setMinimumWidth(width);
  const int total = FSplitter->width();
  // When the splitter is narrower than the panel needs, the difference would be negative; the
  // right side then gets 0.
  FSplitter->setSizes({width, std::max(total - width, 0)});
}

// Locks the setup pages but leaves Welcome and Analysis enabled, so results stay reachable during
// the run. SetSetupState is the counterpart, and a widget changed here usually needs its reverse
// there.
void TfrmParser::SetRunningState() {
  for (TPage page : {TPage::Source, TPage::Base, TPage::SearchPath, TPage::SysPath, TPage::Options})
    FPages[static_cast<int>(page)]->setEnabled(false);
  for (QWidget* bar : FWizardBars) bar->hide();
  pnlLeft->show();
  // The minimum width set by this call still holds after showMaximized below has resized the
  // window.
  FitSummaryPanel();
  mnuAnalysis->setEnabled(true);
  showMaximized();
  pnlAnaTop->hide();
  pnlAnaClient->show();
  pnlProgress->show();
  pnlAnaBar->hide();
  btnAnaStop->show();
  ShowAnalysisTab(kTabProcess);
}

// Undoes SetRunningState, apart from the window size. pnlProgress needs no call of its own because
// it lies inside pnlAnaClient and disappears with it.
void TfrmParser::SetSetupState() {
  for (QWidget* page : FPages) page->setEnabled(true);
  for (QWidget* bar : FWizardBars) bar->show();
  pnlLeft->hide();
  mnuAnalysis->setEnabled(false);
  pnlAnaTop->show();
  pnlAnaClient->hide();
  pnlAnaBar->show();
  btnAnaStop->hide();
  pgReports->setCurrentIndex(kTabProcess);
  ShowPage(TPage::Source);
}

void TfrmParser::CloseViewers() {
  // A viewer may take itself out of the list when it closes.
  const std::vector<QWidget*> viewers = FViewerList;
  for (QWidget* frm : viewers) {
    frm->close();
    // Only pointers are compared here. A viewer that did not take itself out is removed now,
    // together with its Window menu entry; one that did is not removed twice.
    if (std::find(FViewerList.begin(), FViewerList.end(), frm) != FViewerList.end())
      RemoveViewer(frm);
  }
}

// Takes over the driver's whole visible state on each call instead of single changes, so it may be
// called at any time and repeated without harm.
void TfrmParser::DriverChanged() {
  const TkvAnalysisDriver& d = *FDriver;
  lblFileInProc->setText(QString::fromStdString(d.ProgressText));
  lblFileInProc->setVisible(d.ProgressVisible);
  ggParse->setVisible(d.ParseGaugeVisible);
  // Without a range the gauge only shows that work goes on.
  ggParse->setRange(0, std::max(d.ParseGaugeMax, 0));
  // The range is set before the value because QProgressBar ignores a value outside its current
  // range. With a maximum of 0 or less the range is 0 to 0 and the bar stays busy.
  if (d.ParseGaugeMax > 0) ggParse->setValue(d.ParseGaugePos);
  ggUpdate->setVisible(d.UpdateGauge >= 0);
  if (d.UpdateGauge >= 0) ggUpdate->setValue(d.UpdateGauge);
  lblUpdateTmr->setText(QString::fromStdString(d.UpdateCountdown));
  btnAnaStop->setEnabled(d.StopEnabled && d.FInProcess);
  btnAnaStart->setText(QString::fromStdString(d.StartCaption));
  // The lock notice appears only during a run, and only on pages other than Welcome and Analysis.
  lblSetLock->setVisible(d.FInProcess && CurrentPage() != TPage::Welcome &&
                         CurrentPage() != TPage::Analysis);
  actNewAnalysis->setEnabled(d.RunEnded());
}

void TfrmParser::TimerTick() {
  Guard("tmParseTimer", [&] {
    // Ticks that arrive while the driver has its timer switched off are dropped here.
    if (FDriver->TimerEnabled) FDriver->tmParseTimer();
  });
}

void TfrmParser::InteractiveUpdates() {
  Guard("mnuInteractiveClick", [&] { cbxAutoUpdate->setChecked(actInteractive->isChecked()); });
}

// Finds the target by comparing row addresses, not captions. Setup pages are tried first, then the
// unit graph, then the report links; a row found in none of them does nothing.
void TfrmParser::SummaryClicked(const TkvReportRow* aRow) {
  Guard("vstMainClick", [&] {
    // This check also keeps a summary row that is still null from matching below.
    if (!aRow) return;
    const TkvSummaryTree& s = *FSummary;
    const std::pair<TkvReportRow*, TPage> pages[] = {
        {s.nProj_Src, TPage::Source},     {s.nProj_Base, TPage::Base},
        {s.nProj_Lib, TPage::SearchPath}, {s.nProj_Sys, TPage::SysPath},
        {s.nProj_Opt, TPage::Options},
    };
    for (const auto& [row, page] : pages)
      if (row == aRow) return ShowPage(page);
    if (aRow == s.nUnitGraph) return OpenUnitGraph();
    struct TReportLink {
      TkvReportRow* Row;
      int Tab;
      int Inner;
    };
    // The numbers are the outer tab and the position inside it. A click on nMainMiss, for
    // instance, opens pgReports at 1 and pgFiles at 5, the Missing tab. Files index 1 is absent
    // because that tab is hidden, and -1 keeps the inner tab as it is.
    const TReportLink links[] = {
        {s.nBuild, kTabProcess, -1},
        {s.nProj, kTabFiles, 0},
        {s.nLocal, kTabFiles, 2},
        {s.nMainLib, kTabFiles, 3},
        {s.nMainSys, kTabFiles, 4},
        {s.nMainMiss, kTabFiles, 5},
        {s.nTypes, kTabCode, 0},
        {s.nVars, kTabCode, 1},
        {s.nMethods, kTabCode, 2},
        {s.nConsts, kTabCode, 3},
        {s.nMembers, kTabCode, 4},
        {s.nUnits, kTabCode, 5},
        {s.nOthers, kTabCode, 6},
        {s.nMainUndef, kTabCode, 7},
        {s.nDFMData, kTabForms, 2},
        {s.nDFMMemb, kTabForms, 1},
        {s.nDFMTypes, kTabForms, 0},
        {s.nDFMDataC, kTabForms, 3},
        {s.nDFMDataV, kTabForms, 4},
        {s.nHardData, kTabData, -1},
        {s.nInsights, kTabInsights, -1},
        {s.nUnusedUses, kTabInsights, 0},
        {s.nInitOnlyUses, kTabInsights, 1},
        {s.nUsesToImpl, kTabInsights, 2},
        {s.nUnusedDecls, kTabInsights, 3},
        {s.nUnitCycles, kTabInsights, 4},
    };
    for (const TReportLink& link : links)
      if (link.Row == aRow) return ShowAnalysisTab(link.Tab, link.Inner);
  });
}

// Opens the viewer that suits the row's file. aName serves only to label the warning if something
// throws.
void TfrmParser::ReportDoubleClicked(const char* aName, TkvReportTree& aTree,
                                     const TkvReportRow* aRow) {
  try {
    if (!aRow) return;
    const TFileNodeRec& rec = FileRec(*aRow);
    // Rows of the missing list are opened by name, before the extension and the parsed objects are
    // looked at.
    if (&aTree == &FReports->vstMiss) {
      OpenFileViewer_Miss(rec.Name);
      return;
    }
    const std::string ext = ExtractFileExt(rec.FileName);
    const auto is = [&](const char* e) { return CompareText(ext, e) == 0; };
    // The extension alone is not enough: the row must also hold the parsed object the viewer
    // shows. A row without it, or with another extension, opens nothing.
    if ((is(".PAS") || is(".DPR") || is(".DPK")) && rec.PasFile)
      OpenFileViewer(rec.PasFile, 0);
    else if (is(".DFM") && rec.DFMObject)
      OpenFileViewerDFM(rec.DFMObject, 0);
  } catch (const std::exception& e) {
    Display(std::string(aName) + ": " + e.what(), DISPLAY_TYPE::dsWarning);
  }
}

}  // namespace korvane
