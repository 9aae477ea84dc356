/*
 * Compiles the text of a form into the binary form stream, optionally with a resource header in
 * front. A lexer produces tokens on demand, and a recursive-descent writer holds one token of
 * lookahead and appends bytes as soon as it recognises a construct, so the output follows the
 * order of the text. Binary data is the exception to the token flow: the writer has the lexer read
 * those digits directly. Errors in either class are thrown as BadText and turned into a message at
 * the single entry point, which then leaves the output empty.
 */
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>

#include "forms/BinaryForm.h"
#include "log/CaseText.h"

namespace korvane {

namespace {

// Deeper than any designer nests objects, lists or collections, and half
// the depth the binary reader takes, which counts a collection item twice.
constexpr int kMaxDepth = 99;

// Thrown by value through the lexer and writer, and caught only in TextFormToBinary.
struct BadText {
  std::string what;
};

enum class TokenKind { End, Word, Integer, Float, String, Symbol };

// `kind` decides which fields count. An Integer uses `integer`, or `big` when `unsignedBig` is
// set. A String fills both `units` and `bytes`, because which of them gets written is known only
// after all parts are joined.
struct Token {
  TokenKind kind = TokenKind::End;
  std::string text;
  int64_t integer = 0;
  // An integer above the largest signed 64-bit value, as an unsigned one.
  bool unsignedBig = false;
  uint64_t big = 0;
  long double number = 0;
  // 's', 'c', 'd' after a number, or 0.
  char floatType = 0;
  // A string's code units; `wide` when one of them does not fit a byte.
  std::u16string units;
  std::string bytes;
  bool wide = false;
  int line = 1;
};

inline bool IsWordStart(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_';
}
inline bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}
inline bool IsHexDigit(char c) {
  return IsDigit(c) || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f');
}
inline int HexValue(char c) {
  // Expects a character that passed IsHexDigit. Setting bit 0x20 folds upper case to lower, so "A"
  // (0x41) becomes 0x61 and gives 10.
  return IsDigit(c) ? c - '0' : (c | 0x20) - 'a' + 10;
}

// Appends the UTF-16 units of the UTF-8 bytes `s`; a byte that does not
// start a valid sequence stands for itself.
void AppendUtf16(std::u16string& out, std::string_view s) {
  for (size_t i = 0; i < s.size();) {
    const uint8_t b = uint8_t(s[i]);
    int extra = b >= 0xF0 && b < 0xF8 ? 3 : b >= 0xE0 ? 2 : b >= 0xC0 ? 1 : 0;
    // A sequence cut off by the end of the text is not decoded; its lead byte becomes one unit.
    if (extra == 0 || i + size_t(extra) >= s.size()) {
      out += char16_t(b);
      ++i;
      continue;
    }
    // The mask keeps the payload bits of the lead byte. For C3 A9 it leaves 3, and the loop gives
    // (3 << 6) | 0x29 = 0xE9.
    uint32_t cp = b & (0x3F >> extra);
    bool valid = true;
    for (int k = 1; k <= extra; ++k) {
      const uint8_t c = uint8_t(s[i + size_t(k)]);
      valid = valid && (c & 0xC0) == 0x80;
      cp = (cp << 6) | (c & 0x3F);
    }
    if (!valid) {
      out += char16_t(b);
      ++i;
      continue;
    }
    // Values beyond 16 bits become a surrogate pair: 0x1F600 less 0x10000 is 0xF600, which gives
    // 0xD83D and 0xDE00.
    if (cp >= 0x10000) {
      cp -= 0x10000;
      out += char16_t(0xD800 + (cp >> 10));
      out += char16_t(0xDC00 + (cp & 0x3FF));
    } else {
      out += char16_t(cp);
    }
    i += size_t(extra) + 1;
  }
}

// Splits form text into the tokens of its values.
class Lexer {
 public:
  explicit Lexer(std::string_view text) : p_(text) {
    if (p_.substr(0, 3) == "\xEF\xBB\xBF") pos_ = 3;
  }

