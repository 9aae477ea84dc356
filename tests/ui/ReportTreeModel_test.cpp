/*
 * Checks the model that shows a TkvReportTree in a QTreeView. Small trees are built from test
 * records, wrapped in a TkvReportTreeModel and, where behaviour on screen matters, joined to a
 * view with AttachReportTree. Changes then go in from either side, as edits of the tree between
 * BeginUpdate and EndUpdate or as clicks and collapses in the view, and the other side is compared
 * with them. Tree columns and model columns are numbered differently, because the model skips
 * hidden columns and orders the rest by position. Numbers passed to the tree and to the model are
 * therefore not interchangeable.
 */
#include "ui/ReportTreeModel.h"

#include <QAbstractItemModelTester>
#include <QDir>
#include <QHeaderView>
#include <QImage>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTreeView>
#include <QtTest>

#include <memory>
#include <stdexcept>
#include <string>

#include "log/KvDisplay.h"
#include "log/ProgramInfo.h"
#include "log/UiHooks.h"

using namespace korvane;

namespace {

struct Rec {
  std::string Name;
  int32_t Lines = 0;
  // Index into the tree's Palette, through LevelOf. A value past its three entries, like the 7 of
  // "inner", means no style of its own.
  int32_t Level = 0;
  // Shown as static text such as "[3]" when above zero. It is set by hand and not derived from the
  // number of child rows.
  int32_t Count = 0;
};

// Valid just for rows made with AddRow<Rec>, as Add does, since the row is read back as that
// record type.
const Rec& R(const TkvReportRow& aRow) {
  return RecordOf<Rec>(aRow);
}

// Columns: Name (main, position 0), a hidden one, Lines (position 3, right)
// and Kind (position 2, centred), so the model shows Name, Kind, Lines.
std::unique_ptr<TkvReportTree> MakeTree() {
  // Each call gives a fresh tree, so a test may replace columns, palette or callbacks without
  // touching the others.
  auto tree = std::make_unique<TkvReportTree>("test");
  tree->Columns = {
      {"Name", 0, true, TkvAlign::Left,
       [](const TkvReportRow& r) {
         // A row named "broken" makes the text function of this column fail while its other
         // columns still work, so tests can look at one failing cell on its own.
         if (R(r).Name == "broken") throw std::runtime_error("no text");
         return R(r).Name;
       },
       [](const TkvReportRow& a, const TkvReportRow& b) {
         return CompareText(R(a).Name, R(b).Name);
       }},
      {"Hidden", 1, false, TkvAlign::Left, [](const TkvReportRow&) { return "h"; }, {}},
      {"Lines", 3, true, TkvAlign::Right,
       [](const TkvReportRow& r) { return std::to_string(R(r).Lines); },
       [](const TkvReportRow& a, const TkvReportRow& b) { return R(a).Lines - R(b).Lines; }},
      {"Kind", 2, true, TkvAlign::Center, [](const TkvReportRow&) { return "unit"; }, {}},
  };
  // Indexed by level: 0 is bold black, 1 navy and 2 maroon, the last two not bold.
  tree->Palette = {{false, true, kBlack}, {false, false, kNavy}, {false, false, kMaroon}};
  tree->LevelOf = [](const TkvReportRow& r) { return R(r).Level; };
  tree->StaticTextOf = [](const TkvReportRow& r) {
    std::string text;
    // A count of 3 gives "[3]"; zero gives an empty string, so the row has no static text.
    if (R(r).Count > 0) text.append("[").append(std::to_string(R(r).Count)).append("]");
    return text;
  };
  return tree;
}

// A null parent makes a top-level row. The tree keeps the row, and the returned pointer serves as
// parent for further rows or for finding its index.
TkvReportRow* Add(TkvReportTree& aTree, TkvReportRow* aParent, Rec aRec) {
  auto* row = aTree.AddRow<Rec>(aParent);
  row->Rec = std::move(aRec);
  return row;
}

// "Units" [3] with b.pas, A.pas and c.pas (which holds "inner"), unsorted.
TkvReportRow* AddUnits(TkvReportTree& aTree) {
  // The line counts 20, 5 and 10 are out of order on purpose: insertion order, order by name and
  // order by lines all differ, so a sort that does nothing can't pass.
  aTree.BeginUpdate();
  TkvReportRow* units = Add(aTree, nullptr, {"Units", 35, 0, 3});
  Add(aTree, units, {"b.pas", 20, 1, 0});
  Add(aTree, units, {"A.pas", 5, 2, 0});
  TkvReportRow* c = Add(aTree, units, {"c.pas", 10, 2, 1});
  Add(aTree, c, {"inner", 1, 7, 0});
  aTree.EndUpdate();
  return units;
}

// Reads the names through the model's column 0 and not from the tree, so the order returned is the
// one a view would show.
QStringList ChildNames(const TkvReportTreeModel& aModel, const QModelIndex& aParent) {
  QStringList names;
  for (int i = 0; i < aModel.rowCount(aParent); ++i)
    names << aModel.index(i, 0, aParent).data().toString();
  return names;
}

// Keeps the lines a display writes and the boxes it would show.
class RecordingMemo : public TLogMemo, public UiHooks {
 public:
  int LineCount() const override { return static_cast<int>(Lines.size()); }
  void DeleteFirstLine() override { Lines.removeFirst(); }
  void AppendLine(const std::string& line) override { Lines << QString::fromStdString(line); }
  // Records the text instead of opening a dialog, which would block the test run. A test can then
  // require that Boxes stays empty.
  void ShowMessageBox(TMsgKind, const std::string& text) override {
    Boxes << QString::fromStdString(text);
  }
  QStringList Lines;
  QStringList Boxes;
};

// Clicks the middle of the section, because a press near its edge would start a resize instead of
// a sort. The section is a model column, and the event goes to the viewport, which is where a
// header receives its mouse input.
void ClickHeader(QTreeView& aView, int aSection) {
  QHeaderView* header = aView.header();
  const QPoint at(header->sectionViewportPosition(aSection) + header->sectionSize(aSection) / 2,
                  header->height() / 2);
  QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, at);
}

}  // namespace

