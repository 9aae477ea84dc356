#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "TestSupport.h"
#include "pascal/load/UnitLoader.h"
#include "pascal/source/PasFile.h"

namespace korvane {
namespace {

namespace fs = std::filesystem;

// The outside tools are stand-in scripts in the program folder that record
// their arguments, one per line.
class OutsideToolsTest : public test::CoreTest {
 protected:
  void SetUp() override {
    CoreTest::SetUp();
    fs::create_directories(dir().path() / "temp");
    file = TkvPasFile::Create(run(), "", display());
    file->FTempDir = (dir().path() / "temp").string();
  }
  void Tool(const std::string& name, const std::string& body) {
    // The quoted "$@" keeps an argument whole even with spaces or quotes in it, and printf repeats
    // its format to put each on its own line. A later run overwrites args.txt.
    std::string path = dir().Write(name, "#!/bin/sh\nprintf '%s\\n' \"$@\" > \"" +
                                             (dir().path() / "args.txt").string() + "\"\n" + body);
    ::chmod(path.c_str(), 0755);
  }
  std::string Args() { return test::ReadFileBytes((dir().path() / "args.txt").string()); }
  TkvPasFile* file = nullptr;
};

// Names with shell syntax in them must reach the tool unchanged and run nothing.
const std::string kHostileName = "a'b $(touch PWNED) `touch PWNED2`; touch PWNED3 \"q\"";

TEST_F(OutsideToolsTest, DecompilerGetsTheUnitAndTheTargetLiterally) {
  Tool("dcu32int", "printf 'unit X; interface implementation end.' > \"$2\"\necho done\n");
  std::string dcu = dir().Write("lib/" + kHostileName + ".dcu", "binary");
  std::string target = (dir().path() / "temp" / (kHostileName + ".pas")).string();
  EXPECT_EQ(TkvUnitLoader(*file).DecompileDCU(dcu), target);
  EXPECT_EQ(Args(), dcu + "\n" + target + "\n-I\n");
  for (const char* marker : {"PWNED", "PWNED2", "PWNED3"}) {
    EXPECT_FALSE(fs::exists(dir().path() / marker)) << marker;
    EXPECT_FALSE(fs::exists(dir().path() / "lib" / marker)) << marker;
  }
}

TEST_F(OutsideToolsTest, TheRunFindsWhatTheDecompilerWroteInAFolderItListedBefore) {
  Tool("dcu32int", "printf 'unit X; interface implementation end.' > \"$2\"\n");
  const std::string temp = file->FTempDir + "/";
  // This miss makes the run list the temp folder, so the last check passes only if the run learns
  // of the file the tool made.
  EXPECT_EQ(run().Lookup.ResolveExisting(temp + "First.pas"), "");
  const std::string target = TkvUnitLoader(*file).DecompileDCU(dir().Write("First.dcu", "b"));
  EXPECT_EQ(target, temp + "First.pas");
  EXPECT_EQ(run().Lookup.ResolveExisting(target), target);
}

TEST_F(OutsideToolsTest, DecompilerThatMakesNothingGivesNothing) {
  EXPECT_EQ(TkvUnitLoader(*file).DecompileDCU(dir().Write("X.dcu", "")), "");  // no tool at all
  Tool("dcu32int", "exit 3\n");
  // The tool was run but failed and wrote no target, so no path may be returned.
  EXPECT_EQ(TkvUnitLoader(*file).DecompileDCU(dir().Write("Y.dcu", "")), "");
  EXPECT_EQ(TkvUnitLoader(*file).DecompileDCU(""), "");
}

TEST_F(OutsideToolsTest, ToolsAreFoundInTheProgramFolderFirstThenAlongPath) {
  const std::string bin = (dir().path() / "bin").string();
  const std::string marker = (dir().path() / "ran.txt").string();
  auto script = [&](const std::string& path, const std::string& who) {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    test::TempDir::WriteExecutable(path, "#!/bin/sh\necho " + who + " > \"" + marker + "\"\n");
  };
  script(bin + "/dcu32int", "path");
  // The first folder is not there, so the search has to go on to the second entry.
  test::PathSetting path("/nonexistent:" + bin);
  const std::string dcu = dir().Write("Main.dcu", "binary");
  TkvUnitLoader(*file).DecompileDCU(dcu);
  EXPECT_EQ(test::ReadFileBytes(marker), "path\n");

  // The script in bin is still on the path; the new one must win over it even though the other was
  // used a moment ago.
  script((dir().path() / "dcu32int").string(), "program folder");
  TkvUnitLoader(*file).DecompileDCU(dcu);
  EXPECT_EQ(test::ReadFileBytes(marker), "program folder\n");
}

}  // namespace
}  // namespace korvane