  // At the end of the text each call returns an End token again. A character that starts nothing
  // else becomes a one-character Symbol, and it is left to the writer to reject it where it does
  // not fit.
  Token Next() {
    SkipBlanks();
    Token t;
    t.line = line_;
    if (pos_ >= p_.size()) return t;
    const char c = p_[pos_];
    if (IsWordStart(c)) {
      const size_t start = pos_;
      while (pos_ < p_.size() && (IsWordStart(p_[pos_]) || IsDigit(p_[pos_]))) ++pos_;
      t.kind = TokenKind::Word;
      t.text = p_.substr(start, pos_ - start);
    } else if (IsDigit(c) || (c == '-' && pos_ + 1 < p_.size() && IsDigit(p_[pos_ + 1]))) {
      Number(t);
    } else if (c == '$') {
      HexNumber(t);
    } else if (c == '\'' || c == '#') {
      String(t);
    } else {
      t.kind = TokenKind::Symbol;
      t.text = std::string(1, c);
      ++pos_;
    }
    return t;
  }

  // The bytes of a "{" block up to its "}", the brace read already.
  std::string HexData() {
    // Must be called while "{" is the writer's current token, so that the position is just behind
    // the brace. Blanks and line breaks may stand between any two digits; "0A FF" gives the bytes
    // 10 and 255.
    std::string data;
    // The first digit of a pair waits here; -1 means that none is waiting.
    int high = -1;
    for (;; ++pos_) {
      SkipBlanks();
      if (pos_ >= p_.size()) throw Error("binary data without its closing }");
      const char c = p_[pos_];
      if (c == '}') break;
      if (!IsHexDigit(c)) throw Error("a hexadecimal digit expected in binary data");
      if (high < 0) {
        high = HexValue(c);
      } else {
        data += char(high * 16 + HexValue(c));
        high = -1;
      }
    }
    // The break above leaves the position on "}", which is stepped over here.
    ++pos_;
    if (high >= 0) throw Error("odd number of hexadecimal digits in binary data");
    return data;
  }

  // Tokens do not cross line breaks, so this is the line of the current token, or inside binary
  // data the line reached.
  BadText Error(const std::string& what) const {
    return BadText{"line " + std::to_string(line_) + ": " + what};
  }

 private:
  void SkipBlanks() {
    while (pos_ < p_.size()) {
      const char c = p_[pos_];
      if (c == '\n')
        ++line_;
      else if (c != ' ' && c != '\t' && c != '\r')
        break;
      ++pos_;
    }
  }

  // Collects characters loosely and lets the C conversion judge them: "1.2.3" is taken whole,
  // strtold stops after "1.2", and the check at the end reports a malformed number.
  void Number(Token& t) {
    const size_t start = pos_;
    ++pos_;
    while (pos_ < p_.size() && IsDigit(p_[pos_])) ++pos_;
    bool isFloat = false;
    while (pos_ < p_.size() && (IsDigit(p_[pos_]) || p_[pos_] == '.' || p_[pos_] == 'e' ||
                                p_[pos_] == 'E' || p_[pos_] == '+' || p_[pos_] == '-')) {
      ++pos_;
      isFloat = true;
    }
    t.text = p_.substr(start, pos_ - start);
    // strchr also finds the terminating zero, so a zero byte in the text has to be ruled out
    // first.
    if (pos_ < p_.size() && p_[pos_] != '\0' && std::strchr("sScCdDfF", p_[pos_])) {
      isFloat = true;
      t.floatType = char(p_[pos_] | 0x20);
      // An "f" only forces a floating-point value; with type 0 it is written as extended.
      if (t.floatType == 'f') t.floatType = 0;
      ++pos_;
    }
    char* end = nullptr;
    if (isFloat) {
      t.kind = TokenKind::Float;
      t.number = std::strtold(t.text.c_str(), &end);
    } else {
      t.kind = TokenKind::Integer;
      errno = 0;
      t.integer = std::strtoll(t.text.c_str(), &end, 10);
      // Values above the signed range get a second try as unsigned, so 18446744073709551615 fits.
      // Negative ones are kept out because strtoull would accept the minus and wrap the value.
      if (errno == ERANGE && t.text[0] != '-') {
        errno = 0;
        t.big = std::strtoull(t.text.c_str(), &end, 10);
        t.unsignedBig = true;
      }
      if (errno == ERANGE) throw Error("number out of range: " + t.text);
    }
    if (end != t.text.c_str() + t.text.size()) throw Error("malformed number: " + t.text);
  }

