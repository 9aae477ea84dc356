/*
 * Shows one Pascal or form file in tabbed trees of its lines, structure, objects and references.
 * ShowPasFile and ShowDFMFile store the file, empty the trees, hide the tabs, then reveal and fill
 * the pages that apply. Structure and object pages pair a tree owned by the window with a Qt model
 * reading it, so the model must leave the view before the tree is rebuilt. The token last found
 * under the mouse stays in MToken, which feeds the popup menu, the jump to a declaration and the
 * reference searches opened through the main window.
 */
#include "ui/FileView.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QMenu>
#include <QMouseEvent>
#include <QProgressBar>
#include <QPushButton>
#include <QTabWidget>
#include <QTreeView>
#include <QVBoxLayout>

#include "analysis/CodeExplorer.h"
#include "analysis/CodeTree.h"
#include "analysis/DFMRefTree.h"
#include "analysis/RefTree.h"
#include "analysis/ViewExport.h"
#include "forms/DFMExplorer.h"
#include "forms/DFMFile.h"
#include "forms/DFMObjects.h"
#include "log/FilePaths.h"
#include "log/KvDisplay.h"
#include "log/UiHooks.h"
#include "pascal/model/PasObjects.h"
#include "pascal/source/PasFile.h"
#include "pascal/source/PasLine.h"
#include "ui/FileViewModels.h"
#include "ui/MainWindow.h"
#include "ui/RefViewModels.h"

