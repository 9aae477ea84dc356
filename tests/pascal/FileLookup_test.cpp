/*
 * Checks case-blind file lookup against real files in a temporary folder. ResolveExisting corrects
 * a whole path to the spelling on disk, FindFile looks for a bare name in a folder or below it,
 * and both give an empty string for a miss. They draw on folder listings kept by the TkvFileLookup
 * object, so the order of writing, searching and deleting files decides what a test sees.
 * NoteWritten and Clear are what the tests use to make a folder already listed show a newer file.
 */
#include "pascal/source/FileLookup.h"

#include <dirent.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "TestSupport.h"

namespace korvane {
namespace {

namespace fs = std::filesystem;

class FileLookupTest : public ::testing::Test {
 protected:
  test::TempDir dir{"lookup"};
  TkvFileLookup lookup;
  std::string root() const { return dir.path().string() + "/"; }
};

TEST_F(FileLookupTest, ResolvesEveryPartBlindToCase) {
  std::string file = dir.Write("Src/Units/Main.PAS", "x");
  EXPECT_EQ(lookup.ResolveExisting(root() + "src/units/main.pas"), file);
  EXPECT_EQ(lookup.ResolveExisting(root() + "SRC\\UNITS\\MAIN.pas"), file);
  // Each name takes its spelling from disk, but ".." stays in the result: the path is corrected,
  // not shortened.
  EXPECT_EQ(lookup.ResolveExisting(root() + "src/units/../Units/main.pas"),
            root() + "Src/Units/../Units/Main.PAS");
  EXPECT_EQ(lookup.ResolveExisting(root() + "src/units"), "");  // a folder, not a file
  EXPECT_EQ(lookup.ResolveExisting(root() + "src/other/main.pas"), "");
  EXPECT_EQ(lookup.ResolveExisting(""), "");
}

TEST_F(FileLookupTest, TheNameAsWrittenWinsAndListingsSettleTheRest) {
  std::string upper = dir.Write("Dir/UNIT.pas", "x");
  std::string lower = dir.Write("Dir/unit.pas", "x");
  std::string gone = dir.Write("Dir/Gone.pas", "x");
  // Both spellings exist, so this needs a file system that tells case apart; the exact match wins
  // whatever order the folder lists them in.
  EXPECT_EQ(lookup.ResolveExisting(root() + "dir/unit.pas"), lower);
  EXPECT_EQ(lookup.ResolveExisting(root() + "dir/UNIT.pas"), upper);
  EXPECT_EQ(lookup.ResolveExisting(root() + "dir/later.pas"), "");
  // The folder was listed before this file was written: the run sees it
  // once told that it wrote it.
  std::string later = dir.Write("Dir/later.pas", "x");
  EXPECT_EQ(lookup.ResolveExisting(root() + "Dir/later.pas"), "");
  lookup.NoteWritten(later);
  EXPECT_EQ(lookup.ResolveExisting(root() + "Dir/later.pas"), later);
  // A file deleted since its folder was listed is not found; one found
  // stays found for the run.
  fs::remove(gone);
  // Gone.pas is in the listing but was not resolved before its removal, whereas later.pas was,
  // which is why the two answers differ.
  EXPECT_EQ(lookup.ResolveExisting(root() + "dir/gone.pas"), "");
  fs::remove(later);
  EXPECT_EQ(lookup.ResolveExisting(root() + "Dir/later.pas"), later);
}

TEST_F(FileLookupTest, AFileInAFolderMadeAfterItWasSoughtIsFound) {
  EXPECT_EQ(lookup.ResolveExisting(root() + "made/later.pas"), "");
  std::string later = dir.Write("made/later.pas", "x");
  // The earlier miss, when the folder did not exist, must not be kept as the final answer.
  EXPECT_EQ(lookup.ResolveExisting(later), later);
}

TEST_F(FileLookupTest, FindsInTheFolderOrBelowIt) {
  std::string top = dir.Write("Top.inc", "");
  std::string deep = dir.Write("a/b/Deep.inc", "");
  EXPECT_EQ(lookup.FindFile("top.INC", root(), false), top);
  EXPECT_EQ(lookup.FindFile("deep.inc", root(), false), "");
  EXPECT_EQ(lookup.FindFile("deep.inc", root(), true), deep);
  EXPECT_EQ(lookup.FindFile("none.inc", root(), true), "");
  EXPECT_EQ(lookup.FindFile("a", root(), false), "");  // folders are not files
}

TEST_F(FileLookupTest, FirstMatchInListingOrderWinsDepthFirst) {
  dir.Write("Same.pas", "");
  dir.Write("sub/same.pas", "");
  // The walk meets the folder's own file or the sub-folder first, as the
  // folder lists them.
  std::string expected;
  // Listing order differs between file systems, so the expected match is read from the folder
  // itself and not fixed in the test.
  DIR* d = ::opendir(root().c_str());
  while (dirent* e = ::readdir(d)) {
    std::string n = e->d_name;
    if (n == "Same.pas" || n == "sub") {
      expected = n == "sub" ? root() + "sub/same.pas" : root() + "Same.pas";
      break;
    }
  }
  ::closedir(d);
  EXPECT_EQ(lookup.FindFile("SAME.PAS", root(), true), expected);
}

TEST_F(FileLookupTest, LinkLoopsAndUnreadableFoldersEndTheWalk) {
  std::string file = dir.Write("a/x.pas", "");
  fs::create_directory_symlink(dir.path(), dir.path() / "a" / "loop");
  EXPECT_EQ(lookup.FindFile("x.pas", root(), true), file);
  // With no match to stop it, the walk meets a/loop, which leads back to the root, and must still
  // end.
  EXPECT_EQ(lookup.FindFile("nothing.pas", root(), true), "");

  // A new lookup is needed because the first has already listed these folders and could answer
  // from memory.
  TkvFileLookup fresh;
  std::string missing;
  EXPECT_EQ(fresh.FindFile("x.pas", root() + "no/such/", true, &missing), "");
  EXPECT_NE(missing, "");
  if (::geteuid() != 0) {  // root reads every folder anyway
    fs::permissions(dir.path() / "a", fs::perms::none);
    std::string problem;
    EXPECT_EQ(fresh.FindFile("x.pas", root(), true, &problem), "");
    EXPECT_NE(problem, "");
  }
}

TEST_F(FileLookupTest, ListingsAreReadOncePerRun) {
  dir.Write("one.pas", "");
  EXPECT_EQ(lookup.FindFile("two.pas", root(), false), "");
  dir.Write("two.pas", "");
  EXPECT_EQ(lookup.FindFile("two.pas", root(), false), "");
  lookup.Clear();
  EXPECT_EQ(lookup.FindFile("two.pas", root(), false), root() + "two.pas");
}

}  // namespace
}  // namespace korvane