// Qt Test runs each private slot as a test, except that a slot ending in _data supplies the rows
// for the test of the same name.
class ReportTreeModelTest : public QObject {
  Q_OBJECT

 private slots:
  void rowsColumnsAndParentsFollowTheTree() {
    auto tree = MakeTree();
    TkvReportRow* units = AddUnits(*tree);
    TkvReportTreeModel model(tree.get());
    // Checks the model's general consistency, such as index and parent agreeing, and reports a
    // breach as a failure of this test.
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);

    QCOMPARE(model.columnCount(), 3);
    QCOMPARE(model.headerData(0, Qt::Horizontal).toString(), QString("Name"));
    QCOMPARE(model.headerData(1, Qt::Horizontal).toString(), QString("Kind"));
    QCOMPARE(model.headerData(2, Qt::Horizontal).toString(), QString("Lines"));
    // Model column 1 is Kind, which stands fourth in Columns and so is tree column 3. Lines is
    // number 2 on both sides, because Hidden drops out before it and Kind moves in front of it.
    QCOMPARE(model.TreeColumn(1), 3);
    QCOMPARE(model.ModelColumn(2), 2);
    QCOMPARE(model.ModelColumn(1), -1);  // hidden

    QCOMPARE(model.rowCount(), 1);
    const QModelIndex top = model.index(0, 0);
    QCOMPARE(model.RowAt(top), units);
    QVERIFY(!model.parent(top).isValid());
    QCOMPARE(model.rowCount(top), 3);
    // Children hang below column 0 alone, as Qt's tree views expect, so the same row asked through
    // column 1 has none.
    QCOMPARE(model.rowCount(model.index(0, 1)), 0);
    for (int i = 0; i < 3; ++i) {
      const QModelIndex child = model.index(i, 2, top);
      QCOMPARE(model.RowAt(child), units->Child(static_cast<size_t>(i)));
      // The parent is expected in column 0 even though the child index is in column 2.
      QCOMPARE(model.parent(child), top);
      QCOMPARE(model.IndexOf(units->Child(static_cast<size_t>(i)), 2), child);
    }
    const QModelIndex inner = model.index(0, 0, model.index(2, 0, top));
    QCOMPARE(inner.data().toString(), QString("inner"));
    QCOMPARE(model.parent(inner), model.index(2, 0, top));
    // The root row is the tree's own anchor for the top-level rows and has no place in the model,
    // so its index is invalid.
    QVERIFY(!model.IndexOf(tree->Root()).isValid());
  }

  void cellsCarryTextStyleAndStaticText() {
    auto tree = MakeTree();
    AddUnits(*tree);
    // The lone byte E9 is not valid UTF-8, yet it must come out as the single character U+00E9
    // below.
    Add(*tree, nullptr, {"Caf\xe9", 0, 1, 0});  // 8-bit text as read
    Add(*tree, nullptr, {"broken", 0, 1, 0});
    TkvReportTreeModel model(tree.get());
    const QModelIndex units = model.index(0, 0);
    const QModelIndex b = model.index(0, 0, units);
    const QModelIndex inner = model.index(0, 0, model.index(2, 0, units));

    QCOMPARE(model.index(0, 2, units).data().toString(), QString("20"));
    QCOMPARE(model.index(0, 1, units).data().toString(), QString("unit"));
    QCOMPARE(model.index(1, 0).data().toString(), QString::fromUtf8("Caf\u00e9"));
    // A column function that fails leaves the cell empty instead of ending the paint.
    QVERIFY(!model.index(2, 0).data().isValid());
    // The failure stays within its cell: the Lines column of the same row still gives its number.
    QCOMPARE(model.index(2, 2).data().toString(), QString("0"));

    // The static text has its own role and is kept out of the display text, which stays plain
    // "Units". Just the main column carries it, so column 2 of the same row gives an empty string.
    QCOMPARE(units.data(TkvReportTreeModel::StaticTextRole).toString(), QString("[3]"));
    QCOMPARE(units.data().toString(), QString("Units"));
    QCOMPARE(model.index(0, 2).data(TkvReportTreeModel::StaticTextRole).toString(), QString());
    QCOMPARE(b.data(TkvReportTreeModel::StaticTextRole).toString(), QString());
    QCOMPARE(units.data(TkvReportTreeModel::StaticColorRole).value<QColor>(), QColor(255, 0, 0));

    QCOMPARE(units.data(Qt::ForegroundRole).value<QColor>(), QColor(0, 0, 0));
    QVERIFY(units.data(Qt::FontRole).value<QFont>().bold());
    // b.pas has level 1 and takes the second palette entry; A.pas below has level 2 and takes the
    // third.
    QCOMPARE(b.data(Qt::ForegroundRole).value<QColor>(), QColor(0, 0, 128));
    QVERIFY(!b.data(Qt::FontRole).value<QFont>().bold());
    QCOMPARE(model.index(1, 0, units).data(Qt::ForegroundRole).value<QColor>(), QColor(128, 0, 0));
    // A level outside the palette keeps the view's own font and colour.
    QVERIFY(!inner.data(Qt::ForegroundRole).isValid());
    QVERIFY(!inner.data(Qt::FontRole).isValid());

    QCOMPARE(units.data(Qt::TextAlignmentRole).toInt(), int(Qt::AlignLeft | Qt::AlignVCenter));
    QCOMPARE(model.index(0, 1).data(Qt::TextAlignmentRole).toInt(),
             int(Qt::AlignHCenter | Qt::AlignVCenter));
    QCOMPARE(model.headerData(2, Qt::Horizontal, Qt::TextAlignmentRole).toInt(),
             int(Qt::AlignRight | Qt::AlignVCenter));
  }

  void headerClicksSortThroughTheTree_data() {
    // The sections to click are model columns, while sortColumn is the tree's own number. The
    // names are the children of "Units" expected after the last click.
    QTest::addColumn<QList<int>>("sections");
    QTest::addColumn<int>("sortColumn");
    QTest::addColumn<int>("order");
    QTest::addColumn<QStringList>("names");
    const auto asc = int(Qt::AscendingOrder);
    const auto desc = int(Qt::DescendingOrder);
    QTest::newRow("lines") << QList<int>{2} << 2 << asc << QStringList{"A.pas", "c.pas", "b.pas"};
    QTest::newRow("lines twice turns round")
        << QList<int>{2, 2} << 2 << desc << QStringList{"b.pas", "c.pas", "A.pas"};
    // Two clicks on Lines leave the direction descending, and the click on Name takes it over, so
    // the names run from c to A.
    QTest::newRow("another column keeps the direction")
        << QList<int>{2, 2, 0} << 0 << desc << QStringList{"c.pas", "b.pas", "A.pas"};
  }

  void headerClicksSortThroughTheTree() {
    QFETCH(QList<int>, sections);
    QFETCH(int, sortColumn);
    QFETCH(int, order);
    QFETCH(QStringList, names);
    auto tree = MakeTree();
    TkvReportRow* units = AddUnits(*tree);
    TkvReportTreeModel model(tree.get());
    QTreeView view;
    view.resize(600, 300);
    AttachReportTree(&view, &model);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    // Expanded before the clicks, so that the last check can tell whether the state survives the
    // sorts.
    view.expand(model.IndexOf(units));

    for (int section : sections) ClickHeader(view, section);

    QCOMPARE(tree->SortColumn(), sortColumn);
    QCOMPARE(tree->SortDirection() == TkvSortDirection::Ascending, order == Qt::AscendingOrder);
    const QModelIndex top = model.index(0, 0);
    QCOMPARE(ChildNames(model, top), names);
    // The tree remembers the sort by its own column number, so it has to be translated before it
    // is compared with the header's section.
    QCOMPARE(view.header()->sortIndicatorSection(), model.ModelColumn(sortColumn));
    QCOMPARE(int(view.header()->sortIndicatorOrder()), order);
    // The resets of the sorts keep what the user expanded.
    QVERIFY(view.isExpanded(top));
  }

  void rebuildThroughTheListenerResetsOnce() {
    auto tree = MakeTree();
    AddUnits(*tree);
    TkvReportTreeModel model(tree.get());
    QTreeView view;
    AttachReportTree(&view, &model);
    // The spies start after the tree is attached, so they count just the resets caused by the
    // update below.
    QSignalSpy aboutToReset(&model, &QAbstractItemModel::modelAboutToBeReset);
    QSignalSpy reset(&model, &QAbstractItemModel::modelReset);

    // Clearing, adding rows, hiding a column and moving the focus all fall within one update,
    // which must reach the view as a single reset.
    tree->BeginUpdate();
    tree->Clear();
    QCOMPARE(model.rowCount(), 0);  // the old rows are gone before the reset ends
    TkvReportRow* projects = Add(*tree, nullptr, {"Projects", 0, 0, 1});
    TkvReportRow* app = Add(*tree, projects, {"app.dpr", 7, 1, 0});
    Add(*tree, nullptr, {"Missing", 0, 0, 0});
    // Hides Kind, so Lines moves up from model column 2 to 1 and two columns remain.
    tree->Columns[3].Visible = false;
    tree->FocusRow(app);
    tree->EndUpdate();

    QCOMPARE(aboutToReset.count(), 1);
    QCOMPARE(reset.count(), 1);
    QCOMPARE(ChildNames(model, {}), (QStringList{"Projects", "Missing"}));
    QCOMPARE(model.columnCount(), 2);
    QCOMPARE(model.headerData(1, Qt::Horizontal).toString(), QString("Lines"));
    // Nothing here expands "Projects" explicitly; focusing its child "app.dpr" must be enough to
    // leave it open with that child current.
    QVERIFY(view.isExpanded(model.IndexOf(projects)));
    QCOMPARE(view.currentIndex(), model.IndexOf(app));

    // The other direction: collapsing in the view is written back to the row in the tree.
    view.collapse(model.IndexOf(projects));
    QVERIFY(!projects->Expanded());
  }

  // Failing column functions are logged as warnings under the view's handler
  // name, once per kind until the next reset, and never pop a box.
  void failuresAreLoggedUnderTheViewsName() {
    QTemporaryDir folder;
    // The working directory is kept and put back at the end, before the temporary folder is
    // removed, so later tests start where this one did.
    const QString cwd = QDir::currentPath();
    SetProgramFolder(folder.path().toStdString());
    RecordingMemo memo;
    SetUiHooks(&memo);
    {
      // Declared before the tree and the model, so it outlives both, as the tree holds a pointer
      // to it. The memo lies outside the block and outlives all three.
      TKVDisplay display;
      display.FWriteToFile = false;
      display.DebugList = &memo;
      display.FDebugShow = true;
      auto tree = MakeTree();
      tree->SetDisplay(&display);
      tree->SetHandlerName("vstLocal");
      tree->LevelOf = [](const TkvReportRow& r) {
        if (R(r).Name == "broken") throw std::runtime_error("no level");
        return R(r).Level;
      };
      // "Units" and "broken" are the two top-level rows, so sorting that level has to compare them
      // and runs into the throw.
      tree->Columns[2].Compare = [](const TkvReportRow& a, const TkvReportRow& b) {
        if (R(a).Name == "broken" || R(b).Name == "broken") throw std::runtime_error("no order");
        return R(a).Lines - R(b).Lines;
      };
      AddUnits(*tree);
      Add(*tree, nullptr, {"broken", 0, 1, 0});
      TkvReportTreeModel model(tree.get());
      const QModelIndex broken = model.index(1, 0);
      // Three rounds ask for the same failing text and level, yet each kind may be logged just
      // once.
      for (int paint = 0; paint < 3; ++paint) {
        QVERIFY(!broken.data().isValid());
        QVERIFY(!broken.data(Qt::ForegroundRole).isValid());
      }
      tree->HeaderClick(2);
      QCoreApplication::processEvents();
      const QStringList expected = {"vstLocalCompareNodes: no order", "vstLocalGetText: no text",
                                    "vstLocalPaintText: no level"};
      QStringList logged;
      for (const QString& line : memo.Lines) {
        QVERIFY2(line.contains("[Warning] "), qPrintable(line));
        // Skips the 10 characters of "[Warning] " and whatever stands before them, leaving the
        // handler name, the failing step and the exception's text.
        logged << line.mid(line.indexOf("[Warning] ") + 10);
      }
      // Sorted because the failures happen in another order than the expected list: text, then
      // level, then comparison.
      logged.sort();
      QCOMPARE(logged, expected);
      QVERIFY(memo.Boxes.isEmpty());
      display.DebugList = nullptr;
    }
    SetUiHooks(nullptr);
    SetProgramFolder("");
    QDir::setCurrent(cwd);
  }

  // A bar cell: the edge and core colours across its share of the cell, sky
  // blue on a selected row.
  void barCellsDrawTheirBar() {
    auto tree = MakeTree();
    // The share of the cell to fill: b.pas has 20 lines, and 20 / 40.0 gives 0.5. Dividing by a
    // floating-point number keeps the fraction.
    tree->Columns[2].BarOf = [](const TkvReportRow& r) { return R(r).Lines / 40.0; };
    tree->Columns[2].BarOuter = {179, 255, 102};
    tree->Columns[2].BarInner = {221, 255, 187};
    TkvReportRow* units = AddUnits(*tree);
    tree->SetExpanded(units, true);
    TkvReportTreeModel model(tree.get());
    QTreeView view;
    view.resize(600, 300);
    AttachReportTree(&view, &model);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    view.header()->resizeSection(2, 200);
    const QModelIndex b = model.index(0, 2, model.index(0, 0));  // 20 of 40: half the cell
    QVERIFY(model.headerData(2, Qt::Horizontal, TkvReportTreeModel::BarRole).toBool());
    QVERIFY(!model.headerData(1, Qt::Horizontal, TkvReportTreeModel::BarRole).toBool());

    // Grabs the viewport anew on each call, so a pixel read after the selection shows the selected
    // row. x counts from the cell's left edge, at half its height.
    const auto pixel = [&](int x) {
      const QRect cell = view.visualRect(b);
      const QImage image = view.viewport()->grab().toImage();
      return QColor(image.pixel(cell.left() + x, cell.center().y()));
    };
    const int width = view.visualRect(b).width();
    QCOMPARE(pixel(0), QColor(179, 255, 102));
    // Four pixels either side of the middle leave room for the bar's edge and for rounding: the
    // left one must be core colour and the right one must not.
    QCOMPARE(pixel(width / 2 - 4), QColor(221, 255, 187));
    QVERIFY(pixel(width / 2 + 4) != QColor(221, 255, 187));
    view.selectionModel()->select(b, QItemSelectionModel::Select | QItemSelectionModel::Rows);
    QCOMPARE(pixel(2), QColor(166, 202, 240));
  }

  // Columns take their content's width, the static text included, until the
  // user drags one.
  void columnsFitTheirContentUntilResizedByHand() {
    auto tree = MakeTree();
    TkvReportTreeModel model(tree.get());
    QTreeView view;
    view.resize(300, 200);
    AttachReportTree(&view, &model);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    const QString name = QStringLiteral("a rather long unit name for its column.pas");
    tree->BeginUpdate();
    Add(*tree, nullptr, {name.toStdString(), 7, 0, 12});
    tree->EndUpdate();
    QHeaderView* header = view.header();
    // Retries for a while, since the width need not be fitted by the time EndUpdate returns. The
    // bound includes " [12]", so fitting the name alone is not enough.
    QTRY_VERIFY(header->sectionSize(0) >
                view.fontMetrics().horizontalAdvance(name + QStringLiteral(" [12]")));

    // Pressing at the section's right edge and releasing later frames resizeSection as a drag by
    // the user, which sets it apart from the view's own fitting.
    QTest::mousePress(header->viewport(), Qt::LeftButton, {}, QPoint(header->sectionSize(0), 5));
    header->resizeSection(0, 60);
    QTest::mouseRelease(header->viewport(), Qt::LeftButton, {}, QPoint(60, 5));
    tree->BeginUpdate();
    Add(*tree, nullptr, {name.toStdString() + " and more", 7, 0, 0});
    tree->EndUpdate();
    // The width is expected not to change, so there is no condition to wait for. The short wait
    // gives a delayed fit the chance to happen and be noticed.
    QTest::qWait(20);
    QCOMPARE(header->sectionSize(0), 60);
  }

  void presentsALargeTree() {
    constexpr int kRows = 100000;
    auto tree = MakeTree();
    // One update around all the additions, so they are handled as a single change and not as
    // 100001.
    tree->BeginUpdate();
    TkvReportRow* top = Add(*tree, nullptr, {"Units", 0, 0, kRows});
    for (int i = 0; i < kRows; ++i)
      Add(*tree, top, {std::string("u").append(std::to_string(i)), i, 2, 0});
    tree->SetExpanded(top, true);
    tree->EndUpdate();
    TkvReportTreeModel model(tree.get());
    QTreeView view;
    view.resize(600, 400);
    AttachReportTree(&view, &model);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));

    const QModelIndex heading = model.index(0, 0);
    QCOMPARE(model.rowCount(heading), kRows);
    QVERIFY(view.isExpanded(heading));
    const QModelIndex last = model.index(kRows - 1, 2, heading);
    // Row i carries i as its line count, so the last of the 100000 rows must show 99999.
    QCOMPARE(last.data().toString(), QString::number(kRows - 1));
    QCOMPARE(model.parent(last), heading);
    view.scrollTo(last);
    QVERIFY(view.visualRect(last).isValid());
  }
};

// Supplies main with a QApplication, which the views need. The moc output is included below
// because the Q_OBJECT class is defined in a source file and not in a header.
QTEST_MAIN(ReportTreeModelTest)
#include "ReportTreeModel_test.moc"
