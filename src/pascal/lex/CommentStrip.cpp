/*
 * Strips comments from source-style text one character at a time, with a small state machine whose
 * state the caller holds, so a comment opened on one line can close on a later one. RemoveComments
 * runs it over a list in order, starting in code, then trims and filters each result. _RemoveSpace
 * works apart from both and drops the blank entries of a list.
 */
#include "pascal/lex/CommentStrip.h"

#include <algorithm>

#include "log/KvError.h"
#include "pascal/lex/Keywords.h"

namespace korvane {

namespace {

enum StripState : int32_t { kCode = 0, kBrace = 1, kParenStar = 2, kString = 3 };

bool IsBlank(char c) {
  // Without the cast, a signed char would make bytes from 0x80 up negative and so blank, and
  // trimming would eat UTF-8 text.
  return uint8_t(c) <= ' ';
}

}  // namespace

std::string StripLineComments(std::string_view s, int32_t& state) {
  std::string out;
  out.reserve(s.size());
  const size_t n = s.size();
  for (size_t i = 0; i < n; ++i) {
    char c = s[i];
    char next = i + 1 < n ? s[i + 1] : '\0';
    switch (state) {
      case kCode:
        if (c == '\'') {
          out += c;
          state = kString;
        } else if (c == '(' && next == '*') {
          if (i + 2 < n && s[i + 2] == '$') {
            out += c;
          } else {
            state = kParenStar;
            // Steps over the star, so that in (*) it can't also serve as the star of a closing
            // mark.
            ++i;
          }
        } else if (c == '/' && next == '/') {
          return out;
        } else if (c == '{') {
          if (next == '$')
            out += c;
          else
            state = kBrace;
        } else {
          out += c;
        }
        break;
      case kBrace:
        if (c == '}') state = kCode;
        break;
      case kParenStar:
        if (c == '*' && next == ')') {
          state = kCode;
          ++i;
        }
        break;
      case kString:
        out += c;
        // A doubled quote, as in 'it''s', closes the string and at once reopens it.
        if (c == '\'') state = kCode;
        break;
      default:
        state = kCode;
        out += c;
        break;
    }
  }
  return out;
}

void RemoveComments(const std::vector<std::string>* aIn, std::vector<std::string>* aOut,
                    bool keepEmpty, bool trimLeft, bool trimRight) {
  try {
    if (!aIn) throw KvError("Error IN list is Nil");
    if (!aOut) throw KvError("Error Out list is Nil");
    // Comes after both checks, so a null aIn leaves aOut untouched. The two must be different
    // lists, or this empties the input.
    aOut->clear();
    int32_t state = kCode;
    for (const std::string& line : *aIn) {
      std::string s = StripLineComments(line, state);
      if (trimLeft)
        s.erase(s.begin(), std::find_if(s.begin(), s.end(), [](char c) { return !IsBlank(c); }));
      if (trimRight)
        s.erase(std::find_if(s.rbegin(), s.rend(), [](char c) { return !IsBlank(c); }).base(),
                s.end());
      if (keepEmpty || !TrimView(s).empty()) aOut->push_back(std::move(s));
    }
  } catch (const std::exception&) {
    // Callers take what was stripped so far.
  }
}

void _RemoveSpace(std::vector<std::string>& sl) {
  try {
    sl.erase(std::remove_if(sl.begin(), sl.end(),
                            [](const std::string& s) { return TrimView(s).empty(); }),
             sl.end());
  } catch (const std::exception& e) {
    throw KvError(std::string("_RemoveSpace Error: ") + e.what());
  }
}

}  // namespace korvane
