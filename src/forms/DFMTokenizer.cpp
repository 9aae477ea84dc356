/*
 * Cuts a line of form text into typed tokens that together cover it from start to end, each stored
 * as an offset and a length. The scanner works in two modes, ordinary tokens and raw text of a
 * binary block, and the caller's state variable selects the mode before each token. That variable
 * outlives the call, so lines must be scanned in order with the same variable for a block to stay
 * open across them. Looking up the type of a single piece of text reuses the Pascal rules, after
 * the cases where form text differs.
 */
#include "forms/DFMTokenizer.h"

#include <cstring>

#include "pascal/lex/Keywords.h"
#include "pascal/lex/TokenTypes.h"

namespace korvane {

namespace {

// Covers ASCII letters only, so a byte from 0x80 up never starts or continues a word.
inline bool IsWordStart(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_';
}
inline bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}
inline bool IsWordChar(char c) {
  return IsWordStart(c) || IsDigit(c);
}
inline bool IsHexDigit(char c) {
  return IsDigit(c) || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f');
}

// The scanner of one form line. Form files have no comments or directives:
// a brace opens a block of binary data that may run over several lines.
class FormLineScanner {
 public:
  FormLineScanner(std::string_view text, std::vector<RawToken>& out)
      : p_(text.data()), n_(text.size()), out_(out) {}

  bool SawControl() const { return sawControl_; }

  // The state is read again before each token because a brace can change the mode in mid-line.
  // Both scan methods return a position beyond the one they were given, and the loop relies on
  // that to end.
  void Run(int32_t& state) {
    size_t pos = 0;
    while (pos < n_) {
      if (state == tt::DataText)
        pos = ScanData(pos, state);
      else
        pos = ScanToken(pos, state);
    }
  }

 private:
  // The type is narrowed to int8_t, so a new token type has to lie within -128 to 127.
  void Emit(size_t start, size_t end, int32_t type, bool control = false) {
    out_.push_back({uint32_t(start), uint32_t(end - start), int8_t(type), control});
  }
  template <class Pred>
  size_t RunWhile(size_t pos, Pred pred) const {
    while (pos < n_ && pred(p_[pos])) ++pos;
    return pos;
  }
  bool HasAt(size_t pos, char c) const { return pos < n_ && p_[pos] == c; }
  size_t Single(size_t pos, int32_t type) {
    Emit(pos, pos + 1, type);
    return pos + 1;
  }
  size_t Double(size_t pos, int32_t type) {
    Emit(pos, pos + 2, type);
    return pos + 2;
  }

  // Inside a data block: the text up to "}" (or the line end) is one token.
  // A further "{" inside the block is a token of its own, so that the
  // tokens still read the line in order.
  size_t ScanData(size_t pos, int32_t& state) {
    size_t end = pos;
    while (end < n_ && p_[end] != '}' && p_[end] != '{') ++end;
    if (end == n_) {
      if (end > pos) Emit(pos, end, tt::DataText);
      return end;
    }
    // Blocks do not nest: the state stays DataText, and the first "}" closes the block however
    // many "{" came before it.
    if (p_[end] == '{') {
      if (end > pos) Emit(pos, end, tt::DataText);
      return OpenData(end, state);
    }
    // DataText is emitted here even when "}" comes first, so "{}" gives a zero-length token
    // between its two braces.
    Emit(pos, end, tt::DataText);
    Emit(end, end + 1, tt::DataClose);
    state = 0;
    return end + 1;
  }

  size_t OpenData(size_t pos, int32_t& state) {
    Emit(pos, pos + 1, tt::RemarkBrace);
    state = tt::DataText;
    return pos + 1;
  }

  // `start` lies before `pos` when a minus sign was already taken. A dot belongs to the number
  // unless another dot follows, so "1..5" gives Number "1", DotRange and Number "5".
  size_t ScanNumber(size_t start, size_t pos) {
    while (pos < n_ && (IsDigit(p_[pos]) || (p_[pos] == '.' && !HasAt(pos + 1, '.')))) ++pos;
    Emit(start, pos, tt::Number);
    return pos;
  }

