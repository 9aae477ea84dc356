/*
 * Checks that the state of a parse lives in its run object: the files, missing units and halt flag
 * of one run do not show in another, and a cleared run can be used again. TkvPasFile::Create ties
 * a file to the run it is given, and halting that file halts that run.
 */
#include <gtest/gtest.h>

#include "TestSupport.h"
#include "pascal/model/PasObjects.h"
#include "pascal/run/Run.h"
#include "pascal/source/PasFile.h"

namespace korvane {
namespace {

using RunTest = test::CoreTest;

TEST_F(RunTest, TwoRunsKeepTheirFilesRecordsAndHaltApart) {
  const std::string unit = dir().Write("A.pas",
                                       "unit A;\ninterface\nuses Missing;\n"
                                       "implementation\nend.\n");
  TkvRun other;
  TkvPasFile* mine = TkvPasFile::Create(run(), unit, display());
  // Following the uses clause is what puts the absent unit Missing on this run's list of missing
  // units.
  mine->FLoadUses = true;
  mine->LoadFile(unit);
  mine->Parse();
  TkvPasFile* theirs = TkvPasFile::Create(other, "", display());

  EXPECT_EQ(&mine->Run(), &run());
  EXPECT_EQ(&theirs->Run(), &other);
  ASSERT_EQ(run().GlobalUnitList.size(), 1u);
  ASSERT_EQ(other.GlobalUnitList.size(), 1u);
  EXPECT_EQ(run().GlobalMissUnitList.size(), 1u);
  EXPECT_TRUE(other.GlobalMissUnitList.empty());
  EXPECT_EQ(other.FirstFileWithPath(unit), nullptr);

  theirs->Halt();
  EXPECT_TRUE(other.IsHalted());
  EXPECT_FALSE(run().IsHalted());
  EXPECT_FALSE(mine->IsHalted());
}

TEST_F(RunTest, ANewRunAfterClearingGetsItsPlaceholdersAgain) {
  TkvPasFile::Create(run(), "", display());
  ASSERT_NE(run().SystemInternalType, nullptr);
  ASSERT_NE(run().SystemWordType, nullptr);

  run().InitGlobals();
  run().ClearUnitList();
  EXPECT_FALSE(run().UnitListCreated);

  // Creating a file, even with an empty path, fills in the placeholder types again once the list
  // is cleared.
  TkvPasFile::Create(run(), "", display());
  ASSERT_NE(run().SystemInternalType, nullptr);
  EXPECT_EQ(run().SystemInternalType->FName, "System.Internal");
  ASSERT_NE(run().SystemWordType, nullptr);
  EXPECT_EQ(run().SystemWordType->FName, "System.Word");
  ASSERT_NE(run().GlobalUndefList, nullptr);
}

}  // namespace
}  // namespace korvane
