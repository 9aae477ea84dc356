/*
 * Checks that Tokenize splits a line of Pascal into pairs of text and type number, and that its
 * state argument carries an unclosed comment or directive into the next line. Table tests compare
 * exact token lists: single lines start from state 0, while groups of lines share one state
 * variable. Other tests call GetTokenType and ClassifyWord directly, and a random test joins the
 * tokens of a line again and compares the result with the input.
 */
#include "pascal/lex/Tokenizer.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "pascal/lex/TokenTypes.h"

namespace korvane {
namespace {

using Tokens = std::vector<std::pair<std::string, int32_t>>;

// The state goes in and comes out: it tells Tokenize what the line before left open and then holds
// what this line leaves open. Callers with several lines must pass the same variable, in line
// order.
Tokens Scan(const std::string& line, int32_t& state) {
  Tokens out;
  Tokenize(line, out, state);
  return out;
}

Tokens Scan(const std::string& line) {
  int32_t state = 0;
  return Scan(line, state);
}

// The tokens that are not blanks, for cases where spacing does not matter.
Tokens Significant(const Tokens& all) {
  Tokens out;
  // Tabs have a type of their own and stay in, which is why the case "\tx\t\ty" lists both tab
  // runs.
  for (const auto& t : all)
    if (t.second != tt::Space) out.push_back(t);
  return out;
}

struct LineCase {
  std::string line;
  Tokens expected;
};

class TokenizeLine : public ::testing::TestWithParam<LineCase> {};

TEST_P(TokenizeLine, GivesTheTokensInOrder) {
  const LineCase& c = GetParam();
  EXPECT_EQ(Significant(Scan(c.line)), c.expected) << c.line;
}

// Several splits depend on what follows. A minus joins a digit directly after it, so "a-1" gives
// "a" and "-1", while "-.5" gives three tokens. An exponent without digits stays outside the
// number: "2e x" starts with "2" and "e". A doubled quote ends one string token and starts
// another. A control character in plain code becomes a comment token holding its code, as form
// feed gives "{#12}", but inside a string or comment it is kept as it is.
INSTANTIATE_TEST_SUITE_P(
    Cases, TokenizeLine,
    ::testing::Values(
        LineCase{"a:=b;", {{"a", 10}, {":=", 3}, {"b", 10}, {";", 5}}},
        LineCase{"x := 'it''s';", {{"x", 10}, {":=", 3}, {"'it'", 4}, {"'s'", 4}, {";", 5}}},
        LineCase{"for i := 1 to 10 do",
                 {{"for", 2}, {"i", 10}, {":=", 3}, {"1", 23}, {"to", 2}, {"10", 23}, {"do", 2}}},
        LineCase{"1..10", {{"1", 23}, {"..", 19}, {"10", 23}}}, LineCase{"3.14", {{"3.14", 23}}},
        LineCase{"1.2.3 1.", {{"1.2.3", 23}, {"1.", 23}}}, LineCase{"1e5", {{"1e5", 23}}},
        LineCase{"3.2e-9 1E+3", {{"3.2e-9", 23}, {"1E+3", 23}}},
        LineCase{"2e x", {{"2", 23}, {"e", 10}, {"x", 10}}},
        LineCase{"a-1", {{"a", 10}, {"-1", 23}}},
        LineCase{"a - b", {{"a", 10}, {"-", 31}, {"b", 10}}},
        LineCase{"-.5", {{"-", 31}, {".", 12}, {"5", 23}}},
        LineCase{"$FF $ $$1", {{"$FF", 24}, {"$", 24}, {"$", 24}, {"$1", 24}}},
        LineCase{"#13#10", {{"#13#10", 25}}}, LineCase{"#$0D", {{"#", 25}, {"$0D", 24}}},
        LineCase{"@X @@Proc @", {{"@X", 26}, {"@@Proc", 26}, {"@", 26}}},
        LineCase{"&Type & x", {{"&Type", 10}, {"&", 27}, {"x", 10}}},
        LineCase{"(*$IFDEF X*)", {{"(*$IFDEF X*)", 36}}},
        LineCase{"{$IFDEF X}", {{"{$IFDEF X}", 29}}}, LineCase{"(*) x", {{"(*)", 7}, {"x", 10}}},
        LineCase{"{} { a } b", {{"{}", 6}, {"{ a }", 6}, {"b", 10}}},
        LineCase{"a // rest { of", {{"a", 10}, {"// rest { of", 8}}},
        LineCase{"a.b^[1]",
                 {{"a", 10}, {".", 12}, {"b", 10}, {"^", 28}, {"[", 15}, {"1", 23}, {"]", 16}}},
        LineCase{"<> <= >= < > = :",
                 {{"<>", 22}, {"<=", 21}, {">=", 20}, {"<", 34}, {">", 35}, {"=", 11}, {":", 17}}},
        LineCase{"+*/,()", {{"+", 30}, {"*", 32}, {"/", 33}, {",", 9}, {"(", 13}, {")", 14}}},
        LineCase{"begin virtual End. BEGIN",
                 {{"begin", 2}, {"virtual", 10}, {"End", 2}, {".", 12}, {"BEGIN", 2}}},
        LineCase{"'abc", {{"'abc", 4}}},
        LineCase{"\"!%?\\~|}",
                 {{"\"", -1},
                  {"!", -1},
                  {"%", -1},
                  {"?", -1},
                  {"\\", -1},
                  {"~", -1},
                  {"|", -1},
                  {"}", -1}}},
        LineCase{"\xC3\xA9x", {{"\xC3", -1}, {"\xA9", -1}, {"x", 10}}},
        LineCase{"\tx\t\ty", {{"\t", -4}, {"x", 10}, {"\t\t", -4}, {"y", 10}}},
        LineCase{"\fx", {{"{#12}", 6}, {"x", 10}}},
        LineCase{std::string("a\0b", 3), {{"a", 10}, {"{#0}", 6}, {"b", 10}}},
        LineCase{"'a\x01' { \x02 }", {{"'a\x01'", 4}, {"{ \x02 }", 6}}}, LineCase{"", {{"", -3}}}),
    [](const ::testing::TestParamInfo<LineCase>& info) { return std::to_string(info.index); });

// Uses Scan without Significant, which would remove the tokens under test.
TEST(TokenizeLines, BlanksAreOneTokenPerRun) {
  EXPECT_EQ(Scan("  a   b"), (Tokens{{"  ", 1}, {"a", 10}, {"   ", 1}, {"b", 10}}));
}

// The test indexes both lists with the same number, so expected needs an entry for each line.
struct MultiLineCase {
  std::vector<std::string> lines;
  std::vector<Tokens> expected;
};

class TokenizeAcrossLines : public ::testing::TestWithParam<MultiLineCase> {};

TEST_P(TokenizeAcrossLines, CarriesOpenCommentsAndDirectives) {
  const MultiLineCase& c = GetParam();
  int32_t state = 0;
  for (size_t i = 0; i < c.lines.size(); ++i)
    EXPECT_EQ(Scan(c.lines[i], state), c.expected[i]) << "line " << i;
}

// In the first case "{start" leaves the comment open, "middle" is then one comment token, the
// empty line gives -3 without closing anything, and "end}" closes it before "b". A // comment or
// an unclosed string ends with its line, so the next line starts as plain code.
INSTANTIATE_TEST_SUITE_P(
    Cases, TokenizeAcrossLines,
    ::testing::Values(MultiLineCase{{"a {start", "middle", "", "end} b"},
                                    {{{"a", 10}, {" ", 1}, {"{start", 6}},
                                     {{"middle", 6}},
                                     {{"", -3}},
                                     {{"end}", 6}, {" ", 1}, {"b", 10}}}},
                      MultiLineCase{{"x {", "}"}, {{{"x", 10}, {" ", 1}, {"{", 6}}, {{"}", 6}}}},
                      MultiLineCase{{"(* one", "two *) y"},
                                    {{{"(* one", 7}}, {{"two *)", 7}, {" ", 1}, {"y", 10}}}},
                      MultiLineCase{{"{$IFDEF", "X}"}, {{{"{$IFDEF", 29}}, {{"X}", 29}}}},
                      MultiLineCase{{"(*$IF A", "*)"}, {{{"(*$IF A", 36}}, {{"*)", 36}}}},
                      MultiLineCase{{"// c {", "a"}, {{{"// c {", 8}}, {{"a", 10}}}},
                      MultiLineCase{
                          {"s := 'open", "b"},
                          {{{"s", 10}, {" ", 1}, {":=", 3}, {" ", 1}, {"'open", 4}}, {{"b", 10}}}}),
    [](const ::testing::TestParamInfo<MultiLineCase>& info) { return std::to_string(info.index); });

// Longer marks win over shorter ones: "(*$X" is 36, "(*" is 7 and "(" is 13. The letter "a" gives
// 2 here although Scan types that word 10, so the start alone does not separate reserved words
// from other names.
TEST(TokenizeLines, GetTokenTypeLooksAtTheStartOnly) {
  const std::vector<std::pair<std::string, int32_t>> cases = {
      {"", -2},   {"(*$X", 36}, {"(*", 7},    {"//", 8},    {":=", 3},    {"..", 19}, {">=", 20},
      {"<=", 21}, {"<>", 22},   {"{$", 29},   {"\t", -4},   {" ", 1},     {"'", 4},   {"{", 6},
      {";", 5},   {",", 9},     {"=", 11},    {"(", 13},    {")", 14},    {"[", 15},  {"]", 16},
      {":", 17},  {"#", 25},    {".", 12},    {"$", 24},    {"@", 26},    {"&", 27},  {"^", 28},
      {"-", 31},  {"+", 30},    {"*", 32},    {"/", 33},    {"<", 34},    {">", 35},  {"a", 2},
      {"_", 2},   {"7", 23},    {"\x01", -2}, {"\x7F", -1}, {"\xFF", -1}, {"?", -1}};
  for (const auto& [text, type] : cases) EXPECT_EQ(GetTokenType(text), type) << text;
}

// Here the whole word counts. A leading & makes "&begin" an ordinary name, while the dot in "end."
// does not hide the reserved word.
TEST(TokenizeLines, ClassifyWord) {
  const std::vector<std::pair<std::string, int32_t>> cases = {
      {"", -2},       {"&begin", 10},  {"@x", 26}, {"end.", 2},
      {"Program", 2}, {"virtual", 10}, {"x1", 10}, {"1x", -1}};
  for (const auto& [text, type] : cases) EXPECT_EQ(ClassifyWord(text), type) << text;
}

// Whatever the bytes, the tokens of a line put back together give the line,
// as long as it holds no control characters (those read as "{#n}").
TEST(TokenizeLines, TokensRebuildArbitraryLines) {
  // The seed is fixed and the standard defines the sequence of mt19937, so a failing round comes
  // back on each run.
  std::mt19937 rng(12345);
  const std::string alphabet = "ab1 \t'{}()*$#@&.:=<>-+/;,[]^\"\x80\xFF";
  // Declared outside the loop, so a comment opened in one round runs into the next and lines are
  // also scanned from states other than 0.
  int32_t state = 0;
  for (int round = 0; round < 5000; ++round) {
    std::string line;
    size_t len = rng() % 40;
    for (size_t i = 0; i < len; ++i) line += alphabet[rng() % alphabet.size()];
    std::string rebuilt;
    for (const auto& [text, type] : Scan(line, state)) {
      rebuilt += text;
      EXPECT_GE(type, tt::First);
      EXPECT_LE(type, tt::Last);
    }
    ASSERT_EQ(rebuilt, line);
    // Zero means nothing is open. The other values equal the types of tokens that can reach the
    // end of a line: strings, the comment forms and the two directive forms.
    EXPECT_TRUE(state == 0 || state == 4 || state == 6 || state == 7 || state == 8 || state == 29 ||
                state == 36)
        << state;
  }
}

}  // namespace
}  // namespace korvane
