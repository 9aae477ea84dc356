/*
 * Checks how form text is cut into tokens and which type number each token gets. The rows of a
 * table are fed to TokenizeForm line by line, with one state integer passed along by reference, so
 * a data block left open on one line goes on in the next. GetFormTokenType is checked apart, on
 * single texts with no state.
 */
#include "forms/DFMTokenizer.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace korvane {
namespace {

using Pairs = std::vector<std::pair<std::string, int32_t>>;

struct LineCase {
  const char* name;
  std::vector<std::string> lines;
  // One token list per entry of lines; the test indexes both with the same i, so they must be
  // equally long.
  std::vector<Pairs> expected;
  // State after the last line: 0 outside a data block, 38 while one is still open. An unclosed
  // string leaves 0.
  int32_t endState;
};

// Joined, the token texts of a line give the line back, blanks included. The exception is the
// control character row, where byte 1 comes out as {#1}.
const LineCase kLineCases[] = {

    LineCase{"empty collection",
             {"Items = <>"},
             {{{"Items", 10}, {" ", 1}, {"=", 11}, {" ", 1}, {"<", 34}, {">", 35}}},
             0},
    LineCase{"semicolon is unknown", {"a;b"}, {{{"a", 10}, {";", -1}, {"b", 10}}}, 0},
    LineCase{
        "keywords and dotted names",
        {"object Form1: TForm1", "Font.Name = 'Arial'"},
        {{{"object", 2}, {" ", 1}, {"Form1", 10}, {":", 17}, {" ", 1}, {"TForm1", 10}},
         {{"Font", 10}, {".", 12}, {"Name", 10}, {" ", 1}, {"=", 11}, {" ", 1}, {"'Arial'", 4}}},
        0},
    LineCase{"no comments in forms",
             {"Caption = 'a' // b (* c *)"},
             {{{"Caption", 10},
               {" ", 1},
               {"=", 11},
               {" ", 1},
               {"'a'", 4},
               {" ", 1},
               {"/", 33},
               {"/", 33},
               {" ", 1},
               {"b", 10},
               {" ", 1},
               {"(", 13},
               {"*", 32},
               {" ", 1},
               {"c", 10},
               {" ", 1},
               {"*", 32},
               {")", 14}}},
             0},
    LineCase{"data block over lines",
             {"  Picture.Data = {", "    0A0B", "", "    0C}"},
             {{{"  ", 1},
               {"Picture", 10},
               {".", 12},
               {"Data", 10},
               {" ", 1},
               {"=", 11},
               {" ", 1},
               {"{", 6}},
              {{"    0A0B", 38}},
              {{"", -3}},
              {{"    0C", 38}, {"}", 37}}},
             0},
    LineCase{"one-line and empty blocks",
             {"D = {00FF}", "E = {}"},
             {{{"D", 10}, {" ", 1}, {"=", 11}, {" ", 1}, {"{", 6}, {"00FF", 38}, {"}", 37}},
              {{"E", 10}, {" ", 1}, {"=", 11}, {" ", 1}, {"{", 6}, {"", 38}, {"}", 37}}},
             0},
    LineCase{"open block carries",
             {"X = {"},
             {{{"X", 10}, {" ", 1}, {"=", 11}, {" ", 1}, {"{", 6}}},
             38},
    LineCase{"numbers, codes and hex",
             {"Left = -8", "C = 'a'#13#10'b'", "H = $00FF"},
             {{{"Left", 10}, {" ", 1}, {"=", 11}, {" ", 1}, {"-8", 23}},
              {{"C", 10}, {" ", 1}, {"=", 11}, {" ", 1}, {"'a'", 4}, {"#13#10", 25}, {"'b'", 4}},
              {{"H", 10}, {" ", 1}, {"=", 11}, {" ", 1}, {"$00FF", 24}}},
             0},
    LineCase{"control character", {"a\x01"}, {{{"a", 10}, {"{#1}", 6}}}, 0},
    LineCase{"unclosed string does not carry",
             {"C = 'abc", "D"},
             {{{"C", 10}, {" ", 1}, {"=", 11}, {" ", 1}, {"'abc", 4}}, {{"D", 10}}},
             0}};

TEST(FormTokenizerTest, GivesTheFormTokens) {
  for (const LineCase& c : kLineCases) {
    // Set once per case, not per line: "    0A0B" is a single token of type 38, leading blanks
    // included, because the line before it ended inside a block.
    int32_t state = 0;
    for (size_t i = 0; i < c.lines.size(); ++i) {
      Pairs got;
      TokenizeForm(c.lines[i], got, state);
      EXPECT_EQ(got, c.expected[i]) << c.name << " line " << i;
    }
    EXPECT_EQ(state, c.endState) << c.name;
  }
}

TEST(FormTokenTypeTest, FormVariantRules) {
  // A text alone can get another type than in a line: "{" is 38 here but 6 above, and "abc" is 2
  // while a plain word in a line is 10.
  const std::pair<const char*, int32_t> cases[] = {
      {"", -2},   {":=", 3},  {"<>", 34}, {"{", 38},  {"{$I x}", 38}, {";", -1}, {"(*", 13},
      {"//", 33}, {"\t", -4}, {" ", 1},   {"'a'", 4}, {"abc", 2},     {"7", 23}, {"\x01", -2}};
  for (const auto& [text, type] : cases) EXPECT_EQ(GetFormTokenType(text), type) << text;
}

}  // namespace
}  // namespace korvane