  void HexNumber(Token& t) {
    const size_t start = ++pos_;
    while (pos_ < p_.size() && IsHexDigit(p_[pos_])) ++pos_;
    // Sixteen digits fill 64 bits; one more would shift the first out.
    if (pos_ == start || pos_ - start > 16) throw Error("malformed hexadecimal number");
    uint64_t v = 0;
    for (size_t i = start; i < pos_; ++i) v = v * 16 + uint64_t(HexValue(p_[i]));
    t.kind = TokenKind::Integer;
    // Eight digits are a 32-bit pattern, as "$FFFFFFFF" is -1 in a form.
    t.integer = pos_ - start <= 8 ? int64_t(int32_t(uint32_t(v))) : int64_t(v);
  }

  // Quoted runs and #codes written together, as one string.
  void String(Token& t) {
    t.kind = TokenKind::String;
    while (pos_ < p_.size()) {
      if (p_[pos_] == '\'') {
        ++pos_;
        std::string run;
        for (;;) {
          if (pos_ >= p_.size() || p_[pos_] == '\n' || p_[pos_] == '\r')
            throw Error("unterminated string");
          if (p_[pos_] == '\'') {
            // Two quotes in a row stand for one quote inside the string; a single one ends the
            // run.
            if (pos_ + 1 < p_.size() && p_[pos_ + 1] == '\'') {
              run += '\'';
              pos_ += 2;
              continue;
            }
            ++pos_;
            break;
          }
          run += p_[pos_++];
        }
        t.bytes += run;
        AppendUtf16(t.units, run);
      } else if (p_[pos_] == '#') {
        const size_t start = ++pos_;
        uint32_t code = 0;
        if (pos_ < p_.size() && p_[pos_] == '$') {
          ++pos_;
          // Stopping once the code passes 0xFFFF keeps a long digit run from overflowing `code`,
          // while the check below still sees that it is too large.
          while (pos_ < p_.size() && IsHexDigit(p_[pos_]) && code <= 0xFFFF)
            code = code * 16 + uint32_t(HexValue(p_[pos_++]));
        } else {
          while (pos_ < p_.size() && IsDigit(p_[pos_]) && code <= 0xFFFF)
            code = code * 10 + uint32_t(p_[pos_++] - '0');
        }
        if (pos_ == start || code > 0xFFFF) throw Error("malformed character code");
        // A coded character from DEL up makes the string a wide one, so it
        // is written back as a code.
        if (code >= 0x7F) t.wide = true;
        // The cut to one byte loses nothing that is written: codes from 0x7F up set `wide`, and
        // wide strings are written from `units`.
        t.bytes += char(code & 0xFF);
        t.units += char16_t(code);
      } else {
        break;
      }
    }
  }

  std::string_view p_;
  size_t pos_ = 0;
  int line_ = 1;
};

// Writes the binary stream of a text form while reading it.
class BinaryWriter {
 public:
  // Reads the first token at once, as the other methods expect `tok_` to hold the next token not
  // yet consumed. This can throw, so construction belongs inside the caller's try block.
  BinaryWriter(std::string_view text, std::string& out) : lex_(text), out_(out) { Advance(); }

  // Reads the first object; what follows its end is not read, as form
  // designers do with a file that holds more than one form.
  void Form() {
    out_ += "TPF0";
    Object(0);
  }

  const std::string& RootClass() const { return rootClass_; }

