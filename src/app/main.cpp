#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QMessageBox>
#include <exception>

#include "app/Screenshots.h"
#include "log/HeapPages.h"
#include "ui/MainWindow.h"
#include "ui/QtUiHooks.h"

int main(int argc, char* argv[]) {
  korvane::UseLargeHeapPages();
  QApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("KORVANE - CODE ANALYSIS WIZARD"));
  QCommandLineParser parser;
  parser.addHelpOption();
  const QCommandLineOption screenshots(
      QStringLiteral("screenshots"),
      QStringLiteral("Save a picture of each wizard page and of an analysis into DIR, then quit."),
      QStringLiteral("DIR"));
  const QCommandLineOption examples(
      QStringLiteral("examples"), QStringLiteral("The bundled examples folder for --screenshots."),
      QStringLiteral("DIR"), QStringLiteral("examples"));
  parser.addOption(screenshots);
  parser.addOption(examples);
  parser.process(app);

  korvane::QtUiHooks hooks;
  korvane::SetUiHooks(&hooks);
  int status = 0;
  try {
    korvane::TfrmParser window;
    window.show();
    if (parser.isSet(screenshots))
      status = korvane::TakeScreenshots(window, parser.value(screenshots),
                                        QDir(parser.value(examples)).absolutePath());
    else
      status = QApplication::exec();
  } catch (const std::exception& e) {
    QMessageBox::critical(nullptr, QApplication::applicationName(),
                          QStringLiteral("Application: ") + QString::fromUtf8(e.what()));
    status = 1;
  }
  korvane::SetUiHooks(nullptr);
  return status;
}
