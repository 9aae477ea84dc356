/*
 * Splits one line of Pascal source into tokens that are slices of the line, and classifies loose
 * pieces of text with the same type numbers. ScanLine sets up a LineScanner, which first finishes
 * a comment or directive left open by the previous line and then takes token after token until the
 * line is used up. The tokens lie end to end, so their slices joined give the line back. What
 * lives on between lines is the caller's parseState, so lines have to be scanned in order with the
 * same variable. TokenizeWith copies the slices into text and type pairs.
 */
#include "pascal/lex/Tokenizer.h"

#include <cstring>

#include "pascal/lex/Keywords.h"
#include "pascal/lex/TokenTypes.h"

namespace korvane {

namespace {

// Character classes, ASCII only; every byte above 127 is "other".
enum : uint8_t { kWordStart = 1, kDigit = 2, kHex = 4 };

// Built at compile time, so that classifying a character is one array read. The classes are bits
// and can overlap: 'G' is 1, '7' is 2 | 4 = 6 and 'A' is 1 | 4 = 5.
struct CharTable {
  uint8_t cls[256]{};
  constexpr CharTable() {
    for (int c = 'A'; c <= 'Z'; ++c) cls[c] = kWordStart;
    for (int c = 'a'; c <= 'z'; ++c) cls[c] = kWordStart;
    cls[int('_')] = kWordStart;
    for (int c = '0'; c <= '9'; ++c) cls[c] = kDigit | kHex;
    // The hex bit is added with |= after the letter loops, which assign with = and would wipe it
    // out if they ran later.
    for (int c = 'A'; c <= 'F'; ++c) cls[c] |= kHex;
    for (int c = 'a'; c <= 'f'; ++c) cls[c] |= kHex;
  }
};
constexpr CharTable kChars;

inline uint8_t ClassOf(char c) {
  // Where char is signed, a byte above 127 is negative; without the cast it would index before the
  // table.
  return kChars.cls[uint8_t(c)];
}
inline bool IsWordChar(char c) {
  return ClassOf(c) & (kWordStart | kDigit);
}
inline bool IsDigit(char c) {
  return ClassOf(c) & kDigit;
}
inline bool IsHexDigit(char c) {
  return ClassOf(c) & kHex;
}

// These four can stay open across a line end. A line can also end in Quote or RemarkLine, but
// those stop with the line.
inline bool IsCarriedState(int32_t s) {
  return s == tt::RemarkBrace || s == tt::RemarkParen || s == tt::Directive || s == tt::Directive2;
}

// Scans a single line. It keeps a pointer to the caller's text and a reference to the caller's
// vector, so both must outlive it.
class LineScanner {
 public:
  LineScanner(std::string_view text, std::vector<RawToken>& out)
      : p_(text.data()), n_(text.size()), out_(out) {}

  bool SawControl() const { return sawControl_; }

  void Run(int32_t& state) {
    size_t pos = 0;
    if (state == tt::RemarkBrace || state == tt::Directive) {
      // The carried part becomes a token of the carried type: with state 6, "a } b" starts with
      // the RemarkBrace token "a }". If no end is found, the line is used up and the state stays
      // as it was for the next line.
      if (!CloseBrace(pos, 0, state)) return;
    } else if (state == tt::RemarkParen || state == tt::Directive2) {
      if (!CloseParenStar(pos, 0, state)) return;
    }
    // From here on the state is 0 unless a token that runs to the end of the line sets it.
    state = 0;
    while (pos < n_) pos = ScanToken(pos, state);
  }

 private:
  void Emit(size_t start, size_t end, int32_t type, bool control = false) {
    out_.push_back({uint32_t(start), uint32_t(end - start), int8_t(type), control, 0});
  }

  size_t RunWhile(size_t pos, bool (*pred)(char)) const {
    while (pos < n_ && pred(p_[pos])) ++pos;
    return pos;
  }
  // Past the end this gives '\0', which is neither a digit nor a word character, so callers can
  // look ahead without a bounds check of their own.
  char At(size_t pos) const { return pos < n_ ? p_[pos] : '\0'; }
  bool HasAt(size_t pos, char c) const { return pos < n_ && p_[pos] == c; }

