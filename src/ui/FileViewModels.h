#pragma once

#include <QAbstractItemModel>
#include <QColor>
#include <QFont>
#include <QStyledItemDelegate>

#include <vector>

namespace korvane {

class TkvCodeTree;
struct TkvCodeTreeNode;
struct TkvExpNode;
class TkvDFMLine;
class TkvDFMToken;
class TkvPasLine;
class TkvPasToken;

// The roles the line views use to reach the model's line behind a row.
enum TkvLineRole {
  PasLineRole = Qt::UserRole + 1,  // const TkvPasLine* as quintptr, or 0
  DFMLineRole,                     // const TkvDFMLine* as quintptr, or 0
  LineNumRole,                     // int: the line's index in its file
};

// Colour and weight of a token in the line views.
struct TkvTokenStyle {
  QColor Colour;
  bool Bold = false;
};
TkvTokenStyle PasTokenStyle(const TkvPasToken& aToken);
TkvTokenStyle DFMTokenStyle(const TkvDFMToken& aToken);
QColor LineNumColour();

// The Lines view of a source or form file: one row per line of the file's
// line list, read from the list when shown (nothing is copied), two
// columns: "Line Num" and "Line Text".
class TkvLinesModel : public QAbstractTableModel {
 public:
  TkvLinesModel(const std::vector<TkvPasLine*>* aPasLines,
                const std::vector<TkvDFMLine*>* aDFMLines, QObject* aParent);

  int rowCount(const QModelIndex& aParent = {}) const override;
  int columnCount(const QModelIndex& aParent = {}) const override;
  QVariant data(const QModelIndex& aIndex, int aRole) const override;
  QVariant headerData(int aSection, Qt::Orientation aOrientation, int aRole) const override;

 private:
  const TkvPasLine* PasLine(int aRow) const;
  const TkvDFMLine* DFMLine(int aRow) const;

  const std::vector<TkvPasLine*>* FPasLines;
  const std::vector<TkvDFMLine*>* FDFMLines;
  // The number of lines when the view was filled: lines an analysis adds
  // later do not change the rows of a shown view.
  int FCount;
};

// The Tree view: the rows of a TkvCodeTree, which must outlive the model.
class TkvCodeTreeModel : public QAbstractItemModel {
 public:
  TkvCodeTreeModel(const TkvCodeTree* aTree, QObject* aParent);

  QModelIndex index(int aRow, int aColumn, const QModelIndex& aParent = {}) const override;
  QModelIndex parent(const QModelIndex& aIndex) const override;
  int rowCount(const QModelIndex& aParent = {}) const override;
  int columnCount(const QModelIndex& aParent = {}) const override;
  QVariant data(const QModelIndex& aIndex, int aRole) const override;
  QVariant headerData(int aSection, Qt::Orientation aOrientation, int aRole) const override;
  QModelIndex IndexOf(const TkvCodeTreeNode* aNode) const;

 private:
  const TkvCodeTreeNode* Node(const QModelIndex& aIndex) const;
  const TkvCodeTree* FTree;
};

// An explorer page: the rows of a TkvExpNode tree, which must outlive the
// model; "Line Num" in navy, the text in the colour of its level.
class TkvExplorerModel : public QAbstractItemModel {
 public:
  TkvExplorerModel(const TkvExpNode* aRoot, QObject* aParent);

  QModelIndex index(int aRow, int aColumn, const QModelIndex& aParent = {}) const override;
  QModelIndex parent(const QModelIndex& aIndex) const override;
  int rowCount(const QModelIndex& aParent = {}) const override;
  int columnCount(const QModelIndex& aParent = {}) const override;
  QVariant data(const QModelIndex& aIndex, int aRole) const override;
  QVariant headerData(int aSection, Qt::Orientation aOrientation, int aRole) const override;

  static QColor LevelColour(int aLevel);

 private:
  const TkvExpNode* Node(const QModelIndex& aIndex) const;
  const TkvExpNode* FRoot;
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
