#include "pascal/load/PreReader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "TestSupport.h"
#include "pascal/model/PasObjects.h"
#include "pascal/run/Run.h"
#include "pascal/source/PasFile.h"

namespace korvane {
namespace {

class PreReaderTest : public test::CoreTest {
 protected:
  // What a program in the temp folder gives the units it loads.
  TkvLoadSettings SettingsOf(const TkvPasFile& parent) {
    TkvPasUses entry(nullptr, nullptr);
    entry.IsLibrary = true;
    return TkvLoadSettings::ForEntry(parent, entry);
  }
};

TEST_F(PreReaderTest, AFileReadAheadIsHandedOverOnlyWithTheSettingsItWasReadWith) {
  TkvPasFile* program = ParseProject("P.dpr", "program P;\nbegin\nend.\n");
  const std::string unit =
      dir().Write("lib/A.pas",
                  "unit A;\n{$DEFINE X}\ninterface\nuses B;\n{$IFDEF X}const C = 1;{$ENDIF}\n"
                  "implementation\nend.\n");
  const TkvLoadSettings settings = SettingsOf(*program);
  TkvLoadSettings other = settings;
  other.loadInclude = !other.loadInclude;
  // What kind of file it is changes nothing a worker does: the file is
  // handed over as the kind asked for.
  TkvLoadSettings otherKind = settings;
  otherKind.isLibraryFile = false;
  otherKind.isSystemFile = true;
  struct Case {
    const char* name;
    const TkvLoadSettings& asked;
    bool handedOver;
  };
  for (const Case& c : {Case{"same settings", settings, true}, Case{"other settings", other, false},
                        Case{"another kind of file", otherKind, true}}) {
    TkvPreReader reader(run(), 1);
    reader.Request(unit, settings, nullptr);
    reader.WaitUntilIdle();
    std::unique_ptr<TkvPasFile> file = reader.Take(unit, c.asked);
    ASSERT_EQ(file != nullptr, c.handedOver) << c.name;
    if (!file) continue;
    // Loaded and through its directive pass, holding back what it logged.
    ASSERT_NE(file->ReadAhead(), nullptr);
    EXPECT_TRUE(file->ReadAhead()->directivesRead);
    EXPECT_FALSE(file->ReadAhead()->entries.empty());
    // And its head read: the sections outlined and the interface's
    // declarations parsed, the uses entry left for the analysis to look for.
    const TkvUnitHead& head = file->ReadAhead()->head;
    EXPECT_TRUE(head.error.empty()) << head.error;
    ASSERT_TRUE(head.unit && file->FInterface && file->FImplementation);
    EXPECT_TRUE(head.unit->IsWord("unit"));
    TkvPasToken* constant = test::FindToken(file.get(), "const");
    ASSERT_TRUE(constant);
    EXPECT_EQ(constant->Owner(), file->FInterface->token);
    ASSERT_EQ(file->FInterface->ConstList.Count(), 1u);
    EXPECT_EQ(file->FInterface->ConstList[0]->Name(), "C");
    ASSERT_EQ(file->FInterface->UsesList.Count(), 1u);
    EXPECT_TRUE(std::any_of(file->ReadAhead()->entries.begin(), file->ReadAhead()->entries.end(),
                            [&](const auto& e) {
                              return e.kind == TkvReadAhead::Kind::LocateUses &&
                                     e.uses == file->FInterface->UsesList[0];
                            }));
    EXPECT_EQ(file->FileName, unit);
    EXPECT_EQ(file->IsLibraryFile, c.asked.isLibraryFile) << c.name;
    EXPECT_EQ(file->IsSystemFile, c.asked.isSystemFile) << c.name;
    // Taken once only.
    EXPECT_EQ(reader.Take(unit, settings), nullptr);
  }
  // Never asked for: read in place.
  TkvPreReader reader(run(), 1);
  EXPECT_EQ(reader.Take(unit, settings), nullptr);
}

// The units a unit read ahead uses are read too, before the analysis has
// looked for them: the workers keep ahead of it through a chain of uses.
TEST_F(PreReaderTest, AWorkerReadsTheUnitsAUnitItReadsUses) {
  TkvPasFile* program =
      ParseProject("P.dpr", "program P;\nbegin\nend.\n", [](TkvPasFile& f) { f.FFullScan = true; });
  const std::string a =
      dir().Write("lib/A.pas", "unit A;\ninterface\nuses B;\nimplementation\nend.\n");
  const std::string b = dir().Write("lib/B.pas", "unit B;\ninterface\nimplementation\nend.\n");
  run().SetJobs(2);
  TkvPreReader& reader = *run().PreReader();
  const TkvLoadSettings settings = SettingsOf(*program);
  reader.Request(a, settings, nullptr);
  reader.WaitUntilIdle();
  EXPECT_NE(reader.Take(a, settings), nullptr);
  EXPECT_NE(reader.Take(b, settings), nullptr);
  // A unit the analysis has taken is not read again when a later clause
  // names it.
  reader.Request(a, settings, nullptr);
  reader.WaitUntilIdle();
  EXPECT_EQ(reader.Take(a, settings), nullptr);
}

TEST_F(PreReaderTest, AHaltedRunReadsNothingAheadAndStopsItsWorkers) {
  TkvPasFile* program = ParseProject("P.dpr", "program P;\nbegin\nend.\n");
  const std::string unit = dir().Write("lib/A.pas", "unit A;\ninterface\nimplementation\nend.\n");
  run().GlobalHalt = true;
  TkvPreReader reader(run(), 2);
  reader.Request(unit, SettingsOf(*program), nullptr);
  // Whether a worker began it or not, nothing read is handed over.
  EXPECT_EQ(reader.Take(unit, SettingsOf(*program)), nullptr);
}

}  // namespace
}  // namespace korvane
