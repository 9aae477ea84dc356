/*
 * Takes form text to the binary form and back, mostly in memory through TextFormToBinary and
 * BinaryFormToText, and once on disk through ConvertFormFile. Whole texts are compared, so the
 * inputs meant to come back unchanged are laid out exactly as the converter writes them. Other
 * tests check the error text and its place for bad input, and compare the bytes with those of Free
 * Pascal.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "FormTestSupport.h"
#include "forms/BinaryForm.h"

namespace korvane {
namespace {

// A value between kHead and kTail makes a complete form with the single property P.
const std::string kHead = "object F: TF\r\n  P = ";
const std::string kTail = "\r\nend\r\n";

// A failed conversion is recorded but does not end the test; the caller goes on with whatever
// bytes there are.
std::string ToBinary(const std::string& text, bool resource = false) {
  std::string bytes, error;
  EXPECT_TRUE(TextFormToBinary(text, bytes, error, resource)) << error;
  return bytes;
}

std::string ToText(const std::string& bytes) {
  std::string text, error;
  EXPECT_TRUE(BinaryFormToText(bytes, text, error)) << error;
  return text;
}

// Each value as the converter writes it comes back the same through the
// binary form.
TEST(TextFormReaderTest, EveryValueWrittenReadsBackTheSame) {
  // The integers need ever wider storage: -8 fits in 8 bits, -300 needs 16, 70000 needs 32,
  // -5000000000 needs 64, and 18446744073709551615 is 2^64 - 1, past the signed range. The endings
  // s, c and d mark single, currency and date values, which must not turn into plain floats.
  const char* values[] = {"-8",
                          "-300",
                          "70000",
                          "-5000000000",
                          "18446744073709551615",
                          "0.5",
                          "1E308",
                          "-6.28",
                          "1.5s",
                          "1.2345c",
                          "45000.25d",
                          "'it''s '#13#10",
                          "'a\xC3\xA4'",
                          "'A'''#1055",
                          "#127",
                          "''",
                          "clRed",
                          "Form1.DataSource1",
                          "False",
                          "True",
                          "nil",
                          "[fsBold, fsItalic]",
                          "[]",
                          "(\r\n    'a'\r\n    7)",
                          "()",
                          "<\r\n    item\r\n      W = 5\r\n    end\r\n    item[3]\r\n    end>",
                          "<>",
                          "{\r\n    0AFF}",
                          "{}"};
  for (const char* value : values) {
    const std::string text = kHead + value + kTail;
    EXPECT_EQ(ToText(ToBinary(text)), text) << value;
  }
  // Other spellings of the same values.
  const std::pair<const char*, const char*> spellings[] = {
      {"$FF", "255"},
      {"$FFFFFFFF", "-1"},
      {"'a' +\r\n    'b'", "'ab'"},
      {"'x'#$41", "'xA'"},
      {"true", "True"},
      {"1.50", "1.5"},
      {"(\r\n    1\r\n  )", "(\r\n    1)"},
      {"{\r\n    0A\r\n    FF\r\n  }", "{\r\n    0AFF}"}};
  // The binary form holds the value, not its spelling, so one way of writing it comes back. $FF
  // gives 255, but the eight digits of $FFFFFFFF fill 32 bits and read as the signed number -1.
  for (const auto& [spelled, written] : spellings)
    EXPECT_EQ(ToText(ToBinary(kHead + spelled + kTail)), kHead + written + kTail) << spelled;
}

TEST(TextFormReaderTest, ObjectHeadersKeepTheirFlags) {
  // Covers both prefixes, a position in brackets, and an object with a class but no name, which
  // must come back without a colon.
  const std::string text =
      "inherited Form1: TForm1\r\n"
      "  Left = 1\r\n"
      "  object P: TPanel\r\n  end\r\n"
      "  inline Fr: TFrame1[4]\r\n  end\r\n"
      "  object TTimer\r\n  end\r\n"
      "end\r\n";
  EXPECT_EQ(ToText(ToBinary(text)), text);
  // Only the first object is read.
  EXPECT_EQ(ToText(ToBinary("object F: TF\nend\nobject G: TG\nend\n")), "object F: TF\r\nend\r\n");
  // Blanks, tabs, LF line ends and a byte-order mark are read all the same.
  EXPECT_EQ(ToText(ToBinary("\xEF\xBB\xBF object F : TF\n\tP = 1\nend")),
            "object F: TF\r\n  P = 1\r\nend\r\n");
}

TEST(TextFormReaderTest, ResourceHeaderOnRequest) {
  const std::string bare = ToBinary("object Main: TMainForm\r\nend\r\n");
  EXPECT_EQ(bare.substr(0, 4), "TPF0");
  const std::string wrapped = ToBinary("object Main: TMainForm\r\nend\r\n", true);
  // The lengths are given because both pieces hold a zero byte, at which a plain literal would
  // end. The class name stands in the header in upper case.
  const std::string header =
      std::string("\xFF\x0A\x00", 3) + "TMAINFORM" + std::string("\x00\x30\x10", 3);
  ASSERT_EQ(wrapped.substr(0, header.size()), header);
  // Compares only the lowest of the four size bytes, which is enough for a form far shorter than
  // 256 bytes. The form itself starts after all four.
  EXPECT_EQ(uint8_t(wrapped[header.size()]), bare.size());
  EXPECT_EQ(wrapped.substr(header.size() + 4), bare);
  EXPECT_EQ(ToText(wrapped), "object Main: TMainForm\r\nend\r\n");
}

TEST(TextFormReaderTest, MalformedTextIsRefusedWithItsLine) {
  const std::pair<std::string, const char*> cases[] = {
      {"", "line 1: object expected"},
      {"Left = 1", "line 1: object expected"},
      {"object F: TF\n  Left = ]\nend", "line 2: value expected"},
      {"object F: TF\n  Caption = 'open\nend", "line 2: unterminated string"},
      {"object F: TF\n  Left = 1\n", "line 3: end expected"},
      {"object F: TF\n  D = {\n  0A1\n  }\nend", "line 4: odd number"},
      {"object F: TF\n  D = {\n  0AZZ}\nend", "line 3: a hexadecimal digit"},
      {"object F: TF\n  S = [a b]\nend", "line 2: ',' expected"},
      {"object F: TF\n  C = <\n    Item\n  >\nend", "line 4: property name expected"},
      {"object F: TF\n  N = 99999999999999999999999\nend", "line 2: number out of range"},
      {"object F: TF\n  S = 'a' + 1\nend", "line 2: string expected after +"},
      {"object F: TF\n  S = #99999\nend", "line 2: malformed character code"},
  };
  for (const auto& [text, said] : cases) {
    std::string bytes, error;
    EXPECT_FALSE(TextFormToBinary(text, bytes, error, false)) << text;
    EXPECT_NE(error.find(said), std::string::npos) << text << " -> " << error;
  }
  // Nesting far deeper than any form is refused, not followed to the end.
  std::string deep;
  // A reader that called itself for each level without a limit would run out of stack here.
  for (int i = 0; i < 100000; ++i) deep += "object A: B\n";
  std::string bytes, error;
  EXPECT_FALSE(TextFormToBinary(deep, bytes, error, false));
  std::string list = "object F: TF\n  L = ";
  for (int i = 0; i < 100000; ++i) list += "(";
  EXPECT_FALSE(TextFormToBinary(list, bytes, error, false));
}

// A damaged stream names its place from the start of the file, resource
// header included.
TEST(TextFormReaderTest, DamageOffsetsCountFromTheStartOfTheFile) {
  for (bool resource : {false, true}) {
    const std::string good = ToBinary("object F: TF\r\n  P = 'abc'\r\nend\r\n", resource);
    // Cut where the object's closing bytes were.
    const std::string cut = good.substr(0, good.size() - 2);
    std::string text, error;
    ASSERT_FALSE(BinaryFormToText(cut, text, error));
    // The data ends too early, so the place told is the length of the cut file. Counted from the
    // TPF0 signature instead, it would be too small in the round with a resource header.
    EXPECT_NE(error.find("at byte " + std::to_string(cut.size())), std::string::npos) << error;
  }
}

class ConvertToBinaryTest : public test::FormTest {};

TEST_F(ConvertToBinaryTest, RewritesTextInPlaceAndBack) {
  const std::string text = "object F: TF\r\n  Left = 1\r\nend\r\n";
  const std::string path = dir().Write("Form.dfm", text);
  std::string error;
  ASSERT_EQ(ConvertFormFile(path, error, TFormTarget::Binary), 0) << error;
  const std::string binary = test::ReadFileBytes(path);
  EXPECT_EQ(binary.substr(0, 4), "TPF0");
  // A form already binary stays as it is.
  EXPECT_EQ(ConvertFormFile(path, error, TFormTarget::BinaryResource), 0);
  EXPECT_EQ(test::ReadFileBytes(path), binary);
  // Back to text first, since a bare binary form is left without a header even when one is asked
  // for.
  ASSERT_EQ(ConvertFormFile(path, error, TFormTarget::Text), 0) << error;
  EXPECT_EQ(test::ReadFileBytes(path), text);
  ASSERT_EQ(ConvertFormFile(path, error, TFormTarget::BinaryResource), 0) << error;
  EXPECT_EQ(uint8_t(test::ReadFileBytes(path)[0]), 0xFF);

  const std::string bad = dir().Write("Bad.dfm", "object F: TF\n  Left = \n");
  EXPECT_EQ(ConvertFormFile(bad, error, TFormTarget::Binary), 1);
  EXPECT_NE(error.find("Bad.dfm: bad text form: line 3"), std::string::npos) << error;
  EXPECT_EQ(test::ReadFileBytes(bad), "object F: TF\n  Left = \n");
}

// Free Pascal's ObjectTextToBinary made the .bin files from the .lfm files.
TEST(TextFormReaderTest, BinaryMatchesFreePascalsForTheSampleForms) {
  const std::string data = std::string(KORVANE_SOURCE_DIR) + "/tests/data/forms/";
  for (const char* name :
       {"main", "pseudoterminaldlg", "fppkg_aboutfrm", "eduoipages", "unit1", "GridDemo"}) {
    // Made without a resource header, as the .bin files are bare streams too.
    const std::string ours = ToBinary(test::ReadFileBytes(data + name + ".lfm"));
    EXPECT_EQ(ours, test::ReadFileBytes(data + name + ".bin")) << name;
  }
}

}  // namespace
}  // namespace korvane
