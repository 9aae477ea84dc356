/*
 * Turns the records of three reference trees into what a row shows: a suffix, a colour, a weight
 * and, for some code references, the token of the use. TkvRefModel picks the overloads by record
 * type and hands their results out through its roles; TkvRefDelegate::paint reads those roles back
 * from the index and draws the row piece by piece. The token travels as a bare pointer, so tokens
 * and their lines must stay alive while a view can paint them.
 */
#include "ui/RefViewModels.h"

#include <QApplication>
#include <QPainter>

#include <algorithm>

#include "pascal/model/PasObjects.h"
#include "pascal/source/PasLine.h"
#include "ui/FileViewModels.h"

namespace korvane {

namespace {

// The leading space sets the suffix off from the row's text, since callers append it as it is; an
// empty suffix stays empty and adds no space.
QString Suffix(const std::string& s) {
  return s.empty() ? QString() : " " + QString::fromStdString(s);
}

}  // namespace

QString RowSuffix(const TRefNodeRec& aRec) {
  return Suffix(RefSuffix(aRec));
}
QString RowSuffix(const TMissNodeRec& aRec) {
  return Suffix(MissSuffix(aRec));
}
QString RowSuffix(const TDFMRefNodeRec& aRec) {
  return Suffix(DFMRefSuffix(aRec));
}

// Level 4 rows show this red only when RowLineToken finds no token for them; otherwise the
// delegate colours each token by itself.
QColor RowColour(const TRefNodeRec& aRec) {
  return aRec.Level == 4 ? Qt::red : Qt::black;
}

QColor RowColour(const TMissNodeRec& aRec) {
  switch (aRec.Level) {
    case 1:
      return QColor(0, 0, 128);  // navy
    case 3:
      return QColor(128, 0, 0);  // maroon
    default:
      return Qt::black;
  }
}

QColor RowColour(const TDFMRefNodeRec& aRec) {
  switch (aRec.Level) {
    case 1:
      return Qt::blue;
    case 2:
      return Qt::red;
    case 4:
      return Qt::gray;
    default:
      return Qt::black;
  }
}

bool RowBold(const TRefNodeRec& aRec) {
  return aRec.Level < 4;
}
bool RowBold(const TMissNodeRec& aRec) {
  return aRec.Level == 0;
}
bool RowBold(const TDFMRefNodeRec& aRec) {
  return aRec.Level == 0;
}

// A token is returned only when its Line is set, so paint can walk own->Line without a check. In
// the other cases nullptr reaches the delegate as 0, and it draws the stored text instead.
const TkvPasToken* RowLineToken(const TRefNodeRec& aRec) {
  if (aRec.Level != 4 || !aRec.Object) return nullptr;
  const TkvPasToken* token = aRec.Object->token;
  return token && token->Line ? token : nullptr;
}

QColor TkvRefDelegate::HoverColour() {
  return QColor(229, 243, 255);
}

TkvRefDelegate::TkvRefDelegate(const std::string* aObjectName, bool aBandLines, QObject* aParent)
    : QStyledItemDelegate(aParent), FObjectName(aObjectName), FBandLines(aBandLines) {}

void TkvRefDelegate::paint(QPainter* aPainter, const QStyleOptionViewItem& aOption,
                           const QModelIndex& aIndex) const {
  QStyleOptionViewItem opt(aOption);
  initStyleOption(&opt, aIndex);
  // initStyleOption has filled in the display text, suffix included; left there, the style would
  // draw it underneath the pieces drawn below.
  opt.text.clear();
  const QWidget* widget = opt.widget;
  const QStyle* style = widget ? widget->style() : QApplication::style();
  // The background and the selection as the style draws them; the texts
  // are ours.
  style->drawControl(QStyle::CE_ItemViewItem, &opt, aPainter, widget);
  if ((opt.state & QStyle::State_Selected) && widget && opt.rect.right() < widget->width()) {
    // A selected row is marked across the whole view, also where the
    // column ends before it.
    const QPalette::ColorGroup group = widget->hasFocus() ? QPalette::Active : QPalette::Inactive;
    aPainter->fillRect(QRect(QPoint(opt.rect.right() + 1, opt.rect.top()),
                             QPoint(widget->width(), opt.rect.bottom())),
                       opt.palette.brush(group, QPalette::Highlight));
  }
  const bool white = (opt.state & QStyle::State_Selected) && widget && widget->hasFocus();
  const auto pen = [white](const QColor& c) { return white ? QColor(Qt::white) : c; };

  aPainter->save();
  if (FBandLines) {
    // Across the whole view, also where the column ends before it.
    const int right = std::max(opt.rect.right(), widget ? widget->width() : 0);
    if ((opt.state & QStyle::State_MouseOver) && !(opt.state & QStyle::State_Selected))
      aPainter->fillRect(QRect(opt.rect.topLeft(), QPoint(right, opt.rect.bottom())),
                         HoverColour());
    aPainter->setPen(QColor(224, 224, 224));
    aPainter->drawLine(opt.rect.left(), opt.rect.bottom(), right, opt.rect.bottom());
  }
  // Set only after the hover fill and the band line, which may reach past the cell; from here on
  // the texts are cut at its edge.
  aPainter->setClipRect(opt.rect);
  QFont plain = opt.font;
  plain.setBold(false);
  QFont bold = plain;
  bold.setBold(true);
  // The rows have no icons: the texts start at the cell's left edge.
  TkvTextRun run(aPainter, opt.rect.adjusted(3, 0, 0, 0), plain, bold);
  const auto* own =
      reinterpret_cast<const TkvPasToken*>(aIndex.data(RefLineTokenRole).value<quintptr>());
  if (own) {
    run.Draw(QStringLiteral("[%1] ").arg(LineLabel(own->Line)), pen(Qt::gray), false);
    bool first = true;
    for (const TkvPasToken& t : *own->Line) {
      if (run.Full()) break;
      // A line's indent is left out, so the line rows start together.
      const bool leading = first && t.TType == tt::Space;
      // Cleared before the skip, so only the line's first token can count as indent and later
      // spaces are drawn.
      first = false;
      if (leading) continue;
      const TkvTokenStyle st = RefTokenStyle(t);
      // Comparing addresses marks the use itself even where its text differs from the object's
      // name.
      const bool marked =
          &t == own || (FObjectName && !FObjectName->empty() && t.FullText() == *FObjectName);
      // On a white row the yellow mark is dropped, as white text would hardly show on it.
      if (marked && !white)
        run.Draw(TokenText(t.FullText()), Qt::black, st.Bold, Qt::yellow);
      else
        run.Draw(TokenText(t.FullText()), pen(st.Colour), st.Bold);
    }
  } else {
    run.Draw(aIndex.data(RefTextRole).toString(),
             pen(aIndex.data(Qt::ForegroundRole).value<QColor>()), opt.font.bold());
  }
  run.Draw(aIndex.data(RefSuffixRole).toString(), pen(Qt::red), !own && opt.font.bold());
  aPainter->restore();
}

}  // namespace korvane
