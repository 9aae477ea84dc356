/*
 * Supplies the item models and painting that show source and form lines in tree views: a flat
 * two-column table of lines, and trees over nodes that already exist elsewhere. The models copy no
 * lines or nodes. They hand out plain pointers, in the index or as integers under custom roles, so
 * the underlying data must stay alive and in place while a model is in use. The delegate turns
 * such an integer back into a line, walks its tokens, picks a style for each and draws them left
 * to right through a text run. Hit testing repeats the same measurements without painting, so both
 * must agree on font and text.
 */
#include "ui/FileViewModels.h"

#include <QFontMetrics>
#include <QPainter>

#include "analysis/CodeTree.h"
#include "forms/DFMExplorer.h"
#include "forms/DFMFile.h"
#include "pascal/source/PasFile.h"
#include "pascal/source/PasLine.h"

namespace korvane {

namespace {

const QColor kPlainText(255, 249, 240);
const QColor kCommentText(118, 231, 132);

// Shared by the flat table and the block tree. An empty variant leaves other roles and the
// vertical header to the view's defaults.
QVariant LineNumHeader(int aSection, Qt::Orientation aOrientation, int aRole) {
  if (aOrientation != Qt::Horizontal || aRole != Qt::DisplayRole) return {};
  return aSection == 0 ? QStringLiteral("Line Num") : QStringLiteral("Line Text");
}

}  // namespace

// Latin-1 maps each byte to exactly one character, so the conversion cannot fail and the string is
// as long as the view. The length is passed explicitly because a string_view need not end in a
// null.
QString TokenText(std::string_view aText) {
  return QString::fromLatin1(aText.data(), qsizetype(aText.size()));
}

TkvTextRun::TkvTextRun(QPainter* aPainter, const QRect& aRect, const QFont& aFont,
                       const QFont& aBold)
    : FPainter(aPainter), FRect(aRect), FFont(aFont), FBold(aBold), FX(aRect.left()) {}

void TkvTextRun::Draw(const QString& aText, const QColor& aColour, bool aBold,
                      const QColor& aBackground) {
  if (aText.isEmpty() || Full()) return;
  const QFont& font = aBold ? FBold : FFont;
  const int width = QFontMetrics(font).horizontalAdvance(aText);
  // The box runs from the current position to the right edge of the cell. QRect::right() is left +
  // width - 1, hence the + 1: with a cell at 10 of width 100, right() is 109, and at FX = 40 the
  // box is 70 wide, covering 40 to 109.
  const QRect box(FX, FRect.top(), FRect.right() - FX + 1, FRect.height());
  // Only the text's own width is filled, not the rest of the cell, and it must happen before the
  // text is drawn over it.
  if (aBackground.isValid())
    FPainter->fillRect(QRect(FX, FRect.top(), width, FRect.height()), aBackground);
  FPainter->setFont(font);
  FPainter->setPen(aColour);
  FPainter->drawText(box, Qt::AlignVCenter | Qt::AlignLeft, aText);
  // Advances by the width measured in the font just used, so a bold piece pushes the next one
  // further than a plain piece of the same text would.
  FX += width;
}

// Folds the lexer's token types into the few classes that the three style functions below
// distinguish. A type not listed here becomes Plain and gets their default colour.
TkvTokenClass TokenClass(int32_t aTType) {
  switch (aTType) {
    case tt::Word:
      return TkvTokenClass::Word;
    case tt::Quote:
    case tt::Addr:
    case tt::Ampersand:
      return TkvTokenClass::Literal;
    case tt::Number:
    case tt::Hex:
      return TkvTokenClass::Number;
    case tt::RemarkBrace:
    case tt::RemarkParen:
    case tt::RemarkLine:
      return TkvTokenClass::Comment;
    case tt::Directive:
    case tt::Directive2:
      return TkvTokenClass::Directive;
    default:
      return TkvTokenClass::Plain;
  }
}

TkvTokenStyle PasTokenStyle(const TkvPasToken& aToken) {
  const TkvTokenClass c = TokenClass(aToken.TType);
  // Validity outranks the class: a word that is not valid is drawn in the comment colour instead
  // of the bold word style. Directives alone keep a colour of their own here.
  if (!aToken.Valid())
    return {c == TkvTokenClass::Directive ? QColor(102, 205, 255) : kCommentText};
  switch (c) {
    case TkvTokenClass::Word:
      return {QColor(255, 224, 188), true};
    case TkvTokenClass::Literal:
    case TkvTokenClass::Comment:
      return {kCommentText};
    case TkvTokenClass::Number:
      return {QColor(255, 127, 170)};
    // Valid directives end up here too, so a directive is light blue when not valid and plain text
    // colour when valid.
    default:
      return {kPlainText};
  }
}

// Unlike the Pascal styles, validity plays no part, and directives share the colour of literals.
TkvTokenStyle DFMTokenStyle(const TkvDFMToken& aToken) {
  switch (TokenClass(aToken.TType)) {
    case TkvTokenClass::Word:
      return {QColor(255, 224, 188), true};
    case TkvTokenClass::Literal:
    case TkvTokenClass::Directive:
      return {QColor(127, 170, 255)};
    case TkvTokenClass::Comment:
      return {kCommentText};
    case TkvTokenClass::Number:
      return {QColor(255, 127, 170)};
    default:
      return {kPlainText};
  }
}

// A third palette over the same classes, with darker colours than the other two. Validity is not
// consulted.
TkvTokenStyle RefTokenStyle(const TkvPasToken& aToken) {
  switch (TokenClass(aToken.TType)) {
    case TkvTokenClass::Word:
      return {QColor(0, 0, 128), true};  // navy
    case TkvTokenClass::Literal:
    case TkvTokenClass::Number:
      return {QColor(Qt::blue)};
    case TkvTokenClass::Comment:
      return {QColor(0, 128, 0)};  // green
    case TkvTokenClass::Directive:
      return {QColor(0, 128, 128)};  // teal
    default:
      return {QColor(Qt::black)};
  }
}

QColor LineNumColour() {
  return QColor(253, 248, 153);
}

// ---- Lines view ----

TkvLinesModel::TkvLinesModel(const TkvLineList* aPasLines,
                             const std::vector<TkvDFMLine*>* aDFMLines, QObject* aParent)
    : QAbstractTableModel(aParent),
      FPasLines(aPasLines),
      FDFMLines(aDFMLines),
      FCount(int(aPasLines   ? aPasLines->size()
                 : aDFMLines ? aDFMLines->size()
                             : 0)) {}

// The cast turns a negative row into a huge number, so one comparison rejects both ends: row -1
// fails just as a row equal to the size does. The result is also null when the model was built on
// form lines.
const TkvPasLine* TkvLinesModel::PasLine(int aRow) const {
  return FPasLines && size_t(aRow) < FPasLines->size() ? (*FPasLines)[size_t(aRow)] : nullptr;
}

const TkvDFMLine* TkvLinesModel::DFMLine(int aRow) const {
  return FDFMLines && size_t(aRow) < FDFMLines->size() ? (*FDFMLines)[size_t(aRow)] : nullptr;
}

// The count is fixed at construction, so lines added to the list later do not appear. A valid
// parent has no rows, which keeps the table flat.
int TkvLinesModel::rowCount(const QModelIndex& aParent) const {
  return aParent.isValid() ? 0 : FCount;
}

int TkvLinesModel::columnCount(const QModelIndex&) const {
  return 2;
}

QString LineLabel(const TkvPasLine* aLine) {
  if (!aLine) return {};
  if (!aLine->FFile) return QString::number(aLine->LineNum + 1);
  return QString::fromStdString(aLine->FFile->LineLabel(aLine));
}

QVariant TkvLinesModel::data(const QModelIndex& aIndex, int aRole) const {
  if (!aIndex.isValid()) return {};
  const int row = aIndex.row();
  switch (aRole) {
    case Qt::DisplayRole:
      if (aIndex.column() == 0) {
        if (const TkvPasLine* line = PasLine(row)) return LineLabel(line);
        // Form lines have no label of their own and are numbered by position from 1.
        return row + 1;
      }
      if (const TkvPasLine* line = PasLine(row)) return TokenText(line->FullTextView());
      if (const TkvDFMLine* line = DFMLine(row)) return QString::fromStdString(line->FullText());
      return {};
    // The pointer travels through the variant as an integer for the delegate to cast back. It is 0
    // when the row has no Pascal line, which is what makes the delegate try the form line next.
    case PasLineRole:
      return quintptr(PasLine(row));
    case DFMLineRole:
      return quintptr(DFMLine(row));
    // Zero-based, unlike the number displayed in the first column.
    case LineNumRole:
      return row;
    default:
      return {};
  }
}

QVariant TkvLinesModel::headerData(int aSection, Qt::Orientation aOrientation, int aRole) const {
  return LineNumHeader(aSection, aOrientation, aRole);
}

// ---- Tree models ----

template <class TNode>
TkvNodeTreeModel<TNode>::TkvNodeTreeModel(const TNode* aRoot, QObject* aParent)
    : QAbstractItemModel(aParent), FRoot(aRoot) {}

template <class TNode>
const TNode* TkvNodeTreeModel<TNode>::Node(const QModelIndex& aIndex) const {
  // Qt uses an invalid index for the invisible root. The cast relies on index() and IndexOf()
  // storing a node of this same type in every index they create.
  return aIndex.isValid() ? static_cast<const TNode*>(aIndex.internalPointer()) : FRoot;
}

template <class TNode>
QModelIndex TkvNodeTreeModel<TNode>::index(int aRow, int aColumn,
                                           const QModelIndex& aParent) const {
  const TNode* parent = Node(aParent);
  if (aRow < 0 || size_t(aRow) >= parent->Children.size() || aColumn < 0 || aColumn > 1) return {};
  // The index stores the address of the child node itself, so it dangles if that node is destroyed
  // while a view still holds the index.
  return createIndex(aRow, aColumn, &*parent->Children[size_t(aRow)]);
}

template <class TNode>
QModelIndex TkvNodeTreeModel<TNode>::parent(const QModelIndex& aIndex) const {
  // Top-level nodes have the root as their parent, and IndexOf turns the root into an invalid
  // index, as Qt expects.
  return aIndex.isValid() ? IndexOf(Node(aIndex)->Parent) : QModelIndex();
}

template <class TNode>
QModelIndex TkvNodeTreeModel<TNode>::IndexOf(const TNode* aNode) const {
  if (!aNode || aNode == FRoot) return {};
  // Row must equal the node's position among its parent's Children; otherwise the view would find
  // a different node when it goes back down through index(). Column 0 is used because children
  // hang from that column only.
  return createIndex(aNode->Row, 0, aNode);
}

template <class TNode>
int TkvNodeTreeModel<TNode>::rowCount(const QModelIndex& aParent) const {
  // By Qt convention only the first column has children, so a parent index in column 1 reports
  // none.
  if (aParent.column() > 0) return 0;
  return int(Node(aParent)->Children.size());
}

template <class TNode>
int TkvNodeTreeModel<TNode>::columnCount(const QModelIndex&) const {
  return 2;
}

// The member templates are defined in this source file, so each node type used elsewhere must be
// instantiated here or linking fails.
template class TkvNodeTreeModel<TkvCodeTreeNode>;
template class TkvNodeTreeModel<TkvExpNode>;

// ---- Tree view ----

TkvCodeTreeModel::TkvCodeTreeModel(const TkvCodeTree* aTree, QObject* aParent)
    : TkvNodeTreeModel(&aTree->Root(), aParent) {}

QVariant TkvCodeTreeModel::data(const QModelIndex& aIndex, int aRole) const {
  if (!aIndex.isValid()) return {};
  const TkvCodeTreeNode* node = Node(aIndex);
  switch (aRole) {
    case Qt::DisplayRole:
      return aIndex.column() == 0 ? QVariant(LineLabel(node->Line))
                                  : QVariant(QString::fromStdString(node->Line->Text()));
    case PasLineRole:
      return quintptr(node->Line);
    case LineNumRole:
      return node->LineNum;
    default:
      return {};
  }
}

QVariant TkvCodeTreeModel::headerData(int aSection, Qt::Orientation aOrientation, int aRole) const {
  return LineNumHeader(aSection, aOrientation, aRole);
}

// ---- Explorers ----

TkvExplorerModel::TkvExplorerModel(const TkvExpNode* aRoot, QObject* aParent)
    : TkvNodeTreeModel(aRoot, aParent) {}

// Levels 1 and 3 share black; data() tells them apart by making level 1 bold. Anything outside 0
// to 3, negative values included, is gray.
QColor TkvExplorerModel::LevelColour(int aLevel) {
  switch (aLevel) {
    case 0:
      return QColor(Qt::blue);
    case 1:
    case 3:
      return QColor(Qt::black);
    case 2:
      return QColor(128, 0, 0);  // maroon
    default:
      return QColor(Qt::gray);
  }
}

QVariant TkvExplorerModel::data(const QModelIndex& aIndex, int aRole) const {
  if (!aIndex.isValid()) return {};
  const TExpNodeRec& rec = Node(aIndex)->Rec;
  const bool lineColumn = aIndex.column() == 0;
  switch (aRole) {
    case Qt::DisplayRole:
      if (!lineColumn) return QString::fromStdString(rec.Text);
      return rec.Line ? QVariant(LineLabel(rec.Line)) : QVariant(QString());
    case Qt::ForegroundRole:
      return lineColumn ? QColor(0, 0, 128) : LevelColour(rec.Level);
    case Qt::FontRole:
      if (!lineColumn && rec.Level == 1) {
        QFont bold;
        bold.setBold(true);
        return bold;
      }
      return {};
    case LineNumRole:
      // -1 marks an entry without a source line, since 0 is a real line index.
      return rec.Line ? rec.Line->LineNum : -1;
    default:
      return {};
  }
}

QVariant TkvExplorerModel::headerData(int aSection, Qt::Orientation aOrientation, int aRole) const {
  if (aOrientation != Qt::Horizontal || aRole != Qt::DisplayRole) return {};
  return aSection == 0 ? QStringLiteral("Line Num") : QString();
}

// ---- Drawing the line rows ----

TkvLineDelegate::TkvLineDelegate(QFont aFont, QObject* aParent)
    : QStyledItemDelegate(aParent), FFont(aFont), FBold(aFont) {
  FBold.setBold(true);
}

// Finds the token at horizontal offset aX, measured from where the line's text starts. Both edges
// count, and the earlier token wins a shared one: with tokens 30 and 20 wide, 30 hits the first,
// 31 to 50 the second, and 51 or a negative offset gives null. Font choice and text must match
// paint(), or clicks would land on the wrong token.
const TkvPasToken* TkvLineDelegate::PasTokenAt(const TkvPasLine& aLine, int aX) const {
  const QFontMetrics plain(FFont);
  const QFontMetrics bold(FBold);
  int left = 0;
  for (const TkvPasToken& t : aLine) {
    const QFontMetrics& m = PasTokenStyle(t).Bold ? bold : plain;
    const int right = left + m.horizontalAdvance(TokenText(t.FullText()));
    if (aX >= left && aX <= right) return &t;
    left = right;
  }
  return nullptr;
}

void TkvLineDelegate::paint(QPainter* aPainter, const QStyleOptionViewItem& aOption,
                            const QModelIndex& aIndex) const {
  const bool selected = aOption.state & QStyle::State_Selected;
  const bool focused = aOption.widget && aOption.widget->hasFocus();
  // The highlight goes down first, so the text is drawn on top of it.
  if (selected) aPainter->fillRect(aOption.rect, aOption.palette.highlight());
  // A selected row of a tree without the focus is drawn black.
  const bool black = selected && !focused;
  // The clip, font and pen set below must not leak into other cells, so each way out of this
  // function restores the painter.
  aPainter->save();
  aPainter->setClipRect(aOption.rect);
  const QRect r = aOption.rect;
  if (aIndex.column() == 0) {
    aPainter->setFont(FFont);
    aPainter->setPen(black ? QColor(Qt::black) : LineNumColour());
    aPainter->drawText(r.adjusted(2, 0, 0, 0), Qt::AlignVCenter | Qt::AlignLeft,
                       aIndex.data(Qt::DisplayRole).toString());
    aPainter->restore();
    return;
  }
  TkvTextRun run(aPainter, r, FFont, FBold);
  // Black replaces only the colour. Bold is kept, so token positions do not shift when the focus
  // changes and still match PasTokenAt.
  const auto colour = [black](const TkvTokenStyle& style) {
    return black ? QColor(Qt::black) : style.Colour;
  };
  // A role the model does not answer converts to 0, so a model offering neither kind of line
  // leaves the text column without text.
  if (auto* line =
          reinterpret_cast<const TkvPasLine*>(aIndex.data(PasLineRole).value<quintptr>())) {
    for (const TkvPasToken& t : *line) {
      // Once the cell is used up, the remaining tokens are not even measured, which keeps very
      // long lines cheap to paint.
      if (run.Full()) break;
      const TkvTokenStyle style = PasTokenStyle(t);
      run.Draw(TokenText(t.FullText()), colour(style), style.Bold);
    }
  } else if (auto* dfm =
                 reinterpret_cast<const TkvDFMLine*>(aIndex.data(DFMLineRole).value<quintptr>())) {
    for (const TkvDFMToken& t : *dfm) {
      if (run.Full()) break;
      const TkvTokenStyle style = DFMTokenStyle(t);
      run.Draw(TokenText(t.Text()), colour(style), style.Bold);
    }
  }
  aPainter->restore();
}

}  // namespace korvane