  // A brace comment or directive from `start`, scanned from `from`, ends at
  // the first closing brace; without one it stays open into the next line.
  bool CloseBrace(size_t& pos, size_t from, int32_t& state) {
    size_t start = pos;
    const void* hit = from < n_ ? std::memchr(p_ + from, '}', n_ - from) : nullptr;
    if (!hit) {
      // The state parameter is just read here, as the type of the token. Run passes the carried
      // state and ScanToken a local type, which it copies to the real state when this returns
      // false.
      Emit(start, n_, state);
      pos = n_;
      return false;
    }
    pos = static_cast<const char*>(hit) - p_ + 1;
    Emit(start, pos, state);
    return true;
  }

  // Works like CloseBrace for the two-character end mark. Both characters must be on the same
  // line: for a carried "ab*)c" the match is at index 2, pos becomes 4 and the token is "ab*)".
  bool CloseParenStar(size_t& pos, size_t from, int32_t& state) {
    size_t start = pos;
    for (size_t i = from; i + 1 < n_; ++i) {
      if (p_[i] == '*' && p_[i + 1] == ')') {
        pos = i + 2;
        Emit(start, pos, state);
        return true;
      }
    }
    Emit(start, n_, state);
    pos = n_;
    return false;
  }

  size_t ScanNumber(size_t start, size_t pos) {
    while (pos < n_) {
      char c = p_[pos];
      // A dot followed by another dot is left for the range token, so "1..5" gives the number 1,
      // the DotRange and the number 5.
      if (IsDigit(c) || (c == '.' && !HasAt(pos + 1, '.')))
        ++pos;
      else
        break;
    }
    // A scale factor belongs to the number: 3.2e-9, 1E6.
    if (pos < n_ && (p_[pos] == 'e' || p_[pos] == 'E')) {
      size_t digits = pos + 1;
      if (digits < n_ && (p_[digits] == '+' || p_[digits] == '-')) ++digits;
      // The exponent is taken when a digit follows the 'e' and its optional sign. Otherwise pos
      // still stands on the 'e', and "2e+x" gives the number 2 and then the word e.
      if (digits < n_ && IsDigit(p_[digits])) {
        pos = digits;
        while (pos < n_ && IsDigit(p_[pos])) ++pos;
      }
    }
    Emit(start, pos, tt::Number);
    return pos;
  }

  // A word the scanner found is always an identifier or a reserved word
  // (the same answer ClassifyWord gives, without its general checks). One
  // look-up gives both the type and the keyword id; an escaped word (&begin)
  // is no keyword.
  size_t ScanWord(size_t start, size_t pos) {
    pos = RunWhile(pos, IsWordChar);
    std::string_view w(p_ + start, pos - start);
    TkvKeyword keyword = w[0] != '&' ? KeywordOf(w) : TkvKeyword::NotKeyword;
    // Directive words such as virtual come out as Ident but keep their keyword id. INLINE and
    // LIBRARY are in both ranges and count as reserved here.
    int8_t type = IsReservedKeyword(keyword) ? tt::Word : tt::Ident;
    out_.push_back({uint32_t(start), uint32_t(pos - start), type, false, uint8_t(keyword)});
    return pos;
  }

  size_t Single(size_t pos, int32_t type) {
    Emit(pos, pos + 1, type);
    return pos + 1;
  }
  size_t Double(size_t pos, int32_t type) {
    Emit(pos, pos + 2, type);
    return pos + 2;
  }

