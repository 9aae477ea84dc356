/*
 * Loads forms the way a unit does: LoadDFMFile goes through run().FormLoader to the form list and
 * leaves the result in the unit's DFMObject. The tests therefore point FormLoader at the fixture's
 * list before they expect a form. What happened is then read from the unit, from the list's count
 * and Problems, and from the log.
 */
#include "forms/DFMUnitList.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "forms/BinaryForm.h"

#include "FormTestSupport.h"
#include "pascal/load/UnitLoader.h"
#include "pascal/run/Run.h"
#include "pascal/source/PasFile.h"

namespace korvane {
namespace {

class DFMUnitListTest : public test::FormTest {
 protected:
  // Makes a unit with an empty source path that only names a form. FTempDir is where the text copy
  // of a binary form goes.
  TkvPasFile* UnitNaming(const std::string& dfm) {
    TkvPasFile* unit = TkvPasFile::Create(run(), "", display());
    unit->FTempDir = dir().path().string();
    unit->DFMFile = dfm;
    return unit;
  }
};

TEST_F(DFMUnitListTest, UnitsLoadTheirFormOnceThroughTheHook) {
  std::string path = dir().Write("src/Main.dfm", "object Main: TMain\nend\n");
  // Differs from the file on disk in the case of the extension. The load must still find the file,
  // keeping this spelling in OriginalFilePath and the real one in FileName.
  std::string named = dir().path().string() + "/src/Main.DFM";  // as a unit derives it
  TkvPasFile* a = UnitNaming(named);
  TkvPasFile* b = UnitNaming(named);
  display()->SetDebugMode(4);
  TkvUnitLoader(*a).LoadDFMFile();
  EXPECT_EQ(a->DFMObject, nullptr);  // no hook, no form
  run().FormLoader = &forms;
  // Same unit again: the attempt without the hook must leave nothing behind that stops a later
  // load.
  TkvUnitLoader(*a).LoadDFMFile();
  TkvUnitLoader(*b).LoadDFMFile();
  ASSERT_NE(a->DFMObject, nullptr);
  EXPECT_EQ(b->DFMObject, a->DFMObject);
  EXPECT_EQ(forms.Count(), 1u);
  EXPECT_EQ(a->DFMObject->OriginalFilePath, named);
  EXPECT_EQ(a->DFMObject->FileName, path);  // a text form is read as it is
  EXPECT_EQ(a->DFMObject->MainObject->Name(), "Main");
  EXPECT_FALSE(std::filesystem::exists(dir().path() / "Main.dfm"));  // and not copied
  // The load of a makes the entry and only that of b finds it, hence one hit.
  EXPECT_EQ(LogCount("Found in DFMUnitList"), 1);
}

// Names with shell syntax in them: nothing may run, whatever a name holds.
const std::string kHostileName = "a'b $(touch PWNED) `touch PWNED2`; touch PWNED3 \"q\"";

TEST_F(DFMUnitListTest, BinaryFormsAreConvertedInProcessIntoATextCopy) {
  std::string bytes, error;
  ASSERT_TRUE(TextFormToBinary("object Main: TMain\nend\n", bytes, error, true)) << error;
  std::filesystem::create_directories(dir().path() / "temp");
  const std::string path = dir().Write("src/" + kHostileName + ".dfm", bytes);
  TkvPasFile* unit = UnitNaming(path);
  unit->FTempDir = (dir().path() / "temp").string();
  run().FormLoader = &forms;
  TkvUnitLoader(*unit).LoadDFMFile();
  ASSERT_NE(unit->DFMObject, nullptr);
  const std::string copy = (dir().path() / "temp" / (kHostileName + ".dfm")).string();
  EXPECT_EQ(unit->DFMObject->FileName, copy);
  EXPECT_EQ(unit->DFMObject->MainObject->Name(), "Main");
  // The text that went in had LF line ends; the converter writes CR LF.
  EXPECT_EQ(test::ReadFileBytes(copy), "object Main: TMain\r\nend\r\n");
  EXPECT_EQ(test::ReadFileBytes(path), bytes);
  for (const char* marker : {"PWNED", "PWNED2", "PWNED3"})
    EXPECT_FALSE(std::filesystem::exists(dir().path() / "src" / marker)) << marker;
}

TEST_F(DFMUnitListTest, ADamagedBinaryFormIsReadAsItIsAndTold) {
  std::string bytes, error;
  ASSERT_TRUE(TextFormToBinary("object Main: TMain\nend\n", bytes, error, false)) << error;
  // Keeps the four bytes of the TPF0 signature and four more, so the file still counts as binary
  // but breaks off too early to convert.
  bytes.resize(8);
  TkvPasFile* unit = UnitNaming(dir().Write("Damaged.dfm", bytes));
  run().FormLoader = &forms;
  TkvUnitLoader(*unit).LoadDFMFile();
  ASSERT_NE(unit->DFMObject, nullptr);
  EXPECT_NE(unit->DFMObject->ReadProblem().find("a binary form that could not be converted"),
            std::string::npos);
  EXPECT_EQ(LogCount("Error ConvertFile: " + unit->DFMFile + ": damaged binary form"), 1);
  ASSERT_EQ(forms.Problems.size(), 1u);
}

TEST_F(DFMUnitListTest, MissingAndUnreadableFormsGiveNoObject) {
  run().FormLoader = &forms;
  TkvPasFile* missing = UnitNaming(dir().path().string() + "/Gone.dfm");
  TkvUnitLoader(*missing).LoadDFMFile();
  EXPECT_EQ(missing->DFMObject, nullptr);
  EXPECT_EQ(LogCount("DFM File Not Found: " + dir().path().string() + "/Gone.dfm"), 1);
  EXPECT_EQ(forms.Problems,
            std::vector<std::string>{dir().path().string() + "/Gone.dfm: DFM File Not Found"});
  TkvPasFile* none = UnitNaming("");
  TkvUnitLoader(*none).LoadDFMFile();
  EXPECT_EQ(LogCount("No Associated DFM File With Unit"), 1);
  // Neither a missing file nor an empty name may leave an entry in the list.
  EXPECT_EQ(forms.Count(), 0u);
  forms.ClearDFMList();
  EXPECT_EQ(forms.Count(), 0u);
}

}  // namespace
}  // namespace korvane
