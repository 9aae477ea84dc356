/*
 * Converts form files between the binary stream that starts with TPF0 and its text form.
 * BinaryFormToText finds the signature, sets a StreamReader on the bytes after it and lets
 * TextWriter walk the stream once, front to back, adding text as it reads. Damage found on the way
 * is thrown as DamagedForm and becomes an error text there. ConvertFormFile handles a whole file:
 * it detects the present form, converts in memory, using TextFormToBinary for the other direction,
 * and replaces the file only after success.
 */
#include "forms/BinaryForm.h"

#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace korvane {

namespace {

constexpr std::string_view kSignature = "TPF0";
constexpr std::string_view kCrLf = "\r\n";
// Deeper than any designer nests objects, lists or collections.
constexpr int kMaxDepth = 200;
constexpr size_t kBytesPerDataLine = 32;

struct DamagedForm {
  std::string what;
};

// Reads the stream; every read is checked against the bytes left, so a
// length field can never make it allocate or read beyond the input.
// `origin` is where the stream starts in the file, so that the offsets in
// messages count from the start of the file.
class StreamReader {
 public:
  // For a bare stream the origin is 4, just past the signature, so damage at stream position 0 is
  // reported at byte 4.
  StreamReader(std::string_view bytes, size_t origin) : p_(bytes), origin_(origin) {}

  bool AtEnd() const { return pos_ >= p_.size(); }
  uint8_t Peek() const {
    // Loops that wait for a zero byte call Peek, so a truncated stream ends them by this
    // exception.
    if (AtEnd()) throw Damaged("unexpected end of stream", pos_);
    return uint8_t(p_[pos_]);
  }
  uint8_t Byte() {
    uint8_t b = Peek();
    ++pos_;
    return b;
  }
  std::string_view Bytes(uint64_t n) {
    // Compared by subtraction, since pos_ + n could wrap for a huge length; pos_ never passes the
    // size, so the difference cannot wrap either.
    if (n > p_.size() - pos_) throw Damaged("length beyond the end of stream", pos_);
    std::string_view s = p_.substr(pos_, size_t(n));
    pos_ += size_t(n);
    return s;
  }
  // Low byte first: the loop starts at the last byte, so 34 12 gives 0x12, then 0x1234. A width
  // above 8 would shift the high bytes out.
  uint64_t Unsigned(int width) {
    std::string_view b = Bytes(uint64_t(width));
    uint64_t v = 0;
    for (int i = width - 1; i >= 0; --i) v = (v << 8) | uint8_t(b[size_t(i)]);
    return v;
  }
  std::string_view ShortString() { return Bytes(Byte()); }
  // A failure at `at`, a position in the stream.
  DamagedForm Damaged(const std::string& what, size_t at) const {
    return DamagedForm{what + " at byte " + std::to_string(origin_ + at)};
  }
  // A failure at the byte read last.
  DamagedForm Damaged(const std::string& what) const {
    return Damaged(what, pos_ == 0 ? 0 : pos_ - 1);
  }

