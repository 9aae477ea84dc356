/*
 * Shows the display's log in a window and lets the user switch its level, memo output and file
 * output while it runs. Lines arrive through AppendLine, wait in a list and reach the document in
 * batches, so counting and trimming deal with both the shown and the waiting part, the shown lines
 * being the older ones. The window sets its controls from the display whenever it is shown, and
 * user actions write straight back. Handlers run inside Guarded, which turns an exception into a
 * log line.
 */
#include "ui/DebugWindow.h"

#include <algorithm>

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTextBlock>
#include <QTextCursor>
#include <QVBoxLayout>

#include <array>
#include <exception>

#include "ui/ReportTreeModel.h"

namespace korvane {

namespace {

// The position in this array is the level itself: FormShow and cmbDebugChange pass combo indexes
// and levels to each other unconverted. Raising kLevelCount without adding a text would leave a
// null pointer at the end.
constexpr std::array<const char*, TkvFrmDebug::kLevelCount> kLevelEntries = {
    " 0  -  None",
    " 1  -  Errors Only",
    " 2  -  Warnings & Errors",
    " 3  -  Process Information",
    " 4  -  Debug Parsing (Slow)",
    " 5  -  Full Debug (Very Slow)",
};

constexpr int kMargin = 6;
constexpr int kTopBarHeight = 41;
constexpr int kComboWidth = 201;
const QColor kTooltipYellow(255, 255, 225);

QFont ArialFont(bool aBold) {
  QFont font(QStringLiteral("Arial"));
  font.setPixelSize(13);
  font.setBold(aBold);
  return font;
}

}  // namespace

TkvLogMemo::TkvLogMemo(QWidget* aParent) : QPlainTextEdit(aParent) {
  setObjectName(QStringLiteral("mmLog"));
  setReadOnly(true);
  setLineWrapMode(QPlainTextEdit::NoWrap);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  setFont(ArialFont(false));
  QPalette colours = palette();
  colours.setColor(QPalette::Base, kTooltipYellow);
  colours.setColor(QPalette::Text, Qt::black);
  setPalette(colours);
  FFlushTimer.setSingleShot(true);
  FFlushTimer.setInterval(100);
  connect(&FFlushTimer, &QTimer::timeout, this, &TkvLogMemo::Flush);
}

// Counts waiting lines as well, so a caller that trims to a maximum sees 3 shown and 4 waiting
// lines as 7.
int TkvLogMemo::LineCount() const {
  // An empty document still holds one empty block.
  int shown = document()->isEmpty() ? 0 : document()->blockCount();
  return shown + int(FPending.size());
}

void TkvLogMemo::DeleteFirstLine() {
  QTextDocument* doc = document();
  if (doc->isEmpty()) {
    if (!FPending.isEmpty()) FPending.removeFirst();
    return;
  }
  QTextCursor cursor(doc->firstBlock());
  // The last block has no next one to select up to, so only its text goes, and the empty block
  // that remains counts as no line.
  if (doc->blockCount() > 1)
    cursor.movePosition(QTextCursor::NextBlock, QTextCursor::KeepAnchor);
  else
    cursor.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
  cursor.removeSelectedText();
}

// Cuts the document first, then the waiting list, and stops quietly when both run out. With 3
// lines shown, 4 waiting and a count of 5, the document is cleared and 2 waiting lines go, leaving
// 2.
void TkvLogMemo::DeleteFirstLines(int count) {
  QTextDocument* doc = document();
  const int shown = doc->isEmpty() ? 0 : doc->blockCount();
  const int fromDocument = std::min(count, shown);
  // No block numbered `shown` exists to end a selection at, so removing all shown lines has to go
  // through clear(), which leaves the waiting lines alone.
  if (fromDocument == shown && shown > 0) {
    clear();
  } else if (fromDocument > 0) {
    // One edit for the whole cut: line by line it would cost more than the
    // lines it removes.
    QTextCursor cursor(doc->firstBlock());
    cursor.setPosition(doc->findBlockByNumber(fromDocument).position(), QTextCursor::KeepAnchor);
    cursor.removeSelectedText();
  }
  const int fromPending = std::min<int>(count - fromDocument, int(FPending.size()));
  if (fromPending > 0) FPending.erase(FPending.begin(), FPending.begin() + fromPending);
}

void TkvLogMemo::AppendLine(const std::string& line) {
  FPending.append(FromCoreText(line));
  // A running timer is left alone: restarting it for each line would keep putting the batch off
  // while lines stream in.
  if (!FFlushTimer.isActive()) FFlushTimer.start();
}

void TkvLogMemo::Clear() {
  FFlushTimer.stop();
  FPending.clear();
  clear();
}

void TkvLogMemo::Flush() {
  FFlushTimer.stop();
  if (FPending.isEmpty()) return;
  appendPlainText(FPending.join(QLatin1Char('\n')));
  FPending.clear();
}

void TkvLogMemo::showEvent(QShowEvent* event) {
  Flush();
  QPlainTextEdit::showEvent(event);
}

TkvFrmDebug::TkvFrmDebug(TKVDisplay* aDisplay, QWidget* aParent)
    : QWidget(aParent, Qt::Window), FDisplay(aDisplay) {
  setObjectName(QStringLiteral("TkvFrmDebug"));
  setWindowTitle(QStringLiteral("Debug View - Korvane Code Analyzer "));
  // Left open, it must not keep the program running after the main window closed.
  setAttribute(Qt::WA_QuitOnClose, false);

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(kMargin, kMargin, kMargin, kMargin);
  layout->setSpacing(kMargin);
  layout->addWidget(CreateTopBar());
  mmLog = new TkvLogMemo(this);
  layout->addWidget(mmLog, 1);
  resize(829, 473);

  // activated and clicked fire for user actions only, so the setChecked and setCurrentIndex calls
  // in FormShow do not write back to the display.
  connect(cmbDebug, &QComboBox::activated, this,
          [this](int aIndex) { Guarded("cmbDebugChange", [&] { cmbDebugChange(aIndex); }); });
  connect(cbxLog, &QCheckBox::clicked, this, [this](bool aChecked) {
    Guarded("cbxLogClick", [&] {
      if (FDisplay) FDisplay->FDebugShow = aChecked;
    });
  });
  connect(cbxWriteToFile, &QCheckBox::clicked, this, [this](bool aChecked) {
    Guarded("cbxWriteToFileClick", [&] {
      if (FDisplay) FDisplay->FWriteToFile = aChecked;
    });
  });
  connect(Button1, &QPushButton::clicked, this,
          [this] { Guarded("Button1Click", [&] { mmLog->Clear(); }); });
}

// Runs before the base class destroys the memo as a child, so the display is not left with a
// dangling pointer. A different memo attached in the meantime stays in place.
TkvFrmDebug::~TkvFrmDebug() {
  if (FDisplay && FDisplay->DebugList == mmLog) FDisplay->DebugList = nullptr;
}

QWidget* TkvFrmDebug::CreateTopBar() {
  auto* panel = new QFrame(this);
  panel->setObjectName(QStringLiteral("Panel1"));
  panel->setFixedHeight(kTopBarHeight);
  panel->setAutoFillBackground(true);
  QPalette colours = panel->palette();
  colours.setColor(QPalette::Window, QColor(kSkyBlue.R, kSkyBlue.G, kSkyBlue.B));
  panel->setPalette(colours);

  auto* label = new QLabel(QStringLiteral("Debug Level"), panel);
  label->setObjectName(QStringLiteral("lblDebugLvl"));
  label->setFont(ArialFont(true));

  cmbDebug = new QComboBox(panel);
  cmbDebug->setObjectName(QStringLiteral("cmbDebug"));
  cmbDebug->setFixedWidth(kComboWidth);
  for (const char* entry : kLevelEntries) cmbDebug->addItem(QString::fromLatin1(entry));

  cbxWriteToFile = new QCheckBox(QStringLiteral("Write Log To File "), panel);
  cbxWriteToFile->setObjectName(QStringLiteral("cbxWriteToFile"));
  cbxLog = new QCheckBox(QStringLiteral("Interactive Log"), panel);
  cbxLog->setObjectName(QStringLiteral("cbxLog"));
  Button1 = new QPushButton(QStringLiteral("Clear"), panel);
  Button1->setObjectName(QStringLiteral("Button1"));

  auto* row = new QHBoxLayout(panel);
  row->setContentsMargins(kMargin, 0, kMargin, 0);
  row->setSpacing(kMargin * 2);
  row->addWidget(label);
  row->addWidget(cmbDebug);
  row->addStretch(1);
  row->addWidget(cbxWriteToFile);
  row->addWidget(cbxLog);
  row->addWidget(Button1);
  return panel;
}

void TkvFrmDebug::showEvent(QShowEvent* aEvent) {
  QWidget::showEvent(aEvent);
  Guarded("FormShow", [this] { FormShow(); });
}

void TkvFrmDebug::closeEvent(QCloseEvent* aEvent) {
  hide();
  aEvent->accept();
}

void TkvFrmDebug::FormShow() {
  if (!FDisplay) return;
  cbxWriteToFile->setChecked(FDisplay->FWriteToFile);
  cbxLog->setChecked(FDisplay->FDebugShow);
  // A level outside the entries leaves the box without a selection.
  const int level = FDisplay->DebugMode();
  cmbDebug->setCurrentIndex(level >= 0 && level < kLevelCount ? level : -1);
}

void TkvFrmDebug::cmbDebugChange(int aIndex) {
  if (FDisplay && aIndex >= 0 && aIndex < kLevelCount) FDisplay->SetDebugMode(aIndex);
}

// Handlers run from Qt's event loop, which exceptions must not pass through. Without a display the
// failure is dropped, and anything not derived from std::exception still gets out.
void TkvFrmDebug::Guarded(const char* aName, const std::function<void()>& aHandler) {
  try {
    aHandler();
  } catch (const std::exception& e) {
    if (FDisplay) FDisplay->Display(std::string(aName) + ": " + e.what(), DISPLAY_TYPE::dsError);
  }
}

}  // namespace korvane
