/*
 * Checks the conversion of binary form streams to text, in memory and on disk. Stream and the free
 * helpers assemble input byte by byte; Text converts a whole stream, and ValueText wraps a single
 * value in a minimal form and cuts its text out again. Damaged input has to be refused with a
 * message. The file tests then run ConvertFormFile, which replaces a binary file by its text, and
 * compare converted forms with their text versions through the parser and explorer.
 */
#include "forms/BinaryForm.h"

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstring>
#include <filesystem>
#include <string>

#include "FormTestSupport.h"
#include "forms/DFMExplorer.h"

namespace korvane {
namespace {

// Builds binary form streams byte by byte.
class Stream {
 public:
  // The signature goes in first, so a test only adds what follows it. Input without a valid
  // signature is written as a plain string instead.
  Stream() { s_ = "TPF0"; }
  Stream& Byte(int b) {
    s_ += char(b);
    return *this;
  }
  Stream& Bytes(const std::string& b) {
    s_ += b;
    return *this;
  }
  // Lowest byte first: 70000 is 0x00011170 and becomes 70 11 01 00 at width 4. The width may not
  // exceed 8, as a shift by 64 bits is undefined.
  Stream& Le(uint64_t v, int width) {
    for (int i = 0; i < width; ++i) s_ += char((v >> (8 * i)) & 0xFF);
    return *this;
  }
  // The length takes one byte, so a text can have at most 255 bytes; "TF" becomes 02 54 46. An
  // empty text is a single zero, the same byte that End writes.
  Stream& Short(const std::string& text) { return Byte(int(text.size())).Bytes(text); }
  // The header of an object, properties follow.
  Stream& Object(const std::string& cls, const std::string& name) { return Short(cls).Short(name); }
  Stream& Prop(const std::string& name) { return Short(name); }
  // Closes whichever list is open. An object has two, its properties and then its child objects,
  // which is why one without children needs End twice.
  Stream& End() { return Byte(0); }
  const std::string& str() const { return s_; }

