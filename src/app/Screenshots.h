#pragma once

#include <QString>

namespace korvane {

class TfrmParser;

// Walks the wizard pages, analyses the bundled sample in `aExamples` and
// saves a picture of each step into `aFolder`; returns the exit status.
int TakeScreenshots(TfrmParser& aWindow, const QString& aFolder, const QString& aExamples);

}  // namespace korvane
