/*
 * Drives the main window through an analysis of a sample project and checks the viewers opened on
 * its result. TestHooks and TestWindow answer the message boxes, questions and file name requests,
 * so nothing waits for a user. Most tests call AnalyseSample first, open viewers through the
 * window and read their models, menus or painted rows. Viewers show data owned by the run or by
 * the test, so the order in which viewers, run and window go away is tested as well.
 */
#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeView>
#include <cstdlib>
#include <functional>
#include <memory>

#include "analysis/AnalysisDriver.h"
#include "analysis/CodeTree.h"
#include "analysis/RefViews.h"
#include "analysis/Settings.h"
#include "forms/DFMFile.h"
#include "log/ProgramInfo.h"
#include "log/UiHooks.h"
#include "pascal/run/Run.h"
#include "pascal/source/PasFile.h"
#include "ui/FileView.h"
#include "ui/FileViewModels.h"
#include "ui/MainWindow.h"
#include "ui/RefViewModels.h"

using namespace korvane;

namespace {

// The build must define KORVANE_EXAMPLES as a string literal. Paths are joined to it with a
// leading slash.
const QString kExamples = QStringLiteral(KORVANE_EXAMPLES);

// Notes the texts of boxes and questions and replies with Answer, whatever default the caller
// offers.
class TestHooks : public UiHooks {
 public:
  void ProcessEvents() override {
    QCoreApplication::processEvents();
    // A nested call still processes Qt events but skips the callback, which would otherwise call
    // itself again through the viewers it opens.
    if (OnEvents && !inside_) {
      // Opening a viewer lets the event loop run too.
      inside_ = true;
      OnEvents();
      inside_ = false;
    }
  }
  void ShowMessageBox(TMsgKind, const std::string& text) override {
    Boxes << QString::fromStdString(text);
  }
  TMsgAnswer Ask(const std::string& text, bool, TMsgAnswer) override {
    Questions << QString::fromStdString(text);
    return Answer;
  }
  QStringList Boxes;
  QStringList Questions;
  TMsgAnswer Answer = TMsgAnswer::Yes;
  // Runs whenever the analysis lets the event loop run.
  std::function<void()> OnEvents;

 private:
  bool inside_ = false;
};

// Replaces the choice of a file name. Suggested gains an entry at each request, so an empty list
// proves that an export never got that far.
class TestWindow : public TfrmParser {
 public:
  QString SaveExportFile(const QString& aSuggested) override {
    Suggested << aSuggested;
    return SaveAnswer;
  }
  QStringList Suggested;
  QString SaveAnswer;  // empty: the user cancels
};

// The rows of a reference page in the export form, every line row included.
void ListRows(const QAbstractItemModel* m, const QModelIndex& aParent, int aDepth,
              std::vector<std::string>& aRows) {
  // A row is written before the rows below it, indented by four spaces for each level: a row at
  // depth 2 starts with eight.
  for (int r = 0; r < m->rowCount(aParent); ++r) {
    const QModelIndex i = m->index(r, 0, aParent);
    aRows.push_back(std::string(size_t(aDepth) * 4, ' ') +
                    i.data(RefTextRole).toString().toStdString());
    ListRows(m, i, aDepth + 1, aRows);
  }
}

std::vector<std::string> PageRows(const QTreeView* vst) {
  std::vector<std::string> rows;
  // A page without a model gives the same empty list as a page without rows.
  if (vst->model()) ListRows(vst->model(), {}, 0, rows);
  return rows;
}

// The first row below `aParent` whose stored text starts with `aText`,
// searched depth first.
QModelIndex FindRow(const QAbstractItemModel* m, const QString& aText,
                    const QModelIndex& aParent = {}) {
  for (int r = 0; r < m->rowCount(aParent); ++r) {
    const QModelIndex i = m->index(r, 0, aParent);
    // The row itself is tested before the rows below it, so a matching parent wins over a matching
    // child. A text such as "[15]" finds a source line by its number.
    if (i.data(RefTextRole).toString().startsWith(aText)) return i;
    if (const QModelIndex below = FindRow(m, aText, i); below.isValid()) return below;
  }
  return {};
}

// How many pixels of a picture are near a colour; glyph edges are blended,
// so the test allows some distance, while fills match closely.
int PixelsNear(const QImage& aImage, QColor aColour, int aSlack = 60) {
  // Adds up the differences in red, green and blue, and the sum must stay below aSlack. For pure
  // red, the colour (230, 20, 10) differs by 25 + 20 + 10 = 55 and counts with the usual 60.
  int n = 0;
  for (int y = 0; y < aImage.height(); ++y)
    for (int x = 0; x < aImage.width(); ++x) {
      const QColor c = aImage.pixelColor(x, y);
      n += std::abs(c.red() - aColour.red()) + std::abs(c.green() - aColour.green()) +
               std::abs(c.blue() - aColour.blue()) <
           aSlack;
    }
  return n;
}

// Scrolling comes first because visualRect gives the row's place in the viewport as it is scrolled
// now.
QImage RowPicture(QTreeView* vst, const QModelIndex& aIndex) {
  vst->scrollTo(aIndex);
  QRect r = vst->visualRect(aIndex);
  // The rectangle covers a single column, so it is stretched to the viewport's last pixel to take
  // in the whole row.
  r.setRight(vst->viewport()->width() - 1);
  return vst->viewport()->grab(r).toImage();
}

// A viewer just opened is the last in the list. The list must not be empty, and the result is null
// if the last window is of another class.
TkvFileView* LastViewer(TfrmParser& aWindow) {
  return qobject_cast<TkvFileView*>(aWindow.ViewerList().back());
}

QStringList VisibleTabs(TkvFileView* frm) {
  QStringList tabs;
  // Pages that do not apply stay in the tab widget with their tabs hidden, so the count alone
  // would include them.
  for (int i = 0; i < frm->pgCode->count(); ++i)
    if (frm->pgCode->isTabVisible(i)) tabs << frm->pgCode->tabText(i);
  return tabs;
}

}  // namespace

