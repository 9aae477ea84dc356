#pragma once

#include <QAbstractItemModel>
#include <QStyledItemDelegate>

#include <string>
#include <vector>

#include "analysis/ReportTree.h"

class QTreeView;

namespace korvane {

// Presents a core report tree to Qt views without copying rows: every index
// carries its TkvReportRow* as internal pointer, so a tree of any size costs
// only what the view shows.
//
// Columns are the tree's visible columns in display order (model column n is
// tree column TreeColumn(n)). DisplayRole gives the cell text, ForegroundRole
// and FontRole the row's style (nothing for rows in the normal font),
// TextAlignmentRole the column's alignment. The text drawn after the main
// column's text (the tree's column 0) comes through StaticTextRole and
// StaticColorRole, the row's hint through ToolTipRole, a cell's bar through
// the Bar roles (BarRole in the header tells a column that draws bars);
// TkvReportTreeDelegate paints both.
//
// A failing column function is logged at dsWarning under the tree's handler
// name: "<name>GetText: " for texts, "<name>PaintText: " for styles and bars,
// once per kind and reset, since every paint would meet it again.
//
// The model registers itself as the tree's listener and resets itself around
// every change of the tree (a build, a sort, a clear), and reads the column
// layout again on each reset. The tree must outlive the model or be replaced
// with SetTree() first. UI thread only.
class TkvReportTreeModel : public QAbstractItemModel, private TkvReportTreeListener {
  Q_OBJECT

 public:
  enum Role {
    StaticTextRole = Qt::UserRole + 1,  // QString, empty for none
    StaticColorRole,                    // QColor of the static text
    BarRole,          // double: the share of the cell its bar covers; invalid for none
    BarOuterRole,     // QColor of the bar's edge
    BarInnerRole,     // QColor of the bar's core
    WidthSampleRole,  // header: QString the column is at least as wide as
  };

  explicit TkvReportTreeModel(TkvReportTree* aTree, QObject* aParent = nullptr);
  ~TkvReportTreeModel() override;

  TkvReportTree* Tree() const { return FTree; }
  // Presents another tree (nullptr for none); the old one is let go.
  void SetTree(TkvReportTree* aTree);

  // The row of an index; nullptr for the invalid index.
  TkvReportRow* RowAt(const QModelIndex& aIndex) const;
  // The index of a row in the model column; invalid for nullptr or the root.
  QModelIndex IndexOf(const TkvReportRow* aRow, int aColumn = 0) const;
  // Tree column of a model column, or TkvReportTree::kNoColumn.
  int32_t TreeColumn(int aColumn) const;
  // Model column of a tree column, or -1 when that column is hidden.
  int ModelColumn(int32_t aTreeColumn) const;

  QModelIndex index(int aRow, int aColumn, const QModelIndex& aParent = {}) const override;
  QModelIndex parent(const QModelIndex& aChild) const override;
  int rowCount(const QModelIndex& aParent = {}) const override;
  int columnCount(const QModelIndex& aParent = {}) const override;
  QVariant data(const QModelIndex& aIndex, int aRole = Qt::DisplayRole) const override;
  QVariant headerData(int aSection, Qt::Orientation aOrientation,
                      int aRole = Qt::DisplayRole) const override;

 private:
  void TreeAboutToChange(const TkvReportTree& aTree) override;
  void TreeChanged(const TkvReportTree& aTree) override;
  const TkvReportRow* ParentRow(const QModelIndex& aParent) const;
  QVariant RowData(const TkvReportRow& aRow, int aColumn, int aRole) const;
  // Logs a failing column function once per kind and reset, after the
  // paint that met it.
  void ReportFailure(int aRole, const std::string& aMessage) const;

  TkvReportTree* FTree = nullptr;
  std::vector<size_t> FColumns;
  // Between the tree's two notifications rows may already be gone, so the
  // model answers as if it were empty.
  bool FResetting = false;
  mutable bool FTextFailureReported = false;
  mutable bool FPaintFailureReported = false;
};

// Paints a report cell and, in the main column, the static text after it. A
// cell with a bar gets the bar under its text; on a selected row the bar is
// sky blue and its text " " + text in bold blue, on the plain background.
class TkvReportTreeDelegate : public QStyledItemDelegate {
  Q_OBJECT

 public:
  using QStyledItemDelegate::QStyledItemDelegate;
  void paint(QPainter* aPainter, const QStyleOptionViewItem& aOption,
             const QModelIndex& aIndex) const override;
  QSize sizeHint(const QStyleOptionViewItem& aOption, const QModelIndex& aIndex) const override;

 private:
  void PaintBarCell(QPainter* aPainter, const QStyleOptionViewItem& aOption,
                    const QModelIndex& aIndex, double aShare) const;
};

// Sets up a view for a report tree model: the delegate, uniform rows, the
// main column as the tree column, clickable headers that sort through the
// tree (TkvReportTree::HeaderClick) with the sort indicator shown, and the
// tree's expansion and focused row applied after every reset. Expanding and
// collapsing in the view is written back to the tree. Columns are sized to
// their content (static text included, bar columns at least kBarColumnWidth
// wide, a column with a width sample at least as wide as it) after each reset and expansion until
// the user resizes one by hand; a hidden view is sized when it is shown. Without `aFitColumns` the
// widths are the caller's. The view must use no other model while this connection lives.
void AttachReportTree(QTreeView* aView, TkvReportTreeModel* aModel, bool aFitColumns = true);
inline constexpr int kBarColumnWidth = 100;
// Room beside a column's width sample for the cell's margins.
inline constexpr int kSampleMargin = 16;

// Core text (UTF-8, or 8-bit text as read from a source file, taken as
// Latin-1) as a QString.
QString FromCoreText(const std::string& aText);

}  // namespace korvane
