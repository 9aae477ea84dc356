// The set-up pages: their controls, the binding of each control to its
// settings field, and the list-editing buttons.

#include <QButtonGroup>
#include <QCheckBox>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QSplitter>
#include <QStackedWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <filesystem>
#include <thread>

#include "analysis/AnalysisDriver.h"
#include "analysis/ProjectSettings.h"
#include "analysis/Settings.h"
#include "log/KvDisplay.h"
#include "ui/MainWindow.h"

namespace korvane {

namespace {

// Shared by the Base Folder page and both path pages, so the three check boxes keep the same
// wording.
constexpr const char* kSubFoldersCaption =
    "Check this Box, if you wish to Search Files in All the Sub Folders ";

// Returns the widget it was given, with its own type, so a control can be created, named and
// stored in a member in one expression. The object name is what Qt lookups and style sheets go by,
// and it is separate from the caption.
template <class TWidget>
TWidget* Named(TWidget* aWidget, const char* aName) {
  aWidget->setObjectName(QString::fromLatin1(aName));
  return aWidget;
}

// The button is created without a parent. It gets an owner when its layout is attached to a page
// widget, so a button that is never put in a layout would not be freed by Qt.
QPushButton* Button(const char* aCaption, const char* aName) {
  return Named(new QPushButton(QString::fromUtf8(aCaption)), aName);
}

QCheckBox* CheckBox(const char* aCaption, const char* aName) {
  return Named(new QCheckBox(QString::fromUtf8(aCaption)), aName);
}

// The heading is sized relative to the default font, so it follows the user's font settings: a 9
// point default gives a 13 point bold title.
QLabel* Title(const char* aText) {
  auto* label = new QLabel(QString::fromUtf8(aText));
  QFont font = label->font();
  font.setBold(true);
  font.setPointSize(font.pointSize() + 4);
  label->setFont(font);
  return label;
}

// Settings hold std::string, so text typed into a field is stored as UTF-8. ShowSettings reverses
// this with QString::fromStdString.
std::string Text(const QLineEdit* ed) {
  return ed->text().toStdString();
}

// Trimming serves the emptiness test alone; the path itself is checked as it stands. The
// error_code overload makes an unreadable or malformed path come back as false instead of
// throwing.
bool ExistingFolder(const QString& aPath) {
  std::error_code ec;
  return !aPath.trimmed().isEmpty() && std::filesystem::is_directory(aPath.toStdString(), ec);
}

// Row of a path list with its buttons beside it.
QWidget* ListWithButtons(QListWidget* lbx, std::initializer_list<QPushButton*> buttons) {
  auto* row = new QWidget;
  auto* layout = new QHBoxLayout(row);
  layout->setContentsMargins(0, 0, 0, 0);
  // The stretch of 1 gives the list the spare width, while the button column keeps its natural
  // size.
  layout->addWidget(lbx, 1);
  auto* column = new QVBoxLayout;
  for (QPushButton* button : buttons) column->addWidget(button);
  // Without this stretch the buttons would spread over the full height of the list instead of
  // staying at its top.
  column->addStretch();
  layout->addLayout(column);
  return row;
}

}  // namespace

// The right panel must be added second, because the stretch factor below is set by index: index 1
// takes the extra width when the window grows.
void TfrmParser::BuildLayout() {
  FSplitter = new QSplitter(Qt::Horizontal, this);
  FSplitter->addWidget(BuildLeftPanel());
  FSplitter->addWidget(BuildRightPanel());
  FSplitter->setStretchFactor(1, 1);
  setCentralWidget(FSplitter);
}

// Builds the lock notice and all the pages, in the order in which they are stacked. The pages are
// created here without a parent and are owned by pgMain once added to it.
QWidget* TfrmParser::BuildRightPanel() {
  auto* panel = new QWidget;
  auto* layout = new QVBoxLayout(panel);
  lblSetLock = Named(new QLabel(QStringLiteral("Settings Are Locked While Analysis is in Process")),
                     "lblSetLock");
  lblSetLock->setStyleSheet(QStringLiteral("background: yellow; font-weight: bold;"));
  // Hidden from the start; the label is kept in a member so that it can be shown later without
  // building the layout again.
  lblSetLock->hide();
  layout->addWidget(lblSetLock);

  // Pages change only through buttons, menus and the summary tree, so a
  // stacked widget (a page control without tab headers) holds them.
  pgMain = Named(new QStackedWidget, "pgMain");
  // Entries of a braced list are evaluated from first to last, so the pages are built in this
  // order. Their position here also becomes their index in both FPages and pgMain: the Welcome
  // page is 0 and the analysis page is 6.
  const std::pair<QWidget*, const char*> pages[] = {
      {BuildWelcomePage(), "tabWelcome"},
      {BuildSourcePage(), "TabSource"},
      {BuildBasePage(), "tbBase"},
      {BuildPathPage(TPage::SearchPath), "tbSearchPath"},
      {BuildPathPage(TPage::SysPath), "tbSysPath"},
      {BuildOptionsPage(), "tbOptions"},
      {BuildAnalysisPage(), "tbAnaReport"},
  };
  for (const auto& [page, name] : pages) {
    page->setObjectName(QString::fromLatin1(name));
    FPages.push_back(page);
    pgMain->addWidget(page);
  }
  // Connected after the loop on purpose. Adding the first page to an empty stack makes it current
  // and emits currentChanged, which would otherwise call PageShown while the pages are still being
  // added.
  connect(pgMain, &QStackedWidget::currentChanged, this, &TfrmParser::PageShown);
  layout->addWidget(pgMain, 1);
  return panel;
}

// Makes the navigation row at the foot of a page. The Welcome page has START and no BACK, yet
// START runs the same Next handler as the NEXT buttons. As a bar is made for several pages, the
// object names btnBack and btnNext are not unique in the window.
QWidget* TfrmParser::WizardBar(TPage aPage) {
  auto* bar = new QWidget;
  auto* layout = new QHBoxLayout(bar);
  layout->addStretch();
  if (aPage != TPage::Welcome) {
    auto* back = Button("BACK", "btnBack");
    connect(back, &QPushButton::clicked, this, &TfrmParser::Back);
    layout->addWidget(back);
  }
  auto* next = aPage == TPage::Welcome ? Button("START", "btnWelcome") : Button("NEXT", "btnNext");
  connect(next, &QPushButton::clicked, this, &TfrmParser::Next);
  layout->addWidget(next);
  // FWizardBars collects the bars of the set-up pages for later use as a group; the Welcome bar is
  // left out, so whatever is done to that group does not touch START.
  if (aPage != TPage::Welcome) FWizardBars.push_back(bar);
  return bar;
}

QWidget* TfrmParser::BuildWelcomePage() {
  auto* page = new QWidget;
  auto* layout = new QVBoxLayout(page);
  layout->addWidget(Title("Welcome"));
  auto* text = new QLabel(QStringLiteral(
      "Korvane analyses a Delphi project: it reads every unit the project uses, across the "
      "base folder, the library and the system search paths, and reports files, code objects "
      "with their references, undefined names and hard-coded data.\n\n"
      "Press START to set up an analysis."));
  // Without wrapping, the longest paragraph would set the minimum width of the page, and with it
  // that of the stack.
  text->setWordWrap(true);
  layout->addWidget(text);
  layout->addStretch();
  layout->addWidget(WizardBar(TPage::Welcome));
  return page;
}

// Builds the choice between one project file and a folder of projects. The line edits write to the
// settings through BindControls, but the two radio buttons and the project list are handled here
// and in the list methods, since they are not in its tables.
QWidget* TfrmParser::BuildSourcePage() {
  auto* page = new QWidget;
  auto* layout = new QVBoxLayout(page);
  layout->addWidget(Title("Source"));

  auto* pnlSingle = new QWidget;
  auto* single = new QVBoxLayout(pnlSingle);
  rbSingleProj = Named(new QRadioButton(QStringLiteral("Analyze Single Project ")), "rbSingleProj");
  lblProjFile = new QLabel(QStringLiteral(
      "Enter Single Source File (.PAS, .DPR, .DPK or .LPR) or Project File (.DPROJ, .GROUPPROJ, "
      ".LPI or .LPK)"));
  edProjFile = Named(new QLineEdit, "edProjFile");
  btnBrowse_SelectProject = Button("Browse", "btnBrowse_SelectProject");
  auto* fileRow = new QHBoxLayout;
  fileRow->addWidget(edProjFile, 1);
  fileRow->addWidget(btnBrowse_SelectProject);
  single->addWidget(rbSingleProj);
  single->addWidget(lblProjFile);
  single->addLayout(fileRow);
  layout->addWidget(pnlSingle);

  pnlMultiProj = Named(new QWidget, "pnlMultiProj");
  auto* multi = new QVBoxLayout(pnlMultiProj);
  rbMultiProj =
      Named(new QRadioButton(QStringLiteral("Analyze Multiple Projects ")), "rbMultiProj");
  lblSrcPrjFolder = new QLabel(QStringLiteral("Enter Projects Code Base Folder"));
  edSrcPrjFolder = Named(new QLineEdit, "edSrcPrjFolder");
  btnBrwSrcFolder = Button("Browse", "btnBrwSrcFolder");
  auto* folderRow = new QHBoxLayout;
  folderRow->addWidget(edSrcPrjFolder, 1);
  folderRow->addWidget(btnBrwSrcFolder);
  lblPrj = new QLabel(QStringLiteral("List of All Code Base Folder Projects"));
  lbxPrj = Named(new QListWidget, "lbxPrj");
  // Several projects can be selected at once, which is why RemoveProjects looks at the whole list
  // and not just at the current row.
  lbxPrj->setSelectionMode(QAbstractItemView::ExtendedSelection);
  btnPrjScan = Button("Scan", "btnPrjScan");
  btnPrjRemove = Button("Remove", "btnPrjRemove");
  btnPrjClear = Button("Clear", "btnPrjClear");
  multi->addWidget(rbMultiProj);
  multi->addWidget(lblSrcPrjFolder);
  multi->addLayout(folderRow);
  multi->addWidget(lblPrj);
  multi->addWidget(ListWithButtons(lbxPrj, {btnPrjScan, btnPrjRemove, btnPrjClear}), 1);
  layout->addWidget(pnlMultiProj, 1);
  layout->addWidget(WizardBar(TPage::Source));

  // The two choices live in separate panels, so each keeps the other opposite.
  for (QRadioButton* rb : {rbSingleProj, rbMultiProj}) rb->setAutoExclusive(false);
  // With auto-exclusion off, clicking a checked radio button unchecks it. The handler then gets
  // false and checks the other one, so exactly one stays on: clicking an active Single button
  // switches to Multiple. The setChecked calls do not emit clicked, so the two handlers cannot
  // call each other.
  connect(rbSingleProj, &QRadioButton::clicked, this, [this](bool on) {
    Guard("rbSingleProjClick", [&] {
      rbSingleProj->setChecked(on);
      rbMultiProj->setChecked(!on);
      FSettings->rbSingleProj = on;
      UpdateSourceControls();
    });
  });
  connect(rbMultiProj, &QRadioButton::clicked, this, [this](bool on) {
    Guard("rbMultiProjClick", [&] {
      rbMultiProj->setChecked(on);
      rbSingleProj->setChecked(!on);
      // One flag stands for both buttons, hence the negation: choosing Multiple stores false in
      // rbSingleProj.
      FSettings->rbSingleProj = !on;
      UpdateSourceControls();
    });
  });
  connect(btnBrowse_SelectProject, &QPushButton::clicked, this, &TfrmParser::BrowseSelectProject);
  connect(btnBrwSrcFolder, &QPushButton::clicked, this, &TfrmParser::BrowseSourceFolder);
  connect(btnPrjScan, &QPushButton::clicked, this, &TfrmParser::ScanProjects);
  connect(btnPrjRemove, &QPushButton::clicked, this, &TfrmParser::RemoveProjects);
  connect(btnPrjClear, &QPushButton::clicked, this, [this] {
    Guard("btnPrjClearClick", [&] {
      // The settings vector is the master copy and the widget is redrawn from it. Clearing the
      // widget alone would leave the projects in the settings.
      FSettings->lbxPrj.clear();
      ShowList(lbxPrj, FSettings->lbxPrj);
    });
  });
  return page;
}

QWidget* TfrmParser::BuildBasePage() {
  auto* page = new QWidget;
  auto* layout = new QVBoxLayout(page);
  layout->addWidget(Title("Base Folder"));
  rbDefBase = Named(new QRadioButton(QStringLiteral("Default Project's Base Folder")), "rbDefBase");
  edDefBase = Named(new QLineEdit, "edDefBase");
  // The default base folder can be read and copied but not typed over. The field is still bound in
  // BindControls, so a text set by code reaches the settings.
  edDefBase->setReadOnly(true);
  rbUserBase =
      Named(new QRadioButton(QStringLiteral("User Defined Project's Base Folder")), "rbUserBase");
  edBasePath = Named(new QLineEdit, "edBasePath");
  btnBrowseBase = Button("Browse", "btnBrowseBase");
  cbxBaseSubFolders = CheckBox(kSubFoldersCaption, "cbxBaseSubFolders");
  auto* userRow = new QHBoxLayout;
  userRow->addWidget(edBasePath, 1);
  userRow->addWidget(btnBrowseBase);
  layout->addWidget(rbDefBase);
  layout->addWidget(edDefBase);
  layout->addWidget(rbUserBase);
  layout->addLayout(userRow);
  layout->addWidget(cbxBaseSubFolders);
  layout->addStretch();
  layout->addWidget(WizardBar(TPage::Base));

  // One connection covers both buttons: choosing the default button unchecks this one, which emits
  // toggled with false. The setting and the enabled fields therefore follow either choice.
  connect(rbUserBase, &QRadioButton::toggled, this, [this](bool on) {
    Guard("rbUserBaseClick", [&] {
      FSettings->rbUserBase = on;
      UpdateBaseControls();
    });
  });
  connect(btnBrowseBase, &QPushButton::clicked, this, &TfrmParser::BrowseBase);
  return page;
}

// Builds the library page or the system path page from one body. The flag lib picks the captions,
// the object names and the members that receive the controls; a page value other than SearchPath
// is treated as the system page.
QWidget* TfrmParser::BuildPathPage(TPage aPage) {
  const bool lib = aPage == TPage::SearchPath;
  auto* page = new QWidget;
  auto* layout = new QVBoxLayout(page);
  layout->addWidget(Title(lib ? "Libraries" : "System Path"));
  auto* lbx = Named(new QListWidget, lib ? "lbxSearchPath" : "lbxSysPath");
  auto* enabled = lib ? CheckBox("Enable Libraries Search Path List", "cbxSearchPathEnabled")
                      : CheckBox("Enable System Search Path List", "cbxSysPathEnabled");
  auto* subFolders = CheckBox(kSubFoldersCaption, lib ? "cbxSubFolders" : "cbxSysSubFolders");
  auto* add = Button("Add", lib ? "btnLibAdd" : "btnSysAdd");
  auto* replace = Button("Replace", lib ? "btnLibReplace" : "btnSysReplace");
  auto* remove = Button("Remove", lib ? "btnLibRemove" : "btnSysRemove");
  layout->addWidget(enabled);
  layout->addWidget(ListWithButtons(lbx, {add, replace, remove}), 1);
  layout->addWidget(subFolders);
  layout->addWidget(WizardBar(aPage));
  (lib ? lbxSearchPath : lbxSysPath) = lbx;
  (lib ? cbxSearchPathEnabled : cbxSysPathEnabled) = enabled;
  (lib ? cbxSubFolders : cbxSysSubFolders) = subFolders;

  // The page value is captured by copy, because the parameter is gone by the time the button is
  // clicked. PathAdd, PathReplace and PathRemove use it to find the right list and settings
  // vector.
  connect(add, &QPushButton::clicked, this, [this, aPage] { PathAdd(aPage); });
  // On the list's whole area, so that an empty list takes a double-click too.
  lbx->viewport()->installEventFilter(this);
  connect(replace, &QPushButton::clicked, this, [this, aPage] { PathReplace(aPage); });
  connect(remove, &QPushButton::clicked, this, [this, aPage] { PathRemove(aPage); });
  // Key presses go to the list widget itself and mouse events to its viewport, so eventFilter has
  // to be installed on both.
  lbx->installEventFilter(this);
  // UpdatePathControls reads the boxes and lists of both path pages, so it must not run before
  // both are built. Connecting here is harmless to that rule, since nothing toggles the box during
  // building.
  connect(enabled, &QCheckBox::toggled, this, [this] { UpdatePathControls(); });
  return page;
}

QWidget* TfrmParser::BuildOptionsPage() {
  auto* page = new QWidget;
  auto* layout = new QVBoxLayout(page);
  layout->addWidget(Title("Options"));
  // In a button caption a single & marks a shortcut key, so && is needed to display one ampersand.
  cbxOwnRef = CheckBox("Project Scan - Delphi Code Analysis  of Project's Objects && References ",
                       "cbxOwnRef");
  cbxFullScan = CheckBox(
      "Full Library Scan - Full Scan && Analysis of Depended Files, including System && "
      "Libraries Files.",
      "cbxFullScan");
  cbxRefAll = CheckBox(
      "Complete System Scan - Full Cross Reference of all used files, including System && "
      "Libraries.",
      "cbxRefAll");
  edTempDir = Named(new QLineEdit, "edTempDir");
  btnTempDir = Button("Browse", "btnTempDir");
  cbxSaveSet = CheckBox("Save Configuration Setting ", "cbxSaveSet");
  cbxAutoUpdate =
      CheckBox("Interactive Reports  (May slow down analysis process)", "cbxAutoUpdate");
  cbxKeepTemp =
      CheckBox("Keep Analysis Folder (converted forms, log) after the run", "cbxKeepTemp");
  for (QCheckBox* cbx : {cbxOwnRef, cbxFullScan, cbxRefAll}) layout->addWidget(cbx);
  layout->addWidget(new QLabel(QStringLiteral("Analysis Folder")));
  auto* tempRow = new QHBoxLayout;
  tempRow->addWidget(edTempDir, 1);
  tempRow->addWidget(btnTempDir);
  layout->addLayout(tempRow);
  layout->addWidget(cbxKeepTemp);
  spnJobs = Named(new QSpinBox, "spnJobs");
  // The special text replaces the number at the minimum of the range, so 0 is displayed as "All
  // cores". On a machine reporting 8 hardware threads it reads "All cores (8)".
  // hardware_concurrency may return 0 when the count is unknown, and max turns that into 1.
  spnJobs->setRange(0, 1024);
  spnJobs->setSpecialValueText(
      QStringLiteral("All cores (%1)").arg(std::max(1u, std::thread::hardware_concurrency())));
  spnJobs->setToolTip(
      QStringLiteral("Units are read and their directives evaluated on this many threads less "
                     "one, ahead of the analysis; 1 reads them on the analysis's own thread"));
  auto* jobsRow = new QHBoxLayout;
  jobsRow->addWidget(new QLabel(QStringLiteral("Analysis Threads")));
  jobsRow->addWidget(spnJobs);
  jobsRow->addStretch(1);
  layout->addLayout(jobsRow);
  layout->addWidget(cbxSaveSet);
  layout->addWidget(cbxAutoUpdate);
  // On top of what a project file says.
  edUnitScopes = Named(new QLineEdit, "edUnitScopes");
  edDefines = Named(new QLineEdit, "edDefines");
  edConfig = Named(new QLineEdit, "edConfig");
  edPlatform = Named(new QLineEdit, "edPlatform");
  layout->addWidget(new QLabel(QStringLiteral("Unit Scope Names (separated by ;)")));
  layout->addWidget(edUnitScopes);
  layout->addWidget(new QLabel(QStringLiteral("Conditional Defines (separated by ;)")));
  layout->addWidget(edDefines);
  auto* buildRow = new QHBoxLayout;
  buildRow->addWidget(new QLabel(QStringLiteral("Configuration")));
  buildRow->addWidget(edConfig, 1);
  buildRow->addWidget(new QLabel(QStringLiteral("Platform")));
  buildRow->addWidget(edPlatform, 1);
  layout->addLayout(buildRow);
  layout->addWidget(new QLabel(QStringLiteral("Effective Settings")));
  memEffective = Named(new QPlainTextEdit, "memEffective");
  memEffective->setReadOnly(true);
  layout->addWidget(memEffective, 1);
  layout->addWidget(WizardBar(TPage::Options));
  connect(btnTempDir, &QPushButton::clicked, this, [this] {
    // FolderSelect returns the text it was given when the dialog is cancelled, so setText then
    // changes nothing and no textChanged is emitted.
    Guard("btnTempDirClick", [&] { edTempDir->setText(FolderSelect(edTempDir->text())); });
  });
  return page;
}

// Ties each listed control to the settings field of the same name through a pointer to member. It
// has to run after all the pages are built, since the tables copy the widget pointers as they are
// at this moment. A new line edit or check box needs a row here as well as a line in ShowSettings.
void TfrmParser::BindControls() {
  const std::pair<QLineEdit*, std::string TkvSettings::*> edits[] = {
      {edProjFile, &TkvSettings::edProjFile}, {edSrcPrjFolder, &TkvSettings::edSrcPrjFolder},
      {edDefBase, &TkvSettings::edDefBase},   {edBasePath, &TkvSettings::edBasePath},
      {edTempDir, &TkvSettings::edTempDir},   {edUnitScopes, &TkvSettings::edUnitScopes},
      {edDefines, &TkvSettings::edDefines},   {edConfig, &TkvSettings::edConfig},
      {edPlatform, &TkvSettings::edPlatform},
  };
  // The init-captures copy the widget pointer and the member pointer into the handler, because the
  // table is local and gone once this method returns. FSettings is followed on every signal and
  // not captured, so the handler writes to whatever settings object it refers to then.
  for (const auto& [ed, field] : edits)
    connect(ed, &QLineEdit::textChanged, this, [this, ed = ed, field = field] {
      (*FSettings).*field = Text(ed);
      ShowEffectiveSettings();
    });
  const std::pair<QCheckBox*, bool TkvSettings::*> checks[] = {
      {cbxBaseSubFolders, &TkvSettings::cbxBaseSubFolders},
      {cbxSubFolders, &TkvSettings::cbxSubFolders},
      {cbxSearchPathEnabled, &TkvSettings::cbxSearchPathEnabled},
      {cbxSysSubFolders, &TkvSettings::cbxSysSubFolders},
      {cbxSysPathEnabled, &TkvSettings::cbxSysPathEnabled},
      {cbxOwnRef, &TkvSettings::cbxOwnRef},
      {cbxFullScan, &TkvSettings::cbxFullScan},
      {cbxRefAll, &TkvSettings::cbxRefAll},
      {cbxSaveSet, &TkvSettings::cbxSaveSet},
      {cbxAutoUpdate, &TkvSettings::cbxAutoUpdate},
      {cbxKeepTemp, &TkvSettings::cbxKeepTemp},
  };
  for (const auto& [cbx, field] : checks)
    connect(cbx, &QCheckBox::toggled, this,
            [this, field = field](bool on) { (*FSettings).*field = on; });
  // The spin box has an integer value and so fits neither table. The value 0 is stored as it is;
  // it is not replaced by the number of cores here.
  connect(spnJobs, &QSpinBox::valueChanged, this,
          [this](int jobs) { FSettings->edJobs = int32_t(jobs); });
  // The group makes the two base folder buttons exclude each other explicitly, whatever layout or
  // parent they have.
  auto* baseGroup = new QButtonGroup(this);
  baseGroup->addButton(rbDefBase);
  baseGroup->addButton(rbUserBase);
}

// Loads the settings into the controls. Most setters trigger the handlers from BindControls, which
// write the same value back into FSettings; reading from the snapshot keeps the values still to be
// shown independent of those writes.
void TfrmParser::ShowSettings() {
  const TkvSettings s = *FSettings;  // the widgets write back as they change
  // Both buttons are set by hand because they do not exclude each other automatically. setChecked
  // does not emit clicked, so the handlers of the Source page stay silent here.
  rbSingleProj->setChecked(s.rbSingleProj);
  rbMultiProj->setChecked(!s.rbSingleProj);
  edProjFile->setText(QString::fromStdString(s.edProjFile));
  edSrcPrjFolder->setText(QString::fromStdString(s.edSrcPrjFolder));
  ShowList(lbxPrj, s.lbxPrj);
  edDefBase->setText(QString::fromStdString(s.edDefBase));
  (s.rbUserBase ? rbUserBase : rbDefBase)->setChecked(true);
  edBasePath->setText(QString::fromStdString(s.edBasePath));
  cbxBaseSubFolders->setChecked(s.cbxBaseSubFolders);
  ShowList(lbxSearchPath, s.lbxSearchPath);
  cbxSubFolders->setChecked(s.cbxSubFolders);
  cbxSearchPathEnabled->setChecked(s.cbxSearchPathEnabled);
  ShowList(lbxSysPath, s.lbxSysPath);
  cbxSysSubFolders->setChecked(s.cbxSysSubFolders);
  cbxSysPathEnabled->setChecked(s.cbxSysPathEnabled);
  cbxOwnRef->setChecked(s.cbxOwnRef);
  cbxFullScan->setChecked(s.cbxFullScan);
  cbxRefAll->setChecked(s.cbxRefAll);
  edTempDir->setText(QString::fromStdString(s.edTempDir));
  edUnitScopes->setText(QString::fromStdString(s.edUnitScopes));
  edDefines->setText(QString::fromStdString(s.edDefines));
  edConfig->setText(QString::fromStdString(s.edConfig));
  edPlatform->setText(QString::fromStdString(s.edPlatform));
  cbxSaveSet->setChecked(s.cbxSaveSet);
  cbxAutoUpdate->setChecked(s.cbxAutoUpdate);
  cbxKeepTemp->setChecked(s.cbxKeepTemp);
  // The spin box limits the value to its range of 0 to 1024. A stored 2000 is displayed as 1024,
  // and the change signal then writes 1024 back to the settings.
  spnJobs->setValue(int(s.edJobs));
  // These calls are needed even though some setters already lead to them: Qt emits toggled on a
  // change only, so a box that already had the right state would leave its dependent controls as
  // they were.
  UpdateSourceControls();
  UpdateBaseControls();
  UpdatePathControls();
}

// Rebuilds the read-only summary from the current settings. It is called on each change of a bound
// line edit, and it does nothing while the text box does not exist.
void TfrmParser::ShowEffectiveSettings() {
  if (!memEffective) return;
  const TkvSettings& s = *FSettings;
  std::string text;
  // The text stays empty for multiple projects or a blank file name, which clears an older
  // summary. Otherwise the blocks of all projects returned by ExpandProjectGroups are joined in
  // their order.
  if (s.rbSingleProj && !s.edProjFile.empty())
    for (const std::string& project : ExpandProjectGroups({s.edProjFile}, s))
      text += EffectiveSettingsText(EffectiveSettings(s, project));
  memEffective->setPlainText(QString::fromStdString(text));
}

// Redraws a list so that row i shows entry i of the vector, a match that the remove and replace
// methods rely on. Clearing deletes the items and with them the selection, so callers must read
// the current row before calling this.
void TfrmParser::ShowList(QListWidget* lbx, const std::vector<std::string>& aList) {
  lbx->clear();
  for (const std::string& entry : aList) lbx->addItem(QString::fromStdString(entry));
}

// Goes by the radio button and not by the settings, so the button must be set first, as
// ShowSettings and the click handlers do. The disabled half keeps its contents, and switching back
// brings them into use again.
void TfrmParser::UpdateSourceControls() {
  const bool multi = rbMultiProj->isChecked();
  // The element type is spelled out because the controls have different classes and the compiler
  // could not deduce a common one.
  for (QWidget* w :
       std::initializer_list<QWidget*>{edProjFile, lblProjFile, btnBrowse_SelectProject})
    w->setEnabled(!multi);
  for (QWidget* w :
       std::initializer_list<QWidget*>{edSrcPrjFolder, lblSrcPrjFolder, btnBrwSrcFolder, lbxPrj,
                                       lblPrj, btnPrjScan, btnPrjRemove, btnPrjClear})
    w->setEnabled(multi);
}

// The sub-folder box is left enabled for both choices; just the two path fields and the Browse
// button depend on which base folder is used.
void TfrmParser::UpdateBaseControls() {
  const bool user = rbUserBase->isChecked();
  edDefBase->setEnabled(!user);
  edBasePath->setEnabled(user);
  btnBrowseBase->setEnabled(user);
}

// Disabling a list also matters to eventFilter, which ignores double-clicks on a disabled one.
void TfrmParser::UpdatePathControls() {
  lbxSearchPath->setEnabled(cbxSearchPathEnabled->isChecked());
  lbxSysPath->setEnabled(cbxSysPathEnabled->isChecked());
}

// Returns the chosen folder, or aPath unchanged when the dialog is cancelled, so a caller cannot
// tell a cancel from picking the same folder. For an empty aPath the dialog opens in the current
// directory, but a cancel still gives back the empty text and not that directory.
QString TfrmParser::FolderSelect(const QString& aPath) {
  const QString start = aPath.trimmed().isEmpty() ? QDir::currentPath() : aPath;
  QFileDialog dialog(this, QStringLiteral("Select Source Folder"), start);
  dialog.setFileMode(QFileDialog::Directory);
  dialog.setOption(QFileDialog::ShowDirsOnly);
  dialog.setLabelText(QFileDialog::Accept, QStringLiteral("Select"));
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return aPath;
  return dialog.selectedFiles().constFirst();
}

// Unlike FolderSelect, this returns an empty string on cancel, and the caller has to check for it.
QString TfrmParser::SelectProjectFile(const QString& aStart) {
  return QFileDialog::getOpenFileName(
      this, QString(), aStart,
      QStringLiteral("Delphi Projects (*.DPR *.dpr);;Delphi Source Files (*.PAS *.pas);;"
                     "Delphi Packages (*.DPK *.dpk);;"
                     "Project Files (*.dproj *.groupproj *.lpi *.lpk *.DPROJ *.LPI *.LPK);;"
                     "Lazarus Programs (*.lpr *.LPR)"));
}

void TfrmParser::BrowseSelectProject() {
  Guard("btnBrowse_SelectProjectClick", [&] {
    const QString file = SelectProjectFile(edProjFile->text());
    if (!file.isEmpty()) edProjFile->setText(file);
  });
}

void TfrmParser::BrowseSourceFolder() {
  Guard("btnBrwSrcFolderClick", [&] {
    // The textChanged handler runs inside setText, so FSettings->edSrcPrjFolder already holds the
    // new folder when the next line scans it.
    edSrcPrjFolder->setText(FolderSelect(edSrcPrjFolder->text()));
    FSettings->ScanProjectFolder(FSettings->edSrcPrjFolder);
    ShowList(lbxPrj, FSettings->lbxPrj);
  });
}

void TfrmParser::ScanProjects() {
  Guard("btnPrjScanClick", [&] {
    // Emptied before the scan so that projects of a previously scanned folder do not stay in the
    // list.
    FSettings->lbxPrj.clear();
    FSettings->ScanProjectFolder(FSettings->edSrcPrjFolder);
    ShowList(lbxPrj, FSettings->lbxPrj);
  });
}

void TfrmParser::RemoveProjects() {
  Guard("btnPrjRemoveClick", [&] {
    std::vector<std::string>& list = FSettings->lbxPrj;
    // From the end, so that earlier indexes stay valid.
    for (int i = lbxPrj->count() - 1; i >= 0; --i)
      if (lbxPrj->item(i)->isSelected() && i < static_cast<int>(list.size()))
        list.erase(list.begin() + i);
    ShowList(lbxPrj, list);
  });
}

void TfrmParser::BrowseBase() {
  Guard("btnBrowseBaseClick",
        [&] { edBasePath->setText(FolderSelect(QString::fromStdString(FSettings->edDefBase))); });
}

// Gives both path lists a Delete key and a double-click that adds a folder. Returning true ends
// the handling of the event, so the list does not react to it too; all other events go on to the
// base class.
bool TfrmParser::eventFilter(QObject* watched, QEvent* event) {
  for (TPage page : {TPage::SearchPath, TPage::SysPath}) {
    QListWidget* lbx = PathList(page);
    if (!lbx) continue;  // still being built
    if (event->type() == QEvent::KeyPress && watched == lbx &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_Delete) {
      PathRemove(page);
      return true;
    }
    // The filter sees the event before a disabled widget would discard it, so the enabled state
    // has to be tested here.
    if (event->type() == QEvent::MouseButtonDblClick && watched == lbx->viewport() &&
        lbx->isEnabled()) {
      PathAdd(page);
      return true;
    }
  }
  return QMainWindow::eventFilter(watched, event);
}

// Any page other than SearchPath yields the system list, so callers must pass one of the two path
// pages. PathEntries makes the same choice for the settings, and the two must stay in step.
QListWidget* TfrmParser::PathList(TPage aPage) const {
  return aPage == TPage::SearchPath ? lbxSearchPath : lbxSysPath;
}

// Returns a reference into the settings and not a copy: changes made through it are changes to
// FSettings, and it must not be kept after that object is replaced.
std::vector<std::string>& TfrmParser::PathEntries(TPage aPage) const {
  return aPage == TPage::SearchPath ? FSettings->lbxSearchPath : FSettings->lbxSysPath;
}

void TfrmParser::PathAdd(TPage aPage) {
  Guard("btnAddClick", [&] {
    QListWidget* lbx = PathList(aPage);
    // The current item may exist without being selected, and it is used as the starting folder
    // just when it is selected. With an empty start, a cancelled dialog returns the empty text,
    // which ExistingFolder rejects.
    const QString start = lbx->currentItem() && lbx->currentItem()->isSelected()
                              ? lbx->currentItem()->text()
                              : QString();
    const QString folder = FolderSelect(start);
    if (!ExistingFolder(folder)) return;
    FSettings->SearchPathAdd(folder.toStdString(), PathEntries(aPage));
    ShowList(lbx, PathEntries(aPage));
  });
}

void TfrmParser::PathReplace(TPage aPage) {
  Guard("btnReplaceClick", [&] {
    QListWidget* lbx = PathList(aPage);
    const int row = lbx->currentRow();
    // The row test comes first because currentItem is null when there is no current row.
    if (row < 0 || !lbx->currentItem()->isSelected()) return;
    const QString folder = FolderSelect(lbx->currentItem()->text());
    std::vector<std::string>& entries = PathEntries(aPage);
    // Checked after the dialog, which runs its own event loop: the row was read before it opened,
    // so it is compared with the size the vector has now.
    if (!ExistingFolder(folder) || row >= static_cast<int>(entries.size())) return;
    entries[row] = folder.toStdString();
    ShowList(lbx, entries);
    // ShowList dropped the selection; restoring the row lets the user replace the same entry
    // again.
    lbx->setCurrentRow(row);
  });
}

void TfrmParser::PathRemove(TPage aPage) {
  Guard("btnRemoveClick", [&] {
    QListWidget* lbx = PathList(aPage);
    const int row = lbx->currentRow();
    std::vector<std::string>& entries = PathEntries(aPage);
    if (row < 0 || !lbx->currentItem()->isSelected() || row >= static_cast<int>(entries.size()))
      return;
    entries.erase(entries.begin() + row);
    // After the redraw nothing is selected, so pressing Delete again does nothing until a row is
    // selected.
    ShowList(lbx, entries);
  });
}

}  // namespace korvane