namespace korvane {

namespace {

QFont TreeFont() {
  QFont font(QStringLiteral("Courier New"));
  font.setStyleHint(QFont::TypeWriter);
  font.setPixelSize(13);
  return font;
}

QFont HeaderFont() {
  QFont font(QStringLiteral("Tahoma"));
  font.setPixelSize(11);
  return font;
}

}  // namespace

// Replaces a tree's model and frees what setModel leaves alive, the old selection model and the
// old model. The old model is deleted only if the tree is its parent, so callers create models
// with the tree as parent; one with another owner survives. Passing nullptr empties the view.
void SetModel(QTreeView* aTree, QAbstractItemModel* aModel) {
  QAbstractItemModel* old = aTree->model();
  QItemSelectionModel* oldSelection = aTree->selectionModel();
  aTree->setModel(aModel);
  if (oldSelection && oldSelection != aTree->selectionModel()) delete oldSelection;
  if (old && old->parent() == aTree) delete old;
}

namespace {

// The kinds for which pmPasPopup casts the object to TkvPasBaseCode to read its method name;
// adding a kind that is not such an object would make that cast invalid.
bool IsRoutine(const TkvPasBaseObject& o) {
  switch (o.Kind()) {
    case TkvObjectKind::Procedure:
    case TkvObjectKind::Function:
    case TkvObjectKind::Constructor:
    case TkvObjectKind::Destructor:
      return true;
    default:
      return false;
  }
}

// Line numbers count from 0, so the menu adds 1 before showing one. An object without a token or
// line yields 0, the same as the first line.
int32_t LineOf(const TkvPasBaseObject& o) {
  return o.token && o.token->Line ? o.token->Line->LineNum : 0;
}

}  // namespace

TkvFileView::TkvFileView(TfrmParser* aMain, TKorvane* aKv)
    : QWidget(aMain, Qt::Window),
      FMain(aMain),
      kv(aKv),
      FCodeTree(std::make_unique<TkvCodeTree>()),
      FCodeExplorer(std::make_unique<TkvCodeExplorer>()),
      FDFMExplorer(std::make_unique<TkvDFMExplorer>()),
      FRefTree(std::make_unique<TkvRefTree>(aKv ? aKv->KVDisplay() : nullptr)),
      FDepTree(std::make_unique<TkvRefTree>(aKv ? aKv->KVDisplay() : nullptr)),
      FUndefTree(std::make_unique<TkvRefTree>(aKv ? aKv->KVDisplay() : nullptr)),
      FObjRefTree(std::make_unique<TkvRefTree>(aKv ? aKv->KVDisplay() : nullptr)),
      FMissTree(std::make_unique<TkvMissTree>(aKv ? aKv->KVDisplay() : nullptr)),
      FDFMRefTree(std::make_unique<TkvDFMRefTree>(aKv ? aKv->KVDisplay() : nullptr)) {
  setAttribute(Qt::WA_DeleteOnClose);
  resize(900, 650);
  auto* layout = new QVBoxLayout(this);
  auto* bar = new QHBoxLayout;
  btnAnaExport = new QPushButton(QStringLiteral("EXPORT"), this);
  btnAnaExport->setObjectName(QStringLiteral("btnAnaExport"));
  ggLines = new QProgressBar(this);
  ggLines->hide();
  btnUnitGraph = new QPushButton(QStringLiteral("Show In Unit Graph"), this);
  btnUnitGraph->setObjectName(QStringLiteral("btnUnitGraph"));
  btnUnitGraph->hide();
  bar->addWidget(btnAnaExport);
  bar->addWidget(btnUnitGraph);
  bar->addWidget(ggLines, 1);
  bar->addStretch();
  layout->addLayout(bar);
  pgCode = new QTabWidget(this);
  pgCode->setObjectName(QStringLiteral("pgCode"));
  pgCode->setDocumentMode(true);
  layout->addWidget(pgCode, 1);

  // FDelegate must exist before the pages are added, because AddPage installs it on the dark ones.
  FDelegate = new TkvLineDelegate(TreeFont(), this);
  FRefDelegate = new TkvRefDelegate(&FObjectName, false, this);
  AddPage(tbLine, vstPas, "tbLine", "vstPas", QStringLiteral("Pas Line"), true);
  AddPage(tbTree, vstTree, "tbTree", "vstTree", QStringLiteral("Pas Tree"), true);
  AddPage(tbDFM, vstDFM, "tbDFM", "vstDFM", QStringLiteral("DFM File"), true);
  AddPage(tbDFMExp, vstDFMExp, "tbDFMExp", "vstDFMExp", QStringLiteral("DFM Explorer"), false);
  AddPage(tbExp, vstExp, "tbExp", "vstExp", QStringLiteral("Objects Explorer"), false);
  vstRef = AddRefPage(tabRef, "tabRef", "vstRef", QStringLiteral("References"),
                      QStringLiteral("Code References"));
  AddOrderBy();
  vstDep = AddRefPage(tbDepend, "tbDepend", "vstDep", QStringLiteral("Dependencies"),
                      QStringLiteral("Code Dependencies"));
  vstUndef = AddRefPage(tbUndef, "tbUndef", "vstUndef", QStringLiteral("Undefined"),
                        QStringLiteral("Undefined Objects"));
  vstObjRef = AddRefPage(tbObjectRef, "tbObjectRef", "vstObjRef", QStringLiteral("Object Ref"),
                         QStringLiteral("Complete Code Objects Reference"));
  vstMiss = AddRefPage(tbMiss, "tbMiss", "vstMiss", QStringLiteral("Missing Files"),
                       QStringLiteral("Missing Files"));
  vstDFMObjRef = AddRefPage(tbDFMObjRef, "tbDFMObjRef", "vstDFMObjRef",
                            QStringLiteral("DFM Reference"), QString());
  vstPas->header()->hide();
  vstDFM->header()->hide();
  vstDFMExp->header()->hide();
  // The tree lines go in the text column, so the line numbers stay aligned.
  for (QTreeView* vst : {vstTree, vstExp, vstDFMExp}) vst->setTreePosition(1);
  vstPas->setRootIsDecorated(false);
  vstDFM->setRootIsDecorated(false);
  vstDFM->setToolTip(QStringLiteral("Double Click To View Object Source"));

  // Without tracking, move events would arrive only while a button is held, and MToken would not
  // follow the pointer for the menu and the double click.
  vstPas->viewport()->setMouseTracking(true);
  vstPas->viewport()->installEventFilter(this);
  for (QTreeView* vst : {vstPas, vstTree}) {
    vst->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(vst, &QWidget::customContextMenuRequested, this,
            [this, vst](const QPoint& pos) { ShowTokenMenu(vst, pos); });
  }
  connect(vstPas, &QTreeView::doubleClicked, this, [this] {
    Guard("vstPasDblClick", DISPLAY_TYPE::dsWarning, [&] {
      if (MToken) FindDeclaration(MToken);
    });
  });
  connect(btnAnaExport, &QPushButton::clicked, this, [this] { btnAnaExportClick(); });
  connect(btnUnitGraph, &QPushButton::clicked, this, [this] {
    if (FMain && FkvPasFile && FkvPasFile->FUnit) FMain->OpenUnitGraph(FkvPasFile->FUnit->FName);
  });
  // Connected after the pages are added, since adding the first tab already emits currentChanged.
  connect(pgCode, &QTabWidget::currentChanged, this, [this](int i) { PageChanged(i); });
  BuildTokenMenu();
  BuildObjRefMenu();
  HideTabs();
}

TkvFileView::~TkvFileView() = default;

// Builds a page with one tree and hands both back through the reference parameters, so the member
// pointers are set before the constructor goes on to use them. aDark marks the source pages, whose
// rows FDelegate draws on a dark background.
QWidget* TkvFileView::AddPage(QWidget*& aPage, QTreeView*& aTree, const char* aPageName,
                              const char* aTreeName, const QString& aCaption, bool aDark) {
  aPage = new QWidget(pgCode);
  aPage->setObjectName(QString::fromLatin1(aPageName));
  auto* layout = new QVBoxLayout(aPage);
  layout->setContentsMargins(0, 0, 0, 0);
  aTree = new QTreeView(aPage);
  aTree->setObjectName(QString::fromLatin1(aTreeName));
  aTree->setFont(TreeFont());
  aTree->header()->setFont(HeaderFont());
  // Lets Qt measure one row and use its height for all, which keeps long files quick to scroll but
  // requires every row to be equally high.
  aTree->setUniformRowHeights(true);
  aTree->setSelectionBehavior(QAbstractItemView::SelectRows);
  aTree->setSelectionMode(QAbstractItemView::SingleSelection);
  aTree->setEditTriggers(QAbstractItemView::NoEditTriggers);
  aTree->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  aTree->header()->setStretchLastSection(false);
  if (aDark) {
    QPalette p = aTree->palette();
    p.setColor(QPalette::Base, QColor(61, 63, 67));
    aTree->setPalette(p);
    aTree->setItemDelegate(FDelegate);
  }
  layout->addWidget(aTree);
  pgCode->addTab(aPage, aCaption);
  return aPage;
}

void TkvFileView::BuildTokenMenu() {
  pmPas = new QMenu(this);
  pmPas->setObjectName(QStringLiteral("pmPas"));
  const auto add = [&](const QString& text, auto slot) {
    QAction* a = pmPas->addAction(text);
    connect(a, &QAction::triggered, this, slot);
    return a;
  };
  const auto find = [this] {
    Guard("FindDeclaration", DISPLAY_TYPE::dsError, [&] { FindDeclaration(MToken); });
  };
  mnuTokenName = add(QStringLiteral("Token Name"), find);
  mnuObjectType = add(QStringLiteral("Object Type"), [] {});
  mnuSourceObject = add(QStringLiteral("Source Object"), find);
  mnuSourceFile = add(QStringLiteral("Source Object File"), find);
  mnuSourceFile->setVisible(false);
  pmPas->addSeparator();
  mnuGotoDecl = add(QStringLiteral("Go To Declaration"), find);
  mnuRefCode = add(QStringLiteral("References in Code"), [this] { RefsInCode(); });
  mnuRefDFM = add(QStringLiteral("References in DFM"), [this] { RefsInDFM(); });
  pmPas->setDefaultAction(mnuTokenName);
}

void TkvFileView::Display(const std::string& s, DISPLAY_TYPE aType) {
  try {
    if (kv) kv->Display(s, aType);
  } catch (const std::exception&) {
    // Logging must never take a handler down with it.
  }
}

// Runs a body and logs a std::exception under the given name instead of letting it reach Qt's
// event loop. Nothing is rolled back: a Show method that fails halfway leaves its page as far as
// it got, and the next page is still filled.
void TkvFileView::Guard(const char* aName, DISPLAY_TYPE aLevel,
                        const std::function<void()>& aBody) {
  try {
    aBody();
  } catch (const std::exception& e) {
    Display(std::string(aName) + ": " + e.what(), aLevel);
  }
}

// The main window is told first, then the models are taken off the views while the trees they read
// still exist. On destruction the trees, being members, go before the child widgets, so the models
// must be gone by then.
void TkvFileView::closeEvent(QCloseEvent* event) {
  if (FMain) FMain->RemoveViewer(this);
  ClearTrees();
  event->accept();
}

bool TkvFileView::eventFilter(QObject* watched, QEvent* event) {
  if (watched == vstPas->viewport() && event->type() == QEvent::MouseMove) {
    const QPoint pos = static_cast<QMouseEvent*>(event)->position().toPoint();
    MX = pos.x();
    MY = pos.y();
    TokenAt(pos);
  }
  return QWidget::eventFilter(watched, event);
}

// ---- Filling ----

void TkvFileView::ShowPasFile(TkvPasFile* kvPasFile, const std::string& aProject) {
  FkvPasFile = kvPasFile;
  FProject = aProject;
  ClearTrees();
  HideTabs();
  for (QWidget* page : {tbLine, tbTree, tbExp, tabRef, tbDepend}) ShowTab(page, true);
  ShowCodeLines(kvPasFile);
  ShowCodeTree(kvPasFile);
  ShowCodeExplorer(kvPasFile);
  ShowCodeReference(kvPasFile);
  ShowCodeDepend(kvPasFile);
  btnUnitGraph->setVisible(kvPasFile && kvPasFile->FUnit);
  pgCode->show();
}

void TkvFileView::ShowDFMFile(TkvDFMFile* kvDFMFile, int32_t aLineNum,
                              const std::string& aProject) {
  FkvDFMFile = kvDFMFile;
  FProject = aProject;
  ClearTrees();
  HideTabs();
  ShowTab(tbDFM, true);
  ShowTab(tbDFMExp, true);
  ShowDFMCodeLines(kvDFMFile, aLineNum);
  ShowDFMCodeExplorer();
}

void TkvFileView::ShowCodeLines(TkvPasFile* kvPasFile) {
  Guard("ShowCodeLines", DISPLAY_TYPE::dsError, [&] {
    SetPageCaption(tbLine, QStringLiteral("Lines View"));
    // The rows are read from the file's lines when shown, so filling costs
    // nothing however long the file is.
    SetModel(vstPas, new TkvLinesModel(kvPasFile ? &kvPasFile->Lines : nullptr, nullptr, vstPas));
    vstPas->setColumnWidth(0, 80);
    vstPas->setColumnWidth(1, 10000);
    // Each SetModel gives the view a new selection model, so this connection has to be made again
    // for every fill; the former one went away with the deleted selection model.
    connect(vstPas->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex& i) { LineFocused(i); });
  });
}

