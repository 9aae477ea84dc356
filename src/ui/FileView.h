#pragma once

#include <QWidget>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "log/DisplayType.h"

class QAction;
class QMenu;
class QProgressBar;
class QRadioButton;
class QPushButton;
class QTabWidget;
class QTreeView;

namespace korvane {

class TKorvane;
class TkvCodeExplorer;
class TkvCodeTree;
class TkvDFMExplorer;
class TkvDFMFile;
class TkvDFMRefTree;
class TkvDFMUnitList;
class TkvMissTree;
class TkvRefTree;
class TkvRun;
enum class TkvDFMRefKind : uint8_t;
class TkvLineDelegate;
class TkvRefDelegate;
class TkvPasFile;
class TkvPasToken;
class TfrmParser;

// A window of its own that shows one analysed file: for a source file its
// lines, its lines nested by block structure and its declaration tree; for
// a form file its lines and its object tree. The views read the analysis
// model in place; the model must outlive the viewer.
class TkvFileView : public QWidget {
  Q_OBJECT

 public:
  // `aMain` lists the viewer and owns it as a window; `kv` may be nullptr.
  TkvFileView(TfrmParser* aMain, TKorvane* kv);
  ~TkvFileView() override;

  // Fill the viewer for a source file or a form file (done once, when it
  // is created).
  void ShowPasFile(TkvPasFile* kvPasFile, const std::string& aProject);
  void ShowDFMFile(TkvDFMFile* kvDFMFile, int32_t aLineNum, const std::string& aProject);

  // Opening further viewers from this one.
  void OpenFileViewer(TkvPasFile* kvPasFile, int32_t aLineNum);
  void OpenFileViewerDFM(TkvDFMFile* kvDFMFile, int32_t aLineNum);

  void ShowCodeLines(TkvPasFile* kvPasFile);
  void ShowCodeTree(TkvPasFile* kvPasFile);
  void ShowDFMCodeLines(TkvDFMFile* kvDFMFile, int32_t aLineNum);
  void ShowCodeExplorer(TkvPasFile* kvPasFile);
  void ShowDFMCodeExplorer();

  // Selects the row of line `aLineNum` (a line index) and scrolls it into
  // the middle of the view; a line the view leaves out does nothing.
  void GotoLine(QTreeView* vst, int32_t aLineNum);
  void GotoLineDFM(QTreeView* vst, int32_t aLineNum) { GotoLine(vst, aLineNum); }
  // Shows the Lines page of the viewer's kind at line `aLineNum`.
  void ShowLine(int32_t aLineNum);

  // The References view, by units or by objects as the "Order By:" choice
  // says, and the Dependencies view of the viewed source file.
  void ShowCodeReference(TkvPasFile* kvPasFile);
  void ShowCodeDepend(TkvPasFile* kvPasFile);
  // Fill a reference viewer; each shows only its own page. Without form
  // files the DFM Reference page stays empty.
  void ShowCodeObjectRef(TkvRun& aRun, const std::string& aObjName, const std::string& aFType,
                         const std::string& aFObjectType);
  void ShowCodeDataRef(TkvRun& aRun, const std::string& aObjName, const std::string& aFObjectType);
  void ShowCodeUndef(TkvRun& aRun, const std::string& aObjName);
  void ShowCodeMiss(TkvRun& aRun, const std::string& aObjName);
  void ShowCodeDFMRef(TkvDFMRefKind aKind, const TkvDFMUnitList* aForms,
                      const std::string& aObjName);
  // The object a reference viewer shows, by which it is found again.
  void SetRefObject(const std::string& aObjectName, const std::string& aType,
                    const std::string& aObjectType, const std::string& aProject);

  void HideTabs();
  void ClearTrees();
  void FindDeclaration(TkvPasToken* aToken);
  void Display(const std::string& s, DISPLAY_TYPE aType);
  void DisplayErr(const std::string& s) { Display(s, DISPLAY_TYPE::dsError); }

  // The token under a point of the Lines view's viewport; sets MToken.
  TkvPasToken* TokenAt(const QPoint& aPos);
  // Prepares the token menu for MToken; false when no menu opens.
  bool pmPasPopup();
  void btnAnaExportClick();

  TkvPasFile* FkvPasFile = nullptr;
  TkvDFMFile* FkvDFMFile = nullptr;
  std::string FProject;
  int32_t MX = 0;
  int32_t MY = 0;
  TkvPasToken* MToken = nullptr;
  int32_t FocusedLine = 0;
  std::string MToken_Name;
  std::string MToken_Type;
  std::string MToken_ObjectType;
  std::string FObjectName;
  std::string FType;
  std::string FObjectType;