class FileViewTest : public QObject {
  Q_OBJECT

 private slots:
  void init();
  void cleanup();

  void sourceViewerIsFoundAgainInsteadOfOpenedTwice();
  void linesViewShowsEveryLineFromOne();
  void treeViewLeavesOutIgnoredLinesAndKeepsTheLine();
  void tokenMenuTexts();
  void tokenUnderThePointer();
  void tokenColoursFollowEachPagesPalette();
  void exportWritesTheObjectsView();
  void formViewerShowsItsLinesAndObjects();
  void viewersCloseWithTheRun();
  void viewersOpenedWhileTheAnalysisRunsStayWhole();
  void referencePagesShowTheRowsTheCommandLineLists();
  void referenceViewerIsFoundAgainAndExportsItsPage();
  void referenceRowsShowRedCountsAndColouredLines();
  void referenceDoubleClicksOpenTheUseAtItsLine();
  void objectRefMenuCollapsesAndExpandsEveryRow();

 private:
  void AnalyseSample();
  TkvPasFile* File(const char* aName);

  std::unique_ptr<QTemporaryDir> dir_;
  QString savedCwd_;
  // SetUiHooks is given the address of this member, so it has to outlive its use by the window;
  // cleanup takes the hooks out again.
  TestHooks hooks_;
  std::unique_ptr<TestWindow> window_;
};

void FileViewTest::init() {
  savedCwd_ = QDir::currentPath();
  dir_ = std::make_unique<QTemporaryDir>();
  SetProgramFolder(dir_->path().toStdString());
  // Assigning a new value clears the texts, the answer and the callback left by the test before,
  // while the address stays the same.
  hooks_ = TestHooks();
  SetUiHooks(&hooks_);
  window_ = std::make_unique<TestWindow>();
}

// The window goes first, while its hooks and folder still exist. Tests that have already destroyed
// it lose nothing, since resetting an empty pointer does nothing.
void FileViewTest::cleanup() {
  window_.reset();
  SetUiHooks(nullptr);
  SetProgramFolder("");
  QDir::setCurrent(savedCwd_);
  dir_.reset();
}

// Walks through the pages as a user would: welcome, project file, options, start. The search
// folders are written straight into the settings, replacing whatever was there.
void FileViewTest::AnalyseSample() {
  window_->findChild<QPushButton*>("btnWelcome")->click();
  window_->findChild<QLineEdit*>("edProjFile")->setText(kExamples + "/Sample/Greetings.dpr");
  window_->findChild<QPushButton*>("btnNext")->click();
  TkvSettings& s = window_->Settings();
  s.lbxSearchPath = {(kExamples + "/Library").toStdString()};
  s.lbxSysPath = {(kExamples + "/System").toStdString()};
  window_->findChild<QLineEdit*>("edTempDir")->setText(dir_->path());
  window_->ShowPage(TfrmParser::TPage::Options);
  window_->Next();
  window_->findChild<QPushButton*>("btnAnaStart")->click();
  // The analysis runs inside the click on the start button, so by now it must have both begun and
  // ended.
  QVERIFY(window_->Driver().FStarted && !window_->Driver().FInProcess);
}

// Compares the end of the stored name, with case, and gives the first match or null. The run keeps
// ownership, so the pointer is good only while the run holds that file.
TkvPasFile* FileViewTest::File(const char* aName) {
  for (const auto& f : window_->Driver().Run().GlobalUnitList)
    if (f->FileName.ends_with(aName)) return f.get();
  return nullptr;
}

