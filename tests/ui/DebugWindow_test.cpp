/*
 * Tests the debug window together with the display whose settings it shows and changes. Each test
 * gets a new display, window and temporary program folder, with the window's memo set as the
 * display's list. Tests log through the display or operate the controls, then compare what reached
 * the memo with what reached the log file.
 */
#include "ui/DebugWindow.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QPointer>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

#include "log/ProgramInfo.h"

using namespace korvane;

// Qt Test runs init and cleanup around each test function, and again for each row that a function
// ending in _data supplies.
class DebugWindowTest : public QObject {
  Q_OBJECT

 private slots:
  void init() {
    savedFolder_ = QDir::currentPath();
    folder_ = std::make_unique<QTemporaryDir>();
    QVERIFY(folder_->isValid());
    SetProgramFolder(folder_->path().toStdString());
    display_ = std::make_unique<TKVDisplay>();
    display_->ShowErrors = false;
    // The window is given the display, and the display then gets the window's memo, so both must
    // exist before anything is logged.
    window_ = std::make_unique<TkvFrmDebug>(display_.get());
    display_->DebugList = window_->Memo();
  }

  // The window is destroyed before the display it was given. The working folder is put back before
  // the temporary folder is deleted, since some systems refuse to remove a folder in use.
  void cleanup() {
    window_.reset();
    display_.reset();
    SetProgramFolder("");
    QDir::setCurrent(savedFolder_);
    folder_.reset();
  }

  void showsCaptionsAndEntries() {
    QCOMPARE(window_->windowTitle(), QString("Debug View - Korvane Code Analyzer "));
    QCOMPARE(Combo()->count(), 6);
    QCOMPARE(Combo()->itemText(0), QString(" 0  -  None"));
    QCOMPARE(Combo()->itemText(2), QString(" 2  -  Warnings & Errors"));
    QCOMPARE(Combo()->itemText(5), QString(" 5  -  Full Debug (Very Slow)"));
    QCOMPARE(Box("cbxWriteToFile")->text(), QString("Write Log To File "));
    QCOMPARE(Box("cbxLog")->text(), QString("Interactive Log"));
    QCOMPARE(window_->findChild<QPushButton*>("Button1")->text(), QString("Clear"));
    QVERIFY(window_->Memo()->isReadOnly());
  }

  void showingSyncsTheControlsFromTheDisplay_data() {
    QTest::addColumn<int>("level");
    QTest::addColumn<bool>("writeToFile");
    QTest::addColumn<bool>("debugShow");
    QTest::addColumn<QString>("entry");
    // The level -1 means that the mode is not set, so this row checks the mode a new display
    // starts with, entry 3.
    QTest::newRow("start") << -1 << true << true << " 3  -  Process Information";
    QTest::newRow("none, switches off") << 0 << false << false << " 0  -  None";
    QTest::newRow("full") << 5 << true << false << " 5  -  Full Debug (Very Slow)";
    // The entries run from 0 to 5, so mode 9 selects none and the text on show is empty.
    QTest::newRow("outside the entries") << 9 << false << true << "";
  }

  void showingSyncsTheControlsFromTheDisplay() {
    QFETCH(int, level);
    QFETCH(bool, writeToFile);
    QFETCH(bool, debugShow);
    QFETCH(QString, entry);
    if (level >= 0) display_->SetDebugMode(level);
    display_->FWriteToFile = writeToFile;
    display_->FDebugShow = debugShow;
    // Taken after the mode is set, so that only lines caused by showing the window could make a
    // difference.
    const QStringList before = MemoLines();

    window_->show();

    QCOMPARE(Combo()->currentText(), entry);
    QCOMPARE(Box("cbxWriteToFile")->isChecked(), writeToFile);
    QCOMPARE(Box("cbxLog")->isChecked(), debugShow);
    // Selecting the entry on show is not a choice: nothing is logged.
    QCOMPARE(MemoLines(), before);
  }

  void choosingNoneLogsTheChangeAndFilters() {
    window_->show();
    const qsizetype fileLines = FileLines().size();
    // Home moves the selection to the first entry, as a user at the keyboard would.
    QTest::keyClick(Combo(), Qt::Key_Home);

    QCOMPARE(display_->DebugMode(), 0);
    QVERIFY(MemoLines().constLast().endsWith("] [] Debug Mode Changed to = 0"));
    QCOMPARE(FileLines().size(), fileLines + 1);

    display_->Display("an error", DISPLAY_TYPE::dsError);
    display_->Display("some info", DISPLAY_TYPE::dsInfo);
    display_->Display("a notice", DISPLAY_TYPE::dsNone);
    // In mode 0 the error and the info are dropped. The two lines are the mode change and the
    // notice.
    QCOMPARE(MemoLines().size(), 2);
    QVERIFY(MemoLines().constLast().endsWith("] [] a notice"));
    QCOMPARE(FileLines().size(), fileLines + 2);
    QVERIFY(FileLines().constLast().endsWith("] [] a notice"));
  }

