/*
 * Lists one reference view as text lines for a page and a target string. ListRefView resolves or
 * splits the target, lets a tree object build the rows in memory, and has ListTree append them to
 * the caller's lines. Most pages share one TkvRefTree that is listed at the end, while Missing and
 * DFMRef use tree types of their own and return early.
 */
#include "analysis/RefViews.h"

#include <array>
#include <utility>

#include "analysis/DFMRefTree.h"
#include "analysis/RefTree.h"
#include "analysis/ViewExport.h"
#include "log/CaseText.h"
#include "log/FilePaths.h"
#include "pascal/run/Run.h"
#include "pascal/source/PasFile.h"

namespace korvane {

namespace {

// RefPageByName searches this table, so a page missing from it cannot be chosen by name.
constexpr std::array<std::pair<std::string_view, TkvRefPage>, 7> kPages = {{
    {"references", TkvRefPage::References},
    {"dependencies", TkvRefPage::Dependencies},
    {"object-ref", TkvRefPage::ObjectRef},
    {"undefined", TkvRefPage::Undefined},
    {"missing", TkvRefPage::Missing},
    {"data", TkvRefPage::Data},
    {"dfm-ref", TkvRefPage::DFMRef},
}};

// The source file a target names: its full path, else its name.
TkvPasFile* TargetFile(const TkvRun& aRun, const std::string& aTarget) {
  // A full path is the exact match and goes first; the name alone may fit several files, and then
  // the last one is taken.
  if (TkvPasFile* file = aRun.FirstFileWithPath(aTarget)) return file;
  return aRun.LastFileNamed(ExtractFileName(aTarget));
}

// Splits `s` at its last ':' into the part before and the part after.
bool SplitLast(const std::string& s, std::string& aHead, std::string& aTail) {
  // Cutting at the last colon lets the front part contain colons itself: "a:b:Kind" gives "a:b"
  // and "Kind". Without a colon both outputs stay untouched. Neither output may be the string
  // passed as `s`, which is still read after `aHead` is written.
  const size_t at = s.rfind(':');
  if (at == std::string::npos) return false;
  aHead = s.substr(0, at);
  aTail = s.substr(at + 1);
  return true;
}

template <class TNode>
void List(const TNode* aTop, bool aIncludeLines, int32_t aLineLevel, TKVDisplay* aLog,
          std::vector<std::string>& aLines) {
  // A tree without a top row appends nothing.
  if (aTop) ListTree(*aTop, aLines, 0, aIncludeLines, aLineLevel, aLog);
}

}  // namespace

// `aPage` is written only on a match.
bool RefPageByName(std::string_view aName, TkvRefPage& aPage) {
  for (const auto& [name, page] : kPages) {
    if (SameText(aName, name)) {
      aPage = page;
      return true;
    }
  }
  return false;
}

// A false result means the target could not be resolved or split. A well-formed name that matches
// nothing still lists its top row and returns true, and so does a build whose failure was logged.
bool ListRefView(TkvRun& aRun, const TkvDFMUnitList& aForms, TkvRefPage aPage,
                 const std::string& aTarget, bool aIncludeLines, TKVDisplay* aLog,
                 std::vector<std::string>& aLines, std::string& aError, bool aByObjects) {
  TkvRefTree tree(aLog);
  std::string head, tail;
  switch (aPage) {
    case TkvRefPage::References:
    case TkvRefPage::Dependencies: {
      TkvPasFile* file = TargetFile(aRun, aTarget);
      if (!file) {
        aError = "no analysed source file " + aTarget;
        return false;
      }
      if (aPage == TkvRefPage::References)
        tree.ShowCodeReference(file, aByObjects);
      else
        tree.ShowCodeDepend(file);
      break;
    }
    case TkvRefPage::ObjectRef: {
      std::string name, type;
      // Splits from the right in two steps: "Count:Integer:Var" gives tail "Var" and head
      // "Count:Integer", then name "Count" and type "Integer".
      if (!SplitLast(aTarget, head, tail) || !SplitLast(head, name, type)) {
        aError = "object-ref needs NAME:TYPE:OBJECTTYPE";
        return false;
      }
      tree.ShowCodeObjectRef(aRun, name, type, tail);
      break;
    }
    case TkvRefPage::Data:
      if (!SplitLast(aTarget, head, tail)) {
        aError = "data needs TEXT:KIND";
        return false;
      }
      tree.ShowCodeDataRef(aRun, head, tail);
      break;
    case TkvRefPage::Undefined:
      tree.ShowCodeUndef(aRun, aTarget);
      break;
    case TkvRefPage::Missing: {
      TkvMissTree missing(aLog);
      missing.ShowCodeMiss(aRun, aTarget);
      List(missing.TopRow(), aIncludeLines, kRefLineLevel, aLog, aLines);
      return true;
    }
    case TkvRefPage::DFMRef: {
      TkvDFMRefKind kind{};
      // The kind is read only after a successful split, because `tail` is empty until then.
      if (!SplitLast(aTarget, head, tail) || !DFMRefKindByName(tail, kind)) {
        aError = "dfm-ref needs NAME:KIND with KIND Object, Member, Type, Hard Code or Hard Value";
        return false;
      }
      TkvDFMRefTree forms(aLog);
      forms.ShowCodeDFMRef(kind, aForms, head);
      List(forms.TopRow(), aIncludeLines, kDFMRefLineLevel, aLog, aLines);
      return true;
    }
  }
  List(tree.TopRow(), aIncludeLines, kRefLineLevel, aLog, aLines);
  return true;
}

}  // namespace korvane
