#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace korvane {

// One token found by the scanner: a slice of the scanned text. A control
// character outside strings and comments is reported with `control` set; its
// token text is the "{#%d}" form, not the character itself. A word carries
// its keyword id (a TkvKeyword), 0 for any other token.
struct RawToken {
  uint32_t offset;
  uint32_t length;
  int8_t type;
  bool control;
  uint8_t keyword;
};

// Scans one line, appending its tokens to `out`. `parseState` carries an
// open brace or parenthesis-star comment or directive from one line to the
// next (0 otherwise). Returns whether a control character became a token.
bool ScanLine(std::string_view text, int32_t& parseState, std::vector<RawToken>& out);

// The "{#%d}" text that stands for a control character.
std::string ControlCharText(unsigned char c);

// The type of a token that would start at the beginning of `s`.
int32_t GetTokenType(std::string_view s);

// The type of a scanned word: reserved word, identifier, address or other.
int32_t ClassifyWord(std::string_view w);

// The tokenizer as (text, type) pairs, for callers that want copies.
// Scans one line into raw tokens (the Pascal or the form rules).
using LineScan = bool (*)(std::string_view text, int32_t& parseState, std::vector<RawToken>& out);
// Tokenizes a line with `aScan` into texts and types.
void TokenizeWith(LineScan aScan, std::string_view aText,
                  std::vector<std::pair<std::string, int32_t>>& aList, int32_t& parseState);
void Tokenize(std::string_view aText, std::vector<std::pair<std::string, int32_t>>& aList,
              int32_t& parseState);

}  // namespace korvane