void FileViewTest::sourceViewerIsFoundAgainInsteadOfOpenedTwice() {
  AnalyseSample();
  TkvPasFile* f = File("Greeting.pas");
  QVERIFY(f);
  // The line argument counts from 0 and matches the row in the Lines view.
  TkvFileView* frm = window_->OpenFileViewer(f, 3);
  QVERIFY(frm);
  QCOMPARE(frm->windowTitle(), QString::fromStdString(f->FileName));
  QCOMPARE(VisibleTabs(frm),
           (QStringList{"Lines View", "Tree View", "Object View", "References", "Dependencies"}));
  QCOMPARE(frm->vstPas->currentIndex().row(), 3);
  frm->showMinimized();
  // Opening the same file again must give the same viewer, bring it back from minimized and move
  // it to the new line.
  QCOMPARE(window_->OpenFileViewer(f, 10), frm);
  QCOMPARE(window_->ViewerList().size(), size_t(1));
  QVERIFY(!frm->isMinimized());
  QCOMPARE(frm->pgCode->currentWidget(), frm->tbLine);
  QCOMPARE(frm->vstPas->currentIndex().row(), 10);
  // Listed in the Window menu; closing takes it out of both lists.
  QMenu* windowMenu = nullptr;
  for (QAction* a : window_->menuBar()->actions())
    if (a->text() == "&Window") windowMenu = a->menu();
  QVERIFY(windowMenu);
  const auto entries = [&] {
    int n = 0;
    // Only the end of an entry is compared, so any text in front of the title does not matter.
    // Each match adds 1.
    for (QAction* a : windowMenu->actions()) n += a->text().endsWith(frm->windowTitle());
    return n;
  };
  QCOMPARE(entries(), 1);
  frm->close();
  QVERIFY(window_->ViewerList().empty());
}

void FileViewTest::linesViewShowsEveryLineFromOne() {
  AnalyseSample();
  TkvPasFile* f = File("Greeting.pas");
  TkvFileView* frm = window_->OpenFileViewer(f, 0);
  QAbstractItemModel* m = frm->vstPas->model();
  QCOMPARE(m->rowCount(), int(f->Lines.size()));
  // Rows count from 0 but the numbers shown count from 1.
  QCOMPARE(m->index(0, 0).data().toInt(), 1);
  QCOMPARE(m->index(0, 1).data().toString(), QStringLiteral("unit Greeting;"));
  QVERIFY(frm->vstPas->header()->isHidden());
  QVERIFY(!frm->vstTree->header()->isHidden());
}

void FileViewTest::treeViewLeavesOutIgnoredLinesAndKeepsTheLine() {
  AnalyseSample();
  TkvPasFile* f = File("Greeting.pas");
  TkvFileView* frm = window_->OpenFileViewer(f, 0);
  // Every row of the Tree view is a line with at least one valid token.
  QVERIFY(frm->CodeTree().Count() > 0);
  QVERIFY(frm->CodeTree().Count() <= f->Lines.size());
  // The line focused in one view is shown when the other comes to front.
  const TkvCodeTreeNode* node = nullptr;
  int32_t line = 0;
  for (line = 5; !node; ++line) node = frm->CodeTree().GetNodeByLineNum(line);
  --line;
  frm->pgCode->setCurrentWidget(frm->tbTree);
  frm->GotoLine(frm->vstTree, line);
  QCOMPARE(frm->FocusedLine, line);
  // Nothing but the page changes here, so the row that is now current must come from FocusedLine.
  frm->pgCode->setCurrentWidget(frm->tbLine);
  QCOMPARE(frm->vstPas->currentIndex().row(), line);
}

void FileViewTest::tokenMenuTexts() {
  AnalyseSample();
  TkvPasFile* f = File("Greeting.pas");
  TkvFileView* frm = window_->OpenFileViewer(f, 0);
  QVERIFY(!frm->pmPasPopup());  // no token under the pointer: no menu
  const auto tokenOf = [&](int lineNum, std::string_view text) -> TkvPasToken* {
    for (TkvPasToken& t : *f->Lines[size_t(lineNum)])
      if (t.FullText().starts_with(text)) return &t;
    return nullptr;
  };
  struct Case {
    int line;
    const char* text;
    const char* sourceObject;
  } cases[] = {
      {2, "{", "Type: Comment"},
      {0, "unit", "Reserved Word"},
  };
  for (const Case& c : cases) {
    // Setting MToken stands in for a click on that token; pmPasPopup fills the menu from it and
    // tells whether to show it.
    frm->MToken = tokenOf(c.line, c.text);
    QVERIFY(frm->MToken);
    QVERIFY(frm->pmPasPopup());
    QCOMPARE(frm->mnuSourceObject->text(), QString::fromLatin1(c.sourceObject));
    QVERIFY(!frm->mnuGotoDecl->isVisible());
  }
  // An identifier not linked to a declaration.
  TkvPasToken* ident = nullptr;
  for (TkvPasLine* line : f->Lines)
    for (TkvPasToken& t : *line)
      if (!ident && t.TType == tt::Ident && !t.FObject) ident = &t;
  QVERIFY(ident);
  frm->MToken = ident;
  QVERIFY(frm->pmPasPopup());
  QCOMPARE(frm->mnuSourceObject->text(),
           QStringLiteral("Currently No Info. Parsing in process..."));
  // A space is none of these: no menu.
  frm->MToken = tokenOf(0, " ");
  QVERIFY(frm->MToken);
  QVERIFY(!frm->pmPasPopup());
}

