#pragma once

#include <QAbstractItemModel>
#include <QColor>
#include <QFont>
#include <QStyledItemDelegate>

#include <cstdint>
#include <string_view>
#include <vector>

#include "pascal/source/PasLine.h"

class QTreeView;

namespace korvane {

// Gives `aTree` a model it owns, freeing the one it had and that model's
// selection model, which the view does not free itself.
void SetModel(QTreeView* aTree, QAbstractItemModel* aModel);

class TkvCodeTree;
struct TkvCodeTreeNode;
struct TkvExpNode;
class TkvDFMLine;
class TkvDFMToken;
class TkvPasLine;
class TkvPasToken;

// The line number a user sees for a line of a source file: its line on
// disk, with the include file's name for a line read from one.
QString LineLabel(const TkvPasLine* aLine);

// The roles the line views use to reach the model's line behind a row.
enum TkvLineRole {
  PasLineRole = Qt::UserRole + 1,  // const TkvPasLine* as quintptr, or 0
  DFMLineRole,                     // const TkvDFMLine* as quintptr, or 0
  LineNumRole,                     // int: the line's index in its file
};

// The syntax class of a token type; each view gives the classes the
// colours of its own palette.
enum class TkvTokenClass : uint8_t { Plain, Word, Literal, Number, Comment, Directive };
TkvTokenClass TokenClass(int32_t aTType);

// Colour and weight of a token.
struct TkvTokenStyle {
  QColor Colour;
  bool Bold = false;
};
// The dark palettes of the Lines views of source and form files.
TkvTokenStyle PasTokenStyle(const TkvPasToken& aToken);
TkvTokenStyle DFMTokenStyle(const TkvDFMToken& aToken);
// The light palette of the source lines in the reference pages.
TkvTokenStyle RefTokenStyle(const TkvPasToken& aToken);
QColor LineNumColour();

// Draws texts one after another from the left edge of a cell, each in its
// own colour and weight: every row that shows a source line draws its
// tokens through it.
class TkvTextRun {
 public:
  TkvTextRun(QPainter* aPainter, const QRect& aRect, const QFont& aFont, const QFont& aBold);
  // `aBackground`, when valid, fills behind the text.
  void Draw(const QString& aText, const QColor& aColour, bool aBold,
            const QColor& aBackground = QColor());
  // Nothing drawn from here on would be seen.
  bool Full() const { return FX > FRect.right(); }

 private:
  QPainter* FPainter;
  QRect FRect;
  const QFont& FFont;
  const QFont& FBold;
  int FX;
};

// A token's text as drawn: the bytes of the line as read.
QString TokenText(std::string_view aText);

// The Lines view of a source or form file: one row per line of the file's
// line list, read from the list when shown (nothing is copied), two
// columns: "Line Num" and "Line Text".
class TkvLinesModel : public QAbstractTableModel {
 public:
  TkvLinesModel(const TkvLineList* aPasLines, const std::vector<TkvDFMLine*>* aDFMLines,
                QObject* aParent);

  int rowCount(const QModelIndex& aParent = {}) const override;
  int columnCount(const QModelIndex& aParent = {}) const override;
  QVariant data(const QModelIndex& aIndex, int aRole) const override;
  QVariant headerData(int aSection, Qt::Orientation aOrientation, int aRole) const override;

 private:
  const TkvPasLine* PasLine(int aRow) const;
  const TkvDFMLine* DFMLine(int aRow) const;

  const TkvLineList* FPasLines;
  const std::vector<TkvDFMLine*>* FDFMLines;
  // The number of lines when the view was filled: lines an analysis adds
  // later do not change the rows of a shown view.
  int FCount;
};

// The index plumbing of a read-only two-column tree model over nodes that
// know their parent, their row and their children; the nodes must outlive
// the model. Made for TkvCodeTreeNode and TkvExpNode.
template <class TNode>
class TkvNodeTreeModel : public QAbstractItemModel {
 public:
  QModelIndex index(int aRow, int aColumn, const QModelIndex& aParent = {}) const override;
  QModelIndex parent(const QModelIndex& aIndex) const override;
  int rowCount(const QModelIndex& aParent = {}) const override;
  int columnCount(const QModelIndex& aParent = {}) const override;
  QModelIndex IndexOf(const TNode* aNode) const;

 protected:
  TkvNodeTreeModel(const TNode* aRoot, QObject* aParent);
  const TNode* Node(const QModelIndex& aIndex) const;

 private:
  const TNode* FRoot;
};

// The Tree view: the rows of a TkvCodeTree, which must outlive the model.
class TkvCodeTreeModel : public TkvNodeTreeModel<TkvCodeTreeNode> {
 public:
  TkvCodeTreeModel(const TkvCodeTree* aTree, QObject* aParent);

  QVariant data(const QModelIndex& aIndex, int aRole) const override;
  QVariant headerData(int aSection, Qt::Orientation aOrientation, int aRole) const override;
};

// An explorer page: the rows of a TkvExpNode tree, which must outlive the
// model; "Line Num" in navy, the text in the colour of its level.
class TkvExplorerModel : public TkvNodeTreeModel<TkvExpNode> {
 public:
  TkvExplorerModel(const TkvExpNode* aRoot, QObject* aParent);

  QVariant data(const QModelIndex& aIndex, int aRole) const override;
  QVariant headerData(int aSection, Qt::Orientation aOrientation, int aRole) const override;

  static QColor LevelColour(int aLevel);
};

// Draws a line row: the line number, then the tokens one after another in
// their colours. Also lays the tokens out for the pointer's hit test.
class TkvLineDelegate : public QStyledItemDelegate {
 public:
  TkvLineDelegate(QFont aFont, QObject* aParent);
  void paint(QPainter* aPainter, const QStyleOptionViewItem& aOption,
             const QModelIndex& aIndex) const override;

  // The token of `aLine` whose drawn span, both ends included, holds `aX`
  // (pixels from the left edge of the text); nullptr when none does.
  const TkvPasToken* PasTokenAt(const TkvPasLine& aLine, int aX) const;

 private:
  QFont FFont;
  QFont FBold;
};

}  // namespace korvane