void TkvFileView::ShowCodeTree(TkvPasFile* kvPasFile) {
  Guard("ShowCodeTree", DISPLAY_TYPE::dsError, [&] {
    SetPageCaption(tbTree, QStringLiteral("Tree View"));
    vstTree->setUpdatesEnabled(false);
    // TkvCodeTreeModel is built on FCodeTree itself, so the old model goes before the tree is
    // rebuilt beneath it.
    SetModel(vstTree, nullptr);
    FCodeTree->ShowCodeTree(kvPasFile);
    SetModel(vstTree, new TkvCodeTreeModel(FCodeTree.get(), vstTree));
    vstTree->setColumnWidth(0, 80);
    vstTree->setColumnWidth(1, 10000);
    vstTree->expandAll();
    vstTree->setUpdatesEnabled(true);
    connect(vstTree->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex& i) { LineFocused(i); });
  });
  // Repeated outside the guarded body, because an exception there skips the call above and would
  // leave the view frozen.
  vstTree->setUpdatesEnabled(true);
  ggLines->hide();
}

void TkvFileView::ShowDFMCodeLines(TkvDFMFile* kvDFMFile, int32_t aLineNum) {
  Guard("ShowDFMCodeLines", DISPLAY_TYPE::dsError, [&] {
    pgCode->setCurrentWidget(tbDFM);
    SetPageCaption(tbDFM, QStringLiteral("Lines View"));
    SetModel(vstDFM, new TkvLinesModel(nullptr, kvDFMFile ? &kvDFMFile->Lines : nullptr, vstDFM));
    vstDFM->setColumnWidth(0, 80);
    vstDFM->setColumnWidth(1, 5000);
    // A line number of 0 or less means no jump.
    if (aLineNum > 0) GotoLineDFM(vstDFM, aLineNum);
  });
}

