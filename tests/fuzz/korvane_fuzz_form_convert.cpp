// Feeds arbitrary bytes after the "TPF0" signature to the binary form
// converter, and any text it makes to the form parser and back through the
// text form reader (names from a stream may be no words, so the reader may
// refuse what the converter wrote).
#include <cstddef>
#include <cstdint>
#include <string>

#include "forms/BinaryForm.h"
#include "forms/DFMFile.h"
#include "forms/DFMUnitList.h"

using namespace korvane;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string bytes = "TPF0" + std::string(reinterpret_cast<const char*>(data), size);
  std::string text, error;
  if (!BinaryFormToText(bytes, text, error)) return 0;
  std::vector<std::string> lines;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find("\r\n", start);
    if (end == std::string::npos) end = text.size();
    lines.push_back(text.substr(start, end - start));
    start = end + 2;
  }
  TkvDFMUnitList forms;
  TkvDFMFile* f = forms.Create(nullptr);
  f->LoadFileFromList(lines);
  f->Parse();
  std::string binary, again;
  if (TextFormToBinary(text, binary, error, false)) BinaryFormToText(binary, again, error);
  return 0;
}
