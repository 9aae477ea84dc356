#include "forms/DFMUnitList.h"

#include <gtest/gtest.h>

#include "FormTestSupport.h"
#include "pascal/load/UnitLoader.h"
#include "pascal/run/Run.h"
#include "pascal/source/PasFile.h"

namespace korvane {
namespace {

class DFMUnitListTest : public test::FormTest {
 protected:
  TkvPasFile* UnitNaming(const std::string& dfm) {
    TkvPasFile* unit = TkvPasFile::Create(run(), "", display());
    unit->FTempDir = dir().path().string();
    unit->DFMFile = dfm;
    return unit;
  }
};

TEST_F(DFMUnitListTest, UnitsLoadTheirFormOnceThroughTheHook) {
  std::string path = dir().Write("src/Main.dfm", "object Main: TMain\nend\n");
  std::string named = dir().path().string() + "/src/Main.DFM";  // as a unit derives it
  TkvPasFile* a = UnitNaming(named);
  TkvPasFile* b = UnitNaming(named);
  display()->SetDebugMode(4);
  TkvUnitLoader(*a).LoadDFMFile();
  EXPECT_EQ(a->DFMObject, nullptr);  // no hook, no form
  run().FormLoader = &forms;
  TkvUnitLoader(*a).LoadDFMFile();
  TkvUnitLoader(*b).LoadDFMFile();
  ASSERT_NE(a->DFMObject, nullptr);
  EXPECT_EQ(b->DFMObject, a->DFMObject);
  EXPECT_EQ(forms.Count(), 1u);
  EXPECT_EQ(a->DFMObject->OriginalFilePath, named);
  EXPECT_EQ(a->DFMObject->FileName, path);  // no converter: the form itself is read
  EXPECT_EQ(a->DFMObject->MainObject->Name(), "Main");
  EXPECT_EQ(LogCount("Convert Application Not Found!"), 2);
  EXPECT_EQ(LogCount("Found in DFMUnitList"), 1);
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
  EXPECT_EQ(forms.Count(), 0u);
  forms.ClearDFMList();
  EXPECT_EQ(forms.Count(), 0u);
}

}  // namespace
}  // namespace korvane