 private:
  std::string s_;
};

std::string Text(const std::string& bytes) {
  std::string text, error;
  // ASSERT_TRUE cannot be used in a function that returns a value, so a failed conversion is
  // recorded and the text is returned as it stands.
  EXPECT_TRUE(BinaryFormToText(bytes, text, error)) << error;
  return text;
}

// A one-property form whose value is `value`, as text.
std::string ValueText(const std::string& value) {
  Stream s;
  s.Object("TF", "F").Prop("P").Bytes(value).End().End();
  std::string text = Text(s.str());
  const std::string head = "object F: TF\r\n  P = ";
  EXPECT_EQ(text.substr(0, head.size()), head);
  // Searches from the back for the form's own "end", which starts its line. The "end" of a
  // collection item is indented and does not match. For "-8" the head is 20 characters long and
  // the match is at 22, leaving two characters.
  size_t end = text.rfind("\r\nend\r\n");
  return text.substr(head.size(), end - head.size());
}

std::string Le(uint64_t v, int width) {
  std::string s;
  for (int i = 0; i < width; ++i) s += char((v >> (8 * i)) & 0xFF);
  return s;
}

std::string Bits(double d) {
  uint64_t u;
  // Copies the bit pattern; reading the double through an integer pointer would break the aliasing
  // rules.
  std::memcpy(&u, &d, 8);
  return Le(u, 8);
}

TEST(BinaryFormTest, EveryValueTypeHasItsText) {
  float single = 1.5f;
  uint32_t singleBits;
  std::memcpy(&singleBits, &single, 4);
  // The length 10 is needed because a string built from the literal alone would stop at the first
  // zero. The bytes are an 80-bit extended, low byte first: exponent 0x3FFE is one below the bias
  // 0x3FFF and the mantissa is 1.0, so the value is 1.0 / 2 = 0.5.
  const std::string ext05 = std::string("\x00\x00\x00\x00\x00\x00\x00\x80\xFE\x3F", 10);  // 0.5
  // The count is in 16-bit units, not bytes: 3 units take 6 bytes. They are A, a quote, and
  // 0x041F, which is 1055; the quote is doubled in the text and the last unit is written as a
  // code.
  const std::string wide = Le(3, 4) + std::string("A\0'\0\x1F\x04", 6);
  // The first byte of a value gives its type. Literals are split where text follows a hex escape,
  // because an escape takes in all hex digits after it: "\x05clRed" would read the c as part of
  // the number. Values that contain zeros carry an explicit length for the same reason as above.
  struct Case {
    const char* name;
    std::string bytes;
    std::string text;
  } cases[] = {
      {"int8", "\x02" + Le(uint8_t(-8), 1), "-8"},
      {"int16", "\x03" + Le(uint16_t(-300), 2), "-300"},
      {"int32", "\x04" + Le(70000, 4), "70000"},
      {"int64", "\x13" + Le(uint64_t(-5000000000LL), 8), "-5000000000"},
      {"qword", "\x16" + Le(18446744073709551615ULL, 8), "18446744073709551615"},
      {"extended", "\x05" + ext05, "0.5"},
      {"single", "\x0F" + Le(singleBits, 4), "1.5s"},
      {"double", "\x15" + Bits(1e308), "1E308"},
      {"currency", "\x10" + Le(12345, 8), "1.2345c"},
      {"date", "\x11" + Bits(45000.25), "45000.25d"},
      {"string", "\x06" + std::string("\x07it's \x0D\x0A", 8), "'it''s '#13#10"},
      {"long string", "\x0C" + Le(3, 4) + "a\xC3\xA4", "'a\xC3\xA4'"},
      {"utf8 string", "\x14" + Le(2, 4) + "\xC3\xA4", "'\xC3\xA4'"},
      {"wide string", "\x12" + wide, "'A'''#1055"},
      {"DEL kept in 8-bit strings",
       "\x06\x02"
       "a\x7F",
       "'a\x7F'"},
      {"DEL coded in wide strings", "\x12" + Le(1, 4) + std::string("\x7F\x00", 2), "#127"},
      {"empty string", std::string("\x06\x00", 2), "''"},
      {"ident",
       "\x07\x05"
       "clRed",
       "clRed"},
      {"false", "\x08", "False"},
      {"true", "\x09", "True"},
      {"nil", "\x0D", "nil"},
      {"set",
       std::string("\x0B\x06"
                   "fsBold\x08"
                   "fsItalic\x00",
                   18),
       "[fsBold, fsItalic]"},
      {"empty set", std::string("\x0B\x00", 2), "[]"},
      {"list",
       std::string("\x01\x06\x01"
                   "a\x02\x07\x00",
                   7),
       "(\r\n    'a'\r\n    7)"},
      {"empty list", std::string("\x01\x00", 2), "()"},
      {"collection",
       std::string("\x0E\x01\x01"
                   "W\x02\x05\x00\x02\x03\x01\x00\x00",
                   12),
       "<\r\n    item\r\n      W = 5\r\n    end\r\n    item[3]\r\n    end>"},
      {"binary", "\x0A" + Le(2, 4) + "\x0A\xFF", "{\r\n    0AFF}"},
      {"empty collection", std::string("\x0E\x00", 2), "<>"},
  };
  // Currency counts ten-thousandths, so 12345 reads 1.2345. A set is a row of short names ended by
  // an empty one. In the collection, 01 opens an item, "W" with 02 05 is its property, and 00 ends
  // it; 02 03 before the next 01 is a small integer that becomes the index in item[3]; the last 00
  // ends the collection.
  for (const Case& c : cases) EXPECT_EQ(ValueText(c.bytes), c.text) << c.name;
}

TEST(BinaryFormTest, ObjectHeadersCarryTheirFlags) {
  Stream s;
  // This End closes only the property list, so the objects that follow are children of Form1 until
  // the End on its own below.
  s.Object("TForm1", "Form1").End();
  s.Byte(0xF1).Object("TPanel", "P").End().End();                    // inherited
  // The low bits of the flag byte add up: 0xF6 holds 2 for a position and 4 for inline. The
  // position is itself a typed value, here the 8-bit integer 4.
  s.Byte(0xF6).Byte(2).Byte(4).Object("TFrame1", "Fr").End().End();  // inline at position 4
  // An object with an empty name loses the colon too, leaving just its class.
  s.Object("TTimer", "").End().End();
  s.End();
  EXPECT_EQ(Text(s.str()),
            "object Form1: TForm1\r\n"
            "  inherited P: TPanel\r\n  end\r\n"
            "  inline Fr: TFrame1[4]\r\n  end\r\n"
            "  object TTimer\r\n  end\r\n"
            "end\r\n");
}

TEST(BinaryFormTest, CompilerResourceHeaderIsSkipped) {
  Stream s;
  s.Object("TF", "F").End().End();
  // Eight header bytes come before the 4-byte size of the stream, and that size includes the
  // signature. The zeros among them call for the explicit length.
  std::string wrapped =
      std::string("\xFF\x0A\x00TF\x00\x30\x10", 8) + Le(s.str().size(), 4) + s.str();
  EXPECT_EQ(Text(wrapped), "object F: TF\r\nend\r\n");
}

TEST(BinaryFormTest, DamagedStreamsAreRefused) {
  Stream good;
  // One property with a binary block of 4 bytes. Dropping the last 3 bytes of the stream removes
  // the "d" and both end marks, so the block itself comes up short.
  good.Object("TF", "F").Prop("P").Byte(0x0A).Le(4, 4).Bytes("abcd").End().End();
  const std::string& g = good.str();
  struct Case {
    const char* name;
    std::string bytes;
  } cases[] = {
      {"no signature", "TPF1" + g.substr(4)},
      {"truncated", g.substr(0, g.size() - 3)},
      {"length beyond the end", "TPF0" +
                                    std::string("\x02TF\x01"
                                                "F\x01P\x0A",
                                                9) +
                                    Le(100000000, 4)},
      {"unknown value type", "TPF0" + std::string("\x02TF\x01"
                                                  "F\x01P\x63\x00\x00",
                                                  10)},
      {"random bytes", "TPF0\xF2\x99\x12\x07garbage"},
      {"empty", ""},
  };
  for (const Case& c : cases) {
    std::string text, error;
    EXPECT_FALSE(BinaryFormToText(c.bytes, text, error)) << c.name;
    EXPECT_FALSE(error.empty()) << c.name;
  }
  // Each object's property list ends at once and the next object is its child.
  std::string deep;
  // The child lists are never closed, so the stream is invalid at any depth. At 100000 levels, a
  // converter that recursed without a limit could exhaust the stack before it was able to refuse.
  for (int i = 0; i < 100000; ++i)
    deep += std::string(
        "\x02TF\x01"
        "F\x00",
        6);
  std::string text, error;
  EXPECT_FALSE(BinaryFormToText("TPF0" + deep, text, error));
}

class ConvertFileTest : public test::FormTest {};

TEST_F(ConvertFileTest, RewritesBinaryInPlaceAndLeavesTheRestAlone) {
  Stream s;
  s.Object("TF", "F").End().End();
  std::string binary = dir().Write("Bin.dfm", s.str());
  std::string error;
  EXPECT_EQ(ConvertFormFile(binary, error), 0) << error;
  EXPECT_EQ(test::ReadFileBytes(binary), "object F: TF\r\nend\r\n");

  // A form that is text already counts as success and keeps its bytes, down to the bare line
  // feeds.
  std::string text = dir().Write("Text.dfm", "object F: TF\nend\n");
  EXPECT_EQ(ConvertFormFile(text, error), 0);
  EXPECT_EQ(test::ReadFileBytes(text), "object F: TF\nend\n");

  // Eight bytes are the signature, the class "TF" and the length of the name, so the stream ends
  // just before the name. The file must keep these bytes after the failed conversion.
  const std::string damagedBytes = s.str().substr(0, 8);
  std::string damaged = dir().Write("Damaged.dfm", damagedBytes);
  EXPECT_EQ(ConvertFormFile(damaged, error), 1);
  EXPECT_NE(error.find("damaged"), std::string::npos);
  EXPECT_EQ(test::ReadFileBytes(damaged), damagedBytes);

  std::string junk = dir().Write("Junk.dfm", "\x01\x02junk");
  EXPECT_EQ(ConvertFormFile(junk, error), 1);
  EXPECT_EQ(ConvertFormFile(dir().path().string() + "/None.dfm", error), 1);
  // Bin, Text, Damaged and Junk make four; None.dfm must not come into being through the failed
  // call.
  size_t files = 0;
  for (const auto& entry : std::filesystem::directory_iterator(dir().path()))
    files += entry.path().extension() == ".dfm";
  EXPECT_EQ(files, 4u);  // no temporary file is left behind
}

// Explorer rows of a form as text, trailing blanks of the source ignored.
std::string ExplorerOf(TkvDFMUnitList& forms, TKVDisplay* display, const std::string& path) {
  TkvDFMFile* f = forms.Create(display);
  // The explorer prints this name in its heading, so giving both files the same one keeps their
  // differing paths out of the comparison.
  f->OriginalFilePath = "Form.dfm";
  f->LoadFile(path);
  f->Parse();
  TkvDFMExplorer explorer;
  explorer.ShowDFMCodeExplorer(f);
  return explorer.ExportText("\n");
}

TEST_F(ConvertFileTest, ConvertedFormsExploreLikeTheirTextForms) {
  const std::string data = std::string(KORVANE_SOURCE_DIR) + "/tests/data/forms/";
  for (const char* name :
       {"main", "pseudoterminaldlg", "fppkg_aboutfrm", "eduoipages", "unit1", "GridDemo"}) {
    // Conversion rewrites the file in place, so it works on a copy and leaves the test data
    // unchanged.
    std::string copy = dir().path().string() + "/" + name + ".dfm";
    std::filesystem::copy_file(data + name + ".bin", copy);
    std::string error;
    ASSERT_EQ(ConvertFormFile(copy, error), 0) << name << ": " << error;
    EXPECT_EQ(ExplorerOf(forms, display(), copy),
              ExplorerOf(forms, display(), data + name + ".lfm"))
        << name;
  }
}

}  // namespace
}  // namespace korvane
