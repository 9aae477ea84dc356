/*
 * Parses small Pascal units and checks which routines end up nested in which. A parameterized
 * fixture writes a case's text to a file, parses it and hands back the file object; the test then
 * gathers the implementation section's routines, prints them as one bracketed string and compares
 * that with the string the case expects. Helpers build the long expected strings for the two cases
 * whose source sits in fixture files. The order of routines counts as well as their depth.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "TestSupport.h"
#include "pascal/model/PasObjects.h"
#include "pascal/run/Run.h"
#include "pascal/source/PasFile.h"

namespace korvane {
namespace {

// The routines of some routine lists, in source order.
template <class... TLists>
std::vector<TkvPasBaseCode*> Routines(const TLists&... aLists) {
  std::vector<TkvPasBaseCode*> out;
  (..., [&] {
    for (const auto& r : aLists) out.push_back(r.get());
  }());
  // Procedures, functions and constructors sit in separate lists, so joining the lists loses the
  // source order. Token positions bring it back: `procedure A` followed by `function F` gives A, F
  // whichever list was passed first.
  std::sort(out.begin(), out.end(), [](const TkvPasBaseCode* a, const TkvPasBaseCode* b) {
    return a->token->Index() < b->token->Index();
  });
  return out;
}

// Routines as `A(B C) D`: each routine's name, with the routines nested in
// it in brackets.
std::string Tree(const std::vector<TkvPasBaseCode*>& aRoutines) {
  std::string out;
  for (const TkvPasBaseCode* r : aRoutines) {
    if (!out.empty()) out += ' ';
    out += r->Name();
    // Only nested procedures and functions are followed, and a routine without either adds no
    // brackets. The recursion ends there, about 200 levels down for the DeepNesting case.
    const std::string inner = Tree(Routines(r->ProcList, r->FuncList));
    if (!inner.empty()) out += "(" + inner + ")";
  }
  return out;
}

// Each case sets either Fixture or Implementation and leaves the other null; when Fixture is set,
// Implementation is not read.
struct NestingCase {
  const char* Name;
  // Fixture under tests/data/code/nesting, or the implementation section's text.
  const char* Fixture;
  const char* Implementation;
  std::string Expected;
};

std::string Row(int aCount) {
  std::string out;
  for (int i = 1; i <= aCount; ++i) out += (out.empty() ? "Call" : " Call") + std::to_string(i);
  return out;
}

std::string Chain(int aDepth) {
  std::string out;
  // Works from the innermost level outwards: Chain(2) first makes `Level2`, then wraps it as
  // `Level1(Level2)`.
  for (int i = aDepth; i >= 1; --i)
    out = "Level" + std::to_string(i) + (out.empty() ? "" : "(" + out + ")");
  return out;
}

const NestingCase kCases[] = {
    {"BodilessRow", "BodilessRow.pas", nullptr, Row(30) + " Last(Inner)"},
    {"DeepNesting", "DeepNesting.pas", nullptr, Chain(200)},
    {"NestedRoutineOfARoutineWithBody", nullptr,
     "procedure A;\n  procedure B; begin end;\nbegin B; end;\n", "A(B)"},
    {"UnknownDirectiveThenDeclarations", nullptr,
     "procedure A; syscall X 1;\nvar G: Integer;\nprocedure B; begin end;\n", "A B"},
    {"UnknownDirectiveThenFunction", nullptr,
     "procedure A; legacy;\nfunction F: Integer; begin Result := 0; end;\n", "A F"},
    {"UnknownDirectiveThenConstructor", nullptr,
     "procedure A; syscall X 1;\nconstructor TFoo.Create; begin end;\n", "A TFoo.Create"},
    {"UnknownDirectiveTakesTheBodyAfterIt", nullptr,
     "procedure A;\n  procedure B; syscall X 1;\nbegin end;\n", "A B"},
    {"ForwardNestedRoutines", nullptr,
     "procedure A;\n  procedure B; forward;\n  procedure C; begin B; end;\n"
     "  procedure B; begin end;\nbegin end;\n",
     "A(B C B)"},
    {"LocalTypesWithMethodsAndVariants", nullptr,
     "procedure A;\ntype\n  TLocal = class procedure M; end;\n  TFwd = class;\n"
     "  TRec = record X: Integer; case Integer of 0: (Y: Integer); end;\n"
     "  TProc = procedure(V: Integer) of object;\n"
     "  procedure B; begin end;\nbegin end;\n",
     "A(B)"},
    {"MainBlockIsNoRoutineBody", nullptr,
     "procedure C; syscall X 1;\nprocedure D; begin end;\nbegin\n  D;\n", "C D"},
    {"BodyRunningIntoTheFileEnd", nullptr,
     "procedure R;\nconst K = 1;\n  procedure N; begin end;\nbegin\n  N;\n", "R(N)"},
    {"AssemblerBodies", nullptr, "procedure A;\n  procedure B; asm nop end;\nbegin end;\n", "A(B)"},
    {"BlocksInsideBodies", nullptr,
     "procedure A;\n  procedure B;\n  begin\n    case 1 of 1: try begin end; finally end; end;\n"
     "  end;\nbegin end;\nprocedure C; syscall X 2;\n",
     "A(B) C"},
};

class RoutineNestingTest : public test::CoreTest,
                           public ::testing::WithParamInterface<NestingCase> {
 protected:
  void SetUp() override {
    CoreTest::SetUp();
    dir().Write("kvdefs.ini", "");
  }
  TkvPasFile* ParseUnit(const NestingCase& c) {
    // The `end.` added after an inline implementation also closes a block the case leaves open, as
    // in MainBlockIsNoRoutineBody and BodyRunningIntoTheFileEnd.
    const std::string text =
        c.Fixture
            ? test::ReadFileBytes(std::string(KORVANE_SOURCE_DIR) + "/tests/data/code/nesting/" +
                                  c.Fixture)
            : "unit U;\ninterface\nimplementation\n" + std::string(c.Implementation) + "end.\n";
    const std::string path = dir().Write("src/U.pas", text);
    TkvPasFile* f = TkvPasFile::Create(run(), path, display());
    f->LoadFile(path);
    f->Parse();
    return f;
  }
};

TEST_P(RoutineNestingTest, RoutinesNestOnlyInRoutinesWithBodies) {
  TkvPasFile* f = ParseUnit(GetParam());
  ASSERT_TRUE(f && f->FImplementation);
  const auto& impl = *f->FImplementation;
  EXPECT_EQ(Tree(Routines(impl.ProcList, impl.FuncList, impl.ConstructorList)),
            GetParam().Expected);
}

// Case names become part of the test names, so they must be unique and hold only letters and
// digits.
INSTANTIATE_TEST_SUITE_P(Headings, RoutineNestingTest, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.Name); });

}  // namespace
}  // namespace korvane