 private:
  std::string_view p_;
  size_t origin_;
  size_t pos_ = 0;
};

// Reading back in the type itself matters: a float holding 0.1 is matched by the text 0.1 at once,
// while the same value compared as a long double would need many more digits.
template <class T>
T ReadBack(const char* text);
template <>
float ReadBack<float>(const char* text) {
  return std::strtof(text, nullptr);
}
template <>
double ReadBack<double>(const char* text) {
  return std::strtod(text, nullptr);
}
template <>
long double ReadBack<long double>(const char* text) {
  return std::strtold(text, nullptr);
}

// The shortest decimal text that reads back as the same value of its type,
// with the exponent written the way form files write it ("1E308").
template <class T>
std::string FloatText(T v) {
  if (std::isnan(v)) return "0";
  if (std::isinf(v)) return v > 0 ? "1E4932" : "-1E4932";
  char buf[64];
  // Tries more and more significant digits until the value comes back exactly; 21 are enough for a
  // 64-bit mantissa. The value 100 already matches at one digit, as 1e+02, and ends up as 1E2.
  for (int precision = 1; precision <= 21; ++precision) {
    std::snprintf(buf, sizeof buf, "%.*Lg", precision, (long double)v);
    if (ReadBack<T>(buf) == v) break;
  }
  std::string s = buf;
  size_t e = s.find('e');
  if (e == std::string::npos) return s;
  std::string mantissa = s.substr(0, e);
  std::string exponent = s.substr(e + 1);
  std::string sign;
  if (!exponent.empty() && (exponent[0] == '+' || exponent[0] == '-')) {
    if (exponent[0] == '-') sign = "-";
    exponent.erase(0, 1);
  }
  // Strips leading zeros but keeps one digit: 05 becomes 5 and 00 becomes 0, as the count is
  // capped at one less than the length.
  exponent.erase(0, std::min(exponent.find_first_not_of('0'), exponent.size() - 1));
  return mantissa + "E" + sign + exponent;
}

// Needs ten bytes, low byte first: a 64-bit mantissa with its leading one stored, then exponent
// and sign. For 1.0 the mantissa is 2^63 and the exponent 16383, so ldexp scales by 16383 - 16383
// - 63 = -63 and gives 1.
long double Extended80(std::string_view b) {
  uint64_t mantissa = 0;
  for (int i = 7; i >= 0; --i) mantissa = (mantissa << 8) | uint8_t(b[size_t(i)]);
  const unsigned se = unsigned(uint8_t(b[8])) | (unsigned(uint8_t(b[9])) << 8);
  const bool negative = se & 0x8000;
  const int exponent = int(se & 0x7FFF);
  long double v;
  // The shift drops the stored leading bit, so only a nonzero fraction makes a NaN.
  if (exponent == 0x7FFF)
    v = mantissa << 1 ? NAN : INFINITY;
  else
    v = std::ldexp((long double)mantissa, exponent == 0 ? -16382 - 63 : exponent - 16383 - 63);
  return negative ? -v : v;
}

// Writes a string value: printable runs in quotes (a quote doubled),
// control characters as #code. `wide` strings also give DEL and every code
// unit above it as #code; 8-bit strings keep those bytes as they are, the
// way form designers write them.
template <class Unit>
void AppendQuoted(std::string& out, const Unit* units, size_t count, bool wide) {
  if (count == 0) {
    out += "''";
    return;
  }
  // Quotes open and close only where the kind of character changes: a, carriage return, b, quote
  // comes out as 'a'#13'b'''.
  bool inString = false;
  for (size_t i = 0; i < count; ++i) {
    // A plain char above 127 may be sign-extended here. It still counts as printable in an 8-bit
    // string, and the cast back to char restores the byte.
    const uint32_t u = uint32_t(units[i]);
    const bool printable = u >= 32 && (!wide || u < 127);
    if (printable != inString) {
      out += '\'';
      inString = printable;
    }
    if (!printable) {
      out += '#';
      out += std::to_string(u);
    } else if (u == '\'') {
      out += "''";
    } else {
      out += char(u);
    }
  }
  if (inString) out += '\'';
}

class TextWriter {
 public:
  TextWriter(StreamReader& in, std::string& out) : in_(in), out_(out) {}

