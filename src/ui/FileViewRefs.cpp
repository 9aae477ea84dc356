/*
 * Builds the reference pages of a file viewer and fills them, lists them for export and opens the
 * file behind a double-clicked row. Each fill follows one path: the old model is dropped, the
 * analysis tree is rebuilt, and SetRefModel puts a new model over the tree's root. The models only
 * point at tree nodes, and the rows carry those node pointers to RefDoubleClicked, so a tree must
 * not change while a model still shows it. AddRefPage has to run before the code that dresses a
 * page up further, because that code relies on its view, layout and title.
 */
#include <QButtonGroup>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QProxyStyle>
#include <QRadioButton>
#include <QStyleFactory>
#include <QTabBar>
#include <QTabWidget>
#include <QTreeView>
#include <QVBoxLayout>

#include <memory>

#include "analysis/CodeExplorer.h"
#include "analysis/DFMRefTree.h"
#include "analysis/RefTree.h"
#include "analysis/ViewExport.h"
#include "forms/DFMFile.h"
#include "forms/DFMObjects.h"
#include "log/KvDisplay.h"
#include "pascal/model/PasObjects.h"
#include "pascal/source/PasFile.h"
#include "pascal/source/PasLine.h"
#include "ui/FileView.h"
#include "ui/FileViewModels.h"
#include "ui/MainWindow.h"
#include "ui/RefViewModels.h"

namespace korvane {

namespace {

// Tree lines for the References page: the branches as the classic style
// draws them (dotted lines, plus and minus boxes), the rest as the
// program's own style.
class TkvTreeLinesStyle : public QProxyStyle {
 public:
  // QStyleFactory returns null for a style it does not have, so FLines may be empty and
  // drawPrimitive tests it.
  TkvTreeLinesStyle() : FLines(QStyleFactory::create(QStringLiteral("Windows"))) {}
  void drawPrimitive(PrimitiveElement aElement, const QStyleOption* aOption, QPainter* aPainter,
                     const QWidget* aWidget) const override {
    // Without the classic style the branches fall through to the base style, and the tree is still
    // drawn.
    if (aElement == PE_IndicatorBranch && FLines)
      FLines->drawPrimitive(aElement, aOption, aPainter, aWidget);
    else
      QProxyStyle::drawPrimitive(aElement, aOption, aPainter, aWidget);
  }

