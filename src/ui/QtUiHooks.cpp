/*
 * Carries out the program's message, question and event hooks with Qt widgets. The two helpers
 * translate the program's own message kinds and answers into Qt's, and Ask translates the pressed
 * button back. Both boxes are modal and do not return until they are closed.
 */
#include "ui/QtUiHooks.h"

#include <QApplication>
#include <QCoreApplication>
#include <QMessageBox>

namespace korvane {

namespace {

// The switch has no default, so a compiler can warn about a kind that was added but not handled.
QMessageBox::Icon IconOf(TMsgKind aKind) {
  switch (aKind) {
    case TMsgKind::Warning:
      return QMessageBox::Warning;
    case TMsgKind::Error:
      return QMessageBox::Critical;
    case TMsgKind::Information:
      return QMessageBox::Information;
    case TMsgKind::Confirmation:
      return QMessageBox::Question;
  }
  return QMessageBox::NoIcon;
}

QMessageBox::StandardButton ButtonOf(TMsgAnswer aAnswer) {
  switch (aAnswer) {
    case TMsgAnswer::Yes:
      return QMessageBox::Yes;
    case TMsgAnswer::No:
      return QMessageBox::No;
    case TMsgAnswer::Cancel:
      return QMessageBox::Cancel;
    case TMsgAnswer::Ok:
      return QMessageBox::Ok;
  }
  return QMessageBox::NoButton;
}

}  // namespace

// Pending events are handled before this returns, so button and timer handlers may run inside the
// caller's work.
void QtUiHooks::ProcessEvents() {
  QCoreApplication::processEvents();
}

void QtUiHooks::ShowMessageBox(TMsgKind aKind, const std::string& aText) {
  QApplication::beep();
  QMessageBox box(IconOf(aKind), QApplication::applicationName(), QString::fromStdString(aText),
                  QMessageBox::Ok, QApplication::activeWindow());
  box.exec();
}

// The default answer should be one of the buttons offered; Cancel is offered with withCancel
// alone.
TMsgAnswer QtUiHooks::Ask(const std::string& aText, bool withCancel, TMsgAnswer defaultAnswer) {
  QMessageBox::StandardButtons buttons = QMessageBox::Yes | QMessageBox::No;
  if (withCancel) buttons |= QMessageBox::Cancel;
  switch (QMessageBox::question(QApplication::activeWindow(), QApplication::applicationName(),
                                QString::fromStdString(aText), buttons, ButtonOf(defaultAnswer))) {
    case QMessageBox::Yes:
      return TMsgAnswer::Yes;
    case QMessageBox::No:
      return TMsgAnswer::No;
    case QMessageBox::Cancel:
      return TMsgAnswer::Cancel;
    default:
      // A box closed without a button counts as its escape answer.
      return withCancel ? TMsgAnswer::Cancel : TMsgAnswer::No;
  }
}

}  // namespace korvane
