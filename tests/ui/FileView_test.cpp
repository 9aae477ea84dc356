#include <QAction>
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeView>
#include <memory>

#include "analysis/AnalysisDriver.h"
#include "analysis/CodeTree.h"
#include "analysis/Settings.h"
#include "forms/DFMFile.h"
#include "log/ProgramInfo.h"
#include "log/UiHooks.h"
#include "pascal/run/Run.h"
#include "pascal/source/PasFile.h"
#include "ui/FileView.h"
#include "ui/FileViewModels.h"
#include "ui/MainWindow.h"

using namespace korvane;

namespace {

const QString kExamples = QStringLiteral(KORVANE_EXAMPLES);

class TestHooks : public UiHooks {
 public:
  void ProcessEvents() override { QCoreApplication::processEvents(); }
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
};

class TestWindow : public TfrmParser {
 public:
  QString SaveExportFile(const QString& aSuggested) override {
    Suggested << aSuggested;
    return SaveAnswer;
  }
  QStringList Suggested;
  QString SaveAnswer;  // empty: the user cancels
};

QStringList VisibleTabs(TkvFileView* frm) {
  QStringList tabs;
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
  void exportWritesTheObjectsView();
  void formViewerShowsItsLinesAndObjects();
  void viewersCloseWithTheRun();

 private:
  void AnalyseSample();
  TkvPasFile* File(const char* aName);

  std::unique_ptr<QTemporaryDir> dir_;
  QString savedCwd_;
  TestHooks hooks_;
  std::unique_ptr<TestWindow> window_;
};

void FileViewTest::init() {
  savedCwd_ = QDir::currentPath();
  dir_ = std::make_unique<QTemporaryDir>();
  SetProgramFolder(dir_->path().toStdString());
  hooks_ = TestHooks();
  SetUiHooks(&hooks_);
  window_ = std::make_unique<TestWindow>();
}

void FileViewTest::cleanup() {
  window_.reset();
  SetUiHooks(nullptr);
  SetProgramFolder("");
  QDir::setCurrent(savedCwd_);
  dir_.reset();
}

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
  QVERIFY(window_->Driver().FStarted && !window_->Driver().FInProcess);
}

TkvPasFile* FileViewTest::File(const char* aName) {
  for (const auto& f : window_->Driver().Run().GlobalUnitList)
    if (f->FileName.ends_with(aName)) return f.get();
  return nullptr;
}

void FileViewTest::sourceViewerIsFoundAgainInsteadOfOpenedTwice() {
  AnalyseSample();
  TkvPasFile* f = File("Greeting.pas");
  QVERIFY(f);
  TkvFileView* frm = window_->OpenFileViewer(f, 3);
  QVERIFY(frm);
  QCOMPARE(frm->windowTitle(), QString::fromStdString(f->FileName));
  QCOMPARE(VisibleTabs(frm), (QStringList{"Lines View", "Tree View", "Object View"}));
  QCOMPARE(frm->vstPas->currentIndex().row(), 3);
  frm->showMinimized();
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
  frm->resize(800, 600);
  frm->show();
  QVERIFY(QTest::qWaitForWindowExposed(frm));
  const QRect first = frm->vstPas->visualRect(frm->vstPas->model()->index(0, 1));
  // Just right of the "Line Num" column lies the first token, "unit".
  TkvPasToken* t = frm->TokenAt(QPoint(first.left() + 2, first.center().y()));
  QVERIFY(t);
  QCOMPARE(QString::fromLatin1(t->FullText().data(), t->FullText().size()), QStringLiteral("unit"));
  QVERIFY(!frm->TokenAt(QPoint(first.left() + 3000, first.center().y())));
}

void FileViewTest::exportWritesTheObjectsView() {
  AnalyseSample();
  TkvFileView* frm = window_->OpenFileViewer(File("Greeting.pas"), 0);
  // The Lines view has nothing to export.
  frm->btnAnaExport->click();
  QVERIFY(window_->Suggested.isEmpty());
  frm->pgCode->setCurrentWidget(frm->tbExp);
  frm->btnAnaExport->click();  // cancelled: nothing written
  QCOMPARE(window_->Suggested, QStringList{"ObjectsView_Greetings.dpr_Greeting.pas.Txt"});
  window_->SaveAnswer = dir_->filePath("out.Txt");
  frm->btnAnaExport->click();
  QFile out(window_->SaveAnswer);
  QVERIFY(out.open(QIODevice::ReadOnly));
  const QByteArray text = out.readAll();
  QVERIFY2(text.startsWith("UNIT\r\n    INTERFACE\r\n"), text.constData());
  QVERIFY(hooks_.Questions.contains("Include Source Lines in the Report?"));
  QVERIFY(hooks_.Boxes.contains("Data Exported To: " + window_->SaveAnswer));
}

void FileViewTest::formViewerShowsItsLinesAndObjects() {
  const QString path = dir_->filePath("Main.dfm");
  QFile form(path);
  QVERIFY(form.open(QIODevice::WriteOnly));
  form.write(
      "object Form1: TForm1\r\n  Caption = 'Hello'\r\n  object Button1: TButton\r\n"
      "    Left = 8\r\n  end\r\nend\r\n");
  form.close();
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
  QCOMPARE(frm->vstDFM->currentIndex().row(), 3);
  frm->close();
}

void FileViewTest::viewersCloseWithTheRun() {
  AnalyseSample();
  for (const auto& f : window_->Driver().Run().GlobalUnitList) window_->OpenFileViewer(f.get(), 0);
  QVERIFY(window_->ViewerList().size() >= 3);
  hooks_.Answer = TMsgAnswer::Yes;
  window_->NewAnalysis();
  QVERIFY(window_->ViewerList().empty());
  QCoreApplication::processEvents();
  // Closing the main window with viewers open frees them before the run.
  AnalyseSample();
  for (const auto& f : window_->Driver().Run().GlobalUnitList) window_->OpenFileViewer(f.get(), 0);
  window_.reset();
}

QTEST_MAIN(FileViewTest)
#include "FileView_test.moc"