void TkvFileView::ShowCodeExplorer(TkvPasFile* kvPasFile) {
  Guard("ShowCodeExplorer", DISPLAY_TYPE::dsError, [&] {
    SetPageCaption(tbExp, QStringLiteral("Object View"));
    SetModel(vstExp, nullptr);
    FCodeExplorer->LogFile = kvPasFile;
    FCodeExplorer->ShowCodeExplorer(kvPasFile);
    SetModel(vstExp, new TkvExplorerModel(&FCodeExplorer->Root(), vstExp));
    vstExp->setColumnWidth(0, 80);
    vstExp->setColumnWidth(1, 10000);
    // The unit, its two sections and their headings.
    vstExp->expandToDepth(2);
  });
}

void TkvFileView::ShowDFMCodeExplorer() {
  Guard("ShowDFMCodeExplorer", DISPLAY_TYPE::dsError, [&] {
    SetPageCaption(tbDFMExp, QStringLiteral("Object View"));
    SetModel(vstDFMExp, nullptr);
    FDFMExplorer->LogFile = FkvDFMFile;
    FDFMExplorer->ShowDFMCodeExplorer(FkvDFMFile);
    SetModel(vstDFMExp, new TkvExplorerModel(&FDFMExplorer->Root(), vstDFMExp));
    vstDFMExp->setColumnWidth(0, 80);
    vstDFMExp->setColumnWidth(1, 5000);
    vstDFMExp->expandAll();
  });
}

