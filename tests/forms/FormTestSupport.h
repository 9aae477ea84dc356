#pragma once

#include <string>
#include <vector>

#include "TestSupport.h"
#include "forms/DFMFile.h"
#include "forms/DFMObjects.h"
#include "forms/DFMUnitList.h"

namespace korvane::test {

// Splits `text` at LF into the lines a form file would read.
inline std::vector<std::string> FormLines(const std::string& text) {
  std::vector<std::string> lines;
  if (text.empty()) return lines;
  size_t start = 0;
  while (start <= text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    lines.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  if (!text.empty() && text.back() == '\n') lines.pop_back();
  return lines;
}

// Form files made from text, owned by a run's form list.
class FormTest : public CoreTest {
 protected:
  TkvDFMFile* Load(const std::string& text, bool parse = true) {
    TkvDFMFile* f = forms.Create(display());
    f->OriginalFilePath = "Form.dfm";
    f->LoadFileFromList(FormLines(text));
    if (parse) f->Parse();
    return f;
  }
  // Lines of the log that hold `text`.
  int LogCount(const std::string& text) {
    std::string log = ReadFileBytes(display()->LogFile());
    int n = 0;
    for (size_t at = log.find(text); at != std::string::npos; at = log.find(text, at + 1)) ++n;
    return n;
  }
  TkvDFMUnitList forms;
};

}  // namespace korvane::test
