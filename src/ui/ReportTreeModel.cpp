/*
 * Feeds a report tree's rows to a Qt view straight from the tree, paints them and keeps view and
 * tree in step. The tree announces a change with TreeAboutToChange and ends it with TreeChanged;
 * the model turns the pair into one model reset and answers as empty in between. The modelReset
 * signal then makes ApplyTreeState put the sort indicator, expansion and focus back from the tree,
 * and TkvColumnFitter size the columns. In the other direction, header clicks and expansion in the
 * view are passed to the tree, which holds the state that outlives a reset.
 */
#include "ui/ReportTreeModel.h"

#include <QApplication>
#include <QColor>
#include <QEvent>
#include <QFont>
#include <QFontMetrics>
#include <QHeaderView>
#include <QPainter>
#include <QStringDecoder>
#include <QTimer>
#include <QTreeView>

#include <algorithm>
#include <exception>

#include "log/KvDisplay.h"

namespace korvane {

namespace {

QColor ToColor(const TkvRgb& aRgb) {
  return QColor(aRgb.R, aRgb.G, aRgb.B);
}

Qt::Alignment ToAlignment(TkvAlign aAlign) {
  switch (aAlign) {
    case TkvAlign::Center:
      return Qt::AlignHCenter | Qt::AlignVCenter;
    case TkvAlign::Right:
      return Qt::AlignRight | Qt::AlignVCenter;
    case TkvAlign::Left:
      break;
  }
  return Qt::AlignLeft | Qt::AlignVCenter;
}

// Without a tree or a display the message is dropped silently, so callers need no check of their
// own.
void Log(const TkvReportTree* aTree, const std::string& aMessage, DISPLAY_TYPE aType) {
  TKVDisplay* display = aTree ? aTree->Display() : nullptr;
  if (display && display->Passes(aType)) display->Display(aMessage, aType);
}

void LogError(const TkvReportTree* aTree, const std::string& aMessage) {
  Log(aTree, aMessage, DISPLAY_TYPE::dsError);
}

// Roles that style a cell rather than give its text.
bool IsPaintRole(int aRole) {
  // Decides which failure flag and which log prefix ReportFailure uses; roles not listed, such as
  // the tooltip and the alignment, count as text.
  switch (aRole) {
    case Qt::ForegroundRole:
    case Qt::FontRole:
    case TkvReportTreeModel::StaticColorRole:
    case TkvReportTreeModel::BarRole:
    case TkvReportTreeModel::BarOuterRole:
    case TkvReportTreeModel::BarInnerRole:
      return true;
    default:
      return false;
  }
}

}  // namespace

QString FromCoreText(const std::string& aText) {
  // Source files are read as bytes; text that is not UTF-8 is taken as Latin-1
  // so that names from 8-bit sources still show their letters.
  const auto size = static_cast<qsizetype>(aText.size());
  // Stateless makes a sequence cut off at the end of the text an error instead of a remainder kept
  // for a next call. One bad byte turns the whole text to Latin-1: a text ending in a lone 0xC3
  // shows that byte as "Ã".
  QStringDecoder decoder(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
  QString text = decoder.decode(QByteArrayView(aText.data(), size));
  return decoder.hasError() ? QString::fromLatin1(aText.data(), size) : text;
}

TkvReportTreeModel::TkvReportTreeModel(TkvReportTree* aTree, QObject* aParent)
    : QAbstractItemModel(aParent) {
  SetTree(aTree);
}

// Unregisters the model so that the tree does not notify a destroyed listener. This dereferences
// FTree, so the tree must still exist here.
TkvReportTreeModel::~TkvReportTreeModel() {
  if (FTree) FTree->SetListener(nullptr);
}

void TkvReportTreeModel::SetTree(TkvReportTree* aTree) {
  // When the old tree is in the middle of an update, TreeAboutToChange has already begun the
  // reset. Only the end is then issued, so Qt sees one matched pair, and the old tree, being
  // detached, can no longer deliver its own TreeChanged.
  if (!FResetting) beginResetModel();
  if (FTree) FTree->SetListener(nullptr);
  FTree = aTree;
  FColumns = FTree ? FTree->DisplayOrder() : std::vector<size_t>();
  if (FTree) FTree->SetListener(this);
  FResetting = false;
  FTextFailureReported = FPaintFailureReported = false;
  endResetModel();
}

void TkvReportTreeModel::TreeAboutToChange(const TkvReportTree&) {
  if (FResetting) return;
  // Raised before beginResetModel, so slots that run on modelAboutToBeReset already find an empty
  // model. A second announcement before the end returns above and does not open another reset.
  FResetting = true;
  beginResetModel();
}

void TkvReportTreeModel::TreeChanged(const TkvReportTree&) {
  // A listener attached in the middle of an update hears only the end.
  if (!FResetting) beginResetModel();
  FColumns = FTree ? FTree->DisplayOrder() : std::vector<size_t>();
  // Must be cleared before endResetModel: its modelReset signal runs ApplyTreeState, which would
  // get only invalid indexes while the flag is up. The columns are read again before that for the
  // same reason.
  FResetting = false;
  FTextFailureReported = FPaintFailureReported = false;
  endResetModel();
}

TkvReportRow* TkvReportTreeModel::RowAt(const QModelIndex& aIndex) const {
  // An index that a view still holds during a reset also gives nullptr, so data() and parent() do
  // not follow its stale pointer.
  if (!aIndex.isValid() || FResetting) return nullptr;
  return static_cast<TkvReportRow*>(aIndex.internalPointer());
}

QModelIndex TkvReportTreeModel::IndexOf(const TkvReportRow* aRow, int aColumn) const {
  // The root has no parent and so no index. A column of -1, as ModelColumn gives for a hidden
  // column, ends here too.
  if (!aRow || !aRow->Parent() || FResetting || aColumn < 0 || aColumn >= columnCount()) return {};
  return createIndex(aRow->Index(), aColumn, const_cast<TkvReportRow*>(aRow));
}

int32_t TkvReportTreeModel::TreeColumn(int aColumn) const {
  if (aColumn < 0 || static_cast<size_t>(aColumn) >= FColumns.size())
    return TkvReportTree::kNoColumn;
  return static_cast<int32_t>(FColumns[static_cast<size_t>(aColumn)]);
}

// The inverse of TreeColumn. With FColumns {0, 2, 3}, tree column 2 is model column 1 and tree
// column 1, being hidden, gives -1. Negative input is refused separately because the cast to
// size_t makes it a huge number.
int TkvReportTreeModel::ModelColumn(int32_t aTreeColumn) const {
  const auto found = std::find(FColumns.begin(), FColumns.end(), static_cast<size_t>(aTreeColumn));
  return aTreeColumn < 0 || found == FColumns.end() ? -1
                                                    : static_cast<int>(found - FColumns.begin());
}

// Reads the pointer without RowAt's checks: index() and rowCount() rule out a missing tree and an
// open reset before they call it.
const TkvReportRow* TkvReportTreeModel::ParentRow(const QModelIndex& aParent) const {
  return aParent.isValid() ? static_cast<const TkvReportRow*>(aParent.internalPointer())
                           : FTree->Root();
}

QModelIndex TkvReportTreeModel::index(int aRow, int aColumn, const QModelIndex& aParent) const {
  if (!FTree || FResetting || aRow < 0 || aColumn < 0 || aColumn >= columnCount()) return {};
  // Children hang under column 0 only; rowCount() answers 0 for the other columns, and the two
  // must agree.
  if (aParent.isValid() && aParent.column() != 0) return {};
  const TkvReportRow* parent = ParentRow(aParent);
  if (static_cast<size_t>(aRow) >= parent->ChildCount()) return {};
  return createIndex(aRow, aColumn, parent->Child(static_cast<size_t>(aRow)));
}

QModelIndex TkvReportTreeModel::parent(const QModelIndex& aChild) const {
  const TkvReportRow* row = RowAt(aChild);
  TkvReportRow* parent = row ? row->Parent() : nullptr;
  // The invisible root is the only row without a parent of its own.
  if (!parent || !parent->Parent()) return {};
  // Column 0 whatever the child's column, because that is the one under which index() hands out
  // children.
  return createIndex(parent->Index(), 0, parent);
}

int TkvReportTreeModel::rowCount(const QModelIndex& aParent) const {
  if (!FTree || FResetting || (aParent.isValid() && aParent.column() != 0)) return 0;
  return static_cast<int>(ParentRow(aParent)->ChildCount());
}

int TkvReportTreeModel::columnCount(const QModelIndex&) const {
  return static_cast<int>(FColumns.size());
}

QVariant TkvReportTreeModel::data(const QModelIndex& aIndex, int aRole) const {
  const TkvReportRow* row = RowAt(aIndex);
  if (!row || !FTree || aIndex.column() >= columnCount()) return {};
  // The tree's column functions may throw, and Qt does not support exceptions passing through its
  // event and paint code. A failing cell therefore comes out empty and is reported.
  try {
    return RowData(*row, aIndex.column(), aRole);
  } catch (const std::exception& e) {
    ReportFailure(aRole, e.what());
  }
  return {};
}

// Expects a tree, no open reset and a column already checked against FColumns, as data() ensures.
QVariant TkvReportTreeModel::RowData(const TkvReportRow& aRow, int aColumn, int aRole) const {
  const size_t column = FColumns[static_cast<size_t>(aColumn)];
  switch (aRole) {
    case Qt::DisplayRole:
      return FromCoreText(FTree->CellText(aRow, column));
    case StaticTextRole:
      // The test is on the tree's column, so the static text stays with tree column 0 wherever
      // that column is displayed.
      return column == 0 ? FromCoreText(FTree->StaticText(aRow)) : QString();
    case StaticColorRole:
      return ToColor(FTree->StaticColor);
    case Qt::ToolTipRole: {
      const std::string hint = FTree->Hint(aRow);
      return hint.empty() ? QVariant() : QVariant(FromCoreText(hint));
    }
    case BarRole: {
      const double share = FTree->CellBar(aRow, column);
      // Only a negative share means no bar. A share of 0 is a valid value, so the delegate still
      // takes the bar path and draws the text over an empty bar.
      return share < 0 ? QVariant() : QVariant(share);
    }
    case BarOuterRole:
      return ToColor(FTree->Columns[column].BarOuter);
    case BarInnerRole:
      return ToColor(FTree->Columns[column].BarInner);
    case Qt::TextAlignmentRole:
      return static_cast<int>(ToAlignment(FTree->Columns[column].Alignment));
    case Qt::ForegroundRole:
    case Qt::FontRole: {
      const TkvRowStyle style = FTree->StyleOf(aRow);
      // An invalid value leaves the view's own font and colour in force; Color and Bold are then
      // ignored.
      if (style.NormalFont) return {};
      if (aRole == Qt::ForegroundRole) return ToColor(style.Color);
      QFont font;
      font.setBold(style.Bold);
      return font;
    }
    default:
      return {};
  }
}

QVariant TkvReportTreeModel::headerData(int aSection, Qt::Orientation aOrientation,
                                        int aRole) const {
  const int32_t column = TreeColumn(aSection);
  // Sections without a tree column behind them get Qt's default header, which numbers them.
  if (!FTree || aOrientation != Qt::Horizontal || column < 0)
    return QAbstractItemModel::headerData(aSection, aOrientation, aRole);
  const TkvReportColumn& header = FTree->Columns[static_cast<size_t>(column)];
  if (aRole == Qt::DisplayRole) return FromCoreText(header.Header);
  if (aRole == Qt::TextAlignmentRole) return static_cast<int>(ToAlignment(header.Alignment));
  if (aRole == BarRole) return static_cast<bool>(header.BarOf);
  if (aRole == WidthSampleRole) return FromCoreText(header.WidthSample);
  return {};
}

void TkvReportTreeModel::ReportFailure(int aRole, const std::string& aMessage) const {
  const bool paint = IsPaintRole(aRole);
  bool& reported = paint ? FPaintFailureReported : FTextFailureReported;
  if (reported || !FTree) return;
  // Set before the message is queued, so the other failing cells of the same paint do not queue
  // more.
  reported = true;
  // Built now, while the failing tree is at hand. The queued call logs through the tree set by
  // then, or drops the text if there is none, and does not run once the model is destroyed.
  const std::string text = FTree->HandlerName() + (paint ? "PaintText: " : "GetText: ") + aMessage;
  // Logging yields to the event loop, which must not happen inside a paint.
  QTimer::singleShot(0, this, [this, text] { Log(FTree, text, DISPLAY_TYPE::dsWarning); });
}

void TkvReportTreeDelegate::paint(QPainter* aPainter, const QStyleOptionViewItem& aOption,
                                  const QModelIndex& aIndex) const {
  if (const QVariant bar = aIndex.data(TkvReportTreeModel::BarRole); bar.isValid()) {
    PaintBarCell(aPainter, aOption, aIndex, bar.toDouble());
    return;
  }
  QStyledItemDelegate::paint(aPainter, aOption, aIndex);
  const QString extra = aIndex.data(TkvReportTreeModel::StaticTextRole).toString();
  if (extra.isEmpty()) return;
  QStyleOptionViewItem option(aOption);
  initStyleOption(&option, aIndex);
  const QWidget* widget = option.widget;
  const QStyle* style = widget ? widget->style() : QApplication::style();
  const QRect textRect = style->subElementRect(QStyle::SE_ItemViewItemText, &option, widget);
  // Qt's common style insets item text by the same amount, so this finds where the cell's text
  // really starts.
  const int margin = style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, widget) + 1;
  // With a text rectangle starting at 20, a margin of 3 and 60 pixels for the text and its space,
  // the static text starts at 83.
  const int left = textRect.left() + margin +
                   QFontMetrics(option.font).horizontalAdvance(option.text + QLatin1Char(' '));
  // The cell's own text already fills the column, so no room is left for the static text.
  if (left >= textRect.right()) return;
  aPainter->save();
  aPainter->setFont(option.font);
  aPainter->setPen(aIndex.data(TkvReportTreeModel::StaticColorRole).value<QColor>());
  aPainter->drawText(QRect(left, textRect.top(), textRect.right() - left, textRect.height()),
                     Qt::AlignLeft | Qt::AlignVCenter, extra);
  aPainter->restore();
}

void TkvReportTreeDelegate::PaintBarCell(QPainter* aPainter, const QStyleOptionViewItem& aOption,
                                         const QModelIndex& aIndex, double aShare) const {
  QStyleOptionViewItem option(aOption);
  initStyleOption(&option, aIndex);
  const QWidget* widget = option.widget;
  const QStyle* style = widget ? widget->style() : QApplication::style();
  const bool selected = option.state & QStyle::State_Selected;
  QString text = option.text;
  // Taken out so that the style draws the background alone; the text has to come after the bar, or
  // the bar would cover it.
  option.text.clear();
  aPainter->save();
  // The selected bar and its blue text stand on the plain background, where
  // the selection colour would swallow them.
  if (selected)
    aPainter->fillRect(option.rect, option.palette.base());
  else
    style->drawControl(QStyle::CE_ItemViewItem, &option, aPainter, widget);

  // One pixel less at top and bottom keeps the bars of neighbouring rows apart.
  const QRect cell = option.rect.adjusted(0, 1, 0, -1);
  // The share is clamped and the result cut to whole pixels: in a cell 200 wide, 0.25 gives 50,
  // 1.4 gives 200, and 0.004 gives 0, which draws no bar.
  const int width = static_cast<int>(cell.width() * std::clamp(aShare, 0.0, 1.0));
  if (width > 0) {
    const QColor sky = ToColor(kSkyBlue);
    const QRect outer(cell.left(), cell.top(), width, cell.height());
    aPainter->fillRect(
        outer, selected ? sky : aIndex.data(TkvReportTreeModel::BarOuterRole).value<QColor>());
    // Filling one pixel further in leaves the outer colour standing as the edge; on a selected row
    // both fills are the same colour and the bar looks solid.
    aPainter->fillRect(
        outer.adjusted(1, 1, -1, -1),
        selected ? sky : aIndex.data(TkvReportTreeModel::BarInnerRole).value<QColor>());
  }

  // Put back before the style is asked for the text rectangle, which it works out from the
  // option's contents.
  option.text = text;
  const QRect textRect = style->subElementRect(QStyle::SE_ItemViewItemText, &option, widget);
  QFont font = option.font;
  if (selected) {
    font.setBold(true);
    text.prepend(QLatin1Char(' '));
    aPainter->setPen(ToColor(kBlue));
  } else {
    // initStyleOption has already put the row's ForegroundRole colour into this palette, so styled
    // rows keep their colour on a bar.
    aPainter->setPen(option.palette.color(QPalette::Text));
  }
  aPainter->setFont(font);
  aPainter->drawText(textRect, static_cast<int>(option.displayAlignment), text);
  aPainter->restore();
}

// Adds the static text that paint() draws after the cell's text. Fitting a column to its content
// asks for this size, and without the addition that text would be cut off.
QSize TkvReportTreeDelegate::sizeHint(const QStyleOptionViewItem& aOption,
                                      const QModelIndex& aIndex) const {
  QSize size = QStyledItemDelegate::sizeHint(aOption, aIndex);
  const QString extra = aIndex.data(TkvReportTreeModel::StaticTextRole).toString();
  if (extra.isEmpty()) return size;
  QStyleOptionViewItem option(aOption);
  initStyleOption(&option, aIndex);
  size.rwidth() += QFontMetrics(option.font).horizontalAdvance(QLatin1Char(' ') + extra);
  return size;
}

namespace {

// Re-applies what a reset loses in the view: the tree column, the sort
// indicator, the expanded rows and the focused row.
void ApplyTreeState(QTreeView* aView, const TkvReportTreeModel* aModel) {
  const TkvReportTree* tree = aModel->Tree();
  QHeaderView* header = aView->header();
  if (!tree) {
    header->setSortIndicator(-1, Qt::AscendingOrder);
    return;
  }
  // If tree column 0 is hidden, ModelColumn gives -1 and the branches move to the first visible
  // column.
  aView->setTreePosition(std::max(aModel->ModelColumn(0), 0));
  // A hidden sort column becomes -1, for which the header shows no indicator.
  header->setSortIndicator(aModel->ModelColumn(tree->SortColumn()),
                           tree->SortDirection() == TkvSortDirection::Ascending
                               ? Qt::AscendingOrder
                               : Qt::DescendingOrder);
  // The walk uses its own stack and also goes below collapsed rows, so an expanded row inside a
  // collapsed one is already open when the user opens the outer one.
  std::vector<const TkvReportRow*> pending(tree->Root()->Children().begin(),
                                           tree->Root()->Children().end());
  while (!pending.empty()) {
    const TkvReportRow* row = pending.back();
    pending.pop_back();
    if (row->ChildCount() == 0) continue;
    // This emits expanded(), and the handler from AttachReportTree writes the same state to the
    // tree again, which changes nothing there.
    if (row->Expanded()) aView->expand(aModel->IndexOf(row));
    pending.insert(pending.end(), row->Children().begin(), row->Children().end());
  }
  // Done after the expansion, when the rows have their final places. scrollTo opens collapsed
  // parents of the focused row, and that is written back to the tree as well.
  if (const QModelIndex focused = aModel->IndexOf(tree->FocusedRow()); focused.isValid()) {
    aView->setCurrentIndex(focused);
    aView->scrollTo(focused);
  }
}

// Sizes a view's columns to their content after each reset, until the user
// drags a column edge; a hidden view is sized when it is shown, so that
// views on tabs nobody looks at cost nothing.
class TkvColumnFitter : public QObject {
 public:
  // Rows measured around the visible ones: enough for what the user sees
  // and scrolls to next, cheap enough to run on every progress tick.
  static constexpr int kFitRows = 200;

