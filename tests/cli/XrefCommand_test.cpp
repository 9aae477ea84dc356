/*
 * Checks the cross-reference rows that the xref command writes for chosen files of the example
 * project. The fixture builds the options and runs RunXrefCommand in process with captured
 * streams; the TSV output is then cut into cells by RowsFor, and the JSON output is parsed and
 * read by key. Both forms describe a use by its place, its role and the place of its declaration.
 * A file outside the analysis has to end in an error that names it.
 */
#include "cli/XrefCommand.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "SampleAnalysis.h"
#include "TestSupport.h"

namespace korvane {
namespace {

const std::string kExamples = KORVANE_EXAMPLES;

class XrefCommandTest : public test::CoreTest {
 protected:
  XrefOptions Sample(std::vector<std::string> aFiles, const std::string& aFormat = "tsv") {
    XrefOptions x;
    x.analysis = test::SampleAnalysis(dir().path());
    x.files = std::move(aFiles);
    x.format = aFormat;
    return x;
  }
  test::CapturedRun Xref(const XrefOptions& aOptions) {
    return test::CaptureStreams(
        [&](FILE* out, FILE* err) { return RunXrefCommand(aOptions, display(), out, err); });
  }
  // The rows of a TSV output whose TEXT column is `text`, as lists of cells.
  static std::vector<std::vector<std::string>> RowsFor(const std::string& aOut,
                                                       const std::string& aText) {
    std::vector<std::vector<std::string>> rows;
    std::istringstream lines(aOut);
    for (std::string line; std::getline(lines, line);) {
      std::vector<std::string> cells;
      std::istringstream fields(line);
      for (std::string cell; std::getline(fields, cell, '\t');) cells.push_back(cell);
      // getline yields no last cell when a line ends in a tab: "a\tb\t" gives only two. Adding the
      // empty third keeps the column numbers right for rows with a blank last column.
      if (line.back() == '\t') cells.emplace_back();
      // The size test comes first because cells[3] must exist before it is read. The comparison is
      // exact and minds case.
      if (cells.size() > 3 && cells[3] == aText) rows.push_back(cells);
    }
    return rows;
  }
};

// Lines and columns are those of the files on disk: the include file's
// lines do not shift the project's, and its own rows name it.
TEST_F(XrefCommandTest, RowsNameTheFilesAndLinesOnDisk) {
  test::CapturedRun r = Xref(Sample({"Greetings.dpr"}));
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out.substr(0, r.out.find('\n')),
            "FILE\tLINE\tCOL\tTEXT\tROLE\tKIND\tDECLFILE\tDECLLINE\tDECLCOL\tNAME");
  const std::string dpr = kExamples + "/Sample/Greetings.dpr";
  const std::string inc = kExamples + "/Sample/Version.inc";
  auto version = RowsFor(r.out, "SampleVersion");
  // One row for the declaration in the include file and one for the use in the program. Both carry
  // the include file as the place of declaration, yet the name is qualified by the program,
  // Greetings.
  ASSERT_EQ(version.size(), 2u);
  EXPECT_EQ(version[0], (std::vector<std::string>{inc, "4", "3", "SampleVersion", "decl", "Const",
                                                  inc, "4", "3", "Greetings.SampleVersion"}));
  EXPECT_EQ(version[1], (std::vector<std::string>{dpr, "24", "27", "SampleVersion", "ref", "Const",
                                                  inc, "4", "3", "Greetings.SampleVersion"}));
  auto creates = RowsFor(r.out, "Create");
  ASSERT_EQ(creates.size(), 1u);
  EXPECT_EQ(creates[0][1], "22");
  EXPECT_EQ(creates[0][4], "ref");
  // The call is written TGreeter.Create, but the name is that of the class that declares the
  // constructor.
  EXPECT_EQ(creates[0][9], "System.TObject.Create");
}

TEST_F(XrefCommandTest, JsonHoldsTheSameRows) {
  test::CapturedRun r = Xref(Sample({"Greeting.pas"}, "json"));
  ASSERT_EQ(r.status, 0) << r.err;
  nlohmann::json rows = nlohmann::json::parse(r.out);
  ASSERT_TRUE(rows.is_array());
  bool sawIntrinsic = false, sawMember = false;
  for (const auto& row : rows) {
    EXPECT_EQ(row.size(), 10u);
    // A later "Inc" row overwrites the flag, so the last one decides.
    if (row["text"] == "Inc") sawIntrinsic = row["role"] == "intrinsic";
    // The declaration of FCount has the same text, so the role has to be tested as well.
    if (row["text"] == "FCount" && row["role"] == "ref") {
      sawMember = true;
      EXPECT_EQ(row["kind"], "Member");
      EXPECT_EQ(row["declline"], 17);
      EXPECT_EQ(row["name"], "Greeting.TGreeter.FCount");
    }
    // A word without a declaration has null here, not 0 or an empty string; where there is one, as
    // for FCount, it is a number.
    if (row["role"] == "word") EXPECT_TRUE(row["declline"].is_null());
  }
  // The checks inside the loop pass when no row matches, so these flags prove that the rows were
  // there.
  EXPECT_TRUE(sawIntrinsic);
  EXPECT_TRUE(sawMember);
}

TEST_F(XrefCommandTest, AFileTheAnalysisDidNotReachFails) {
  test::CapturedRun r = Xref(Sample({"Nowhere.pas"}));
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("Nowhere.pas: not reached by the analysis"), std::string::npos);
}

}  // namespace
}  // namespace korvane
