#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "TestSupport.h"
#include "analysis/Xref.h"
#include "log/FilePaths.h"
#include "pascal/run/Run.h"
#include "pascal/source/PasFile.h"

namespace korvane {
namespace {

namespace fs = std::filesystem;

// The fixture projects under tests/data/resolve say what each name must
// reach, in comments right after the name: `Name{#L}` declares the label L
// there, `Name{@L}` is a use that must resolve to the declaration labelled
// L, `{@undef}`, `{@intrinsic}`, `{@word}` expect that role instead, and
// `{=L}` labels its line for uses without a check of its own.
class ScopesTest : public test::CoreTest {
 protected:
  struct Mark {
    std::string file;
    int line = 0;
    int col = 0;
    std::string text;
    bool declares = false;
    bool checked = false;  // a declaration whose own row is checked
    std::string label;
  };

  void SetUp() override {
    CoreTest::SetUp();
    dir().Write("kvdefs.ini", "");
    fs::create_directories(dir().path() / "temp");
  }

  static std::string Fixture(const std::string& rel) {
    return std::string(KORVANE_SOURCE_DIR) + "/tests/data/resolve/" + rel;
  }

  // Analyses the fixture's project with its lib/ and the shared System.
  void Analyse(const std::string& group) {
    const std::string folder = Fixture(group);
    const std::string project = folder + "/P.dpr";
    TkvPasFile* f = TkvPasFile::Create(run(), project, display());
    f->IsProjectFile = f->IsMainFile = true;
    f->ProjectBaseFolder = folder + "/";
    f->FLoadUses = f->FLinkRef = f->FLoadInclude = f->FOwnRef = true;
    f->FSearchPath = {folder + "/lib"};
    f->FSystemSearchPath = {Fixture("sys")};
    f->FTempDir = (dir().path() / "temp").string();
    f->LoadFile(project);
    f->Parse();
  }

  // The marks a source text carries.
  static std::vector<Mark> MarksOf(const std::string& file) {
    std::vector<Mark> marks;
    const std::string text = test::ReadFileBytes(file);
    int line = 1;
    size_t lineStart = 0;
    for (size_t i = 0; i < text.size(); ++i) {
      if (text[i] == '\n') {
        ++line;
        lineStart = i + 1;
        continue;
      }
      if (text[i] != '{' || i + 1 >= text.size() ||
          (text[i + 1] != '#' && text[i + 1] != '@' && text[i + 1] != '='))
        continue;
      size_t close = text.find('}', i);
      size_t start = i;
      while (start > lineStart &&
             (std::isalnum(static_cast<unsigned char>(text[start - 1])) || text[start - 1] == '_'))
        --start;
      if (close == std::string::npos || (start == i && text[i + 1] != '=')) continue;
      marks.push_back({file, line, int(start - lineStart) + 1, text.substr(start, i - start),
                       text[i + 1] != '@', text[i + 1] == '#', text.substr(i + 2, close - i - 2)});
    }
    return marks;
  }

  // Checks every mark of the fixture's files against what resolution made.
  void Check(const std::string& group) {
    Analyse(group);
    // What a row says, kept after the walk.
    struct Row {
      int Line, Col, DeclLine;
      std::string Role, DeclFile, Name;
    };
    std::map<std::string, std::vector<Row>, std::less<>> rowsByFile;
    for (const auto& file : run().GlobalUnitList)
      ForEachXrefRow(*file, run(), [&](const TkvXrefRow& r) {
        rowsByFile[std::string(r.File)].push_back({r.Line, r.Col, r.DeclLine, std::string(r.Role),
                                                   std::string(r.DeclFile), std::string(r.Name)});
      });
    std::vector<Mark> marks;
    for (const std::string& folder : {Fixture(group), Fixture("sys")})
      for (const auto& entry : fs::recursive_directory_iterator(folder))
        if (entry.is_regular_file()) {
          std::vector<Mark> more = MarksOf(entry.path().lexically_normal().string());
          marks.insert(marks.end(), more.begin(), more.end());
        }
    ASSERT_FALSE(marks.empty());
    std::map<std::string, std::pair<std::string, int>> declared;  // label: file, line
    for (const Mark& m : marks)
      if (m.declares) declared[m.label] = {m.file, m.line};
    for (const Mark& m : marks) {
      if (m.declares && !m.checked) continue;
      const Row* found = nullptr;
      for (const Row& row : rowsByFile[m.file])
        if (row.Line == m.line && row.Col == m.col) found = &row;
      const std::string where = ExtractFileName(m.file) + ":" + std::to_string(m.line) + ":" +
                                std::to_string(m.col) + " " + m.text;
      if (!found) {
        ADD_FAILURE() << where << ": no row";
        continue;
      }
      if (m.declares) {
        if (m.checked) EXPECT_EQ(found->Role, "decl") << where;
        continue;
      }
      if (m.label == "undef" || m.label == "intrinsic" || m.label == "word") {
        EXPECT_EQ(found->Role, m.label) << where << " reached " << found->Name;
        continue;
      }
      auto decl = declared.find(m.label);
      ASSERT_NE(decl, declared.end()) << where << ": no declaration labelled " << m.label;
      EXPECT_EQ(found->Role, "ref") << where;
      EXPECT_EQ(ExtractFileName(found->DeclFile) + ":" + std::to_string(found->DeclLine),
                ExtractFileName(decl->second.first) + ":" + std::to_string(decl->second.second))
          << where << " (label " << m.label << ") reached " << found->Name;
    }
  }
};

TEST_F(ScopesTest, Routines) {
  Check("routines");
}
TEST_F(ScopesTest, Methods) {
  Check("methods");
}
TEST_F(ScopesTest, Units) {
  Check("units");
}
TEST_F(ScopesTest, HandlersAndWith) {
  Check("handlers");
}
TEST_F(ScopesTest, MemberAccess) {
  Check("members");
}
TEST_F(ScopesTest, Helpers) {
  Check("helpers");
}

}  // namespace
}  // namespace korvane