 private:
  // Never set on a widget itself, so no widget refers to it and it can go together with the proxy.
  std::unique_ptr<QStyle> FLines;
};

QLabel* TitleBar(const QString& aTitle, QWidget* aParent) {
  auto* title = new QLabel(aTitle, aParent);
  QFont font(QStringLiteral("Arial"));
  font.setPixelSize(15);
  font.setBold(true);
  title->setFont(font);
  return title;
}

// Lists the first child of the root and what ListTree takes from it; the root itself is not
// listed. A tree not filled yet has no children and adds no rows.
template <class TNode>
void AppendRows(const TNode& aRoot, bool aIncludeLines, int32_t aLineLevel, TKVDisplay* aLog,
                std::vector<std::string>& aLines) {
  if (!aRoot.Children.empty())
    ListTree(*aRoot.Children.front(), aLines, 0, aIncludeLines, aLineLevel, aLog);
}

}  // namespace

QTreeView* TkvFileView::AddRefPage(QWidget*& aPage, const char* aPageName, const char* aTreeName,
                                   const QString& aCaption, const QString& aTitle) {
  QTreeView* vst = nullptr;
  // AddPage sets both `aPage` and `vst` through references; neither can be used before this call.
  AddPage(aPage, vst, aPageName, aTreeName, aCaption, false);
  auto* title = TitleBar(aTitle, aPage);
  // The object name lets a later fill find the title again: a tree named "vstDFMObjRef" gets the
  // title "vstDFMObjRefTitle", which ShowCodeDFMRef looks up.
  title->setObjectName(QString::fromLatin1(aTreeName) + QStringLiteral("Title"));
  // The cast holds only while AddPage gives the page a QVBoxLayout. Index 0 puts the title above
  // the tree.
  static_cast<QVBoxLayout*>(aPage->layout())->insertWidget(0, title);
  vst->header()->hide();
  // One column as wide as its widest row: the counts at the ends of the
  // rows stay in view, and long source lines scroll sideways.
  vst->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
  vst->setSelectionBehavior(QAbstractItemView::SelectRows);
  // A view does not take ownership of its delegate, so this one can serve several pages.
  vst->setItemDelegate(FRefDelegate);
  // `this` as the context object is what makes sender() return the view inside RefDoubleClicked,
  // which depends on it to tell the pages apart.
  connect(vst, &QTreeView::doubleClicked, this,
          [this](const QModelIndex& i) { RefDoubleClicked(i); });
  return vst;
}

// Needs the page and view of the References page to exist already, as it adds to both.
void TkvFileView::AddOrderBy() {
  auto* bar = new QWidget(tabRef);
  bar->setAutoFillBackground(true);
  QPalette p = bar->palette();
  p.setColor(QPalette::Window, QColor(166, 202, 240));  // sky blue
  bar->setPalette(p);
  auto* row = new QHBoxLayout(bar);
  row->addWidget(new QLabel(QStringLiteral("Order By:"), bar));
  rbRefUnits = new QRadioButton(QStringLiteral("Units"), bar);
  rbRefObjects = new QRadioButton(QStringLiteral("Objects"), bar);
  rbRefUnits->setObjectName(QStringLiteral("rbRefUnits"));
  rbRefObjects->setObjectName(QStringLiteral("rbRefObjects"));
  // Units is the order of the first fill. The handlers below listen to clicked, which setChecked
  // does not emit, so this starts no fill.
  rbRefUnits->setChecked(true);
  auto* group = new QButtonGroup(bar);
  group->addButton(rbRefUnits);
  group->addButton(rbRefObjects);
  row->addWidget(rbRefUnits);
  row->addWidget(rbRefObjects);
  row->addStretch();
  // Index 1 is the place between the title, which AddRefPage put at 0, and the tree.
  static_cast<QVBoxLayout*>(tabRef->layout())->insertWidget(1, bar);
  // The References page separates its rows by band lines and marks the row
  // under the pointer.
  vstRef->setItemDelegate(new TkvRefDelegate(&FObjectName, true, vstRef));
  // Without tracking, the view would get mouse moves only while a button is held down.
  vstRef->setMouseTracking(true);
  vstRef->viewport()->setAttribute(Qt::WA_Hover);
  auto* lines = new TkvTreeLinesStyle;
  // setStyle leaves ownership with the caller; as a child of the view the style is freed with it.
  lines->setParent(vstRef);
  vstRef->setStyle(lines);
  // Every click rebuilds the view from scratch.
  for (QRadioButton* rb : {rbRefUnits, rbRefObjects})
    connect(rb, &QRadioButton::clicked, this, [this] { ShowCodeReference(FkvPasFile); });
}

void TkvFileView::BuildObjRefMenu() {
  pmObjRef = new QMenu(this);
  pmObjRef->setObjectName(QStringLiteral("pmObjRef"));
  mnuCollapseAll = pmObjRef->addAction(QStringLiteral("Collapse All"));
  mnuExpandAll = pmObjRef->addAction(QStringLiteral("Expand All"));
  connect(mnuCollapseAll, &QAction::triggered, vstObjRef, &QTreeView::collapseAll);
  connect(mnuExpandAll, &QAction::triggered, vstObjRef, &QTreeView::expandAll);
  // Under this policy the view emits customContextMenuRequested instead of handling the click
  // itself. A scroll area reports the position in viewport coordinates, hence the mapping through
  // viewport().
  vstObjRef->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(vstObjRef, &QWidget::customContextMenuRequested, this,
          [this](const QPoint& pos) { pmObjRef->popup(vstObjRef->viewport()->mapToGlobal(pos)); });
}

// The model keeps the address of `aRoot`, so pass a root that stays in place as long as the model
// is shown, not a temporary. Updates are off so that the tree is not painted between its collapsed
// and its expanded state.
template <class TNode>
void TkvFileView::SetRefModel(QTreeView* vst, const TNode& aRoot) {
  vst->setUpdatesEnabled(false);
  SetModel(vst, new TkvRefModel<TNode>(&aRoot, vst));
  vst->expandAll();
  vst->setUpdatesEnabled(true);
}

// Hides every tab first, then shows the one page, so that a viewer reused for another kind of
// reference does not keep the earlier page.
void TkvFileView::ShowRefPage(QWidget* aPage) {
  HideTabs();
  ShowTab(aPage, true);
  // A reference viewer has one page and no tab button to choose it by.
  pgCode->tabBar()->hide();
  pgCode->setCurrentWidget(aPage);
  pgCode->show();
}

void TkvFileView::SetRefObject(const std::string& aObjectName, const std::string& aType,
                               const std::string& aObjectType, const std::string& aProject) {
  // The delegate of the References page holds the address of FObjectName and not a copy, so the
  // string is assigned in place.
  FObjectName = aObjectName;
  FType = aType;
  FObjectType = aObjectType;
  FProject = aProject;
  // Published for TfrmParser::FindFormByObject, which can then find this viewer instead of opening
  // a second one. The project is not part of that identity and stays a plain field.
  setProperty("FObjectName", QString::fromStdString(aObjectName));
  setProperty("FType", QString::fromStdString(aType));
  setProperty("FObjectType", QString::fromStdString(aObjectType));
}

void TkvFileView::ShowCodeReference(TkvPasFile* kvPasFile) {
  // The model goes before its nodes do: the next call rebuilds the tree it points into.
  SetModel(vstRef, nullptr);
  FRefTree->ShowCodeReference(kvPasFile, rbRefObjects->isChecked());
  SetRefModel(vstRef, FRefTree->Root());
  // SetRefModel has expanded everything. When the tree asks otherwise, all rows are closed again
  // and only the first top row is opened.
  if (!FRefTree->ExpandAll()) {
    vstRef->collapseAll();
    vstRef->expand(vstRef->model()->index(0, 0));
  }
}

void TkvFileView::ShowCodeDepend(TkvPasFile* kvPasFile) {
  SetModel(vstDep, nullptr);
  FDepTree->ShowCodeDepend(kvPasFile);
  SetRefModel(vstDep, FDepTree->Root());
}

void TkvFileView::ShowCodeObjectRef(TkvRun& aRun, const std::string& aObjName,
                                    const std::string& aFType, const std::string& aFObjectType) {
  ShowRefPage(tbObjectRef);
  SetModel(vstObjRef, nullptr);
  FObjRefTree->ShowCodeObjectRef(aRun, aObjName, aFType, aFObjectType);
  SetRefModel(vstObjRef, FObjRefTree->Root());
}

// Shares its page, view and tree with ShowCodeObjectRef, so either one replaces what the other
// showed.
void TkvFileView::ShowCodeDataRef(TkvRun& aRun, const std::string& aObjName,
                                  const std::string& aFObjectType) {
  ShowRefPage(tbObjectRef);
  SetModel(vstObjRef, nullptr);
  FObjRefTree->ShowCodeDataRef(aRun, aObjName, aFObjectType);
  SetRefModel(vstObjRef, FObjRefTree->Root());
}

void TkvFileView::ShowCodeUndef(TkvRun& aRun, const std::string& aObjName) {
  ShowRefPage(tbUndef);
  SetModel(vstUndef, nullptr);
  FUndefTree->ShowCodeUndef(aRun, aObjName);
  SetRefModel(vstUndef, FUndefTree->Root());
}

void TkvFileView::ShowCodeMiss(TkvRun& aRun, const std::string& aObjName) {
  ShowRefPage(tbMiss);
  SetModel(vstMiss, nullptr);
  FMissTree->ShowCodeMiss(aRun, aObjName);
  SetRefModel(vstMiss, FMissTree->Root());
}

void TkvFileView::ShowCodeDFMRef(TkvDFMRefKind aKind, const TkvDFMUnitList* aForms,
                                 const std::string& aObjName) {
  ShowRefPage(tbDFMObjRef);
  SetModel(vstDFMObjRef, nullptr);
  // Without a form list the page stays up, but with no model and with the title it had.
  if (!aForms) return;
  FDFMRefTree->ShowCodeDFMRef(aKind, *aForms, aObjName);
  // The title is read after the tree is built, since Title() belongs to the tree just filled.
  if (auto* title = tbDFMObjRef->findChild<QLabel*>(QStringLiteral("vstDFMObjRefTitle")))
    title->setText(QString::fromStdString(FDFMRefTree->Title()));
  SetRefModel(vstDFMObjRef, FDFMRefTree->Root());
}

// Returns a function that lists the rows of `aPage`, or an empty one for a page not handled here,
// so test the result before calling it. The trees are read when the function is called, not when
// it is made, and must still exist then.
TkvFileView::TkvLister TkvFileView::PageLister(QWidget* aPage) {
  TKVDisplay* log = kv ? kv->KVDisplay() : nullptr;
  // Serves the pages whose tree is a TkvRefTree. The missing-unit and form trees have node types
  // of their own and need their own lambdas.
  const auto refs = [log](const TkvRefTree& aTree) {
    return [&aTree, log](bool aLines, std::vector<std::string>& sl) {
      AppendRows(aTree.Root(), aLines, kRefLineLevel, log, sl);
    };
  };
  if (aPage == tbExp)
    return [this, log](bool aLines, std::vector<std::string>& sl) {
      AppendRows(CodeExplorer().Root(), aLines, kRefLineLevel, log, sl);
    };
  if (aPage == tabRef) return refs(*FRefTree);
  if (aPage == tbDepend) return refs(*FDepTree);
  if (aPage == tbUndef) return refs(*FUndefTree);
  if (aPage == tbObjectRef) return refs(*FObjRefTree);
  if (aPage == tbMiss)
    return [this, log](bool aLines, std::vector<std::string>& sl) {
      AppendRows(FMissTree->Root(), aLines, kRefLineLevel, log, sl);
    };
  // Form references have their own line level, so kRefLineLevel does not fit here.
  if (aPage == tbDFMObjRef)
    return [this, log](bool aLines, std::vector<std::string>& sl) {
      AppendRows(FDFMRefTree->Root(), aLines, kDFMRefLineLevel, log, sl);
    };
  return {};
}

void TkvFileView::RefDoubleClicked(const QModelIndex& aIndex) {
  Guard("RefDoubleClick", DISPLAY_TYPE::dsWarning, [&] {
    // The node type behind internalPointer() depends on the view, so the view must be known before
    // the cast; a wrong match would read one node type as another.
    auto* vst = qobject_cast<QTreeView*>(sender());
    if (!vst || !aIndex.isValid()) return;
    if (vst == vstMiss) {
      const auto* node = static_cast<const TkvMissNode*>(aIndex.internalPointer());
      if (node->Rec.File) OpenFileViewer(node->Rec.File, 0);
      return;
    }
    if (vst == vstDFMObjRef) {
      const auto* node = static_cast<const TkvDFMRefNode*>(aIndex.internalPointer());
      const TkvDFMBaseObject* o = node->Rec.Object;
      if (!o || !o->FFile) return;
      OpenFileViewerDFM(o->FFile, o->token && o->token->Line ? o->token->Line->LineNum : 0);
      return;
    }
    const auto* node = static_cast<const TkvRefNode*>(aIndex.internalPointer());
    const TkvPasBaseObject* o = node->Rec.Object;
    if (!o || !o->FFile) return;
    OpenFileViewer(o->FFile, o->token && o->token->Line ? o->token->Line->LineNum : 0);
  });
}

}  // namespace korvane