  explicit TkvColumnFitter(QTreeView* aView) : QObject(aView), FView(aView) {
    aView->header()->setResizeContentsPrecision(kFitRows);
    // The view is watched for being shown, the header's viewport for mouse presses, which reach
    // the viewport and not the header itself.
    aView->installEventFilter(this);
    aView->header()->viewport()->installEventFilter(this);
    // Fit()'s own resizing emits this signal too; only a resize while the button is held on the
    // header counts as the user's.
    connect(aView->header(), &QHeaderView::sectionResized, this, [this] {
      if (FDragging) FUserSized = true;
    });
    // Resets come in bursts while the builders run: one fit per burst.
    FTimer.setSingleShot(true);
    // An interval of 0 fires when control returns to the event loop, and starting a timer that is
    // already waiting does not add a second fit.
    FTimer.setInterval(0);
    connect(&FTimer, &QTimer::timeout, this, [this] { Fit(); });
  }

  void Request() {
    if (FUserSized) return;
    if (FView->isVisible())
      FTimer.start();
    else
      FPending = true;
  }

 protected:
  bool eventFilter(QObject* aWatched, QEvent* aEvent) override {
    switch (aEvent->type()) {
      case QEvent::Show:
        // The filter runs before the view has handled the event itself, so the fit is left to the
        // timer.
        if (aWatched == FView && FPending) FTimer.start();
        break;
      case QEvent::MouseButtonPress:
        // A press on the header is not yet a resize; without a sectionResized before the release,
        // automatic sizing goes on.
        FDragging = aWatched != FView;
        break;
      case QEvent::MouseButtonRelease:
        FDragging = false;
        break;
      default:
        break;
    }
    return false;
  }