void FileViewTest::tokenUnderThePointer() {
  AnalyseSample();
  TkvPasFile* f = File("Greeting.pas");
  TkvFileView* frm = window_->OpenFileViewer(f, 0);
  // The places used below exist only once the window has been laid out and shown, hence the fixed
  // size and the wait.
  frm->resize(800, 600);
  frm->show();
  QVERIFY(QTest::qWaitForWindowExposed(frm));
  const QRect first = frm->vstPas->visualRect(frm->vstPas->model()->index(0, 1));
  // Just right of the "Line Num" column lies the first token, "unit".
  TkvPasToken* t = frm->TokenAt(QPoint(first.left() + 2, first.center().y()));
  QVERIFY(t);
  QCOMPARE(QString::fromLatin1(t->FullText().data(), t->FullText().size()), QStringLiteral("unit"));
  // So far to the right there is no text left on the line, and the answer must be null.
  QVERIFY(!frm->TokenAt(QPoint(first.left() + 3000, first.center().y())));
}

void FileViewTest::tokenColoursFollowEachPagesPalette() {
  const QColor cream(255, 224, 188), green(118, 231, 132), plain(255, 249, 240),
      pink(255, 127, 170), sky(102, 205, 255), formBlue(127, 170, 255), navy(0, 0, 128),
      darkGreen(0, 128, 0), teal(0, 128, 128);
  // Each row gives one token type, whether it is ignored, and the colour it must have on three
  // kinds of page.
  struct Case {
    int type;
    bool ignored;
    QColor lines;  // the Lines view of a source file
    QColor form;   // the Lines view of a form file
    QColor refs;   // the source lines of the reference pages
  } cases[] = {
      {tt::Word, false, cream, cream, navy},
      {tt::Quote, false, green, formBlue, Qt::blue},
      {tt::Addr, false, green, formBlue, Qt::blue},
      {tt::Ampersand, false, green, formBlue, Qt::blue},
      {tt::RemarkBrace, false, green, green, darkGreen},
      {tt::RemarkLine, false, green, green, darkGreen},
      {tt::Number, false, pink, pink, Qt::blue},
      {tt::Hex, false, pink, pink, Qt::blue},
      {tt::Ident, false, plain, plain, Qt::black},
      {tt::Symbol, false, plain, plain, Qt::black},
      {tt::Directive, true, sky, formBlue, teal},
      {tt::Directive2, true, sky, formBlue, teal},
      // Inactive code keeps its own colour only on the reference pages.
      {tt::Ident, true, green, plain, Qt::black},
      {tt::Word, true, green, cream, navy},
  };
  for (const Case& c : cases) {
    // The text is the same in every case, so only the type and the ignored flag can change the
    // style.
    TkvPasToken token("x", c.type);
    token.FIgnore = c.ignored;
    // The form token is not given the ignored flag, so the form colour of Ident and of Word is the
    // same in both of their rows.
    TkvDFMToken form("x", c.type);
    const QString what = QStringLiteral("type %1 ignored %2").arg(c.type).arg(c.ignored);
    QVERIFY2(PasTokenStyle(token).Colour == c.lines, qPrintable(what));
    QVERIFY2(DFMTokenStyle(form).Colour == c.form, qPrintable(what));
    QVERIFY2(RefTokenStyle(token).Colour == c.refs, qPrintable(what));
    // Reserved words are bold wherever they are shown valid.
    QCOMPARE(PasTokenStyle(token).Bold, c.type == tt::Word && !c.ignored);
    // An ignored reserved word loses its bold type in the Lines view but keeps it on the reference
    // pages.
    QCOMPARE(RefTokenStyle(token).Bold, c.type == tt::Word);
  }
}

