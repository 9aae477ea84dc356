#pragma once

#include <QString>

namespace korvane {

class TfrmParser;

// A second project whose unit graph is pictured, with its search paths
// (folders separated by ';'); no picture when `Project` is empty.
struct TGraphShot {
  QString Project, SearchPath, SystemPath;
};

// Walks the wizard pages, analyses the bundled sample in `aExamples` and
// saves a picture of each step into `aFolder`; returns the exit status.
int TakeScreenshots(TfrmParser& aWindow, const QString& aFolder, const QString& aExamples,
                    const TGraphShot& aGraphShot = {});

}  // namespace korvane
