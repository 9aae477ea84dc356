#include "ui/RefViewModels.h"

namespace korvane {

namespace {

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

}  // namespace korvane