  void Object(int depth) {
    if (depth > kMaxDepth) throw in_.Damaged("objects nested too deep");
    uint8_t flags = 0;
    int64_t childPos = 0;
    // A byte with its four high bits set is a prefix holding flags; any other is already the
    // length of the class name. Flag 1 means inherited, 2 that a child position follows, 4 inline;
    // 1 wins over 4.
    if ((in_.Peek() & 0xF0) == 0xF0) {
      flags = in_.Byte() & 0x0F;
      if (flags & 2) childPos = Integer(in_.Byte());
    }
    std::string_view className = in_.ShortString();
    std::string_view objectName = in_.ShortString();
    Indent(depth);
    out_ += flags & 1 ? "inherited " : flags & 4 ? "inline " : "object ";
    if (!objectName.empty()) {
      out_ += objectName;
      out_ += ": ";
    }
    out_ += className;
    if (flags & 2) out_ += "[" + std::to_string(childPos) + "]";
    out_ += kCrLf;
    // The properties end with a zero byte and the child objects with another. Both must be
    // consumed, or the parent would take the leftover zero for its own end.
    Properties(depth + 1);
    while (in_.Peek() != 0) Object(depth + 1);
    in_.Byte();
    Indent(depth);
    out_ += "end";
    out_ += kCrLf;
  }

 private:
  void Indent(int depth) { out_.append(size_t(depth) * 2, ' '); }

  // The signed casts restore the sign, so the byte FF gives -1. Child positions and item numbers
  // are read here too, and a type that is no integer counts as damage.
  int64_t Integer(uint8_t type) {
    switch (TFormValueType(type)) {
      case TFormValueType::vaInt8:
        return int8_t(in_.Unsigned(1));
      case TFormValueType::vaInt16:
        return int16_t(in_.Unsigned(2));
      case TFormValueType::vaInt32:
        return int32_t(in_.Unsigned(4));
      case TFormValueType::vaInt64:
        return int64_t(in_.Unsigned(8));
      default:
        throw in_.Damaged("integer expected, value type " + std::to_string(type));
    }
  }

  void Properties(int depth) {
    while (in_.Peek() != 0) {
      Indent(depth);
      out_ += in_.ShortString();
      out_ += " = ";
      Value(in_.Byte(), depth);
      out_ += kCrLf;
    }
    in_.Byte();
  }

  // Writes one value after "Name = " or on a list line; the caller ends
  // the line.
  void Value(uint8_t type, int depth) {
    // Lists and collections recurse through here, so the bound limits the stack that nested input
    // can use. The depth continues from the enclosing object, and a collection adds two for each
    // level.
    if (depth > kMaxDepth) throw in_.Damaged("values nested too deep");
    using V = TFormValueType;
    switch (V(type)) {
      case V::vaInt8:
      case V::vaInt16:
      case V::vaInt32:
      case V::vaInt64:
        out_ += std::to_string(Integer(type));
        return;
      case V::vaQWord:
        out_ += std::to_string(in_.Unsigned(8));
        return;
      case V::vaExtended:
        out_ += FloatText(Extended80(in_.Bytes(10)));
        return;
      case V::vaDouble: {
        uint64_t bits = in_.Unsigned(8);
        double d;
        std::memcpy(&d, &bits, sizeof d);
        out_ += FloatText(d);
        return;
      }
      case V::vaSingle: {
        uint32_t bits = uint32_t(in_.Unsigned(4));
        float f;
        std::memcpy(&f, &bits, sizeof f);
        out_ += FloatText(f) + "s";
        return;
      }
      case V::vaCurrency:
        // Stored as a whole number of ten-thousandths: 12345 gives 1.2345c.
        out_ += FloatText((long double)int64_t(in_.Unsigned(8)) / 10000.0L) + "c";
        return;
      case V::vaDate: {
        uint64_t bits = in_.Unsigned(8);
        double d;
        std::memcpy(&d, &bits, sizeof d);
        out_ += FloatText(d) + "d";
        return;
      }
      case V::vaString: {
        std::string_view s = in_.ShortString();
        AppendQuoted(out_, s.data(), s.size(), false);
        return;
      }
      case V::vaLString:
      case V::vaUTF8String: {
        std::string_view s = in_.Bytes(in_.Unsigned(4));
        AppendQuoted(out_, reinterpret_cast<const unsigned char*>(s.data()), s.size(), false);
        return;
      }
      case V::vaWString: {
        // The count is in 16-bit units. It is read from four bytes into 64 bits, so doubling it
        // cannot overflow.
        std::string_view s = in_.Bytes(in_.Unsigned(4) * 2);
        std::u16string units(s.size() / 2, u'\0');
        for (size_t i = 0; i < units.size(); ++i)
          units[i] = char16_t(uint8_t(s[2 * i]) | (uint8_t(s[2 * i + 1]) << 8));
        AppendQuoted(out_, units.data(), units.size(), true);
        return;
      }
      case V::vaIdent:
        out_ += in_.ShortString();
        return;
      case V::vaFalse:
        out_ += "False";
        return;
      case V::vaTrue:
        out_ += "True";
        return;
      case V::vaNil:
        out_ += "nil";
        return;
      case V::vaSet: {
        out_ += '[';
        for (bool first = true; in_.Peek() != 0; first = false) {
          if (!first) out_ += ", ";
          out_ += in_.ShortString();
        }
        in_.Byte();
        out_ += ']';
        return;
      }
      case V::vaList:
        List(depth);
        return;
      case V::vaCollection:
        Collection(depth);
        return;
      case V::vaBinary:
        Binary(depth);
        return;
      default:
        // Nothing tells how long a value of unknown type is, so it cannot be skipped.
        throw in_.Damaged("unknown value type " + std::to_string(type));
    }
  }

