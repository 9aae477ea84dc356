/*
 * Checks how form text is cut into lines and tokens, below the level of objects. Lines are linked
 * to their neighbours, and their tokens carry an index that runs through the whole file. The
 * navigation calls search within a single line, and ownership is set on a run of tokens up to the
 * line's end. Loading from disk and a line used without a file are covered as well.
 */
#include "forms/DFMFile.h"

#include <gtest/gtest.h>

#include "FormTestSupport.h"
#include "log/KvError.h"

namespace korvane {
namespace {

class DFMFileTest : public test::FormTest {};

TEST_F(DFMFileTest, EveryLineEndsWithItsEndOfLineToken) {
  TkvDFMFile* f = Load("object A: TA\n\n  Left = 1\nend", false);
  ASSERT_EQ(f->Lines.size(), 4u);
  // Not reset between lines: the end token of one line is followed directly by the first token of
  // the next, and TokenCounter ends up as the number of tokens handed out.
  int32_t expectedIndex = 0;
  for (TkvDFMLine* line : f->Lines) {
    TkvDFMToken* eol = line->EndOfLine();
    EXPECT_EQ(eol->TType, tt::EndOfLine);
    EXPECT_EQ(eol->Text(), "");
    EXPECT_EQ(eol->FullText(), "$EOL");
    EXPECT_FALSE(eol->IsWhiteSpace());
    for (TkvDFMToken& t : *line) EXPECT_EQ(t.Index(), expectedIndex++);
  }
  EXPECT_EQ(f->TokenCounter(), expectedIndex);
  TkvDFMLine* empty = f->Lines[1];
  // An empty line still has a token before its end token, so Token(0) exists on it.
  ASSERT_EQ(empty->TokenCount(), 2u);
  EXPECT_EQ(empty->Token(0)->TType, tt::EmptyLine);
  EXPECT_EQ(f->Lines[2]->Text(), "  Left = 1");
  EXPECT_EQ(f->Lines[0]->NextLine, f->Lines[1]);
  EXPECT_EQ(f->Lines[1]->PrevLine, f->Lines[0]);
  EXPECT_EQ(f->FirstToken, f->Lines[0]->Token(0));
}

TEST_F(DFMFileTest, NavigationStaysOnItsLine) {
  TkvDFMFile* f = Load("  Picture.Data = {\n    00}\nend", false);
  TkvDFMLine* first = f->Lines[0];
  // Blanks count as tokens: 0 is the indent, 1 "Picture", 2 the dot and 3 "Data".
  TkvDFMToken* data = first->Token(3);
  ASSERT_EQ(data->Text(), "Data");
  TkvDFMToken* brace = f->NextToken(first->Token(0), tt::RemarkBrace, true, 1);
  EXPECT_EQ(brace->Text(), "{");
  EXPECT_TRUE(f->NextToken(brace, 0, true, 1)->Is_EOL());
  EXPECT_EQ(f->NextToken(first->EndOfLine(), 0, true, 1), nullptr);
  // A forward search without a match gives the end token, and null only when it starts there. The
  // backward search further down gives null when nothing is left.
  EXPECT_TRUE(f->NextToken(first->Token(0), tt::Smaller, true, 1)->Is_EOL());
  // Type 0 matches any token and the last argument counts matches: with the indent skipped,
  // "Picture", the dot and "Data" make three.
  EXPECT_EQ(f->NextToken(first->Token(0), 0, true, 3)->Text(), "Data");
  EXPECT_EQ(f->PrevToken(data, tt::Ident, true, 1)->Text(), "Picture");
  EXPECT_EQ(f->PrevToken(first->Token(1), 0, true, 1), nullptr);
  EXPECT_EQ(f->PrevAnyToken(first->Token(0)), nullptr);
  EXPECT_EQ(f->NextAnyToken(nullptr), nullptr);
}

TEST_F(DFMFileTest, OwningALineStopsBeforeItsEnd) {
  TkvDFMFile* f = Load("  Caption = 'x'", false);
  TkvDFMLine* line = f->Lines[0];
  TkvDFMToken* owner = line->Token(1);
  EXPECT_EQ(f->OwnTokenUntilLineBrk(line->Token(2), owner), line->EndOfLine());
  // The bound i + 1 leaves out the end token, which must stay without an owner.
  for (uint32_t i = 2; i + 1 < line->TokenCount(); ++i) EXPECT_EQ(line->Token(i)->Owner(), owner);
  EXPECT_EQ(line->EndOfLine()->Owner(), nullptr);
  EXPECT_EQ(f->OwnTokenUntilLineBrk(nullptr, owner), nullptr);
  EXPECT_EQ(LogCount("OwnToken: Invalid StartToken"), 1);
  // A token with FAccess off refuses a new owner. The run starts at that token, and the refusal is
  // logged once with its text.
  owner->FAccess = false;
  f->OwnTokenUntilLineBrk(owner, line->Token(0));
  EXPECT_EQ(owner->Owner(), nullptr);
  EXPECT_EQ(LogCount("Access Denied For Token: Caption"), 1);
}

TEST_F(DFMFileTest, LoadsFilesWhateverTheirLineEnds) {
  std::string path = dir().Write("Mixed.dfm", "object A: TA\r\n  Left = 1\rend\n");
  TkvDFMFile* f = forms.Create(display());
  f->LoadFile(path);
  // CR LF, a lone CR and a lone LF each end one line, and the final LF does not open a fourth.
  ASSERT_EQ(f->Lines.size(), 3u);
  EXPECT_EQ(f->Lines[2]->Text(), "end");
  EXPECT_EQ(f->FileName, path);
  TkvDFMFile* missing = forms.Create(display());
  try {
    missing->LoadFile(dir().path().string() + "/None.dfm");
    FAIL() << "a missing file must fail";
  } catch (const KvError& e) {
    // The message names the file, as nothing else around it does.
    EXPECT_EQ(e.what(),
              "TkvDFMFile.LoadFile: File Not Found! " + dir().path().string() + "/None.dfm");
  }
}

TEST_F(DFMFileTest, AFreeStandingLineOwnsItsTokens) {
  TkvDFMLine line;
  // Carries what is still open from one line to the next. The brace leaves it at DataText, so a
  // following line would be read as data.
  int32_t state = 0;
  line.ParseLine("A\x02 = {", state);
  EXPECT_EQ(state, tt::DataText);
  // "A", the control character, a blank, "=", a blank, "{" and the end token make seven. Text
  // shows the control character by its number.
  ASSERT_EQ(line.TokenCount(), 7u);
  EXPECT_EQ(line.Token(6)->FullText(), "$EOL");
  EXPECT_EQ(line.Token(6)->Index(), 6);
  EXPECT_EQ(line.Text(), "A{#2} = {");
}

}  // namespace
}  // namespace korvane
