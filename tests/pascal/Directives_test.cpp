/*
 * Runs the directive pass over small sources and checks which tokens stay valid, which token owns
 * which, what is logged and how include files are spliced in. Pass writes and loads a source,
 * parses its directives and removes them; Kept then reduces the file to the text that is left. The
 * calls within one test share a run, which remembers the definitions file and the include files
 * until its unit list is cleared. Conditions can also be solved directly, once LoadDefs has filled
 * the file's DefList.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "TestSupport.h"
#include "pascal/directives/DirectivePass.h"
#include "pascal/run/Run.h"
#include "pascal/source/PasFile.h"

namespace korvane {
namespace {

using test::FindToken;

class DirectivesTest : public test::CoreTest {
 protected:
  void SetUp() override {
    CoreTest::SetUp();
    // The definitions list holds switch states beside names: {$IFOPT R+} is true because "R+" is
    // listed, and {$IFOPT Q+} is false because "Q+" is not.
    SetDefs("DEBUG\r\nR+\r\n");
  }
  void SetDefs(const std::string& text) { dir().Write("kvdefs.ini", text); }

  // Loads `text` as src/main.pas, runs the directive pass as parsing does,
  // and returns the file.
  TkvPasFile* Pass(const std::string& text) {
    std::string path = dir().Write("src/main.pas", text);
    TkvPasFile* f = TkvPasFile::Create(run(), path, display());
    f->FLoadInclude = true;
    // Both paths are taken over here, so a test has to fill them before it calls Pass.
    f->FSearchPath = searchPath;
    f->FSystemSearchPath = systemPath;
    f->LoadFile(path);
    TkvDirectivePass directives(*f);
    directives.ParseDirectives(f->FirstToken);
    // ParseDirectives may already have left the directives removed; the second step is then
    // skipped.
    if (!directives.DirectivesRemoved()) directives.RemoveDirectives(f->FirstToken);
    return f;
  }
  // The code a compiler would see: valid tokens other than blanks and comments.
  static std::string Kept(TkvPasFile* f) {
    std::string out;
    for (TkvPasLine* line : f->Lines)
      for (TkvPasToken& t : *line)
        if (t.Valid() && !t.IsWhiteSpace() && !t.IsComment()) out += std::string(t.Text()) + " ";
    // Each token is followed by one blank, so "inc1;" reads "inc1 ;". The last blank is dropped,
    // but only from a text that has one, as pop_back on an empty string is undefined.
    if (!out.empty()) out.pop_back();
    return out;
  }
  // Reads the whole log file each time, so a test with several steps has to look for a different
  // message at each step.
  std::string Log() { return test::ReadFileBytes(display()->LogFile()); }

  std::vector<std::string> searchPath, systemPath;
};

struct KeptCase {
  std::string source;
  std::string kept;
};

TEST_F(DirectivesTest, ConditionalBlocksKeepWhatACompilerWouldSee) {
  // The first true branch wins, even when a later condition holds too. Inside a dropped block
  // nothing counts: with X undefined, an inner {$IFDEF DEBUG} keeps nothing and a {$DEFINE Y}
  // defines nothing. A block that is never closed runs to the end of the file. Most sources start
  // with an empty line, so that the rows without one test a directive as the very first token.
  const std::vector<KeptCase> cases = {
      {"\n{$IFDEF DEBUG} a {$ELSE} b {$ENDIF}", "a"},
      {"\n{$IFDEF RELEASE} a {$ELSE} b {$ENDIF}", "b"},
      {"\n{$IFNDEF RELEASE} a {$ENDIF} c", "a c"},
      {"\n{$ifdef debug} a {$endif}", "a"},
      {"\n(*$IFDEF DEBUG*) a (*$ELSE*) b (*$ENDIF*)", "a"},
      {"\n{$IF DEFINED(DEBUG)} a {$ELSEIF DEFINED(X)} b {$ELSE} c {$IFEND}", "a"},
      {"\n{$IF DEFINED(X)} a {$ELSEIF DEFINED(DEBUG)} b {$ELSE} c {$IFEND}", "b"},
      {"\n{$IF DEFINED(X)} a {$ELSEIF DEFINED(Y)} b {$ELSE} c {$IFEND}", "c"},
      {"\n{$IF DEFINED(DEBUG)} a {$ELSEIF DEFINED(DEBUG)} b {$ENDIF}", "a"},
      {"\n{$IFDEF DEBUG} {$IFDEF X} a {$ELSE} b {$ENDIF} {$ELSE} c {$ENDIF} d", "b d"},
      {"\n{$IFDEF X} {$IFDEF DEBUG} a {$ELSE} b {$ENDIF} {$ELSE} c {$ENDIF} d", "c d"},
      {"\n{$IFOPT R+} a {$ENDIF} {$IFOPT Q+} b {$ENDIF}", "a"},
      {"\n{$DEFINE X} {$IFDEF X} a {$ENDIF} {$UNDEF X} {$IFDEF X} b {$ENDIF}", "a"},
      {"\n{$IFDEF X} {$DEFINE Y} {$ENDIF} {$IFDEF Y} a {$ENDIF}", ""},
      {"\n{$IFDEF X} a\nb\nc", ""},
      // A directive that is the first token of the file counts like any other.
      {"{$DEFINE X}\n{$IFDEF X} a {$ENDIF}", "a"},
      {"{$IFDEF FPC}{$MODE DELPHI}{$ENDIF} a {$IFDEF X} b {$ENDIF}", "a"},
      {"{$IFDEF DEBUG} a {$ELSE} b {$ENDIF}", "a"},
      // A directive written over several lines is read as one.
      {"\n{$IFDEF\n  X} a {$ENDIF} c", "c"},
      {"\n(*$IFNDEF\n X *) a (*$ENDIF*) c", "a c"},
      {"\n{$IF DEFINED(DEBUG)\n and\n DEFINED(X)} a {$ELSE} b {$IFEND}", "b"},
      {"\n{$IFDEF DEBUG}\n a\n{$ELSE}\n b\n{$ENDIF}\n", "a"},
  };
  for (const KeptCase& c : cases) {
    TkvPasFile* f = Pass(c.source);
    EXPECT_EQ(Kept(f), c.kept) << c.source;
    // All rows use one run and one file name, so what a row leaves behind must not reach the next.
    // Kept has to be read before this.
    test::ResetRunState(run());
  }
}

TEST_F(DirectivesTest, UnbalancedDirectivesStopThePassAndCompileNothingOut) {
  TkvPasFile* f = Pass("\na {$ENDIF} {$IFDEF X} b {$ENDIF}");
  // X is not defined, so a finished pass would have dropped b. It stays because the stray ENDIF
  // ended the pass.
  EXPECT_EQ(Kept(f), "a b");
  EXPECT_NE(Log().find("ParseDirectives: Unbalanced Directive ENDIF"), std::string::npos);
}

TEST_F(DirectivesTest, IfConditionsEvaluateLeftToRight) {
  SetDefs("A\r\nC\r\n");
  TkvPasFile* f = Pass("\n");
  // The definitions live in the file's DefList, not in the pass object, so each temporary pass
  // made below sees what this one loaded.
  TkvDirectivePass(*f).LoadDefs();
  // The fourth row settles the order: (A or B) and X is false, while A or (B and X) would be true.
  // A term the solver does not evaluate, such as DECLARED(Foo), gives false on its own, but after
  // "defined(A) and" it leaves the value at true.
  const std::vector<std::pair<std::string, bool>> cases = {
      {"defined(A) and not defined(B)", true},
      {"defined(A) and not defined(C)", false},
      {"defined(B) or defined(A) and defined(C)", true},
      {"defined(A) or defined(B) and defined(X)", false},  // (A or B) and X
      {"not (defined(A) and defined(X))", true},
      {"(defined(B) or (defined(C)))", true},
      {"CompilerVersion >= 20", true},
      {"CompilerVersion > 33", false},
      {"RTLVersion = 33", true},
      {"RTLVersion <= 33.5", true},
      {"CompilerVersion >= X", false},
      {"DECLARED(Foo)", false},
      {"SizeOf(Pointer) = 8", false},
      {"defined(A) and DECLARED(Foo)", true},
      {"True", false},
  };
  for (const auto& [condition, value] : cases)
    EXPECT_EQ(TkvDirectivePass(*f).Solve_Directive_If_Condition(condition), value) << condition;
  // Blanks around the parentheses and the case of the name do not matter: "a" finds the definition
  // "A".
  EXPECT_TRUE(TkvDirectivePass(*f).Solve_If_Defined("defined ( a )"));
  EXPECT_FALSE(TkvDirectivePass(*f).Solve_If_Defined("defined(B)"));
  EXPECT_FALSE(TkvDirectivePass(*f).Solve_If_Defined(""));
}

TEST_F(DirectivesTest, MalformedConditionsWarnAndKeepThePartialValue) {
  SetDefs("A\r\n");
  TkvPasFile* f = Pass("\n");
  TkvDirectivePass(*f).LoadDefs();
  // The closing parenthesis is missing, so a warning is logged and the value worked out so far,
  // true and true, is returned.
  EXPECT_TRUE(TkvDirectivePass(*f).Solve_Directive_If_Condition("defined(A) and (defined(A)"));
  EXPECT_NE(Log().find("Solve_Directive_If_Condition: Unexpected End of Line!"), std::string::npos);
  EXPECT_FALSE(TkvDirectivePass(*f).Solve_Directive_If_Condition("CompilerVersion 20"));
  EXPECT_NE(Log().find("Expecting <, >, <=, >= or ="), std::string::npos);
  EXPECT_FALSE(TkvDirectivePass(*f).Solve_If_Defined("DEFINED A"));
  EXPECT_NE(Log().find("Solve_If_Defined: Expacting \"(\""), std::string::npos);
  EXPECT_FALSE(TkvDirectivePass(*f).Solve_If_Defined("foo(A)"));
  EXPECT_NE(Log().find("Expacting \"defined\""), std::string::npos);
  // With one level of recursion for each parenthesis and no limit, this depth could use up the
  // stack. The call has to return, and with false.
  std::string deep(100000, '(');
  EXPECT_FALSE(TkvDirectivePass(*f).Solve_Directive_If_Condition(deep + "defined(A)"));
}

TEST_F(DirectivesTest, GetDirectiveSplitsCommandAndArgument) {
  TkvPasFile* f = Pass(
      "\n{$IFDEF  DEBUG } {$R *.DFM} {$I+} (*$IF A = 1*) {$DEFINE} {$I\tinc\\a.inc}"
      " {$I 'd\xe9j\xe0.inc'} {$ 1}");
  const std::vector<std::tuple<std::string, std::string, std::string>> cases = {
      {"{$IFDEF  DEBUG }", "IFDEF", "DEBUG"},
      {"{$R *.DFM}", "R", "*.DFM"},
      {"{$I+}", "I", "+"},
      {"(*$IF A = 1*)", "IF", "A = 1"},
      {"{$DEFINE}", "DEFINE", ""},
      {"{$I\tinc\\a.inc}", "I", "inc\\a.inc"},
      // Other than plain text is read as tokens.
      {"{$I 'd\xe9j\xe0.inc'}", "I", "'d\xe9j\xe0.inc'"},
      {"{$ 1}", "1", ""},
  };
  for (const auto& [text, command, arg] : cases) {
    std::string c, a;
    TkvDirectivePass(*f).GetDirective(FindToken(f, text), c, a);
    EXPECT_EQ(c, command) << text;
    EXPECT_EQ(a, arg) << text;
  }
  // Filled beforehand to show that a token that is no directive clears both results instead of
  // leaving them as they were.
  std::string c = "x", a = "y";
  TkvDirectivePass(*f).GetDirective(f->FirstToken, c, a);
  EXPECT_EQ(c + a, "");

  // The lines after the first of a directive are no directive of their own.
  f = Pass("\n{$IFDEF\n  DEBUG\n}");
  // A directive over several lines is one token per line. The first one answers for the whole, so
  // the argument is found although it stands on the next line.
  TkvDirectivePass(*f).GetDirective(FindToken(f, "{$IFDEF"), c, a);
  EXPECT_EQ(c + "|" + a, "IFDEF|DEBUG");
  TkvDirectivePass(*f).GetDirective(FindToken(f, "  DEBUG"), c, a);
  EXPECT_EQ(c + a, "");
}

TEST_F(DirectivesTest, BlockDirectivesOwnTheirBlocks) {
  TkvPasFile* f = Pass("\n{$IFDEF DEBUG} a {$IFDEF X} b {$ENDIF} {$ELSE} c {$ENDIF} d");
  TkvPasToken* ifdef = FindToken(f, "{$IFDEF DEBUG}");
  TkvPasToken* inner = FindToken(f, "{$IFDEF X}");
  // Three blocks are open or closed here, and the first {$ENDIF} in the text is the one that
  // closes the inner block.
  TkvPasToken* innerEnd = FindToken(f, "{$ENDIF}");
  TkvPasToken* elseTok = FindToken(f, "{$ELSE}");
  EXPECT_TRUE(ifdef->isParent);
  // {$ELSE} ends the IFDEF block and starts one of its own. It stands beside the IFDEF and so has
  // no owner, while the closing {$ENDIF} is owned by the {$ELSE} it closes.
  EXPECT_EQ(ifdef->EndToken(), elseTok);
  EXPECT_EQ(FindToken(f, "a")->Owner(), ifdef);
  EXPECT_EQ(inner->Owner(), ifdef);
  EXPECT_EQ(FindToken(f, "b")->Owner(), inner);
  EXPECT_EQ(inner->EndToken(), innerEnd);
  EXPECT_EQ(elseTok->Owner(), nullptr);
  EXPECT_EQ(FindToken(f, "c")->Owner(), elseTok);
  EXPECT_NE(elseTok->EndToken(), nullptr);
  EXPECT_EQ(elseTok->EndToken()->Owner(), elseTok);
  EXPECT_EQ(FindToken(f, "d")->Owner(), nullptr);
}

TEST_F(DirectivesTest, ResourceDirectivesNameTheFormAndResourceFiles) {
  TkvPasFile* f = Pass("\n{$R *.dfm} {$R *.RES}");
  // The star stands for the unit's own path without its extension, and the extension is stored in
  // upper case.
  EXPECT_EQ(f->DFMFile, (dir().path() / "src/main.DFM").string());
  EXPECT_EQ(f->RESFile, (dir().path() / "src/main.RES").string());
  // {$R+} is a switch and must not be taken for a file name. A name without a star is stored as
  // written.
  TkvPasFile* g = Pass("\n{$R+} {$R extra.res}");
  EXPECT_EQ(g->DFMFile, "");
  EXPECT_EQ(g->RESFile, "extra.res");
}

TEST_F(DirectivesTest, IncludesAreSplicedBetweenMarkerLines) {
  std::string inc = dir().Write("src/Common.inc", "inc1;\n{$IFDEF DEBUG} inc2 {$ENDIF}\n");
  TkvPasFile* f = Pass("\nbefore {$I common.inc} after\nlast");
  std::vector<std::string> lines;
  f->FileToStringList(lines);
  // Three source lines, two include lines and two markers make seven; the line break that ends the
  // include adds no line.
  ASSERT_EQ(lines.size(), 7u);
  EXPECT_EQ(lines[2], "//-------- Korvane: Start Include File [" + inc + "] ----------");
  EXPECT_EQ(lines[3], "inc1;");
  EXPECT_EQ(lines[5], "//-------- Korvane: End of Include File [" + inc + "] ----------");
  EXPECT_EQ(lines[6], "last");
  // The include goes in after the whole line that names it, so "after" comes before "inc1".
  EXPECT_EQ(Kept(f), "before after inc1 ; inc2 last");
  // Splicing has to renumber the file: line numbers match positions, and token indexes run on
  // across lines without a gap, over spliced and original lines alike.
  int32_t expected = 0;
  for (size_t i = 0; i < f->Lines.size(); ++i) {
    EXPECT_EQ(f->Lines[i]->LineNum, int32_t(i));
    for (TkvPasToken& t : *f->Lines[i]) EXPECT_EQ(t.Index(), expected++);
  }
}

// An include file whose comment never closes is told with its own name and
// line; the text after the directive is still read.
TEST_F(DirectivesTest, AnUnterminatedCommentInAnIncludeIsTold) {
  std::string inc = dir().Write("src/Open.inc", "inc1;\n{ never closed\ninc2;\n");
  TkvPasFile* f = Pass("before {$I Open.inc} after\nlast");
  EXPECT_NE(Log().find("[Warning] Unterminated Comment: the comment opened at line 2 runs to the "
                       "end of " +
                       inc),
            std::string::npos)
      << Log();
  // The open comment hides inc2 but ends with the include file, so "last" is still code.
  EXPECT_EQ(Kept(f), "before after inc1 ; last");
}

// Every unit of a run that includes a file gets lines over the run's one
// reading of it; the next run reads it again.
TEST_F(DirectivesTest, AnIncludeFileIsReadOnceARun) {
  dir().Write("src/shared.inc", "first");
  TkvPasFile* a = Pass("\n{$I shared.inc} a");
  dir().Write("src/shared.inc", "second");
  TkvPasFile* b = Pass("\n{$I shared.inc} b");
  EXPECT_EQ(Kept(a), "a first");
  EXPECT_EQ(Kept(b), "b first");
  // Returns the address of the text, not a copy, so that equal results prove both units look at
  // the same buffer and not merely at equal words.
  auto includedText = [](TkvPasFile* f) {
    for (TkvPasLine* line : f->Lines)
      if (line->FullTextView() == "first") return line->FullTextView().data();
    return static_cast<const char*>(nullptr);
  };
  // Without this check, two searches that found nothing would compare equal below.
  ASSERT_NE(includedText(a), nullptr);
  EXPECT_EQ(includedText(a), includedText(b));

  // Clearing the unit list also forgets the include text, so the file is read anew. Neither a nor
  // b is used after this.
  run().ClearUnitList();
  EXPECT_EQ(Kept(Pass("\n{$I shared.inc} c")), "c second");
}

TEST_F(DirectivesTest, IncludeLookUpBesideOnLibraryAndSystemPaths) {
  dir().Write("lib/deep/LibPart.PAS", "fromlib");
  dir().Write("sys/sysinc.inc", "fromsys");
  dir().Write("src/sub/Nested.inc", "nested {$I 'Leaf.inc'}");
  dir().Write("src/Leaf.inc", "leaf");
  searchPath = {(dir().path() / "lib").string()};
  systemPath = {(dir().path() / "sys").string()};
  // The four names cover a missing extension found in a subfolder of the library path, the system
  // path, a backslash path in another case, and a file that does not exist. Nested.inc lies in
  // src/sub, yet its quoted Leaf.inc is found in src, beside the main unit.
  TkvPasFile* f =
      Pass("\n{$I libpart}\n{$INCLUDE SysInc.inc}\n{$I sub\\nested.inc}\n{$I missing.inc}");
  EXPECT_EQ(Kept(f), "fromlib fromsys nested leaf") << Log();
  EXPECT_NE(Log().find("File Not Found! missing.inc"), std::string::npos);
}

TEST_F(DirectivesTest, SelfIncludingFilesStop) {
  dir().Write("src/loop.inc", "x {$I loop.inc}");
  dir().Write("src/a.inc", "a {$I b.inc}");
  dir().Write("src/b.inc", "b {$I a.inc}");
  dir().Write("src/twice.inc", "t");
  // Only a file that is still being included is refused: loop.inc gives one x, and a.inc and b.inc
  // give one a and one b. Naming twice.inc two times in a row is no recursion, so t comes twice.
  TkvPasFile* f = Pass("\n{$I loop.inc}\n{$I a.inc}\n{$I twice.inc} {$I twice.inc} end");
  // Two includes on one line are spliced in turn right after that line.
  EXPECT_EQ(Kept(f), "x a b end t t");
  EXPECT_NE(Log().find("LoadIncludeFile: Recursive Include ["), std::string::npos);
}

TEST_F(DirectivesTest, AnIncludeAtTheVeryStartIsSpliced) {
  dir().Write("src/settings.inc", "{$DEFINE FROM_INC}");
  // The definition made by the include has to be in force by the next line, so the splice must
  // happen before later conditions are decided.
  TkvPasFile* f = Pass("{$I settings.inc}\n{$IFDEF FROM_INC} a {$ENDIF} b");
  EXPECT_EQ(Kept(f), "a b") << Log();
}

TEST_F(DirectivesTest, IncludesAreReadOnlyWhereTheCodeIsCompiled) {
  dir().Write("src/dead.inc", "dead");
  dir().Write("src/live.inc", "live");
  dir().Write("src/defines.inc", "{$DEFINE FROM_INC}");
  // X is never defined, so the first line reads live.inc. Y is undefined in the second line's
  // condition and defined right after it, so the third line takes the ELSEIF and reads
  // defines.inc. That makes FROM_INC true, and with Y still defined the fourth line reaches
  // live.inc through its inner ELSE. After the UNDEF the last block is skipped.
  TkvPasFile* f = Pass(
      "\n{$IFDEF X} {$I dead.inc} {$ELSE} {$I live.inc} {$ENDIF}\n"
      "{$IFDEF Y} {$I dead.inc} {$ENDIF} {$DEFINE Y}\n"
      "{$IF DEFINED(X)} {$I dead.inc} {$ELSEIF DEFINED(Y)} {$I defines.inc} {$ELSE} "
      "{$I dead.inc} {$IFEND}\n"
      "{$IFDEF FROM_INC} {$IFNDEF Y} {$I dead.inc} {$ELSE} {$I live.inc} {$ENDIF} {$ENDIF}\n"
      "{$UNDEF Y} {$IFDEF Y} {$I dead.inc} {$ENDIF} end");
  EXPECT_EQ(Kept(f), "live live end");
  // The bracket tells a marker line, which ends the path with "]", from the directives themselves,
  // where "}" follows the name.
  for (TkvPasLine* line : f->Lines)
    EXPECT_EQ(line->FullText().find("dead.inc]"), std::string::npos) << line->FullText();
  // The definitions the walk made are made again by the validation, in order.
  EXPECT_EQ(f->DefList, (std::vector<std::string>{"DEBUG", "R+", "FROM_INC"}));
}

TEST_F(DirectivesTest, IncludesThatFanOutStopAtTheLimit) {
  // Each file includes the next twice: 2^18 includes if nothing stopped it.
  const int depth = 18;
  // f0 to f16 name the next file twice and f17 holds only the leaf.
  for (int i = 0; i < depth; ++i) {
    const std::string next = "f" + std::to_string(i + 1) + ".inc";
    dir().Write("src/f" + std::to_string(i) + ".inc",
                i + 1 < depth ? "{$I " + next + "}\n{$I " + next + "}\n" : "leaf\n");
  }
  TkvPasFile* f = Pass("\n{$I f0.inc}\nend");
  // At the limit of 10000 files, each adds at most two lines of its own and two markers, about
  // 40000 lines, which leaves room below 50000.
  EXPECT_LT(f->Lines.size(), 50000u);
  EXPECT_EQ(Kept(f).substr(0, 4), "leaf");
  EXPECT_EQ(Kept(f).substr(Kept(f).size() - 3), "end");
  const std::string log = Log();
  const size_t first = log.find("LoadIncludeFile: Include Limit Reached [");
  ASSERT_NE(first, std::string::npos);
  EXPECT_NE(log.find("10000 files, 4000000 lines or 256 MB per file", first), std::string::npos);
  // Searching from 30 characters on starts inside the first message, past the beginning of its own
  // "Include Limit Reached", so a hit would be a second message.
  EXPECT_EQ(log.find("Include Limit Reached", first + 30), std::string::npos);  // said once
}

TEST_F(DirectivesTest, SwitchesLoadNothingAndAMissingDefinitionsFileWarns) {
  std::filesystem::remove(dir().path() / "kvdefs.ini");
  TkvPasFile* f = Pass("\n{$I+} {$I-} a {$IFDEF DEBUG} b {$ENDIF}");
  // {$I+} and {$I-} are switches, not files to include. Without the definitions file the pass goes
  // on with DEBUG undefined, so b is dropped.
  EXPECT_EQ(Kept(f), "a");
  EXPECT_NE(Log().find("LoadDefs: Failed To Load Compiler Directives Definitions"),
            std::string::npos);
}

TEST_F(DirectivesTest, DefinitionsFileCommentsAndByteOrderMarks) {
  SetDefs(
      "\xEF\xBB\xBF"
      "A // first\r\n{ B\r\n C } D\r\n   \r\n(* E *)F  \r\n  G\r\n");
  TkvPasFile* f = Pass("\n");
  // Comments are cut even across lines, trailing blanks go and leading ones stay: what is left of
  // "{ B", " C } D" is " D". Lines with nothing but blanks give no entry, and the byte order mark
  // is not part of "A".
  EXPECT_EQ(f->DefList, (std::vector<std::string>{"A", " D", "F", "  G"}));
  // Read once a run: a change shows in the next run.
  SetDefs(
      std::string("\xFF\xFE"
                  "X\0\r\0\n\0Y\0",
                  10));
  TkvDirectivePass(*f).LoadDefs();
  EXPECT_EQ(f->DefList, (std::vector<std::string>{"A", " D", "F", "  G"}));
  // Only now is the new file read, and its byte order mark tells that it is UTF-16, two bytes for
  // each character.
  run().ClearUnitList();
  EXPECT_EQ(Pass("\n")->DefList, (std::vector<std::string>{"X", "Y"}));
}

TEST_F(DirectivesTest, DeepNestingStopsThePassWithoutHarm) {
  std::string deep = "\n";
  for (int i = 0; i < 2000; ++i) deep += "{$IFDEF X}";
  deep += "a";
  TkvPasFile* f = Pass(deep);
  // X is undefined, so a pass that went through would have dropped a. It stays because the pass
  // gave up at the nesting limit and removed nothing.
  EXPECT_EQ(Kept(f), "a");
  EXPECT_NE(Log().find("Directive Nesting Too Deep"), std::string::npos);
}

TEST_F(DirectivesTest, HaltedPassDoesNothing) {
  TkvPasFile* f = TkvPasFile::Create(run(), "", display());
  f->LoadFileFromList({"", "{$IFDEF X} a {$ENDIF}"});
  // Set after loading, so the tokens exist and only the two pass steps meet the halt. Without it,
  // the block would be marked as ignored, since X is not defined.
  run().GlobalHalt = true;
  TkvDirectivePass(*f).ParseDirectives(f->FirstToken);
  TkvDirectivePass(*f).RemoveDirectives(f->FirstToken);
  for (TkvPasLine* line : f->Lines)
    for (TkvPasToken& t : *line) EXPECT_FALSE(t.FIgnore);
}

}  // namespace
}  // namespace korvane
