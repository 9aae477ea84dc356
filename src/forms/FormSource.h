#pragma once

#include <string>

namespace korvane {

class TKVDisplay;

// What a form file of an analysis is read from.
struct TkvFormSource {
  // The file the text stands for: the form itself, or for a binary form its
  // text copy in the temporary folder.
  std::string Path;
  std::string Text;
};

// Reads the form file `aForm`. A text form is read as it is. A binary form
// is turned into text in this process, and the text is also written under
// the form's name to `aTempDir`, where the form's messages point and where a
// kept temporary folder holds it; a form that cannot be converted is read as
// it is. False, with nothing read, when the file cannot be read.
bool ReadFormSource(const std::string& aForm, const std::string& aTempDir, TKVDisplay* aDisplay,
                    TkvFormSource& aSource);

}  // namespace korvane
