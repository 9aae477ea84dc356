#pragma once

#include <QAbstractItemModel>
#include <QColor>
#include <QFont>
#include <QStyledItemDelegate>

#include <string>

#include "analysis/DFMRefTree.h"
#include "analysis/RefTree.h"

namespace korvane {

class TkvPasToken;

// The stored text of a reference row, without its count suffix: the text
// an export writes.
constexpr int RefTextRole = Qt::UserRole + 10;
// The red count suffix drawn after the text, or an empty text.
constexpr int RefSuffixRole = Qt::UserRole + 11;
// The use's token of a row that is drawn as its source line, as quintptr,
// or 0.
constexpr int RefLineTokenRole = Qt::UserRole + 12;

// How a reference page draws the rows of one node type: the red suffix
// after the text, the colour and the weight by level.
QString RowSuffix(const TRefNodeRec& aRec);
QString RowSuffix(const TMissNodeRec& aRec);
QString RowSuffix(const TDFMRefNodeRec& aRec);
QColor RowColour(const TRefNodeRec& aRec);
QColor RowColour(const TMissNodeRec& aRec);
QColor RowColour(const TDFMRefNodeRec& aRec);
bool RowBold(const TRefNodeRec& aRec);
bool RowBold(const TMissNodeRec& aRec);
bool RowBold(const TDFMRefNodeRec& aRec);
// A line row of a code reference is drawn as the tokens of its source line.
const TkvPasToken* RowLineToken(const TRefNodeRec& aRec);
inline const TkvPasToken* RowLineToken(const TMissNodeRec&) {
  return nullptr;
}
inline const TkvPasToken* RowLineToken(const TDFMRefNodeRec&) {
  return nullptr;
}

// A reference page: the rows of a reference tree, one column, read in
// place. The tree must outlive the model.
template <class TNode>
class TkvRefModel : public QAbstractItemModel {
 public:
  TkvRefModel(const TNode* aRoot, QObject* aParent) : QAbstractItemModel(aParent), FRoot(aRoot) {}

  QModelIndex index(int aRow, int aColumn, const QModelIndex& aParent = {}) const override {
    const TNode* parent = aParent.isValid() ? Node(aParent) : FRoot;
    if (aColumn != 0 || aRow < 0 || size_t(aRow) >= parent->Children.size()) return {};
    return createIndex(aRow, 0, parent->Children[size_t(aRow)].get());
  }
  QModelIndex parent(const QModelIndex& aIndex) const override {
    const TNode* up = aIndex.isValid() ? Node(aIndex)->Parent : nullptr;
    if (!up || up == FRoot) return {};
    return createIndex(up->Row, 0, const_cast<TNode*>(up));
  }
  int rowCount(const QModelIndex& aParent = {}) const override {
    if (aParent.column() > 0) return 0;
    return int((aParent.isValid() ? Node(aParent) : FRoot)->Children.size());
  }
  int columnCount(const QModelIndex& = {}) const override { return 1; }
  QVariant data(const QModelIndex& aIndex, int aRole) const override {
    if (!aIndex.isValid()) return {};
    const auto& rec = Node(aIndex)->Rec;
    switch (aRole) {
      case Qt::DisplayRole:
        return QString::fromStdString(rec.Text) + RowSuffix(rec);
      case RefTextRole:
        return QString::fromStdString(rec.Text);
      case RefSuffixRole:
        return RowSuffix(rec);
      case RefLineTokenRole:
        return quintptr(RowLineToken(rec));
      case Qt::ForegroundRole:
        return RowColour(rec);
      case Qt::FontRole: {
        QFont font;
        font.setBold(RowBold(rec));
        return font;
      }
      default:
        return {};
    }
  }
  const TNode* Node(const QModelIndex& aIndex) const {
    return static_cast<const TNode*>(aIndex.internalPointer());
  }

 private:
  const TNode* FRoot;
};

// Draws a reference row: its text in the colour and weight of its level,
// then the count suffix in red; a line row of a code reference shows its
// line number in gray and the line's tokens in their syntax colours, the
// use's own token and every token that spells the viewed object marked in
// yellow. A row selected while the tree has the focus is all white.
// Band lines and the row under the pointer are the References page's.
class TkvRefDelegate : public QStyledItemDelegate {
 public:
  // `aObjectName` is the viewer's object name, read at each paint; with
  // `aBandLines` a line separates the rows.
  TkvRefDelegate(const std::string* aObjectName, bool aBandLines, QObject* aParent);
  void paint(QPainter* aPainter, const QStyleOptionViewItem& aOption,
             const QModelIndex& aIndex) const override;
  // The background of the row under the pointer, on a view with band lines.
  static QColor HoverColour();

 private:
  const std::string* FObjectName;
  bool FBandLines;
};

}  // namespace korvane
