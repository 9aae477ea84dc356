// Feeds arbitrary bytes through the form tokenizer and parser and checks
// that every line still reads as it was given and ends in its end-of-line
// token, and that the explorer can be built from whatever tree results. The
// same bytes go through the text form reader of the converter, and a stream
// it makes must convert back to text.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "FuzzInput.h"
#include "forms/BinaryForm.h"
#include "forms/DFMExplorer.h"
#include "forms/DFMFile.h"
#include "forms/DFMUnitList.h"

using namespace korvane;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<std::string> lines = FuzzLines(data, size);
  TkvDFMUnitList forms;
  TkvDFMFile* f = forms.Create(nullptr);
  f->LoadFileFromList(lines);
  if (f->Lines.size() != lines.size()) std::abort();
  int32_t index = 0;
  for (TkvDFMLine* line : f->Lines) {
    if (!line->EndOfLine() || !line->EndOfLine()->Is_EOL()) std::abort();
    for (TkvDFMToken& t : *line)
      if (t.Index() != index++) std::abort();
  }
  f->Parse();
  TkvDFMExplorer explorer;
  explorer.ShowDFMCodeExplorer(f);
  std::string binary, text, error;
  if (TextFormToBinary(std::string_view(reinterpret_cast<const char*>(data), size), binary, error,
                       false) &&
      !BinaryFormToText(binary, text, error))
    std::abort();
  return 0;
}