 private:
  void Fit() {
    FPending = false;
    QAbstractItemModel* model = FView->model();
    // An empty model leaves the widths alone; the reset that brings rows asks for a new fit.
    if (FUserSized || !model || model->rowCount() == 0) return;
    QHeaderView* header = FView->header();
    for (int column = 0; column < model->columnCount(); ++column) {
      // The steps after this one only widen. A bar column with content 64 wide goes to 100, and a
      // sample 120 wide with its margin of 16 then takes it to 136.
      FView->resizeColumnToContents(column);
      if (model->headerData(column, Qt::Horizontal, TkvReportTreeModel::BarRole).toBool())
        header->resizeSection(column, std::max(header->sectionSize(column), kBarColumnWidth));
      // Rows below collapsed headings are not measured; a sample of their
      // widest text keeps the column wide enough for them.
      const QString sample =
          model->headerData(column, Qt::Horizontal, TkvReportTreeModel::WidthSampleRole).toString();
      if (!sample.isEmpty())
        header->resizeSection(
            column, std::max(header->sectionSize(column),
                             FView->fontMetrics().horizontalAdvance(sample) + kSampleMargin));
    }
  }

  QTreeView* FView;
  QTimer FTimer;
  bool FPending = false;
  bool FDragging = false;
  // Not cleared again: one resize by hand ends automatic sizing for the life of the fitter.
  bool FUserSized = false;
};

void SetRowExpanded(TkvReportTreeModel* aModel, const QModelIndex& aIndex, bool aExpanded) {
  // RowAt gives nullptr during a reset, so signals arriving then leave the tree's expansion
  // untouched.
  if (TkvReportRow* row = aModel->RowAt(aIndex)) aModel->Tree()->SetExpanded(row, aExpanded);
}

}  // namespace

void AttachReportTree(QTreeView* aView, TkvReportTreeModel* aModel, bool aFitColumns) {
  aView->setModel(aModel);
  // A view does not own its delegate, so the delegate gets the view as its parent to be deleted
  // with it.
  aView->setItemDelegate(new TkvReportTreeDelegate(aView));
  aView->setUniformRowHeights(true);
  aView->setSortingEnabled(false);  // the tree sorts itself
  QHeaderView* header = aView->header();
  header->setSectionsClickable(true);
  header->setSortIndicatorShown(true);
  QObject::connect(header, &QHeaderView::sectionClicked, aModel, [aModel](int aSection) {
    const int32_t column = aModel->TreeColumn(aSection);
    if (!aModel->Tree() || column < 0) return;
    try {
      aModel->Tree()->HeaderClick(column);
    } catch (const std::exception& e) {
      LogError(aModel->Tree(), "HeaderClick: " + std::string(e.what()));
    }
  });
  // As the view's child the fitter lives as long as the view, so the handlers below can hold the
  // bare pointer. It is null when the caller sets the widths.
  auto* fitter = aFitColumns ? new TkvColumnFitter(aView) : nullptr;
  // Must come after setModel: slots run in the order they were connected, so the view first drops
  // its old state and then gets the tree's. Expansion is applied before the fit is requested, so
  // the rows it opens are measured too.
  QObject::connect(aModel, &QAbstractItemModel::modelReset, aView, [aView, aModel, fitter] {
    try {
      ApplyTreeState(aView, aModel);
      if (fitter) fitter->Request();
    } catch (const std::exception& e) {
      LogError(aModel->Tree(), "ApplyTreeState: " + std::string(e.what()));
    }
  });
  QObject::connect(aView, &QTreeView::expanded, aModel,
                   [aModel, fitter](const QModelIndex& aIndex) {
                     SetRowExpanded(aModel, aIndex, true);
                     if (fitter) fitter->Request();  // rows that were hidden may be wider
                   });
  QObject::connect(aView, &QTreeView::collapsed, aModel,
                   [aModel](const QModelIndex& aIndex) { SetRowExpanded(aModel, aIndex, false); });
  // The tree was set in the model before the handlers were connected, so its present state is
  // applied once by hand.
  ApplyTreeState(aView, aModel);
  if (fitter) fitter->Request();
}

}  // namespace korvane