 private:
  void Advance() { tok_ = lex_.Next(); }
  bool IsSymbol(char c) const { return tok_.kind == TokenKind::Symbol && tok_.text[0] == c; }
  bool IsWord(std::string_view w) const {
    return tok_.kind == TokenKind::Word && SameText(tok_.text, w);
  }
  bool AtObject() const { return IsWord("object") || IsWord("inherited") || IsWord("inline"); }
  void Expect(char c) {
    if (!IsSymbol(c)) throw lex_.Error(std::string("'") + c + "' expected");
    Advance();
  }
  std::string Word(const char* what) {
    if (tok_.kind != TokenKind::Word) throw lex_.Error(std::string(what) + " expected");
    std::string w = tok_.text;
    Advance();
    return w;
  }
  // A name with dots: "Font.Style", "Form1.DataSource1".
  std::string DottedWord(const char* what) {
    std::string w = Word(what);
    while (IsSymbol('.')) {
      Advance();
      w += '.' + Word(what);
    }
    return w;
  }

  void Byte(int b) { out_ += char(b); }
  // Writes the low byte first: 0x1234 with width 2 gives 34 12. Negative values arrive in two's
  // complement, so the low bytes are right at each width.
  void Le(uint64_t v, int width) {
    for (int i = 0; i < width; ++i) out_ += char((v >> (8 * i)) & 0xFF);
  }
  // The length takes one byte, hence the limit of 255.
  void Short(const std::string& s) {
    if (s.size() > 255) throw lex_.Error("name longer than 255 characters");
    Byte(int(s.size()));
    out_ += s;
  }
  // Picks the narrowest type that holds the value. 200 exceeds the signed byte range, so it is
  // written as vaInt16 with the bytes C8 00.
  void Integer(int64_t v) {
    if (v >= -128 && v <= 127) {
      Byte(int(TFormValueType::vaInt8));
      Le(uint64_t(v), 1);
    } else if (v >= -32768 && v <= 32767) {
      Byte(int(TFormValueType::vaInt16));
      Le(uint64_t(v), 2);
    } else if (v >= std::numeric_limits<int32_t>::min() &&
               v <= std::numeric_limits<int32_t>::max()) {
      Byte(int(TFormValueType::vaInt32));
      Le(uint64_t(v), 4);
    } else {
      Byte(int(TFormValueType::vaInt64));
      Le(uint64_t(v), 8);
    }
  }
  int64_t IndexInBrackets() {
    Expect('[');
    if (tok_.kind != TokenKind::Integer) throw lex_.Error("index expected");
    const int64_t v = tok_.integer;
    Advance();
    Expect(']');
    return v;
  }

  // Writes an optional prefix, the class, the name, the properties, a zero, the child objects and
  // another zero. Properties must come before children in the text; one after a child fails with
  // "end expected".
  void Object(int depth) {
    if (depth > kMaxDepth) throw lex_.Error("objects nested too deep");
    // The flags are taken from the keyword, so they must be worked out before it is consumed.
    int flags = IsWord("inherited") ? 1 : IsWord("inline") ? 4 : 0;
    if (!AtObject()) throw lex_.Error("object expected");
    Advance();
    // Whether the first word is a name or the class is known only once a colon is seen. "object
    // Button1: TButton" has both; without the colon the name stays empty.
    std::string name, cls = Word("class name");
    if (IsSymbol(':')) {
      Advance();
      name = cls;
      cls = Word("class name");
    }
    if (depth == 0) rootClass_ = cls;
    bool hasIndex = IsSymbol('[');
    int64_t index = hasIndex ? IndexInBrackets() : 0;
    if (hasIndex) flags |= 2;
    // A plain object has no prefix byte. An inherited one with an index gets 0xF0 | 1 | 2 = 0xF3,
    // followed by the index.
    if (flags) {
      Byte(0xF0 | flags);
      if (hasIndex) Integer(index);
    }
    Short(cls);
    Short(name);
    while (tok_.kind != TokenKind::End && !AtObject() && !IsWord("end")) Property(depth);
    // A zero stands where the next property name's length would be, and names read from the text
    // are never empty, so it ends the list without doubt.
    Byte(0);
    while (AtObject()) Object(depth + 1);
    if (!IsWord("end")) throw lex_.Error("end expected");
    Advance();
    Byte(0);
  }