// Tabs are hidden, not removed, so each page keeps its index and ShowTab and SetPageCaption can
// still find it.
void TkvFileView::HideTabs() {
  for (int i = 0; i < pgCode->count(); ++i) pgCode->setTabVisible(i, false);
}

void TkvFileView::ShowTab(QWidget* aPage, bool aShow) {
  pgCode->setTabVisible(pgCode->indexOf(aPage), aShow);
}

void TkvFileView::SetPageCaption(QWidget* aPage, const QString& aCaption) {
  pgCode->setTabText(pgCode->indexOf(aPage), aCaption);
}

// Detaches the models first, because a model must not outlast the tree data it reads. MToken is
// dropped too: it points into the lines of the file shown so far.
void TkvFileView::ClearTrees() {
  for (QTreeView* vst : {vstTree, vstPas, vstExp, vstDFM, vstDFMExp, vstRef, vstDep, vstUndef,
                         vstObjRef, vstMiss, vstDFMObjRef})
    SetModel(vst, nullptr);
  MToken = nullptr;
  FCodeTree->Clear();
  FCodeExplorer->Clear();
  FDFMExplorer->Clear();
  for (TkvRefTree* tree : {FRefTree.get(), FDepTree.get(), FUndefTree.get(), FObjRefTree.get()})
    tree->Clear();
  FMissTree->Clear();
  FDFMRefTree->Clear();
}

// ---- Lines ----