void FileViewTest::exportWritesTheObjectsView() {
  AnalyseSample();
  TkvFileView* frm = window_->OpenFileViewer(File("Greeting.pas"), 0);
  // The Lines view has nothing to export.
  frm->btnAnaExport->click();
  QVERIFY(window_->Suggested.isEmpty());
  frm->pgCode->setCurrentWidget(frm->tbExp);
  // SaveAnswer is still empty, which stands for a cancelled dialog. The name offered is recorded
  // all the same and is built from the view, the project and the unit.
  frm->btnAnaExport->click();  // cancelled: nothing written
  QCOMPARE(window_->Suggested, QStringList{"ObjectsView_Greetings.dpr_Greeting.pas.Txt"});
  window_->SaveAnswer = dir_->filePath("out.Txt");
  frm->btnAnaExport->click();
  QFile out(window_->SaveAnswer);
  QVERIFY(out.open(QIODevice::ReadOnly));
  const QByteArray text = out.readAll();
  // Read as raw bytes, so the line ends are checked too. INTERFACE lies one level below UNIT and
  // is indented by four spaces.
  QVERIFY2(text.startsWith("UNIT\r\n    INTERFACE\r\n"), text.constData());
  QVERIFY(hooks_.Questions.contains("Include Source Lines in the Report?"));
  QVERIFY(hooks_.Boxes.contains("Data Exported To: " + window_->SaveAnswer));
}

void FileViewTest::formViewerShowsItsLinesAndObjects() {
  const QString path = dir_->filePath("Main.dfm");
  QFile form(path);
  QVERIFY(form.open(QIODevice::WriteOnly));
  // The file is opened without text mode, so the line ends are written exactly as given here.
  form.write(
      "object Form1: TForm1\r\n  Caption = 'Hello'\r\n  object Button1: TButton\r\n"
      "    Left = 8\r\n  end\r\nend\r\n");
  form.close();
  // This form belongs to the test and not to a run. The viewer is given its address, which is why
  // it is closed before the function ends.
  TkvDFMFile dfm;
  dfm.LoadFile(path.toStdString());
  dfm.OriginalFilePath = path.toStdString();
  dfm.Parse();
  TkvFileView* frm = window_->OpenFileViewerDFM(&dfm, 0);
  QVERIFY(frm);
  QCOMPARE(VisibleTabs(frm), (QStringList{"Lines View", "Object View"}));
  // Opened on line 0 the selection does not move.
  QVERIFY(!frm->vstDFM->currentIndex().isValid());
  QCOMPARE(frm->vstDFM->model()->rowCount(), int(dfm.Lines.size()));
  QCOMPARE(frm->vstDFMExp->model()->index(0, 1).data().toString(), QStringLiteral("UNIT"));
  QCOMPARE(window_->OpenFileViewerDFM(&dfm, 3), frm);
  // A line other than 0 does move the selection, even in a viewer that is already open.
  QCOMPARE(frm->vstDFM->currentIndex().row(), 3);
  frm->close();
}

void FileViewTest::viewersCloseWithTheRun() {
  AnalyseSample();
  for (const auto& f : window_->Driver().Run().GlobalUnitList) window_->OpenFileViewer(f.get(), 0);
  QVERIFY(window_->ViewerList().size() >= 3);
  // Any question asked on the way to a new analysis is answered with Yes, so that it goes ahead.
  hooks_.Answer = TMsgAnswer::Yes;
  window_->NewAnalysis();
  QVERIFY(window_->ViewerList().empty());
  QCoreApplication::processEvents();
  // Closing the main window with viewers open frees them before the run.
  AnalyseSample();
  for (const auto& f : window_->Driver().Run().GlobalUnitList) window_->OpenFileViewer(f.get(), 0);
  // The viewers are still open here and show files of the run that goes away with the window.
  window_.reset();
}

void FileViewTest::viewersOpenedWhileTheAnalysisRunsStayWhole() {
  int turns = 0;
  // This runs inside AnalyseSample, whenever the analysis lets events through. It uses the local
  // counter, so it is removed before the test goes on.
  hooks_.OnEvents = [&] {
    // Events are also processed before and after the analysis; those turns are not counted.
    if (!window_->Driver().FInProcess) return;
    ++turns;
    const auto& files = window_->Driver().Run().GlobalUnitList;
    // Opened on what is parsed so far, some closed again and reopened.
    if (!files.empty()) {
      TkvFileView* frm = window_->OpenFileViewer(files.back().get(), 0);
      // Viewers opened on odd turns stay open while the run goes on, and those of even turns are
      // closed at once.
      if (frm && turns % 2 == 0) frm->close();
    }
    if (turns % 3 == 0) window_->OpenFileViewer_Undef("Undefined Objects");
    if (turns % 4 == 0) window_->OpenFileViewer_ObjRef("Result", "string", "Variable");
  };
  AnalyseSample();
  hooks_.OnEvents = nullptr;
  // Without a single turn the test would have shown nothing about viewers opened during a run.
  QVERIFY(turns > 0);
  QCoreApplication::processEvents();
  // What they show was built as the run went on; every row still paints.
  for (QWidget* w : window_->ViewerList()) {
    auto* frm = qobject_cast<TkvFileView*>(w);
    for (int i = 0; i < frm->pgCode->count(); ++i) {
      frm->pgCode->setCurrentIndex(i);
      // Collapsed rows are not painted, so every tree is expanded before the viewer is drawn into
      // a picture.
      for (QTreeView* vst : frm->pgCode->widget(i)->findChildren<QTreeView*>()) vst->expandAll();
      frm->grab();
    }
  }
  // Twenty viewers and more open when the main window closes.
  for (const auto& f : window_->Driver().Run().GlobalUnitList) window_->OpenFileViewer(f.get(), 0);
  window_->OpenFileViewerDFM(window_->Driver().DFMUnitList.Item(0), 3);
  // Names, form kinds and data texts each open a viewer of their own, which brings the list to the
  // 20 checked below.
  for (const char* name : {"TGreeter", "Greet", "Shout", "UpperText", "FCount", "G"})
    window_->OpenFileViewer_ObjRef(name, "", "");
  for (const char* kind : {"Object", "Member", "Type", "Hard Code", "Hard Value"})
    window_->OpenFileViewer_DFMObjRef("Caption", "DFM", kind);
  window_->OpenFileViewer_Miss("Missing Units");
  window_->OpenFileViewer_DataRef("'Hello, '", "String");
  QVERIFY(window_->ViewerList().size() >= 20);
  window_.reset();
}