  void Property(int depth) {
    Short(DottedWord("property name"));
    Expect('=');
    Value(depth);
  }

  void Value(int depth) {
    // Lists and collections recurse through here with a growing depth that starts from the
    // object's own, so both kinds of nesting share one limit.
    if (depth > kMaxDepth) throw lex_.Error("values nested too deep");
    using V = TFormValueType;
    switch (tok_.kind) {
      case TokenKind::Integer:
        if (tok_.unsignedBig) {
          Byte(int(V::vaQWord));
          Le(tok_.big, 8);
        } else {
          Integer(tok_.integer);
        }
        Advance();
        return;
      case TokenKind::Float:
        Float();
        Advance();
        return;
      case TokenKind::String:
        String();
        return;
      case TokenKind::Word:
        if (IsWord("False")) {
          Byte(int(V::vaFalse));
          Advance();
        } else if (IsWord("True")) {
          Byte(int(V::vaTrue));
          Advance();
        } else if (IsWord("nil")) {
          Byte(int(V::vaNil));
          Advance();
        } else {
          Byte(int(V::vaIdent));
          Short(DottedWord("identifier"));
        }
        return;
      case TokenKind::Symbol:
        switch (tok_.text[0]) {
          case '[':
            Set();
            return;
          case '(':
            List(depth);
            return;
          case '<':
            Collection(depth);
            return;
          case '{':
            Byte(int(V::vaBinary));
            {
              // The digits must be read before the next Advance, which would otherwise split them
              // into words and numbers. The size goes in front of the data, so the block is
              // collected first.
              const std::string data = lex_.HexData();
              Le(data.size(), 4);
              out_ += data;
            }
            Advance();
            return;
          default:
            break;
        }
        break;
      case TokenKind::End:
        break;
    }
    throw lex_.Error("value expected");
  }

  void Float() {
    using V = TFormValueType;
    const long double v = tok_.number;
    switch (tok_.floatType) {
      case 's': {
        const float f = float(v);
        uint32_t bits;
        // Copies the bit pattern of the value, which Le then writes independent of the machine's
        // byte order.
        std::memcpy(&bits, &f, sizeof bits);
        Byte(int(V::vaSingle));
        Le(bits, 4);
        return;
      }
      case 'c':
        Byte(int(V::vaCurrency));
        // Currency is stored as a whole number of ten-thousandths: 1.25c gives 12500.
        Le(uint64_t(int64_t(std::llroundl(v * 10000.0L))), 8);
        return;
      case 'd': {
        const double d = double(v);
        uint64_t bits;
        std::memcpy(&bits, &d, sizeof bits);
        Byte(int(V::vaDate));
        Le(bits, 8);
        return;
      }
      default:
        Byte(int(V::vaExtended));
        Extended(v);
    }
  }

  // An 80-bit extended value: 64-bit mantissa with its leading bit, then
  // sign and 15-bit exponent.
  void Extended(long double v) {
    const bool negative = std::signbit(v);
    v = std::fabs(v);
    uint64_t mantissa = 0;
    unsigned exponent = 0;
    if (std::isinf(v) || std::isnan(v)) {
      exponent = 0x7FFF;
      mantissa = std::isnan(v) ? 0xC000000000000000ULL : 0x8000000000000000ULL;
    } else if (v != 0) {
      int e = 0;
      const long double f = std::frexp(v, &e);  // v = f * 2^e, 0.5 <= f < 1
      // For 1.0, frexp gives f = 0.5 and e = 1, so the biased exponent is 16383 (0x3FFF) and the
      // mantissa is 2^63, just its top bit.
      int biased = e - 1 + 16383;
      if (biased <= 0) {
        // Below the normal range the exponent field is 0 and the mantissa moves right by 1 -
        // biased places instead.
        mantissa = uint64_t(std::ldexp(f, 64 + biased - 1));
        biased = 0;
      } else {
        mantissa = uint64_t(std::ldexp(f, 64));
      }
      exponent = unsigned(biased);
    }
    Le(mantissa, 8);
    Le(exponent | (negative ? 0x8000u : 0u), 2);
  }