void TkvFileView::GotoLine(QTreeView* vst, int32_t aLineNum) {
  Guard("GotoLine", DISPLAY_TYPE::dsError, [&] {
    // In the Lines view the row is the line number counted from 0, while the Tree view has to look
    // its node up. An index left invalid, as when the view has no model, means nothing moves.
    QModelIndex index;
    if (auto* lines = dynamic_cast<TkvLinesModel*>(vst->model()))
      index = lines->index(aLineNum, 0);
    else if (auto* tree = dynamic_cast<TkvCodeTreeModel*>(vst->model()))
      index = tree->IndexOf(FCodeTree->GetNodeByLineNum(aLineNum));
    if (!index.isValid()) return;
    vst->scrollTo(index, QAbstractItemView::PositionAtCenter);
    vst->setFocus();
    // A change of the current index reaches LineFocused, which records the line in FocusedLine.
    vst->setCurrentIndex(index);
  });
}

void TkvFileView::ShowLine(int32_t aLineNum) {
  if (FkvDFMFile) {
    pgCode->setCurrentWidget(tbDFM);
    GotoLineDFM(vstDFM, aLineNum);
    return;
  }
  // Switching pages runs PageChanged, which jumps to the old FocusedLine, so the requested line
  // must be gone to afterwards.
  pgCode->setCurrentWidget(tbLine);
  GotoLine(vstPas, aLineNum);
}

// Shared by the Lines and Tree views: the sender is the selection model, and Qt makes the view its
// parent, which tells which of the two to scroll. Without a sender it only records the line.
void TkvFileView::LineFocused(const QModelIndex& aIndex) {
  if (!aIndex.isValid()) return;
  FocusedLine = aIndex.data(LineNumRole).toInt();
  if (auto* view = qobject_cast<QTreeView*>(sender() ? sender()->parent() : nullptr))
    view->scrollTo(aIndex);
}

void TkvFileView::PageChanged(int aIndex) {
  QWidget* page = pgCode->widget(aIndex);
  if (page == tbLine) GotoLine(vstPas, FocusedLine);
  if (page == tbTree) GotoLine(vstTree, FocusedLine);
}

// ---- The token under the pointer and the token menu ----

TkvPasToken* TkvFileView::TokenAt(const QPoint& aPos) {
  // Cleared first, so moving off the text leaves no stale token behind for the menu or a double
  // click.
  MToken = nullptr;
  const QModelIndex index = vstPas->indexAt(aPos);
  if (!index.isValid()) return nullptr;
  // The model passes the line as a plain address in a QVariant; it stays valid only as long as the
  // file keeps its lines.
  auto* line = reinterpret_cast<const TkvPasLine*>(index.data(PasLineRole).value<quintptr>());
  if (!line) return nullptr;
  // Turns the viewport position into one within column 1, where the text is, and stays right when
  // the view is scrolled sideways. With the column starting at 80 and the pointer at 100, x is 20.
  const int x = aPos.x() - vstPas->header()->sectionViewportPosition(1);
  MToken = const_cast<TkvPasToken*>(FDelegate->PasTokenAt(*line, x));
  return MToken;
}