void FileViewTest::referencePagesShowTheRowsTheCommandLineLists() {
  AnalyseSample();
  TkvAnalysisDriver& d = window_->Driver();
  // Makes the list without a viewer. If that fails, the error becomes the only line, so the
  // comparison with the page shows it.
  const auto listed = [&](TkvRefPage aPage, const std::string& aTarget) {
    std::vector<std::string> lines;
    std::string error;
    if (!ListRefView(d.Run(), d.DFMUnitList, aPage, aTarget, true, nullptr, lines, error))
      lines = {error};
    return lines;
  };
  TkvPasFile* project = File("Greetings.dpr");
  TkvFileView* frm = window_->OpenFileViewer(project, 0);
  QCOMPARE(PageRows(frm->vstDep), listed(TkvRefPage::Dependencies, project->FileName));
  // Two lists can also be equal because both are nearly empty; this makes sure there is more than
  // a heading.
  QVERIFY(PageRows(frm->vstDep).size() > 1);
  QCOMPARE(PageRows(frm->vstRef), listed(TkvRefPage::References, project->FileName));
  TkvPasFile* lib = File("LibStrings.pas");
  TkvFileView* libView = window_->OpenFileViewer(lib, 0);
  QCOMPARE(PageRows(libView->vstRef), listed(TkvRefPage::References, lib->FileName));
  // Each click on the order rebuilds the page from scratch.
  libView->rbRefObjects->click();
  libView->rbRefUnits->click();
  QCOMPARE(PageRows(libView->vstRef), listed(TkvRefPage::References, lib->FileName));

  window_->OpenFileViewer_Miss("Missing Units");
  auto* miss = qobject_cast<TkvFileView*>(window_->ViewerList().back());
  QCOMPARE(VisibleTabs(miss), QStringList{"Missing Files"});
  // One page, and no tab button to choose it by.
  QVERIFY(miss->pgCode->tabBar()->isHidden());
  QCOMPARE(PageRows(miss->vstMiss), listed(TkvRefPage::Missing, "Missing Units"));
  // The count is part of the text shown but not of the stored text that PageRows compares.
  QCOMPARE(miss->vstMiss->model()->index(0, 0).data().toString(),
           QStringLiteral("Missing Units [1]"));
  window_->OpenFileViewer_Undef("Undefined Objects");
  auto* undef = qobject_cast<TkvFileView*>(window_->ViewerList().back());
  QCOMPARE(undef->windowTitle(), QStringLiteral("Undefined Objects [Undefined]"));
  QCOMPARE(PageRows(undef->vstUndef), listed(TkvRefPage::Undefined, "Undefined Objects"));
  // An unknown form reference kind leaves its page empty.
  window_->OpenFileViewer_DFMObjRef("btnGreet", "DFM", "Colour");
  auto* dfm = qobject_cast<TkvFileView*>(window_->ViewerList().back());
  QCOMPARE(VisibleTabs(dfm), QStringList{"DFM Reference"});
  QVERIFY(PageRows(dfm->vstDFMObjRef).empty());
}

