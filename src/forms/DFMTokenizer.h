#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "pascal/lex/Tokenizer.h"

namespace korvane {

// Token types only form files have.
namespace tt {
constexpr int32_t EndOfLine = -6;
constexpr int32_t DataClose = 37;
constexpr int32_t DataText = 38;
}  // namespace tt

// Scans one form line, appending its tokens to `out` (without the end-of-line
// token). `parseState` is DataText while a binary data block stays open and 0
// otherwise. Returns whether a control character became a token.
bool ScanFormLine(std::string_view text, int32_t& parseState, std::vector<RawToken>& out);

// The type of a form token that would start at the beginning of `s`.
int32_t GetFormTokenType(std::string_view s);

// The form tokenizer as (text, type) pairs.
void TokenizeForm(std::string_view aText, std::vector<std::pair<std::string, int32_t>>& aList,
                  int32_t& parseState);

}  // namespace korvane