// Fills the menu for MToken and returns whether it should open. Comments and reserved words get
// two descriptive entries, an identifier without an object gets a notice, and a token with an
// object gets its name, types and source location; any other token opens nothing. The MToken_
// fields are emptied first and set only in the object case, so for the other tokens RefsInCode and
// RefsInDFM find an empty name and do nothing.
bool TkvFileView::pmPasPopup() {
  try {
    for (QAction* a : {mnuTokenName, mnuSourceObject, mnuSourceFile}) a->setText(QString());
    mnuObjectType->setText(QStringLiteral("Object Type"));
    mnuTokenName->setVisible(true);
    mnuSourceObject->setVisible(true);
    mnuGotoDecl->setVisible(false);
    mnuSourceFile->setVisible(false);
    mnuGotoDecl->setEnabled(true);
    MToken_Name.clear();
    MToken_Type.clear();
    MToken_ObjectType.clear();
    const auto hide = [&] {
      mnuTokenName->setVisible(false);
      mnuSourceObject->setVisible(false);
      return false;
    };
    if (!MToken) return hide();
    const auto text = [](std::string_view s) {
      // A string_view need not end in a null, hence the explicit length.
      return QString::fromLatin1(s.data(), qsizetype(s.size()));
    };
    if (MToken->IsComment()) {
      mnuTokenName->setText(text(MToken->FullText()));
      mnuSourceObject->setText(QStringLiteral("Type: Comment"));
      return true;
    }
    if (MToken->TType == tt::Word) {
      mnuTokenName->setText(text(MToken->FullText()));
      mnuSourceObject->setText(QStringLiteral("Reserved Word"));
      return true;
    }
    const TkvPasBaseObject* o = MToken->FObject;
    if (!o) {
      if (MToken->TType != tt::Ident) return hide();
      mnuTokenName->setText(text(MToken->FullText()));
      mnuSourceObject->setText(QStringLiteral("Currently No Info. Parsing in process..."));
      return true;
    }
    mnuGotoDecl->setVisible(true);
    mnuSourceFile->setVisible(true);
    mnuGotoDecl->setEnabled(false);
    mnuTokenName->setText(QString::fromStdString(o->Name()));
    // The name kept for the reference searches can differ from the one shown: routines use
    // MethodName.
    MToken_Name =
        IsRoutine(*o) ? static_cast<const TkvPasBaseCode*>(o)->MethodName.str() : o->Name();
    if (const TkvPasBaseObject* s = o->SourceObject) {
      const int32_t line = LineOf(*s);
      const int32_t here = MToken->Line ? MToken->Line->LineNum : -1;
      // A source object on the token's own line of the same file is the declaration itself, so the
      // jump stays disabled. One at LineNum 41 of another file enables it, and the location reads
      // Line [42].
      if (s->FFile && (s->FFile != o->FFile || line != here)) {
        mnuGotoDecl->setEnabled(true);
        mnuSourceFile->setText(QString::asprintf("Source Location: [%s] Line [%d]",
                                                 ExtractFileName(s->FFile->FileName).c_str(),
                                                 line + 1));
      } else {
        mnuSourceFile->setText(QStringLiteral("Source File: Undefined"));
      }
    } else {
      mnuSourceFile->setVisible(false);
      mnuGotoDecl->setVisible(false);
    }
    const TkvPasBaseObject* typed = o->SourceObject ? o->SourceObject : o;
    // A type that only repeats the object type adds nothing, so MToken_Type stays empty;
    // RefsInCode can still search by MToken_ObjectType.
    if (typed->FType.str() != typed->FObjectType.View()) MToken_Type = typed->FType;
    MToken_ObjectType = typed->FObjectType;
    mnuObjectType->setText(QString::fromStdString("Type: " + MToken_Type));
    mnuSourceObject->setText(QString::fromStdString("Object Type:" + MToken_ObjectType));
    return true;
  } catch (const std::exception& e) {
    Display(std::string("TkvFileView.pmPasPopup: ") + e.what(), DISPLAY_TYPE::dsWarning);
    return false;
  }
}

void TkvFileView::ShowTokenMenu(QTreeView* aTree, const QPoint& aPos) {
  // The Tree view acts on the Lines view's current token.
  if (aTree == vstPas) TokenAt(aPos);
  if (pmPasPopup()) pmPas->popup(aTree->viewport()->mapToGlobal(aPos));
}

void TkvFileView::RefsInCode() {
  Guard("mnuRefCodeClick", DISPLAY_TYPE::dsError, [&] {
    if (MToken_Name.empty() || !FMain) return;
    // Something known about the type selects the object search, and an empty type with a filled
    // object type qualifies. If both are empty, or the type is "Undefined" whatever the object
    // type, the search goes by name alone.
    if (MToken_Type != "Undefined" && (!MToken_Type.empty() || !MToken_ObjectType.empty()))
      FMain->OpenFileViewer_ObjRef(MToken_Name, MToken_Type, MToken_ObjectType);
    else
      FMain->OpenFileViewer_Undef(MToken_Name);
  });
}