void FileViewTest::referenceViewerIsFoundAgainAndExportsItsPage() {
  AnalyseSample();
  window_->OpenFileViewer_Miss("Missing Units");
  QCOMPARE(window_->ViewerList().size(), size_t(1));
  auto* frm = qobject_cast<TkvFileView*>(window_->ViewerList().back());
  frm->showMinimized();
  window_->OpenFileViewer_Miss("Missing Units");
  QCOMPARE(window_->ViewerList().size(), size_t(1));
  // Asking again for the same page restores the minimized viewer and adds none to the list.
  QVERIFY(!frm->isMinimized());
  // Another type text is another viewer.
  window_->OpenFileViewer_ObjRef("Missing Units", "Integer", "Object");
  QCOMPARE(window_->ViewerList().size(), size_t(2));

  window_->SaveAnswer = dir_->filePath("miss.Txt");
  // No leaves the source lines out, so the export below ends with the file that uses the unit.
  hooks_.Answer = TMsgAnswer::No;
  frm->btnAnaExport->click();
  QCOMPARE(window_->Suggested, QStringList{"Missing_Greetings.dpr_All Units.Txt"});
  QFile out(window_->SaveAnswer);
  QVERIFY(out.open(QIODevice::ReadOnly));
  // Three levels are written with 0, 4 and 8 spaces: the heading, the missing unit and the file
  // that names it.
  QCOMPARE(out.readAll(), QByteArray("Missing Units\r\n    MissingUnit\r\n        " +
                                     QFile::encodeName(kExamples) + "/Sample/Greetings.dpr\r\n"));
  // Closing the main window with reference viewers open frees them first.
  window_->OpenFileViewer_Undef("Undefined Objects");
  window_.reset();
}

void FileViewTest::referenceRowsShowRedCountsAndColouredLines() {
  AnalyseSample();
  window_->OpenFileViewer_ObjRef("UpperText", "", "Function");
  TkvFileView* frm = LastViewer(*window_);
  frm->resize(900, 500);
  frm->show();
  QVERIFY(QTest::qWaitForWindowExposed(frm));
  QTreeView* vst = frm->vstObjRef;
  const QAbstractItemModel* m = vst->model();
  const QModelIndex root = m->index(0, 0);
  // The suffix is kept apart from the name so that it can be drawn in red. The text shown joins
  // the two.
  QCOMPARE(root.data(RefSuffixRole).toString(), QStringLiteral(" [1] [Root Object]"));
  QCOMPARE(root.data().toString(), QStringLiteral("UpperText [1] [Root Object]"));
  const QModelIndex line = FindRow(m, "[15]");
  QVERIFY(line.isValid());
  // A line counted once carries no suffix; it is drawn from its tokens.
  QVERIFY(line.data(RefSuffixRole).toString().isEmpty());
  // The role carries the address of the line's first token as a number, and 0 on rows that are not
  // source lines. The token belongs to the run and must not be used after it.
  const auto* token =
      reinterpret_cast<const TkvPasToken*>(line.data(RefLineTokenRole).value<quintptr>());
  QVERIFY(token);
  QCOMPARE(QString::fromLatin1(token->FullText().data(), token->FullText().size()),
           QStringLiteral("UpperText"));
  QCOMPARE(root.data(RefLineTokenRole).value<quintptr>(), quintptr(0));

  // Each case looks for one colour in the picture of one row; with shown false, not a single near
  // pixel may be found.
  struct Case {
    const char* what;
    QModelIndex row;
    QColor colour;
    bool shown;
  } cases[] = {
      {"red count suffix", root, Qt::red, true},
      {"black bold text of a heading", root, Qt::black, true},
      {"the viewed name marked yellow", line, Qt::yellow, true},
      {"gray line number", line, Qt::gray, true},
      {"navy reserved word or blue literal", line, Qt::blue, true},
      {"no red on a line counted once", line, Qt::red, false},
  };
  // Two uses on one line: one line row, its count in red.
  window_->OpenFileViewer_ObjRef("Greet", "", "Function");
  TkvFileView* greet = LastViewer(*window_);
  const QModelIndex twice = FindRow(greet->vstObjRef->model(), "[26]");
  QVERIFY(twice.isValid());
  QCOMPARE(twice.data(RefSuffixRole).toString(), QStringLiteral(" [2] [Reference Line]"));
  greet->close();

  // A selected row is drawn in white while the tree has the focus, which would hide the colours
  // tested here.
  vst->clearFocus();
  for (const Case& c : cases) {
    const QImage picture = RowPicture(vst, c.row);
    QVERIFY2((PixelsNear(picture, c.colour) > 0) == c.shown, c.what);
  }
  // Selected while the tree has the focus, the row is all white.
  frm->activateWindow();
  vst->setFocus();
  // Only the active window can hold the keyboard focus, so the picture has to wait for it.
  QVERIFY(QTest::qWaitForWindowActive(frm));
  vst->setCurrentIndex(line);
  const QImage selected = RowPicture(vst, line);
  QCOMPARE(PixelsNear(selected, Qt::yellow), 0);
  QVERIFY(PixelsNear(selected, Qt::white) > 0);

  // The References page marks the row under the pointer; the others do not.
  TkvFileView* source = window_->OpenFileViewer(File("Greeting.pas"), 0);
  source->pgCode->setCurrentWidget(source->tabRef);
  for (QTreeView* page : {source->vstRef, vst}) {
    const QModelIndex top = page->model()->index(0, 0);
    const QPoint at = page->visualRect(top).center();
    // The event goes straight to the viewport, so the test does not depend on where the real
    // pointer is. The old position lies outside, as if the pointer had just come in.
    QHoverEvent hover(QEvent::HoverMove, at, page->viewport()->mapToGlobal(at), QPoint(-1, -1));
    QApplication::sendEvent(page->viewport(), &hover);
    // The hover colour is a plain fill, so a slack of 4 is enough and keeps similar colours from
    // counting.
    const bool marked = PixelsNear(RowPicture(page, top), TkvRefDelegate::HoverColour(), 4) > 0;
    QCOMPARE(marked, page == source->vstRef);
  }
}