  // Scans the token that starts at `pos`; returns the position after it.
  // Leaves `state` set when a comment or directive stays open, or to the
  // state the line ended in otherwise.
  size_t ScanToken(size_t pos, int32_t& state) {
    char c = p_[pos];
    switch (c) {
      case ' ': {
        size_t end = RunWhile(pos, [](char ch) { return ch == ' '; });
        Emit(pos, end, tt::Space);
        return end;
      }
      case '\t': {
        size_t end = RunWhile(pos, [](char ch) { return ch == '\t'; });
        Emit(pos, end, tt::Tab);
        return end;
      }
      case '\'': {
        // The string ends at the next quote, so a doubled quote splits it: 'it''s' gives two
        // adjacent Quote tokens, 'it' and 's'. Without a closing quote the token takes the rest of
        // the line.
        const void* hit = pos + 1 < n_ ? std::memchr(p_ + pos + 1, '\'', n_ - pos - 1) : nullptr;
        size_t end = hit ? static_cast<const char*>(hit) - p_ + 1 : n_;
        Emit(pos, end, tt::Quote);
        if (!hit) state = tt::Quote;
        return end;
      }
      case '{': {
        int32_t type = HasAt(pos + 1, '$') ? tt::Directive : tt::RemarkBrace;
        // CloseBrace reads the token's start from next before moving it past the end, so it has to
        // begin at pos.
        size_t next = pos;
        if (!CloseBrace(next, pos + 1, type)) state = type;
        return next;
      }
      case '(': {
        if (!HasAt(pos + 1, '*')) return Single(pos, tt::OpenBraket);
        int32_t type = HasAt(pos + 2, '$') ? tt::Directive2 : tt::RemarkParen;
        size_t next = pos;
        if (!CloseParenStar(next, pos + 1, type)) state = type;
        return next;
      }
      case '/':
        if (HasAt(pos + 1, '/')) {
          Emit(pos, n_, tt::RemarkLine);
          state = tt::RemarkLine;
          return n_;
        }
        return Single(pos, tt::Slash);
      case ':':
        return HasAt(pos + 1, '=') ? Double(pos, tt::Assign) : Single(pos, tt::Colon);
      case '.':
        return HasAt(pos + 1, '.') ? Double(pos, tt::DotRange) : Single(pos, tt::Dot);
      case '>':
        return HasAt(pos + 1, '=') ? Double(pos, tt::BiggerEqual) : Single(pos, tt::Bigger);
      case '<':
        if (HasAt(pos + 1, '=')) return Double(pos, tt::SmallerEqual);
        if (HasAt(pos + 1, '>')) return Double(pos, tt::NotEqual);
        return Single(pos, tt::Smaller);
      case ';':
        return Single(pos, tt::Semicolon);
      case ',':
        return Single(pos, tt::Comma);
      case '=':
        return Single(pos, tt::Equal);
      case ')':
        return Single(pos, tt::CloseBraket);
      case '[':
        return Single(pos, tt::OpenSquareBraket);
      case ']':
        return Single(pos, tt::CloseSquareBraket);
      case '^':
        return Single(pos, tt::Pointer);
      case '+':
        return Single(pos, tt::Plus);
      case '*':
        return Single(pos, tt::Asterisk);
      case '-':
        // Here start is the minus and pos the first digit, so the sign is part of the number
        // token.
        if (IsDigit(At(pos + 1))) return ScanNumber(pos, pos + 1);
        return Single(pos, tt::Minus);
      case '#': {
        // Adjacent character codes form one token: #13#10 is a single Hash.
        size_t end = RunWhile(pos, [](char ch) { return ch == '#' || IsDigit(ch); });
        Emit(pos, end, tt::Hash);
        return end;
      }
      case '$': {
        size_t end = RunWhile(pos + 1, IsHexDigit);
        Emit(pos, end, tt::Hex);
        return end;
      }
      case '@': {
        size_t end = RunWhile(pos, [](char ch) { return ch == '@' || IsWordChar(ch); });
        Emit(pos, end, tt::Addr);
        return end;
      }
      case '&':
        if (IsWordChar(At(pos + 1))) return ScanWord(pos, pos + 1);
        return Single(pos, tt::Ampersand);
      default:
        break;
    }
    uint8_t cls = ClassOf(c);
    if (cls & kWordStart) return ScanWord(pos, pos);
    if (cls & kDigit) return ScanNumber(pos, pos);
    // Tabs were handled above. The cast keeps bytes above 127 from counting as negative; they fall
    // through to Unknown, one token per byte. A control character gets a comment type, which fits
    // its "{#n}" text.
    if (uint8_t(c) < 32) {
      Emit(pos, pos + 1, tt::RemarkBrace, true);
      sawControl_ = true;
      return pos + 1;
    }
    return Single(pos, tt::Unknown);
  }