void TkvFileView::RefsInDFM() {
  Guard("mnuRefDFMClick", DISPLAY_TYPE::dsError, [&] {
    if (!MToken_Name.empty() && FMain)
      FMain->OpenFileViewer_DFMObjRef(MToken_Name, "DFM", "Hard Code");
  });
}

// Does nothing for a token without a known source object, and reports a source object without a
// file in a message box. The catch block may read aToken, because the null check comes before
// anything that can throw.
void TkvFileView::FindDeclaration(TkvPasToken* aToken) {
  try {
    if (!aToken || !aToken->FObject || !aToken->FObject->SourceObject) return;
    const TkvPasBaseObject* s = aToken->FObject->SourceObject;
    if (!s->FFile) {
      Ui().ShowMessageBox(TMsgKind::Error, "Unable to Locate Source File!");
      return;
    }
    OpenFileViewer(s->FFile, LineOf(*s));
  } catch (const std::exception& e) {
    Display(
        "TkvFileView.FindDeclaration [Token=" + std::string(aToken->FullText()) + "] " + e.what(),
        DISPLAY_TYPE::dsError);
  }
}

void TkvFileView::OpenFileViewer(TkvPasFile* kvPasFile, int32_t aLineNum) {
  if (FMain) FMain->OpenFileViewer(kvPasFile, aLineNum, this, "TkvFileView.OpenFileViewer");
}

void TkvFileView::OpenFileViewerDFM(TkvDFMFile* kvDFMFile, int32_t aLineNum) {
  if (FMain)
    FMain->OpenFileViewerDFM(kvDFMFile, aLineNum, this, "TkvFileView.OpenFileViewerDFM",
                             DISPLAY_TYPE::dsError);
}

// ---- Export ----

QString TkvFileView::SaveFileName(const QString& aSuggested) {
  // An empty result, also given without a main window, makes ExportTree stop without writing.
  return FMain ? FMain->SaveExportFile(aSuggested) : QString();
}

void TkvFileView::btnAnaExportClick() {
  Guard("btnAnaExportClick", DISPLAY_TYPE::dsError, [&] {
    QWidget* page = pgCode->currentWidget();
    // The current page decides which function lists its rows; for a page without one the button
    // does nothing.
    const TkvLister list = PageLister(page);
    if (!list) return;
    const std::string file = FkvPasFile ? ExtractFileName(FkvPasFile->FileName) : std::string();
    if (page == tbExp && FkvPasFile) ExportTree(list, file, "ObjectsView");
    if (page == tabRef && FkvPasFile) ExportTree(list, file, "References");
    if (page == tbDepend && FkvPasFile) ExportTree(list, file, "Dependencies");
    if (page == tbMiss) ExportTree(list, MissingExportName(FObjectName), "Missing");
    if (page == tbObjectRef) ExportTree(list, FObjectName, "Object Ref");
    if (page == tbDFMObjRef) ExportTree(list, FObjectName, "DFM Object Ref");
    if (page == tbUndef) ExportTree(list, FObjectName, "Undefined Object Ref");
  });
}

void TkvFileView::ExportTree(const TkvLister& aList, const std::string& aFileName,
                             const std::string& aPrefix) {
  try {
    // Asked before anything is collected, since the answer is handed to the lister along with the
    // list to fill. An exception from listing or writing skips the success message and is logged
    // instead.
    const bool lines =
        Ui().Ask("Include Source Lines in the Report?", false, TMsgAnswer::Yes) == TMsgAnswer::Yes;
    const QString path =
        SaveFileName(QString::fromStdString(ExportFileName(aPrefix, FProject, aFileName)));
    if (path.isEmpty()) return;
    std::vector<std::string> sl;
    aList(lines, sl);
    WriteExportFile(path.toStdString(), sl);
    Ui().ShowMessageBox(TMsgKind::Information, "Data Exported To: " + path.toStdString());
  } catch (const std::exception& e) {
    Display(std::string("ExportTree: ") + e.what(), DISPLAY_TYPE::dsError);
  }
}

}  // namespace korvane
