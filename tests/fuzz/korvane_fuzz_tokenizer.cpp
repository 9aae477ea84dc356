// Feeds arbitrary bytes, line by line, through the tokenizer and checks that
// the tokens rebuild each line and carry the keyword ids of their texts.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "pascal/lex/Keywords.h"
#include "pascal/lex/TokenTypes.h"
#include "pascal/lex/Tokenizer.h"

using namespace korvane;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view input(reinterpret_cast<const char*>(data), size);
  int32_t state = 0;
  std::vector<RawToken> raw;
  size_t start = 0;
  while (start <= input.size()) {
    size_t end = input.find('\n', start);
    if (end == std::string_view::npos) end = input.size();
    std::string_view line = input.substr(start, end - start);
    raw.clear();
    ScanLine(line, state, raw);
    size_t expectedOffset = 0;
    for (const RawToken& t : raw) {
      if (t.offset != expectedOffset || t.type < tt::First || t.type > tt::Last) std::abort();
      if (t.control && (t.length != 1 || uint8_t(line[t.offset]) >= 32)) std::abort();
      // A word carries the id of its text; only reserved words are type Word.
      std::string_view text = line.substr(t.offset, t.length);
      bool word = t.type == tt::Word || t.type == tt::Ident;
      TkvKeyword expected = word && text[0] != '&' ? KeywordOf(text) : TkvKeyword::NotKeyword;
      if (t.keyword != uint8_t(expected)) std::abort();
      if (word && (t.type == tt::Word) != IsReservedKeyword(expected)) std::abort();
      expectedOffset += t.length;
    }
    if (expectedOffset != line.size()) std::abort();
    if (raw.empty()) std::abort();
    start = end + 1;
  }
  return 0;
}