  // The closing ")", "end>" and "}" follow the last value on its line, as
  // Delphi writes them.
  void List(int depth) {
    out_ += '(';
    while (in_.Peek() != 0) {
      out_ += kCrLf;
      Indent(depth + 1);
      Value(in_.Byte(), depth + 1);
    }
    in_.Byte();
    out_ += ')';
  }

  void Collection(int depth) {
    out_ += '<';
    while (in_.Peek() != 0) {
      out_ += kCrLf;
      Indent(depth + 1);
      out_ += "item";
      uint8_t type = in_.Byte();
      // An item may carry a number before its property list, written as item[2]. Either way the
      // list marker must come before the properties.
      if (TFormValueType(type) != TFormValueType::vaList) {
        out_ += "[" + std::to_string(Integer(type)) + "]";
        if (TFormValueType(in_.Byte()) != TFormValueType::vaList)
          throw in_.Damaged("collection item without its property list");
      }
      out_ += kCrLf;
      Properties(depth + 2);
      Indent(depth + 1);
      out_ += "end";
    }
    in_.Byte();
    out_ += '>';
  }

  void Binary(int depth) {
    static const char kHex[] = "0123456789ABCDEF";
    std::string_view data = in_.Bytes(in_.Unsigned(4));
    out_ += '{';
    // 70 bytes give lines of 32, 32 and 6 bytes, two digits for each byte; no data gives {}.
    for (size_t at = 0; at < data.size(); at += kBytesPerDataLine) {
      out_ += kCrLf;
      Indent(depth + 1);
      const size_t end = std::min(data.size(), at + kBytesPerDataLine);
      for (size_t i = at; i < end; ++i) {
        out_ += kHex[uint8_t(data[i]) >> 4];
        out_ += kHex[uint8_t(data[i]) & 15];
      }
    }
    out_ += '}';
  }

  StreamReader& in_;
  std::string& out_;
};

// The offset of "TPF0": 0 for a bare stream, after the resource header for
// one wrapped as a compiler writes it; npos when neither.
size_t SignatureOffset(std::string_view bytes) {
  if (bytes.substr(0, 4) == kSignature) return 0;
  // Resource header: 0xFF, type 10 (RCDATA) as a word, the name ending in
  // a zero byte, memory flags (word) and the data size (double word).
  if (bytes.size() < 3 || uint8_t(bytes[0]) != 0xFF || bytes[1] != 10 || bytes[2] != 0)
    return std::string_view::npos;
  size_t zero = bytes.find('\0', 3);
  if (zero == std::string_view::npos) return std::string_view::npos;
  size_t at = zero + 1 + 2 + 4;
  return bytes.substr(at, 4) == kSignature ? at : std::string_view::npos;
}

std::string ReadAll(const std::string& path, bool& ok) {
  std::ifstream in(path, std::ios::binary);
  ok = bool(in);
  std::ostringstream s;
  if (ok) s << in.rdbuf();
  return std::move(s).str();
}

}  // namespace

