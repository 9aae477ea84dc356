#pragma once

#include <QPlainTextEdit>
#include <QStringList>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <string>

#include "log/KvDisplay.h"

class QCheckBox;
class QComboBox;
class QPushButton;

namespace korvane {

// The debug window's log memo: a read-only plain-text control that the display
// writes its lines into (TKVDisplay::DebugList).
class TkvLogMemo : public QPlainTextEdit, public TLogMemo {
  Q_OBJECT

 public:
  explicit TkvLogMemo(QWidget* aParent = nullptr);

  int LineCount() const override;
  void DeleteFirstLine() override;
  void DeleteFirstLines(int count) override;
  void AppendLine(const std::string& line) override;
  // Shows the lines that wait for the next batch.
  void Flush();
  // Empties the memo, waiting lines included.
  void Clear();

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  // Lines are shown in batches: adding them one by one to the document
  // would cost an analysis more than the rest of logging.
  QStringList FPending;
  QTimer FFlushTimer;
};

// The debug log window: shows the log lines as they are written and lets the
// user change the display's level and its memo and file switches at any time,
// also during an analysis.
//
// The window keeps no settings of its own: showing it reads them from the
// display, and every control writes straight back. It does not attach its
// memo; the owner sets `display->DebugList = window->Memo()` (and
// `FDebugShow = true`). Closing only hides it. It is a top-level window of its
// own; with a parent it is destroyed with that parent. The display is not
// owned and must outlive the window (the destructor detaches the memo when it
// is still attached); without a display (nullptr) the controls change nothing.
class TkvFrmDebug : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kLevelCount = 6;

  explicit TkvFrmDebug(TKVDisplay* aDisplay, QWidget* aParent = nullptr);
  ~TkvFrmDebug() override;

  TkvLogMemo* Memo() const { return mmLog; }

 protected:
  void showEvent(QShowEvent* aEvent) override;
  void closeEvent(QCloseEvent* aEvent) override;

 private:
  QWidget* CreateTopBar();
  void FormShow();
  void cmbDebugChange(int aIndex);
  // Runs a handler; a failure is logged under the handler's name.
  void Guarded(const char* aName, const std::function<void()>& aHandler);

  TKVDisplay* FDisplay;
  TkvLogMemo* mmLog = nullptr;
  QComboBox* cmbDebug = nullptr;
  QCheckBox* cbxWriteToFile = nullptr;
  QCheckBox* cbxLog = nullptr;
  QPushButton* Button1 = nullptr;
};

}  // namespace korvane
