/*
 * Loads Pascal text from bytes or from a list of lines and checks the lines and tokens that
 * result: their texts, numbering, links, owners and keyword answers. The fixture offers the two
 * ways of loading and one check of the whole structure, which tests repeat after loading or
 * changing a file. Token indexes run through the entire file, and the walks from token to token
 * rely on them, so a test that inserts lines has to call ReIndex before the structure holds again.
 * Messages are read back from the display's last message or from its log file.
 */
#include "pascal/source/PasFile.h"

#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <vector>

#include "TestSupport.h"
#include "pascal/model/PasObjects.h"
#include "pascal/run/Run.h"

namespace korvane {
namespace {

using test::FindToken;

using test::CoreTest;

class PasFileTest : public CoreTest {
 protected:
  // The file gets an empty name, so nothing on disk is involved.
  TkvPasFile* FromList(const std::vector<std::string>& lines) {
    TkvPasFile* f = TkvPasFile::Create(run(), "", display());
    f->LoadFileFromList(lines);
    return f;
  }
  // Every call writes to the same src.pas, so the path alone does not tell two loaded files apart.
  TkvPasFile* FromBytes(const std::string& bytes) {
    std::string path = dir().Write("src.pas", bytes);
    TkvPasFile* f = TkvPasFile::Create(run(), path, display());
    f->LoadFile(path);
    return f;
  }
  std::vector<std::string> Texts(TkvPasFile* f) {
    std::vector<std::string> out;
    f->FileToStringList(out);
    return out;
  }
  // Every structural promise of a loaded file.
  static void ExpectConsistent(TkvPasFile* f) {
    // The count is not reset for each line: in {"a b", "c"} the tokens a, blank, b and c have the
    // indexes 0, 1, 2 and 3.
    int32_t expected = 0;
    for (size_t i = 0; i < f->Lines.size(); ++i) {
      TkvPasLine* line = f->Lines[i];
      // An empty line still holds at least one token, so callers may take its first token without
      // a test. ASSERT returns from the enclosing function, which is why this helper has to be
      // void.
      ASSERT_GT(line->TokenCount(), 0u);
      EXPECT_EQ(line->FFile, f);
      EXPECT_EQ(line->PrevLine, i ? f->Lines[i - 1] : nullptr);
      EXPECT_EQ(line->NextLine, i + 1 < f->Lines.size() ? f->Lines[i + 1] : nullptr);
      for (TkvPasToken& t : *line) {
        EXPECT_EQ(t.Index(), expected++);
        EXPECT_EQ(t.Line, line);
      }
    }
    if (!f->Lines.empty()) {
      EXPECT_EQ(f->FirstToken, f->Lines[0]->begin());
    } else {
      EXPECT_EQ(f->FirstToken, nullptr);
    }
  }
};

TEST_F(PasFileTest, LineEndsOfEveryKindSplitLines) {
  // A line end closes a line and does not open another: "x\n\n" gives "x" and one empty line, not
  // two. CR followed by LF counts once, so "\r\r\n" is a lone CR and then a CRLF, which makes two
  // empty lines.
  const std::vector<std::pair<std::string, std::vector<std::string>>> cases = {
      {"a\r\nb\nc\rd", {"a", "b", "c", "d"}},
      {"x\r\n", {"x"}},
      {"x\n\n", {"x", ""}},
      {"\r\r\n", {"", ""}},
      {"", {}},
  };
  for (const auto& [bytes, lines] : cases) {
    TkvPasFile* f = FromBytes(bytes);
    EXPECT_EQ(Texts(f), lines);
    ExpectConsistent(f);
  }
}

TEST_F(PasFileTest, ByteOrderMarkStaysAsThreeUnknownTokens) {
  TkvPasFile* f = FromBytes("\xEF\xBB\xBFunit A;\n");
  const TkvPasLine* line = f->Lines[0];
  // The count is asserted first because Token(3) is read below.
  ASSERT_GE(line->TokenCount(), 4u);
  for (uint32_t i = 0; i < 3; ++i) EXPECT_EQ(line->Token(i)->TType, tt::Unknown);
  EXPECT_TRUE(line->Token(3)->Is_Unit());
}

TEST_F(PasFileTest, Utf16UnitsAreReadAsUtf8AndTheLogSaysSo) {
  // Writes the byte order mark and then two bytes for each character: "u" becomes 00 75 in
  // big-endian order and 75 00 in little-endian. The braces build the string from single
  // characters, so the zero byte is kept.
  auto utf16 = [](const std::string& ascii, bool bigEndian) {
    std::string out = bigEndian ? "\xFE\xFF" : "\xFF\xFE";
    for (char c : ascii) out += bigEndian ? std::string{'\0', c} : std::string{c, '\0'};
    return out;
  };
  for (bool bigEndian : {false, true}) {
    TkvPasFile* f = FromBytes(utf16("unit A;\r\ninterface\r\n", bigEndian));
    // Unlike the UTF-8 mark, the UTF-16 mark leaves no token behind, and the first token is the
    // word unit.
    EXPECT_EQ(Texts(f), (std::vector<std::string>{"unit A;", "interface"})) << bigEndian;
    EXPECT_TRUE(f->FirstToken->Is_Unit());
  }
  EXPECT_NE(test::ReadFileBytes(display()->LogFile()).find("Converted From UTF-16 To UTF-8"),
            std::string::npos);
}

// A comment that never closes swallows the rest of the file; the log names
// the file and the line it opens on.
TEST_F(PasFileTest, UnterminatedCommentsAreLoggedWhereTheyOpen) {
  const std::pair<const char*, const char*> cases[] = {
      {"unit A;\ninterface\n{ open\nend.\n", "opened at line 3 runs to the end of "},
      {"unit A;\n(* open\n*) { closed }\n  (* again\n", "opened at line 4 runs to the end of "},
      {"unit A;\n{ one }\n(* two *)\nend.\n", nullptr}};
  for (const auto& [text, said] : cases) {
    const std::string log = display()->LogFile();
    // The log grows over all cases. Looking only at what this load added keeps a warning from an
    // earlier case from satisfying or failing this one.
    const size_t before = test::ReadFileBytes(log).size();
    TkvPasFile* f = FromBytes(text);
    const std::string added = test::ReadFileBytes(log).substr(before);
    if (!said) {
      EXPECT_EQ(added.find("Unterminated Comment"), std::string::npos) << text;
      continue;
    }
    EXPECT_NE(added.find(std::string("[Warning] Unterminated Comment: the comment ") + said +
                         f->FileName),
              std::string::npos)
        << text << "\n"
        << added;
  }
}

TEST_F(PasFileTest, ControlCharactersReadAsTheirCodes) {
  // A control character in plain code turns into a visible {#n} with its decimal code, while those
  // inside a string or a comment stay as they are. The NUL is appended separately because a string
  // literal converted to std::string ends at the first NUL.
  std::string bytes = "a\fb 'c\x01' { \x02 }";
  bytes += '\0';
  TkvPasFile* f = FromBytes(bytes + "\n");
  EXPECT_EQ(Texts(f), (std::vector<std::string>{"a{#12}b 'c\x01' { \x02 }{#0}"}));
  ExpectConsistent(f);
}

TEST_F(PasFileTest, LoadFromListMatchesLoadFromFile) {
  std::vector<std::string> lines = {"unit A;", "", "  {comment", "  end}", "end."};
  TkvPasFile* fromList = FromList(lines);
  std::string bytes;
  // FileToText ends every line with CRLF, the last one too, so the bytes have to be built that way
  // for the comparison at the end to hold.
  for (const auto& l : lines) bytes += l + "\r\n";
  TkvPasFile* fromFile = FromBytes(bytes);
  EXPECT_EQ(Texts(fromList), lines);
  EXPECT_EQ(Texts(fromFile), lines);
  EXPECT_EQ(fromList->TokenCounter(), fromFile->TokenCounter());
  ExpectConsistent(fromList);
  EXPECT_EQ(fromFile->FileToText(), bytes);
}

TEST_F(PasFileTest, MissingOrUnreadableFilesFailWithTheLoaderPrefix) {
  TkvPasFile* f = TkvPasFile::Create(run(), "", display());
  try {
    f->LoadFile((dir().path() / "nope.pas").string());
    FAIL();
  } catch (const std::exception& e) {
    EXPECT_STREQ(e.what(), "LoadFile: File Not Found!");
  }
  try {
    // A folder exists but cannot be read as a file. Only the prefix of the message is checked,
    // unlike the exact text for a missing file.
    f->LoadFile(dir().path().string());
    FAIL();
  } catch (const std::exception& e) {
    EXPECT_EQ(std::string(e.what()).rfind("LoadFile: ", 0), 0u);
  }
  EXPECT_TRUE(f->Lines.empty());
}

TEST_F(PasFileTest, HostileInputLoads) {
  // A 10 MB line, a file of NUL bytes, a comment open to the end of the file,
  // binary junk: each loads without harm and keeps its text.
  std::string longLine(10 * 1024 * 1024, 'x');
  // A blank at every seventh position breaks the line into a great many short tokens instead of a
  // single huge one.
  for (size_t i = 0; i < longLine.size(); i += 7) longLine[i] = ' ';
  TkvPasFile* big = FromBytes(longLine);
  ASSERT_EQ(big->Lines.size(), 1u);
  EXPECT_EQ(big->Lines[0]->FullText(), longLine);

  TkvPasFile* nuls = FromBytes(std::string(1000, '\0'));
  EXPECT_EQ(nuls->TokenCounter(), 1000);

  TkvPasFile* open = FromBytes("a { never\nclosed\n(* nor");
  // The brace opened on the first line is still open here, so "(* nor" is part of that comment and
  // does not start one of its own kind.
  EXPECT_EQ(open->Lines[2]->Token(0)->TType, tt::RemarkBrace);

  std::string junk;
  // 131 is odd, so each run of 256 steps goes through all 256 byte values, including line ends,
  // quotes and comment openers.
  for (int i = 0; i < 100000; ++i) junk += char((i * 131 + 7) & 0xFF);
  TkvPasFile* bin = FromBytes(junk);
  ExpectConsistent(bin);
}

class NavigationTest : public PasFileTest {
 protected:
  void SetUp() override {
    PasFileTest::SetUp();
    // Between ";" and "interface" lie a line comment, an empty line and a brace comment, so one
    // step there has to cross everything a walk may skip.
    f = FromList({"unit A; // c", "", "{ x } interface", "  begin end."});
  }
  TkvPasFile* f = nullptr;
};

TEST_F(NavigationTest, NextTokenSkipsBlanksAndCommentsAcrossLines) {
  TkvPasToken* unit = f->FirstToken;
  // The arguments after the start token are the wanted type, with 0 for any, whether to skip
  // blanks and comments, and how many matches to move on. The start token is not counted: from
  // unit, 1 gives A, 2 gives ";" and 3 gives interface.
  EXPECT_EQ(f->NextToken(unit, 0, true, 1)->FullText(), "A");
  EXPECT_EQ(f->NextToken(unit, 0, true, 2)->FullText(), ";");
  EXPECT_EQ(f->NextToken(unit, 0, true, 3)->FullText(), "interface");
  EXPECT_EQ(f->NextToken(unit, tt::Ident, true, 1)->FullText(), "A");
  EXPECT_EQ(f->NextToken(unit, 0, false, 1)->TType, tt::Space);
  // A is an identifier and not a word by type, so NextWord passes over it.
  EXPECT_EQ(f->NextWord(unit)->FullText(), "interface");
  EXPECT_EQ(unit->NextToken()->FullText(), "A");
  TkvPasToken* last = f->Lines.back()->LastTokenOfLine();
  EXPECT_EQ(f->NextToken(last, 0, true, 1), nullptr);
  EXPECT_EQ(f->NextAnyToken(last), nullptr);
  EXPECT_EQ(f->NextAnyToken(nullptr), nullptr);
}

TEST_F(NavigationTest, PrevTokenWalksBackToTheFileStart) {
  TkvPasToken* iface = FindToken(f, "interface");
  EXPECT_EQ(f->PrevToken(iface, 0, true, 1)->FullText(), ";");
  EXPECT_EQ(f->PrevToken(iface, 0, true, 2)->FullText(), "A");
  // PrevAnyToken skips nothing that is not ignored, so it stops at the blank before interface.
  EXPECT_EQ(f->PrevAnyToken(iface)->TType, tt::Space);
  EXPECT_EQ(f->PrevToken(f->FirstToken, 0, true, 1), nullptr);
  EXPECT_EQ(f->PrevAnyToken(f->FirstToken), nullptr);
  EXPECT_EQ(iface->PrevToken()->FullText(), ";");
}

TEST_F(NavigationTest, IgnoredTokensAreNeverReturned) {
  TkvPasToken* a = FindToken(f, "A");
  // An ignored token stays in its line, but the walks and TokenIndex act as if it were absent. Its
  // text is then reached through IgnoredText, as Text gives an empty string.
  a->FIgnore = true;
  TkvPasToken* unit = f->FirstToken;
  EXPECT_EQ(f->NextToken(unit, 0, true, 1)->FullText(), ";");
  TkvPasToken* anyNext = f->NextAnyToken(unit);  // the blank before A
  EXPECT_EQ(f->NextAnyToken(anyNext)->FullText(), ";");
  EXPECT_EQ(f->TokenIndex(a->Index()), nullptr);
  EXPECT_EQ(f->TokenIndex(unit->Index()), unit);
  EXPECT_EQ(f->TokenIndex(99999), nullptr);
  EXPECT_TRUE(a->IsWhiteSpace());
  EXPECT_EQ(a->Text(), "");
  EXPECT_EQ(a->IgnoredText(), "A");
}

TEST_F(NavigationTest, FindTokenStartsWithTheStartToken) {
  TkvPasToken* unit = f->FirstToken;
  // NextToken begins after its start, whereas this search examines the start token too. Letter
  // case does not matter.
  EXPECT_EQ(f->FindToken(unit, "UNIT", tt::Word, 0), unit);
  EXPECT_EQ(f->FindToken(unit, "begin", tt::Word, 0)->FullText(), "begin");
  EXPECT_EQ(f->FindToken(unit, "implementation", tt::Word, 0), nullptr);
}

TEST_F(NavigationTest, EndUnitNeedsTheDot) {
  TkvPasToken* end = FindToken(f, "end");
  EXPECT_TRUE(end->Is_End_Unit());
  // Neither a semicolon nor the end of the file can stand in for the dot.
  TkvPasFile* g = FromList({"end;", "end"});
  EXPECT_FALSE(g->FirstToken->Is_End_Unit());
  EXPECT_FALSE(g->Lines[1]->FirstTokenOfLine()->Is_End_Unit());
}

TEST_F(NavigationTest, BrokenIndexOrderStopsTheWalk) {
  // Lines spliced in without renumbering: the walk must not run on.
  TkvPasLine* extra = f->NewLine();
  int32_t state = 0;
  extra->ParseLine("  ", state);
  TkvPasLine* first = f->Lines[0];
  extra->NextLine = extra;  // a cycle of blanks
  first->NextLine = extra;
  display()->SetDebugMode(2);
  // Stepping from the extra line to itself meets the same indexes again. The walk relies on
  // indexes that rise, so it gives up with null and a message instead of looping forever over
  // blanks.
  EXPECT_EQ(f->NextToken(first->LastTokenOfLine(), 0, true, 1), nullptr);
  EXPECT_NE(display()->LogMessage.find("NextToken: Infinit Seach"), std::string::npos);
}

TEST_F(PasFileTest, ReIndexRenumbersAfterLinesAreInserted) {
  TkvPasFile* f = FromList({"a b", "c"});
  TkvPasLine* extra = f->NewLine();
  int32_t state = 0;
  extra->ParseLine("x y z", state);
  // This changes the vector alone. The links between lines and the token indexes are still the old
  // ones until ReIndex sets them again.
  f->Lines.insert(f->Lines.begin() + 1, extra);
  f->ReIndex();
  ExpectConsistent(f);
  // The lines hold 3, 5 and 1 tokens, nine in all, so the indexes run from 0 to 8.
  EXPECT_EQ(f->TokenCounter(), 8);  // the index of the last token
  EXPECT_EQ(Texts(f), (std::vector<std::string>{"a b", "x y z", "c"}));
}

TEST_F(PasFileTest, SaveLineToFileWritesCrLfLines) {
  TkvPasFile* f = FromList({"a", "", "b\tc"});
  std::string out = (dir().path() / "out.pas").string();
  f->SaveLineToFile(out);
  EXPECT_EQ(test::ReadFileBytes(out), "a\r\n\r\nb\tc\r\n");
  EXPECT_THROW(f->SaveLineToFile((dir().path() / "no" / "such" / "x").string()), std::exception);
}

TEST_F(PasFileTest, LogNamesLineTokenOwnerAndFile) {
  display()->SetDebugMode(5);
  TkvPasFile* f = FromBytes("unit A;\n");
  TkvPasToken* unit = f->FirstToken;
  TkvPasToken* name = FindToken(f, "A");
  f->Log(name, "msg", DISPLAY_TYPE::dsInfo);
  // Line and token both count from 0 here: unit is token 0, the blank 1 and A is 2. With no owner,
  // the token's text fills the place that the owner's name takes below.
  EXPECT_EQ(display()->LogMessage, "msg [A] [Line 0] [Token 2] [A] [File=" + f->FileName + "]");
  TkvPasBaseObject obj;
  obj.FName = "TheUnit";
  // The name shown for an owner comes from the object attached to the owner token, so both the
  // object and the owner link are needed.
  unit->FObject = &obj;
  name->SetOwner(unit);
  f->Log(name, "msg", DISPLAY_TYPE::dsInfo);
  EXPECT_EQ(display()->LogMessage,
            "msg [A] [Line 0] [Token 2] [Owner=TheUnit] [File=" + f->FileName + "]");
  EXPECT_EQ(display()->FLineInProcess, 0);
  EXPECT_EQ(display()->FFileInProcess, f->FileName);
}

TEST_F(PasFileTest, StructuralTokensRefuseANewOwner) {
  TkvPasFile* f = FromList({"unit A;"});
  TkvPasToken* unit = f->FirstToken;
  TkvPasToken* name = FindToken(f, "A");
  // With FAccess off, SetOwner leaves the owner as it was and reports the refusal in a message; it
  // does not throw.
  name->FAccess = false;
  name->SetOwner(unit);
  EXPECT_EQ(name->Owner(), nullptr);
  EXPECT_NE(display()->LogMessage.find("Access Denied For Token: A"), std::string::npos);
}

TEST_F(PasFileTest, HaltStopsLoadingBeforeTheNextLine) {
  display()->SetDebugMode(5);
  TkvPasFile* f = TkvPasFile::Create(run(), "", display());
  // Halting through the file halts the whole run, so loading stops before the first line and never
  // logs that it finished.
  f->Halt();
  EXPECT_TRUE(run().IsHalted());
  f->LoadFileFromList({"a", "b"});
  EXPECT_TRUE(f->Lines.empty());
  EXPECT_EQ(test::ReadFileBytes(display()->LogFile()).find("LoadFileFromList: Finish"),
            std::string::npos);
  EXPECT_EQ(f->FirstToken ? f->FirstToken->NextToken() : nullptr, nullptr);
}

TEST_F(PasFileTest, TokenTextsCanBeRewritten) {
  TkvPasFile* f = FromList({"a bb c"});
  TkvPasToken* bb = FindToken(f, "bb");
  // The new text is longer than the old one, yet the neighbours must keep their own text.
  bb->SetText("longer");
  EXPECT_EQ(Texts(f), (std::vector<std::string>{"a longer c"}));
  EXPECT_EQ(FindToken(f, "c")->FullText(), "c");

  TkvPasToken loose("word", tt::Ident);
  EXPECT_EQ(loose.Text(), "word");
  // A token that belongs to no line has the index -1.
  EXPECT_EQ(loose.Index(), -1);
  loose.SetText("other");
  EXPECT_EQ(loose.FullText(), "other");
  loose.SetEndToken(bb);
  EXPECT_EQ(loose.EndToken(), bb);
}

TEST_F(PasFileTest, EndTokensBelongToTheirParents) {
  TkvPasFile* f = FromList({"begin x end"});
  TkvPasToken* begin = f->FirstToken;
  TkvPasToken* end = FindToken(f, "end");
  EXPECT_EQ(begin->EndToken(), nullptr);
  begin->isParent = true;
  begin->SetEndToken(end);
  EXPECT_EQ(begin->EndToken(), end);
  // The link goes one way: the end token does not point back, and setting null on the parent
  // removes it.
  EXPECT_EQ(end->EndToken(), nullptr);
  begin->SetEndToken(nullptr);
  EXPECT_EQ(begin->EndToken(), nullptr);
}

TEST_F(PasFileTest, KeywordTestsFollowTheTokenType) {
  TkvPasFile* f = FromList({"virtual Begin &begin"});
  TkvPasToken* virt = FindToken(f, "virtual");
  // A directive is scanned as an identifier, since Pascal allows it as a name. IsWord therefore
  // says no, while Is_virtual and IsExtendedWord accept both types.
  EXPECT_EQ(virt->TType, tt::Ident);
  EXPECT_TRUE(virt->Is_virtual());
  EXPECT_FALSE(virt->IsWord("VIRTUAL"));
  EXPECT_TRUE(virt->IsExtendedWord("VIRTUAL"));
  EXPECT_TRUE(virt->IsExtendedWord());
  EXPECT_TRUE(virt->IsProcedureDirective());
  TkvPasToken* begin = FindToken(f, "Begin");
  EXPECT_TRUE(begin->Is_Begin());
  EXPECT_TRUE(begin->IsSegmentWord());
  begin->FIgnore = true;
  EXPECT_FALSE(begin->Is_Begin());
  EXPECT_TRUE(begin->IsWhiteSpace());
  TkvPasToken* escaped = FindToken(f, "&begin");
  EXPECT_EQ(escaped->TType, tt::Ident);
  EXPECT_FALSE(escaped->Is_Begin());
}

// The keyword tests read the id each token got with its text; they must
// answer as comparing the text would, in any letter case, for scanned
// tokens, texts given afterwards, tokens outside a line and ignored ones.
TEST_F(PasFileTest, KeywordTestsAnswerAsTheTextDoes) {
  std::string words;
  auto addWord = [&words](std::string_view w) {
    std::string lower(w);
    for (char& c : lower) c = char(std::tolower(uint8_t(c)));
    words += std::string(w) + " " + lower + " ";
  };
  for (auto w : ReservedWords) addWord(w);
  for (auto w : DirectiveWords) addWord(w);
  TkvPasFile* f = FromList({words, "&begin Beginning x y End."});
  // Texts set afterwards have to refresh the stored keyword id in both directions: names become
  // keywords, and BEGIN stops being one.
  FindToken(f, "x")->SetText("Begin");
  FindToken(f, "y")->SetText("virtual");
  FindToken(f, "Beginning")->SetText("Begin.");
  // This lookup respects letter case, so "BEGIN" and "begin" are two different tokens of the first
  // line.
  FindToken(f, "BEGIN")->SetText("notakeyword");
  FindToken(f, "end")->FIgnore = true;
  FindToken(f, "VIRTUAL")->FIgnore = true;
  TkvPasToken looseEnd("End.", tt::Word);
  TkvPasToken looseIdent("Virtual", tt::Ident);
  TkvPasToken looseWord("Begin", tt::Word);
  looseWord.SetText("Procedure");

  std::vector<TkvPasToken*> tokens = {&looseEnd, &looseIdent, &looseWord};
  for (TkvPasLine* line : f->Lines)
    for (TkvPasToken& t : *line) tokens.push_back(&t);
  for (TkvPasToken* t : tokens) {
    SCOPED_TRACE(std::string(t->FullText()));
    const bool valid = !t->FIgnore;
    // Reserved words answer only for tokens of type Word, directives for identifiers as well, and
    // ignored tokens for neither. The type is read after the changes above, so the expectation
    // follows whatever type each token has now.
    const bool word = t->TType == tt::Word && valid;
    const bool wordOrIdent = (t->TType == tt::Word || t->TType == tt::Ident) && valid;
    auto IsText = [t](std::string_view aName) { return SameText(t->FullText(), aName); };
// The list macro expands this once for each word, and #name turns the word into the text to
// compare with.
#define KV_CHECK_RESERVED(name, id) EXPECT_EQ(t->Is_##name(), IsText(#name) && word) << #name;
    KV_RESERVED_WORD_TESTS(KV_CHECK_RESERVED)
#undef KV_CHECK_RESERVED
#define KV_CHECK_DIRECTIVE(name, id) \
  EXPECT_EQ(t->Is_##name(), IsText(#name) && wordOrIdent) << #name;
    KV_DIRECTIVE_WORD_TESTS(KV_CHECK_DIRECTIVE)
#undef KV_CHECK_DIRECTIVE
  }
  EXPECT_TRUE(FindToken(f, "begin")->Is_Begin());
  EXPECT_TRUE(FindToken(f, "virtual")->Is_virtual());
  EXPECT_TRUE(looseWord.Is_Procedure());
  // One token that holds "End." counts as the end of the unit, and so does a scanned End with the
  // dot in the token after it.
  EXPECT_TRUE(looseEnd.Is_End_Unit());
  EXPECT_TRUE(FindToken(f, "End")->Is_End_Unit());
  EXPECT_FALSE(FindToken(f, "Begin.")->Is_End_Unit());
}

// A token's line, owner and object are kept outside the token for tokens of
// files, of free-standing lines and of no line alike.
TEST_F(PasFileTest, TokensKeepTheirLineOwnerAndObjectWhereverTheyLive) {
  TkvPasFile* f = FromList({"a b", "c"});
  TkvPasLine freeLine;
  int32_t state = 0;
  freeLine.ParseLine("x y", state);
  TkvPasToken loose("z", tt::Ident);
  TkvPasBaseObject first, second;
  struct Case {
    const char* where;
    TkvPasToken* token;
    TkvPasToken* other;
    const TkvPasLine* line;
  };
  // The partner in the third case lives in a file, so objects and owners are also linked between a
  // token without a line and one that has it.
  const Case cases[] = {
      {"file", FindToken(f, "a"), FindToken(f, "c"), f->Lines[0]},
      {"free-standing line", freeLine.FirstTokenOfLine(), freeLine.LastTokenOfLine(), &freeLine},
      {"no line", &loose, FindToken(f, "b"), nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.where);
    EXPECT_EQ(c.token->Line, c.line);
    EXPECT_EQ(c.token->FObject, nullptr);
    c.token->FObject = &first;
    c.other->FObject = &second;
    EXPECT_EQ(c.token->Object(), &first);
    // Assigning one token's field to another has to carry over the object it refers to. The
    // partner must keep its own.
    c.token->FObject = c.other->FObject;
    EXPECT_EQ(c.token->Object(), &second);
    EXPECT_EQ(c.other->Object(), &second);
    c.token->FObject = nullptr;
    c.other->FObject = nullptr;
    EXPECT_EQ(c.token->FObject, nullptr);
    EXPECT_EQ(c.other->FObject, nullptr);

    c.token->SetOwner(c.other);
    // Two tokens may own each other; setting an owner does not follow the chain.
    c.other->SetOwner(c.token);
    EXPECT_EQ(c.token->Owner(), c.other);
    EXPECT_EQ(c.other->Owner(), c.token);
    c.token->SetOwner(nullptr);
    EXPECT_EQ(c.token->Owner(), nullptr);
  }
  // Setting objects and owners must leave the links between lines as they were.
  EXPECT_EQ(f->Lines[0]->NextLine, f->Lines[1]);
  EXPECT_EQ(f->Lines[1]->PrevLine, f->Lines[0]);
  EXPECT_EQ(f->Lines[1]->NextLine, nullptr);
}

TEST_F(PasFileTest, FreeStandingLinesStepWithinTheLine) {
  TkvPasLine line;
  int32_t state = 0;
  line.ParseLine("IFDEF  { c } DEBUG", state);
  TkvPasToken* first = line.FirstTokenOfLine();
  EXPECT_EQ(first->Index(), 0);
  // Without a file, NextToken skips the blank but stops at the comment, whereas in a loaded file
  // it skips comments as well. At either end of the line it gives null.
  EXPECT_EQ(first->NextToken()->FullText(), "{ c }");
  EXPECT_EQ(first->NextAnyToken()->TType, tt::Space);
  EXPECT_EQ(line.LastTokenOfLine()->NextToken(), nullptr);
  EXPECT_EQ(first->PrevToken(), nullptr);
  EXPECT_EQ(line.Text(), "IFDEF  { c } DEBUG");
}

}  // namespace
}  // namespace korvane