bool IsBinaryForm(std::string_view bytes) {
  return SignatureOffset(bytes) != std::string_view::npos;
}

// Looks at the first word only, after an optional byte order mark and blanks, in any letter case:
// Object Form1 passes, objects does not.
bool IsTextForm(std::string_view bytes) {
  if (bytes.substr(0, 3) == "\xEF\xBB\xBF") bytes.remove_prefix(3);
  size_t start = bytes.find_first_not_of(" \t\r\n");
  if (start == std::string_view::npos) return false;
  size_t end = start;
  while (end < bytes.size() && std::isalpha(uint8_t(bytes[end]))) ++end;
  std::string word(bytes.substr(start, end - start));
  for (char& c : word) c = char(std::tolower(uint8_t(c)));
  return word == "object" || word == "inherited" || word == "inline";
}

// text is emptied first but may hold a partial result after a failure, so use it only when true is
// returned.
bool BinaryFormToText(std::string_view bytes, std::string& text, std::string& error) {
  text.clear();
  const size_t at = SignatureOffset(bytes);
  if (at == std::string_view::npos) {
    error = "no binary form signature";
    return false;
  }
  try {
    StreamReader in(bytes.substr(at + kSignature.size()), at + kSignature.size());
    TextWriter(in, text).Object(0);
    return true;
  } catch (const DamagedForm& e) {
    error = "damaged binary form: " + e.what;
  } catch (const std::bad_alloc&) {
    error = "damaged binary form: out of memory";
  }
  return false;
}

namespace {

// Replaces the file at `path` by `bytes` through a temporary file beside it.
int ReplaceFile(const std::string& path, const std::string& bytes, std::string& error) {
  // Beside the target, so the rename stays within one file system; the process id keeps two
  // running processes from sharing the file.
  const std::string temp = path + ".convert-" + std::to_string(::getpid()) + ".tmp";
  {
    std::ofstream out(temp, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), std::streamsize(bytes.size()));
    // One test covers opening, writing and flushing, since a failed stream stays failed. The
    // enclosing block closes the file before the rename.
    if (!out.flush()) {
      error = "cannot write " + temp;
      std::error_code ec;
      std::filesystem::remove(temp, ec);
      return 1;
    }
  }
  std::error_code ec;
  std::filesystem::rename(temp, path, ec);
  if (ec) {
    // The message is built before the removal, which overwrites ec.
    error = "cannot replace " + path + ": " + ec.message();
    std::filesystem::remove(temp, ec);
    return 1;
  }
  return 0;
}

}  // namespace

int ConvertFormFile(const std::string& path, std::string& error, TFormTarget target) {
  bool ok = false;
  const std::string bytes = ReadAll(path, ok);
  if (!ok) {
    error = "cannot read " + path;
    return 1;
  }
  const bool binary = IsBinaryForm(bytes);
  if (!binary && !IsTextForm(bytes)) {
    error = path + ": not a form file";
    return 1;
  }
  // Nothing to do when the file already has the wanted form. A binary file counts as such for a
  // target other than Text, with or without a resource header.
  if (binary == (target != TFormTarget::Text)) return 0;
  std::string converted;
  const bool done =
      binary ? BinaryFormToText(bytes, converted, error)
             : TextFormToBinary(bytes, converted, error, target == TFormTarget::BinaryResource);
  if (!done) {
    error = path + ": " + error;
    return 1;
  }
  return ReplaceFile(path, converted, error);
}

}  // namespace korvane
