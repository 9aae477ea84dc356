/*
 * Checks how Delphi and Lazarus project files are turned into main source, search and include
 * paths, defines, scopes and unit lists. Read and At resolve names under the test data folder, and
 * the environment is a made-up one, so results do not depend on the machine. Some tests skip the
 * disk and pass XML text to ReadProjectText, or work on TkvMsBuildProperties alone to check
 * conditions and the expansion of $(Name) references. Entries that cannot be resolved lead to
 * warnings, while files that cannot be used at all raise TkvProjectFileError.
 */
#include "project/ProjectFile.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace korvane {
namespace {

namespace fs = std::filesystem;

const fs::path kData = fs::path(KORVANE_SOURCE_DIR) / "tests/data/projects";

std::string At(const std::string& rel) {
  // Normalising removes ".." parts, so an expected path can be compared as text with the one the
  // reader gives.
  return (kData / rel).lexically_normal().string();
}

// An environment that holds only what the test gives it.
TkvEnvironment FakeEnvironment(std::map<std::string, std::string> values) {
  // The map is captured by value, so the function stays valid after the argument is gone. Names it
  // does not hold give nullopt, which is different from a variable set to empty text.
  return [values](const std::string& name) -> std::optional<std::string> {
    auto it = values.find(name);
    if (it == values.end()) return std::nullopt;
    return it->second;
  };
}

// An empty config or platform leaves the choice to the project file. KORVANE_TEST_ROOT is the one
// variable that resolves, so $(BDS) stays unknown on each machine.
TkvProjectFile Read(const std::string& rel, const std::string& config = "",
                    const std::string& platform = "") {
  TkvProjectChoice choice;
  choice.config = config;
  choice.platform = platform;
  choice.environment = FakeEnvironment({{"KORVANE_TEST_ROOT", kData.string()}});
  return ReadProjectFile(At(rel), choice);
}

bool HasWarning(const TkvProjectFile& p, const std::string& text) {
  for (const std::string& w : p.warnings)
    if (w.find(text) != std::string::npos) return true;
  return false;
}

// The paths in searchPath are relative to the data folder and go through At before they are
// compared. An empty config or platform asks for the default, and the want fields hold what that
// should turn out to be.
struct DprojCase {
  std::string config, platform;
  std::string wantConfig, wantPlatform;
  std::vector<std::string> searchPath, defines, unitScopes;
};

class DprojTest : public ::testing::TestWithParam<DprojCase> {};

TEST_P(DprojTest, ConfigurationAndPlatformGiveTheirSettings) {
  const DprojCase& c = GetParam();
  const TkvProjectFile p = Read("delphi/App.dproj", c.config, c.platform);
  EXPECT_EQ(p.kind, TkvProjectKind::DelphiProject);
  EXPECT_EQ(p.config, c.wantConfig);
  EXPECT_EQ(p.platform, c.wantPlatform);
  EXPECT_EQ(p.mainSource, At("delphi/App.dpr"));
  std::vector<std::string> paths;
  for (const std::string& rel : c.searchPath) paths.push_back(At(rel));
  EXPECT_EQ(p.searchPath, paths);
  EXPECT_EQ(p.defines, c.defines);
  EXPECT_TRUE(p.hasUnitScopes);
  EXPECT_EQ(p.unitScopes, c.unitScopes);
  EXPECT_EQ(p.includePath, std::vector<std::string>{At("delphi/inc")});
  EXPECT_EQ(p.configs, (std::vector<std::string>{"Debug", "Release"}));
  // $(BDS) is no root this machine knows: its entry is left out, told.
  EXPECT_TRUE(HasWarning(p,
                         "App.dproj:39: search path entry '$(BDS)\\source\\rtl' skipped: "
                         "$(BDS) is not defined"))
      << ::testing::PrintToString(p.warnings);
  // The exact count makes an additional, unexpected warning fail the test too.
  EXPECT_EQ(p.warnings.size(), 1u) << ::testing::PrintToString(p.warnings);
}

// The comparison is by position, so this order has to match the one the project file gives.
const std::vector<std::string> kScopes = {"Winapi", "System.Win", "System", "Xml", "Data", "Vcl"};

// The first case shows that the defaults are Debug and Win32. Release changes just the define, and
// Win64 changes just the first folder, from lib32 to lib64.
INSTANTIATE_TEST_SUITE_P(
    Builds, DprojTest,
    ::testing::Values(
        DprojCase{"", "", "Debug", "Win32", {"lib32", "common", "shared"}, {"DEBUG"}, kScopes},
        DprojCase{
            "Release", "", "Release", "Win32", {"lib32", "common", "shared"}, {"RELEASE"}, kScopes},
        DprojCase{"Debug",
                  "Win64",
                  "Debug",
                  "Win64",
                  {"lib64", "common", "shared"},
                  {"DEBUG"},
                  kScopes}));

TEST(ProjectFileTest, DprojListsItsUnitsWithTheirPaths) {
  const TkvProjectFile p = Read("delphi/App.dproj");
  ASSERT_EQ(p.units.size(), 2u);
  EXPECT_EQ(p.units[0].name, "Listed");
  EXPECT_EQ(p.units[0].path, At("listed/Listed.pas"));
  EXPECT_EQ(p.units[1].path, At("delphi/src/Main.pas"));
}

// The shared folder, present in the build cases, is reached through KORVANE_TEST_ROOT. Without
// that variable it drops out with a warning, and the other two entries keep their order.
TEST(ProjectFileTest, UnknownEnvironmentRootSkipsItsEntry) {
  TkvProjectChoice choice;
  choice.environment = FakeEnvironment({});
  const TkvProjectFile p = ReadProjectFile(At("delphi/App.dproj"), choice);
  EXPECT_EQ(p.searchPath, (std::vector<std::string>{At("lib32"), At("common")}));
  EXPECT_TRUE(HasWarning(p, "$(KORVANE_TEST_ROOT) is not defined"));
}

TEST(ProjectFileTest, GroupListsItsProjectsInOrder) {
  const TkvProjectFile g = Read("group/Both.groupproj");
  EXPECT_EQ(g.kind, TkvProjectKind::DelphiGroup);
  EXPECT_EQ(g.projects,
            (std::vector<std::string>{At("delphi/App.dproj"), At("group/Tool/Tool.dproj")}));
  const TkvProjectFile tool = Read("group/Tool/Tool.dproj");
  EXPECT_EQ(tool.config, "Release");
  EXPECT_EQ(tool.platform, "Win64");
  EXPECT_EQ(tool.defines, std::vector<std::string>{"TOOL"});
  // A project that names no scopes is told apart from one that gives a list, so the reader of this
  // result can keep its own prefixes.
  EXPECT_FALSE(tool.hasUnitScopes);
}

TEST(ProjectFileTest, LazarusBuildModesGiveTheirOptions) {
  const TkvProjectFile debug = Read("lazarus/LazApp.lpi");
  EXPECT_EQ(debug.kind, TkvProjectKind::LazarusProject);
  EXPECT_EQ(debug.config, "Debug");
  EXPECT_EQ(debug.configs, (std::vector<std::string>{"Debug", "Release"}));
  EXPECT_EQ(debug.mainSource, At("lazarus/LazApp.lpr"));
  EXPECT_EQ(debug.defines, (std::vector<std::string>{"DEBUG", "TRACE"}));
  EXPECT_EQ(debug.searchPath, std::vector<std::string>{At("lazarus/units")});
  // The output folder macro names no source folder.
  EXPECT_TRUE(debug.includePath.empty());
  EXPECT_TRUE(HasWarning(debug, "$(ProjOutDir)"));
  ASSERT_EQ(debug.units.size(), 1u);
  EXPECT_EQ(debug.units[0].path, At("lazarus/forms/mainform.pas"));

  // The mode is asked for in lower case and found as "Release", and config takes the spelling of
  // the file. The search path keeps the common folder first and adds the one of this mode.
  const TkvProjectFile release = Read("lazarus/LazApp.lpi", "release");
  EXPECT_EQ(release.config, "Release");
  EXPECT_EQ(release.defines, (std::vector<std::string>{"RELEASE", "FAST"}));
  EXPECT_EQ(release.searchPath,
            (std::vector<std::string>{At("lazarus/units"), At("lazarus/relunits")}));

  // A mode the file does not have is no error: the default mode is used and a warning names the
  // one that was asked for.
  const TkvProjectFile unknown = Read("lazarus/LazApp.lpi", "Profile");
  EXPECT_EQ(unknown.config, "Debug");
  EXPECT_TRUE(HasWarning(unknown, "no build mode 'Profile'"));
}

TEST(ProjectFileTest, PackageStartsFromItsRegistrationUnit) {
  const std::string text =
      "<?xml version=\"1.0\"?>\n<CONFIG>\n<Package Version=\"5\">\n<Name Value=\"MyPack\"/>\n"
      "<CompilerOptions><SearchPaths><OtherUnitFiles Value=\"src\"/></SearchPaths>"
      "<Other><CustomOptions Value=\"-dPKG -Fuextra -FiINC\"/></Other></CompilerOptions>\n"
      "<Files Count=\"2\"><Item1><Filename Value=\"src\\one.pas\"/><UnitName Value=\"One\"/>"
      "</Item1><Item2><Filename Value=\"one.lrs\"/></Item2></Files>\n</Package>\n</CONFIG>\n";
  // The path serves for the file type and as the base folder; the text itself comes from the
  // string. The main source is the package name in lower case. Custom options add to the other
  // settings: -d gives a define, -Fu a search folder after "src", and -Fi an include folder. The
  // .lrs file is not listed as a unit.
  const TkvProjectFile p = ReadProjectText(text, "/p/MyPack.lpk", {});
  EXPECT_EQ(p.kind, TkvProjectKind::LazarusPackage);
  EXPECT_EQ(p.mainSource, "/p/mypack.pas");
  EXPECT_EQ(p.searchPath, (std::vector<std::string>{"/p/src", "/p/extra"}));
  EXPECT_EQ(p.includePath, std::vector<std::string>{"/p/INC"});
  EXPECT_EQ(p.defines, std::vector<std::string>{"PKG"});
  ASSERT_EQ(p.units.size(), 1u);
  EXPECT_EQ(p.units[0].path, "/p/src/one.pas");
}

struct ConditionCase {
  std::string condition;
  bool holds;
};

class ConditionTest : public ::testing::TestWithParam<ConditionCase> {};

TEST_P(ConditionTest, Evaluates) {
  // HOME exists only in the environment, so the case that compares it shows that references fall
  // back to it when no property has that name.
  TkvMsBuildProperties props(FakeEnvironment({{"HOME", "/home/u"}}));
  props.Set("Config", "Debug");
  props.Set("Platform", "Win32");
  props.Set("Cfg_1", "true");
  props.Set("Version", "12");
  std::string error;
  EXPECT_EQ(props.Condition(GetParam().condition, &error), GetParam().holds)
      << GetParam().condition;
}

// Names and compared values ignore case, and an unset name expands to empty text. In the case with
// Win64, Platform is Win32, so the bracket is false, and Cfg_1_Win64 is unset, so the part after
// "or" is false as well. The last case has balanced brackets but is nested 500 deep, which also
// reads as false.
INSTANTIATE_TEST_SUITE_P(
    MsBuild, ConditionTest,
    ::testing::Values(
        ConditionCase{"", true}, ConditionCase{"'$(Config)'=='Debug'", true},
        ConditionCase{"'$(config)'=='DEBUG'", true}, ConditionCase{"'$(Base)'!=''", false},
        ConditionCase{"'$(Config)'=='Base' or '$(Cfg_1)'!=''", true},
        ConditionCase{"('$(Platform)'=='Win64' and '$(Cfg_1)'=='true') or "
                      "'$(Cfg_1_Win64)'!=''",
                      false},
        ConditionCase{"('$(Platform)'=='Win32' and '$(Cfg_1)'=='true')", true},
        ConditionCase{"!('$(Config)'=='Release')", true},
        ConditionCase{"'$(HOME)'=='/home/u'", true}, ConditionCase{"$(Version) >= 11", true},
        ConditionCase{"Exists('$(BDS)\\bin')", false},
        // Conditions that cannot be read are false.
        ConditionCase{"'$(Config)'=='Debug", false}, ConditionCase{"('$(Config)'=='Debug'", false},
        ConditionCase{"'a' == 'a' junk", false},
        ConditionCase{std::string(500, '(') + "'a'=='a'" + std::string(500, ')'), false}));

TEST(ProjectFileTest, ExpansionKeepsUnknownRootsAndDropsTheChainedSelf) {
  TkvMsBuildProperties props(FakeEnvironment({{"ROOT", "/r"}}));
  props.Set("A", "x");
  // With false, a reference that neither the properties nor the environment can resolve stays in
  // the text, so it can be reported later. With true it becomes empty, as the third call shows.
  EXPECT_EQ(props.Expand("$(A);$(Nothing);$(ROOT)\\lib", false), "x;$(Nothing);/r\\lib");
  // The third argument names the property being set. A reference to itself that has no value yet
  // is dropped, in whatever case it is written, while the unknown $(BDS) stays.
  EXPECT_EQ(props.Expand("$(BDS)\\lib;$(chain)", false, "Chain"), "$(BDS)\\lib;");
  EXPECT_EQ(props.Expand("$(BDS)\\lib", true), "\\lib");
  EXPECT_EQ(FirstUnresolvedReference("a;$(BDS)\\lib"), "$(BDS)");
  EXPECT_EQ(FirstUnresolvedReference("$PkgOutDir(LCL)"), "$PkgOutDir(LCL)");
  // Brackets without a dollar sign, and a dollar sign without brackets, are ordinary parts of a
  // path.
  EXPECT_EQ(FirstUnresolvedReference("C:\\Program Files (x86)\\a$b"), "");
}

// A value given with SetGlobal wins over a later Set, so the configuration chosen by the caller
// survives an assignment in the project file. Get finds it in a different case.
TEST(ProjectFileTest, GlobalConfigurationCannotBeChangedByTheFile) {
  TkvMsBuildProperties props(FakeEnvironment({}));
  props.SetGlobal("Config", "Release");
  props.Set("Config", "Debug");
  EXPECT_EQ(props.Get("CONFIG").value_or(""), "Release");
}

struct BadCase {
  std::string rel;
  std::string message;
};

class BadProjectTest : public ::testing::TestWithParam<BadCase> {};

// FAIL ends the test if Read returns normally, and an exception of another type is not caught
// here, so it fails the test as well. The error carries the full path in its file field, and its
// message holds the short name, with the line where there is one.
TEST_P(BadProjectTest, ErrorNamesFileAndLine) {
  try {
    Read(GetParam().rel);
    FAIL() << "no error for " << GetParam().rel;
  } catch (const TkvProjectFileError& e) {
    EXPECT_EQ(e.file, At(GetParam().rel));
    EXPECT_NE(std::string(e.what()).find(GetParam().message), std::string::npos) << e.what();
  }
}

INSTANTIATE_TEST_SUITE_P(Files, BadProjectTest,
                         ::testing::Values(BadCase{"bad/Broken.dproj", "Broken.dproj:6: "},
                                           BadCase{"bad/Truncated.lpi", "Truncated.lpi:24: "},
                                           BadCase{"bad/Missing.dproj",
                                                   "Missing.dproj: cannot be read"},
                                           BadCase{"delphi/App.dpr", "not a project file"}));

// The root element has to fit the extension: the first two calls swap the roots of the Delphi and
// Lazarus formats. Empty text and bytes that are no XML raise the same error type, so callers need
// to catch just that one.
TEST(ProjectFileTest, WrongRootElementIsAnError) {
  EXPECT_THROW(ReadProjectText("<CONFIG/>", "/p/A.dproj", {}), TkvProjectFileError);
  EXPECT_THROW(ReadProjectText("<Project/>", "/p/A.lpi", {}), TkvProjectFileError);
  EXPECT_THROW(ReadProjectText("", "/p/A.lpk", {}), TkvProjectFileError);
  EXPECT_THROW(ReadProjectText("\x01\x02\xff", "/p/A.lpk", {}), TkvProjectFileError);
}

TEST(ProjectFileTest, RecognisesProjectFileNames) {
  for (const char* name : {"a.dproj", "B.GROUPPROJ", "c.lpi", "d.Lpk"})
    EXPECT_TRUE(IsProjectFileName(name)) << name;
  // The Pascal main sources .dpr and .lpr are not project files in this sense, and "dproj" without
  // a dot is a bare name with no extension.
  for (const char* name : {"a.dpr", "b.lpr", "c.pas", "dproj"})
    EXPECT_FALSE(IsProjectFileName(name)) << name;
}

}  // namespace
}  // namespace korvane
