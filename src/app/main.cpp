/*
 * Starts the desktop program: the command line is parsed first, then one main window either runs
 * interactively under the event loop or is driven through the screenshot tour, and the path taken
 * supplies the exit status. An exception that reaches main from the window or the tour is shown in
 * a message box and turned into status 1.
 */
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
  const QCommandLineOption graphProject(
      QStringLiteral("graph-project"),
      QStringLiteral("With --screenshots: also picture the unit graph of this project."),
      QStringLiteral("FILE"));
  const QCommandLineOption graphSearch(
      QStringLiteral("graph-search-path"),
      QStringLiteral("Library search path of --graph-project, folders separated by ';'."),
      QStringLiteral("LIST"));
  const QCommandLineOption graphSystem(
      QStringLiteral("graph-system-path"),
      QStringLiteral("System search path of --graph-project, folders separated by ';'."),
      QStringLiteral("LIST"));
  parser.addOption(screenshots);
  parser.addOption(examples);
  for (const QCommandLineOption* o : {&graphProject, &graphSearch, &graphSystem})
    parser.addOption(*o);
  // Ends the process itself for --help and for an option it does not know, so nothing below runs
  // and no window appears.
  parser.process(app);

  // Registered by address and declared outside the try block, so it still exists while the window
  // is being destroyed.
  korvane::QtUiHooks hooks;
  korvane::SetUiHooks(&hooks);
  int status = 0;
  try {
    korvane::TfrmParser window;
    window.show();
    if (parser.isSet(screenshots))
      status = korvane::TakeScreenshots(
          window, parser.value(screenshots), QDir(parser.value(examples)).absolutePath(),
          {parser.value(graphProject), parser.value(graphSearch), parser.value(graphSystem)});
    else
      status = QApplication::exec();
  } catch (const std::exception& e) {
    // Unwinding has already destroyed the window here, hence the box without a parent.
    QMessageBox::critical(nullptr, QApplication::applicationName(),
                          QStringLiteral("Application: ") + QString::fromUtf8(e.what()));
    status = 1;
  }
  korvane::SetUiHooks(nullptr);
  return status;
}
