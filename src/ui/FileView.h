#pragma once

#include <QWidget>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "log/DisplayType.h"

class QAction;
class QMenu;
class QProgressBar;
class QPushButton;
class QTabWidget;
class QTreeView;

namespace korvane {

class TKorvane;
class TkvCodeExplorer;
class TkvCodeTree;
class TkvDFMExplorer;
class TkvDFMFile;
class TkvLineDelegate;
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

  QTabWidget* pgCode = nullptr;
  QWidget* tbLine = nullptr;
  QWidget* tbTree = nullptr;
  QWidget* tbDFM = nullptr;
  QWidget* tbDFMExp = nullptr;
  QWidget* tbExp = nullptr;
  QTreeView* vstPas = nullptr;
  QTreeView* vstTree = nullptr;
  QTreeView* vstDFM = nullptr;
  QTreeView* vstDFMExp = nullptr;
  QTreeView* vstExp = nullptr;
  QPushButton* btnAnaExport = nullptr;
  QProgressBar* ggLines = nullptr;
  QMenu* pmPas = nullptr;
  QAction* mnuTokenName = nullptr;
  QAction* mnuObjectType = nullptr;
  QAction* mnuSourceObject = nullptr;
  QAction* mnuSourceFile = nullptr;
  QAction* mnuGotoDecl = nullptr;
  QAction* mnuRefCode = nullptr;
  QAction* mnuRefDFM = nullptr;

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
  void ExportTree(QTreeView* vst, const std::string& aFileName, const std::string& aPrefix);

  TfrmParser* FMain;
  TKorvane* kv;
  std::unique_ptr<TkvCodeTree> FCodeTree;
  std::unique_ptr<TkvCodeExplorer> FCodeExplorer;
  std::unique_ptr<TkvDFMExplorer> FDFMExplorer;
  TkvLineDelegate* FDelegate = nullptr;
};

}  // namespace korvane
