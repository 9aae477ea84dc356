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

TEST_F(OutsideToolsTest, DecompilerThatMakesNothingGivesNothing) {
  EXPECT_EQ(TkvUnitLoader(*file).DecompileDCU(dir().Write("X.dcu", "")), "");  // no tool at all
  Tool("dcu32int", "exit 3\n");
  EXPECT_EQ(TkvUnitLoader(*file).DecompileDCU(dir().Write("Y.dcu", "")), "");
  EXPECT_EQ(TkvUnitLoader(*file).DecompileDCU(""), "");
}

TEST_F(OutsideToolsTest, ConverterRewritesACopyInTheTemporaryFolder) {
  Tool("convert", "echo 'object Form1: TForm1' > \"$1\"\n");
  std::string dfm = dir().Write("src/" + kHostileName + ".dfm", "TPF0 binary");
  std::string copy = (dir().path() / "temp" / (kHostileName + ".dfm")).string();
  EXPECT_EQ(TkvUnitLoader(*file).ConvertDFMFile(dfm), copy);
  EXPECT_EQ(Args(), copy + "\n-i\n-t\n");
  EXPECT_EQ(test::ReadFileBytes(copy), "object Form1: TForm1\n");
  EXPECT_EQ(test::ReadFileBytes(dfm), "TPF0 binary");
  EXPECT_FALSE(fs::exists(dir().path() / "PWNED"));
}

TEST_F(OutsideToolsTest, ToolsAreFoundInTheProgramFolderFirstThenAlongPath) {
  const std::string bin = (dir().path() / "bin").string();
  const std::string marker = (dir().path() / "ran.txt").string();
  auto script = [&](const std::string& path, const std::string& who) {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    test::TempDir::WriteExecutable(path, "#!/bin/sh\necho " + who + " > \"" + marker + "\"\n");
  };
  script(bin + "/convert", "path");
  test::PathSetting path("/nonexistent:" + bin);
  const std::string dfm = dir().Write("Main.dfm", "object");
  EXPECT_NE(TkvUnitLoader(*file).ConvertDFMFile(dfm), "");
  EXPECT_EQ(test::ReadFileBytes(marker), "path\n");

  script((dir().path() / "convert").string(), "program folder");
  EXPECT_NE(TkvUnitLoader(*file).ConvertDFMFile(dfm), "");
  EXPECT_EQ(test::ReadFileBytes(marker), "program folder\n");
}

TEST_F(OutsideToolsTest, MissingConverterIsReported) {
  std::string dfm = dir().Write("Main.dfm", "object");
  EXPECT_EQ(TkvUnitLoader(*file).ConvertDFMFile(dfm), "");
  std::string log = test::ReadFileBytes(display()->LogFile());
  EXPECT_NE(log.find("Convert Application Not Found!"), std::string::npos);
  EXPECT_NE(log.find("Error ConvertFile: Convert Application Not Found!"), std::string::npos);
}

}  // namespace
}  // namespace korvane