  // Each row turns off one switch and names the target that must still grow.
  void switchesRouteLinesToMemoAndFile_data() {
    QTest::addColumn<QString>("box");
    QTest::addColumn<bool>("memoGrows");
    QTest::addColumn<bool>("fileGrows");
    QTest::newRow("interactive log off") << "cbxLog" << false << true;
    QTest::newRow("write to file off") << "cbxWriteToFile" << true << false;
  }

  void switchesRouteLinesToMemoAndFile() {
    QFETCH(QString, box);
    QFETCH(bool, memoGrows);
    QFETCH(bool, fileGrows);
    window_->show();
    display_->Display("before", DISPLAY_TYPE::dsInfo);
    const qsizetype memoLines = MemoLines().size();
    const qsizetype fileLines = FileLines().size();

    Box(box)->click();
    QVERIFY(!Box(box)->isChecked());
    display_->Display("while off", DISPLAY_TYPE::dsInfo);
    QCOMPARE(MemoLines().size(), memoLines + (memoGrows ? 1 : 0));
    QCOMPARE(FileLines().size(), fileLines + (fileGrows ? 1 : 0));

    Box(box)->click();
    display_->Display("back on", DISPLAY_TYPE::dsInfo);
    // With the memo off, it gains 0 and then 1 line while the file gains 1 and then 2. A line
    // logged while a target is off is not added to it later.
    QCOMPARE(MemoLines().size(), memoLines + (memoGrows ? 2 : 1));
    QCOMPARE(FileLines().size(), fileLines + (fileGrows ? 2 : 1));
    QVERIFY(MemoLines().constLast().endsWith("back on"));
  }

  void clearShowsOnlyNewLines() {
    display_->Display("old", DISPLAY_TYPE::dsInfo);
    window_->findChild<QPushButton*>("Button1")->click();
    QCOMPARE(window_->Memo()->LineCount(), 0);
    display_->Display("new", DISPLAY_TYPE::dsInfo);
    QCOMPARE(MemoLines().size(), 1);
    QVERIFY(MemoLines().constFirst().endsWith("] [Info] new"));
    QCOMPARE(FileLines().size(), 2);  // the file keeps everything
  }

  void closingHidesAndTheMemoKeepsReceiving() {
    // A QPointer becomes null when its object is deleted, so it shows whether closing destroyed
    // the window or only hid it.
    QPointer<TkvFrmDebug> window = window_.get();
    window_->show();
    display_->Display("shown", DISPLAY_TYPE::dsInfo);
    window_->close();
    QVERIFY(window);
    QVERIFY(!window_->isVisible());

    display_->Display("hidden", DISPLAY_TYPE::dsInfo);
    // The mode changes while the window is hidden, and the list must have picked it up when the
    // window is shown again.
    display_->SetDebugMode(4);
    window_->show();
    QVERIFY(MemoLines().join('\n').contains("] [Info] hidden"));
    QCOMPARE(Combo()->currentIndex(), 4);
  }

  void memoIsCutBackByTheDisplay() {
    TkvLogMemo* memo = window_->Memo();
    // Appending straight to the memo cuts nothing, so it can grow to 1001 lines; the cut comes
    // with the next line the display logs.
    for (int i = 0; i < 1001; ++i) memo->AppendLine("line " + std::to_string(i));
    QCOMPARE(memo->LineCount(), 1001);
    display_->Display("next", DISPLAY_TYPE::dsInfo);
    QCOMPARE(memo->LineCount(), 501);
    QCOMPARE(MemoLines().constFirst(), QString("line 501"));
    QVERIFY(MemoLines().constLast().endsWith("next"));

    memo->clear();
    memo->AppendLine("only");
    memo->DeleteFirstLine();
    // Deleting the only line must leave a count of zero, not one empty line.
    QCOMPARE(memo->LineCount(), 0);
  }

 private:
  QComboBox* Combo() const { return window_->findChild<QComboBox*>("cmbDebug"); }
  QCheckBox* Box(const QString& aName) const { return window_->findChild<QCheckBox*>(aName); }
  // Flush comes first so that lines still waiting are counted. The empty case is separate because
  // splitting an empty text gives one empty string.
  QStringList MemoLines() const {
    window_->Memo()->Flush();
    return window_->Memo()->LineCount() == 0 ? QStringList()
                                             : window_->Memo()->toPlainText().split('\n');
  }
  // A file that cannot be opened counts as having no lines. The text "a\r\nb\r\n" splits into "a",
  // "b" and an empty piece, and the last one is dropped.
  QStringList FileLines() const {
    QFile file(QString::fromStdString(display_->LogFile()));
    if (!file.open(QIODevice::ReadOnly)) return {};
    QStringList lines = QString::fromLatin1(file.readAll()).split("\r\n");
    lines.removeLast();  // after the last line end
    return lines;
  }

  QString savedFolder_;
  // Members are destroyed in reverse order, which gives the same order as cleanup: window,
  // display, folder.
  std::unique_ptr<QTemporaryDir> folder_;
  std::unique_ptr<TKVDisplay> display_;
  std::unique_ptr<TkvFrmDebug> window_;
};

QTEST_MAIN(DebugWindowTest)
#include "DebugWindow_test.moc"