void FileViewTest::referenceDoubleClicksOpenTheUseAtItsLine() {
  AnalyseSample();
  struct Case {
    const char* what;
    std::function<void()> open;
    // A pointer to member names the page to use, since the viewer does not exist until open has
    // run.
    QTreeView* TkvFileView::*tree;
    const char* row;
    const char* file;  // the viewer that opens, or nullptr for none
    // Counts from 0, so the row "[15]" must open at 14. With 0 the line is not checked.
    int line;
  } cases[] = {
      {"code use", [&] { window_->OpenFileViewer_ObjRef("UpperText", "", "Function"); },
       &TkvFileView::vstObjRef, "[15]", "Helpers.pas", 14},
      {"form member", [&] { window_->OpenFileViewer_DFMObjRef("DFM Members", "DFM", "Member"); },
       &TkvFileView::vstDFMObjRef, "[13]", "Greeting.DFM", 12},
      {"form file row", [&] { window_->OpenFileViewer_DFMObjRef("Caption", "DFM", "Member"); },
       &TkvFileView::vstDFMObjRef, "Greeting.dfm", "Greeting.DFM", 0},
      {"root without an object",
       [&] { window_->OpenFileViewer_DFMObjRef("DFM Types", "DFM", "Type"); },
       &TkvFileView::vstDFMObjRef, "DFM Types", nullptr, 0},
  };
  for (const Case& c : cases) {
    c.open();
    TkvFileView* frm = LastViewer(*window_);
    QTreeView* vst = frm->*c.tree;
    const QModelIndex row = FindRow(vst->model(), c.row);
    QVERIFY2(row.isValid(), c.what);
    const size_t before = window_->ViewerList().size();
    // Sending the signal directly needs neither a shown window nor a mouse position.
    emit vst->doubleClicked(row);
    if (!c.file) {
      // The heading stands for no file, so a double click on it must open nothing.
      QCOMPARE(window_->ViewerList().size(), before);
      continue;
    }
    TkvFileView* opened = LastViewer(*window_);
    QVERIFY2(opened != frm, c.what);
    QVERIFY2(opened->windowTitle().endsWith(c.file), qPrintable(opened->windowTitle()));
    // A viewer with a form file set shows its lines in another tree than one for a source file.
    QTreeView* lines = opened->FkvDFMFile ? opened->vstDFM : opened->vstPas;
    if (c.line > 0) QCOMPARE(lines->currentIndex().row(), c.line);
    // Two cases lead to the same form. Closing it here makes the later one open a new viewer at
    // the end of the list, where LastViewer looks.
    opened->close();
  }
}

void FileViewTest::objectRefMenuCollapsesAndExpandsEveryRow() {
  AnalyseSample();
  window_->OpenFileViewer_ObjRef("UpperText", "", "Function");
  TkvFileView* frm = LastViewer(*window_);
  QCOMPARE(frm->pmObjRef->actions().size(), 2);
  QCOMPARE(frm->mnuCollapseAll->text(), QStringLiteral("Collapse All"));
  QCOMPARE(frm->mnuExpandAll->text(), QStringLiteral("Expand All"));
  QTreeView* vst = frm->vstObjRef;
  QCOMPARE(vst->contextMenuPolicy(), Qt::CustomContextMenu);
  // The other reference pages have no menu of their own.
  for (QTreeView* other :
       {frm->vstRef, frm->vstDep, frm->vstUndef, frm->vstMiss, frm->vstDFMObjRef})
    QVERIFY(other->contextMenuPolicy() != Qt::CustomContextMenu);
  // This row lies below others, so it shows whether the commands reach every level or only the top
  // one.
  const QModelIndex deepest = FindRow(vst->model(), "Shout");
  QVERIFY(deepest.isValid());
  QVERIFY(vst->isExpanded(deepest));
  frm->mnuCollapseAll->trigger();
  QVERIFY(!vst->isExpanded(vst->model()->index(0, 0)));
  // Collapsing the top row alone would hide this one but leave it marked as expanded.
  QVERIFY(!vst->isExpanded(deepest));
  frm->mnuExpandAll->trigger();
  QVERIFY(vst->isExpanded(vst->model()->index(0, 0)));
  QVERIFY(vst->isExpanded(deepest));
}

QTEST_MAIN(FileViewTest)
#include "FileView_test.moc"