  const char* p_;
  size_t n_;
  std::vector<RawToken>& out_;
  bool sawControl_ = false;
};

}  // namespace

bool ScanLine(std::string_view text, int32_t& parseState, std::vector<RawToken>& out) {
  // Drops a state such as Quote or RemarkLine that the previous line ended in.
  if (!IsCarriedState(parseState)) parseState = 0;
  // A carried state is left untouched here, so a comment stays open across blank lines.
  if (text.empty()) {
    out.push_back({0, 0, int8_t(tt::EmptyLine), false, 0});
    return false;
  }
  LineScanner scanner(text, out);
  scanner.Run(parseState);
  return scanner.SawControl();
}

std::string ControlCharText(unsigned char c) {
  return "{#" + std::to_string(int(c)) + "}";
}

// Looks at the first characters alone, so a word is Word whether reserved or not, and "-5" is
// Minus although the scanner makes it a Number.
int32_t GetTokenType(std::string_view s) {
  if (s.empty()) return tt::Null;
  auto starts = [&](std::string_view p) { return s.substr(0, p.size()) == p; };
  // Longer marks are tested before their own beginnings; with "(*" first, "(*$" would come out as
  // a plain comment.
  if (starts("(*$")) return tt::Directive2;
  if (starts("(*")) return tt::RemarkParen;
  if (starts("//")) return tt::RemarkLine;
  if (starts(":=")) return tt::Assign;
  if (starts("..")) return tt::DotRange;
  if (starts(">=")) return tt::BiggerEqual;
  if (starts("<=")) return tt::SmallerEqual;
  if (starts("<>")) return tt::NotEqual;
  if (starts("{$")) return tt::Directive;
  switch (s[0]) {
    case '\t':
      return tt::Tab;
    case ' ':
      return tt::Space;
    case '\'':
      return tt::Quote;
    case '{':
      return tt::RemarkBrace;
    case ';':
      return tt::Semicolon;
    case ',':
      return tt::Comma;
    case '=':
      return tt::Equal;
    case '(':
      return tt::OpenBraket;
    case ')':
      return tt::CloseBraket;
    case '[':
      return tt::OpenSquareBraket;
    case ']':
      return tt::CloseSquareBraket;
    case ':':
      return tt::Colon;
    case '#':
      return tt::Hash;
    case '.':
      return tt::Dot;
    case '$':
      return tt::Hex;
    case '@':
      return tt::Addr;
    case '&':
      return tt::Ampersand;
    case '^':
      return tt::Pointer;
    case '-':
      return tt::Minus;
    case '+':
      return tt::Plus;
    case '*':
      return tt::Asterisk;
    case '/':
      return tt::Slash;
    case '<':
      return tt::Smaller;
    case '>':
      return tt::Bigger;
    default:
      break;
  }
  uint8_t cls = ClassOf(s[0]);
  if (cls & kWordStart) return tt::Word;
  if (cls & kDigit) return tt::Number;
  if (uint8_t(s[0]) < 32) return tt::Null;
  return tt::Unknown;
}

// The order of the tests decides: the '&' check precedes the reserved words, so &begin is an
// identifier, and reserved words are settled before IsIdentifier is asked.
int32_t ClassifyWord(std::string_view w) {
  if (w.empty()) return tt::Null;
  if (w[0] == '&') return tt::Ident;
  if (w[0] == '@') return tt::Addr;
  if (SameText(w, "End.")) return tt::Word;
  if (IsReservedWord(w)) return tt::Word;
  if (IsIdentifier(w)) return tt::Ident;
  return tt::Unknown;
}

void Tokenize(std::string_view aText, std::vector<std::pair<std::string, int32_t>>& aList,
              int32_t& parseState) {
  TokenizeWith(&ScanLine, aText, aList, parseState);
}

// Replaces the contents of aList, whereas the scan function appends to its vector. The pairs own
// their text and can outlive aText; offsets and keyword ids are dropped.
void TokenizeWith(LineScan aScan, std::string_view aText,
                  std::vector<std::pair<std::string, int32_t>>& aList, int32_t& parseState) {
  std::vector<RawToken> raw;
  aScan(aText, parseState, raw);
  aList.clear();
  aList.reserve(raw.size());
  for (const RawToken& t : raw) {
    if (t.control)
      aList.emplace_back(ControlCharText(uint8_t(aText[t.offset])), t.type);
    else
      aList.emplace_back(std::string(aText.substr(t.offset, t.length)), t.type);
  }
}

}  // namespace korvane
