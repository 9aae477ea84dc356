/*
 * Checks how words are sorted into reserved words, directives and plain identifiers, and how
 * comments are cut out of lines. The word tests loop over the ReservedWords and DirectiveWords
 * tables, so a word added to either is covered without a new case here. The comment tests pass
 * lines one after another through the same state integer, which is what keeps a comment open from
 * one line to the next.
 */
#include "pascal/lex/Keywords.h"

#include <gtest/gtest.h>

#include <cctype>
#include <iterator>
#include <set>
#include <string>

#include "pascal/lex/CommentStrip.h"

namespace korvane {
namespace {

TEST(Keywords, ReservedAndDirectiveWordsIgnoreCaseAndBlanks) {
  EXPECT_TRUE(IsReservedWord("begin"));
  EXPECT_TRUE(IsReservedWord("  ResourceString "));
  EXPECT_TRUE(IsReservedWord("INLINE"));
  EXPECT_FALSE(IsReservedWord("virtual"));
  EXPECT_FALSE(IsReservedWord("beginx"));
  EXPECT_FALSE(IsReservedWord(""));
  EXPECT_TRUE(IsDirectiveWord("Virtual"));
  EXPECT_TRUE(IsDirectiveWord(" inline"));
  EXPECT_TRUE(IsDirectiveWord("library"));
  EXPECT_FALSE(IsDirectiveWord("begin"));
  for (auto w : ReservedWords) EXPECT_TRUE(IsReservedWord(w)) << w;
  for (auto w : DirectiveWords) EXPECT_TRUE(IsDirectiveWord(w)) << w;
}

TEST(Keywords, EveryKeywordHasItsOwnIdInAnyCase) {
  std::set<TkvKeyword> ids;
  auto idOf = [&ids](std::string_view w) {
    TkvKeyword id = KeywordOf(w);
    std::string lower(w);
    // The cast keeps the argument of tolower non-negative; a negative char would be undefined
    // behaviour.
    for (char& c : lower) c = char(std::tolower(uint8_t(c)));
    EXPECT_EQ(KeywordOf(lower), id) << w;
    ids.insert(id);
    return id;
  };
  for (auto w : ReservedWords) {
    TkvKeyword id = idOf(w);
    EXPECT_NE(id, TkvKeyword::NotKeyword) << w;
    EXPECT_TRUE(IsReservedKeyword(id)) << w;
    // The table entries are in upper case, so a plain comparison is enough to pick out the two
    // words that carry both properties.
    EXPECT_EQ(IsDirectiveKeyword(id), w == "INLINE" || w == "LIBRARY") << w;
  }
  for (auto w : DirectiveWords) {
    TkvKeyword id = idOf(w);
    EXPECT_NE(id, TkvKeyword::NotKeyword) << w;
    EXPECT_TRUE(IsDirectiveKeyword(id)) << w;
  }
  // INLINE and LIBRARY are on both lists.
  EXPECT_EQ(ids.size(), std::size(ReservedWords) + std::size(DirectiveWords) - 2);
  EXPECT_EQ(KeywordOf("Begin"), TkvKeyword::Begin);
  EXPECT_EQ(KeywordOf("end."), TkvKeyword::EndDot);
  EXPECT_FALSE(IsReservedKeyword(TkvKeyword::EndDot) || IsDirectiveKeyword(TkvKeyword::EndDot));
  // KeywordOf takes the text exactly as given: " begin" is no keyword here, although
  // IsReservedWord accepts blanks around a word. The leading & likewise makes a word an ordinary
  // name.
  for (std::string_view other : {"", "beginx", "&begin", " begin", "System", "Integer"})
    EXPECT_EQ(KeywordOf(other), TkvKeyword::NotKeyword) << other;
  EXPECT_FALSE(IsReservedKeyword(TkvKeyword::NotKeyword));
  EXPECT_FALSE(IsDirectiveKeyword(TkvKeyword::NotKeyword));
}

TEST(Keywords, IsIdentifier) {
  const std::vector<std::pair<std::string, bool>> cases = {
      {"a", true},   {"_x1", true},  {"&Type", true}, {"a&b", true},      {"", false},
      {"1a", false}, {"a-b", false}, {"a.b", false},  {"\xC3\xA9", false}};
  for (const auto& [text, expected] : cases) EXPECT_EQ(IsIdentifier(text), expected) << text;
}

// Lines are fed in order, and each yields exactly one output line, even when a comment covers part
// of it.
struct StripCase {
  std::vector<std::string> in;
  std::vector<std::string> out;
};

TEST(CommentStrip, StripsCommentsAcrossLinesAndKeepsDirectives) {
  const std::vector<StripCase> cases = {
      {{"DEBUG // note"}, {"DEBUG "}},
      {{"A { x } B"}, {"A  B"}},
      {{"A (* x *) B"}, {"A  B"}},
      {{"A { open", "still } B"}, {"A ", " B"}},
      {{"A (* open", "*) B"}, {"A ", " B"}},
      {{"{$DEFINE X} Y"}, {"{$DEFINE X} Y"}},
      {{"(*$X*)"}, {"(*$X*)"}},
      {{"'a { b' c"}, {"'a { b' c"}},
      {{"'open", "still' { x }"}, {"'open", "still' "}},
      {{"A {"}, {"A "}},
  };
  for (const StripCase& c : cases) {
    // The state starts at 0 for each case and then carries over. It remembers an open quote as
    // well as an open comment: after "'open", the quote in "still'" closes the string, so the { x
    // } behind it is cut.
    int32_t state = 0;
    std::vector<std::string> out;
    for (const std::string& line : c.in) out.push_back(StripLineComments(line, state));
    EXPECT_EQ(out, c.out) << c.in[0];
  }
}

TEST(CommentStrip, RemoveCommentsTrimsAndDropsEmptyLines) {
  std::vector<std::string> in = {"  A  // x", "{ all }", "", " B(* c *)  "};
  // The old entry must vanish, since the output is replaced and not appended to.
  std::vector<std::string> out = {"stale"};
  RemoveComments(&in, &out, false, true, true);
  EXPECT_EQ(out, (std::vector<std::string>{"A", "B"}));
  RemoveComments(&in, &out, true, false, false);
  EXPECT_EQ(out, (std::vector<std::string>{"  A  ", "", "", " B  "}));
  RemoveComments(nullptr, &out, true, false, false);  // swallowed
  RemoveComments(&in, nullptr, true, false, false);
}

TEST(CommentStrip, RemoveSpaceDropsBlankEntries) {
  // Only entries that are blank throughout go; " b " keeps its own blanks.
  std::vector<std::string> sl = {"a", " ", "", "\t", " b "};
  _RemoveSpace(sl);
  EXPECT_EQ(sl, (std::vector<std::string>{"a", " b "}));
}

}  // namespace
}  // namespace korvane