  // A leading "&" stays in the token and makes it an Ident without asking the keyword table.
  size_t ScanWord(size_t start, size_t pos) {
    pos = RunWhile(pos, IsWordChar);
    std::string_view w(p_ + start, pos - start);
    Emit(start, pos, w[0] != '&' && IsReservedWordExact(w) ? tt::Word : tt::Ident);
    return pos;
  }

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
        // The search covers this line only, and an unclosed string runs to the line's end. A
        // doubled quote is not joined: 'it''s' gives two adjacent Quote tokens.
        const void* hit = pos + 1 < n_ ? std::memchr(p_ + pos + 1, '\'', n_ - pos - 1) : nullptr;
        size_t end = hit ? static_cast<const char*>(hit) - p_ + 1 : n_;
        Emit(pos, end, tt::Quote);
        return end;
      }
      case '{':
        return OpenData(pos, state);
      case ':':
        return HasAt(pos + 1, '=') ? Double(pos, tt::Assign) : Single(pos, tt::Colon);
      case '.':
        return HasAt(pos + 1, '.') ? Double(pos, tt::DotRange) : Single(pos, tt::Dot);
      case '>':
        return HasAt(pos + 1, '=') ? Double(pos, tt::BiggerEqual) : Single(pos, tt::Bigger);
      case '<':
        return HasAt(pos + 1, '=') ? Double(pos, tt::SmallerEqual) : Single(pos, tt::Smaller);
      case ',':
        return Single(pos, tt::Comma);
      case '=':
        return Single(pos, tt::Equal);
      case '(':
        return Single(pos, tt::OpenBraket);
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
      case '/':
        return Single(pos, tt::Slash);
      case '-':
        if (pos + 1 < n_ && IsDigit(p_[pos + 1])) return ScanNumber(pos, pos + 1);
        return Single(pos, tt::Minus);
      case '#': {
        // Adjacent codes such as "#13#10" form one token. "$" ends the run, so "#$0D" gives Hash
        // "#" and then Hex "$0D".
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
        if (pos + 1 < n_ && IsWordChar(p_[pos + 1])) return ScanWord(pos, pos + 1);
        return Single(pos, tt::Ampersand);
      default:
        break;
    }
    if (IsWordStart(c)) return ScanWord(pos, pos);
    if (IsDigit(c)) return ScanNumber(pos, pos);
    // The cast keeps bytes from 0x80 up from counting as negative and so as control characters.
    // Tab was handled above. The control flag is what tells this token from a real opening brace.
    if (uint8_t(c) < 32) {
      Emit(pos, pos + 1, tt::RemarkBrace, true);
      sawControl_ = true;
      return pos + 1;
    }
    // Takes ";", a stray "}" and each byte from 0x80 up, so a two-byte UTF-8 letter becomes two
    // tokens.
    return Single(pos, tt::Unknown);
  }

  const char* p_;
  size_t n_;
  std::vector<RawToken>& out_;
  bool sawControl_ = false;
};

}  // namespace

bool ScanFormLine(std::string_view text, int32_t& parseState, std::vector<RawToken>& out) {
  // A state other than DataText means nothing here and is cleared.
  if (parseState != tt::DataText) parseState = 0;
  if (text.empty()) {
    // An empty line still yields one token, and an open data block stays open across it.
    out.push_back({0, 0, int8_t(tt::EmptyLine), false});
    return false;
  }
  FormLineScanner scanner(text, out);
  scanner.Run(parseState);
  return scanner.SawControl();
}

// The empty check must come first, since the tests after it read s[0]. "<>" is Smaller because the
// scanner splits it into "<" and ">"; "(*" and "//" likewise count by their first character alone.
int32_t GetFormTokenType(std::string_view s) {
  if (s.empty()) return tt::Null;
  // Form text has no comments, directives, "<>" or ";": there the Pascal
  // rules would start another kind of token.
  if (s[0] == '{') return tt::DataText;
  if (s[0] == ';') return tt::Unknown;
  if (s.starts_with("(*")) return tt::OpenBraket;
  if (s.starts_with("//")) return tt::Slash;
  if (s.starts_with("<>")) return tt::Smaller;
  return GetTokenType(s);
}

void TokenizeForm(std::string_view aText, std::vector<std::pair<std::string, int32_t>>& aList,
                  int32_t& parseState) {
  TokenizeWith(&ScanFormLine, aText, aList, parseState);
}

}  // namespace korvane