  // One string made of its parts joined by "+", as narrow as it fits.
  void String() {
    // The token is copied because Advance overwrites `tok_`. One wide part makes the whole joined
    // string wide.
    Token s = tok_;
    Advance();
    while (IsSymbol('+')) {
      Advance();
      if (tok_.kind != TokenKind::String) throw lex_.Error("string expected after +");
      s.bytes += tok_.bytes;
      s.units += tok_.units;
      s.wide = s.wide || tok_.wide;
      Advance();
    }
    using V = TFormValueType;
    // Wide strings count code units, not bytes, in their length. Narrow ones use a one-byte length
    // up to 255 bytes and a four-byte length beyond that.
    if (s.wide) {
      Byte(int(V::vaWString));
      Le(s.units.size(), 4);
      for (char16_t u : s.units) Le(u, 2);
    } else if (s.bytes.size() <= 255) {
      Byte(int(V::vaString));
      Short(s.bytes);
    } else {
      Byte(int(V::vaLString));
      Le(s.bytes.size(), 4);
      out_ += s.bytes;
    }
  }

  // Elements are written as names with a length byte, and a zero length ends the set. An unclosed
  // set stops with an error, since Word rejects the end of the text.
  void Set() {
    Advance();
    Byte(int(TFormValueType::vaSet));
    while (!IsSymbol(']')) {
      Short(Word("set element"));
      if (!IsSymbol(']')) Expect(',');
    }
    Advance();
    Byte(0);
  }

  // Items follow one another without separators. An unclosed list ends in the "value expected"
  // error.
  void List(int depth) {
    Advance();
    Byte(int(TFormValueType::vaList));
    while (!IsSymbol(')')) Value(depth + 1);
    Advance();
    Byte(0);
  }

  // Each item is an optional index, a vaList byte, its properties and a zero; one more zero closes
  // the collection.
  void Collection(int depth) {
    Advance();
    Byte(int(TFormValueType::vaCollection));
    while (!IsSymbol('>')) {
      if (!IsWord("item")) throw lex_.Error("item expected");
      Advance();
      if (IsSymbol('[')) Integer(IndexInBrackets());
      Byte(int(TFormValueType::vaList));
      while (tok_.kind != TokenKind::End && !IsWord("end")) Property(depth + 1);
      // Steps over the item's "end". If the text ran out instead, the token stays End and the next
      // pass throws "item expected".
      Advance();
      Byte(0);
    }
    Advance();
    Byte(0);
  }

  Lexer lex_;
  std::string& out_;
  Token tok_;
  std::string rootClass_;
};

// The header a resource compiler writes in front of a form: type RCDATA,
// the form class as the upper-case resource name, memory flags, data size.
std::string ResourceHeader(const std::string& name, size_t size) {
  // The length is passed because the literal contains a zero byte, which would otherwise end the
  // string early.
  std::string h("\xFF\x0A\x00", 3);
  for (char c : name) h += char(std::toupper(uint8_t(c)));
  h += '\0';
  h += "\x30\x10";
  for (int i = 0; i < 4; ++i) h += char((uint64_t(size) >> (8 * i)) & 0xFF);
  return h;
}

}  // namespace

// The stream is built in a local string and assigned only when complete. The header needs the root
// class and the stream's size, so it can be made only after Form has run.
bool TextFormToBinary(std::string_view text, std::string& bytes, std::string& error,
                      bool resourceHeader) {
  bytes.clear();
  try {
    std::string stream;
    BinaryWriter writer(text, stream);
    writer.Form();
    bytes = resourceHeader ? ResourceHeader(writer.RootClass(), stream.size()) + stream : stream;
    return true;
  } catch (const BadText& e) {
    error = "bad text form: " + e.what;
  } catch (const std::bad_alloc&) {
    error = "bad text form: out of memory";
  }
  return false;
}

}  // namespace korvane