  QTabWidget* pgCode = nullptr;
  QWidget* tbLine = nullptr;
  QWidget* tbTree = nullptr;
  QWidget* tbDFM = nullptr;
  QWidget* tbDFMExp = nullptr;
  QWidget* tbExp = nullptr;
  QWidget* tabRef = nullptr;
  QWidget* tbDepend = nullptr;
  QWidget* tbUndef = nullptr;
  QWidget* tbObjectRef = nullptr;
  QWidget* tbMiss = nullptr;
  QWidget* tbDFMObjRef = nullptr;
  QTreeView* vstPas = nullptr;
  QTreeView* vstTree = nullptr;
  QTreeView* vstDFM = nullptr;
  QTreeView* vstDFMExp = nullptr;
  QTreeView* vstExp = nullptr;
  QTreeView* vstRef = nullptr;
  QTreeView* vstDep = nullptr;
  QTreeView* vstUndef = nullptr;
  QTreeView* vstObjRef = nullptr;
  QTreeView* vstMiss = nullptr;
  QTreeView* vstDFMObjRef = nullptr;
  QRadioButton* rbRefUnits = nullptr;
  QRadioButton* rbRefObjects = nullptr;
  QPushButton* btnAnaExport = nullptr;
  // "Show In Unit Graph", for a Pascal file.
  QPushButton* btnUnitGraph = nullptr;
  QProgressBar* ggLines = nullptr;
  QMenu* pmPas = nullptr;
  QAction* mnuTokenName = nullptr;
  QAction* mnuObjectType = nullptr;
  QAction* mnuSourceObject = nullptr;
  QAction* mnuSourceFile = nullptr;
  QAction* mnuGotoDecl = nullptr;
  QAction* mnuRefCode = nullptr;
  QAction* mnuRefDFM = nullptr;
  // The context menu of the Object Ref page.
  QMenu* pmObjRef = nullptr;
  QAction* mnuCollapseAll = nullptr;
  QAction* mnuExpandAll = nullptr;

  const TkvCodeExplorer& CodeExplorer() const { return *FCodeExplorer; }
  const TkvCodeTree& CodeTree() const { return *FCodeTree; }

 protected:
  // The save dialog of the export, kept apart so that tests can answer it;
  // an empty answer cancels.
  virtual QString SaveFileName(const QString& aSuggested);
  void closeEvent(QCloseEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void Guard(const char* aName, DISPLAY_TYPE aLevel, const std::function<void()>& aBody);
  QWidget* AddPage(QWidget*& aPage, QTreeView*& aTree, const char* aPageName, const char* aTreeName,
                   const QString& aCaption, bool aDark);
  void BuildTokenMenu();
  void ShowTab(QWidget* aPage, bool aShow);
  void SetPageCaption(QWidget* aPage, const QString& aCaption);
  void PageChanged(int aIndex);
  void LineFocused(const QModelIndex& aIndex);
  void ShowTokenMenu(QTreeView* aTree, const QPoint& aPos);
  void RefsInCode();
  void RefsInDFM();
  QTreeView* AddRefPage(QWidget*& aPage, const char* aPageName, const char* aTreeName,
                        const QString& aCaption, const QString& aTitle);
  void AddOrderBy();
  void BuildObjRefMenu();
  void ShowRefPage(QWidget* aPage);
  template <class TNode>
  void SetRefModel(QTreeView* vst, const TNode& aRoot);
  void RefDoubleClicked(const QModelIndex& aIndex);
  // Lists the page's rows in the export form, source lines on request.
  using TkvLister = std::function<void(bool aIncludeLines, std::vector<std::string>& aLines)>;
  TkvLister PageLister(QWidget* aPage);
  void ExportTree(const TkvLister& aList, const std::string& aFileName, const std::string& aPrefix);

  TfrmParser* FMain;
  TKorvane* kv;
  std::unique_ptr<TkvCodeTree> FCodeTree;
  std::unique_ptr<TkvCodeExplorer> FCodeExplorer;
  std::unique_ptr<TkvDFMExplorer> FDFMExplorer;
  std::unique_ptr<TkvRefTree> FRefTree;
  std::unique_ptr<TkvRefTree> FDepTree;
  std::unique_ptr<TkvRefTree> FUndefTree;
  std::unique_ptr<TkvRefTree> FObjRefTree;
  std::unique_ptr<TkvMissTree> FMissTree;
  std::unique_ptr<TkvDFMRefTree> FDFMRefTree;
  TkvLineDelegate* FDelegate = nullptr;
  TkvRefDelegate* FRefDelegate = nullptr;
};

}  // namespace korvane
