/*
 * Checks the folder search behind project discovery on a real directory tree. FileSearch walks a
 * folder and adds matching paths to a list; ScanProjectFolder yields the programs and then the
 * packages below a folder. Log lines are caught in a memo hung on the display, so tests can count
 * warnings and traces.
 */
#include "analysis/ProjectDiscovery.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "TestSupport.h"

namespace korvane {
namespace {

namespace fs = std::filesystem;
using Strings = std::vector<std::string>;

class ProjectDiscoveryTest : public test::CoreTest {
 protected:
  void SetUp() override {
    CoreTest::SetUp();
    top = dir().path().string() + "/projects";
    display()->DebugList = &memo;
  }
  // The display must let go of the memo first, because the memo is a member of this fixture.
  void TearDown() override {
    display()->DebugList = nullptr;
    CoreTest::TearDown();
  }
  std::string Write(const std::string& name) { return dir().Write("projects/" + name, ""); }

  std::string top;
  test::MemoLines memo;
};

// A successful scan replaces the old list. Extensions match in any case, X.dpr.bak fails because
// only the end counts, and a folder named like a project is not listed.
TEST_F(ProjectDiscoveryTest, ProgramsComeFirstThenPackages) {
  Write("A.dpr");
  Write("sub/B.DPR");
  Write("sub/Q.DPK");
  Write("P.dpk");
  Write("c.Dpr");
  Write("X.dpr.bak");
  Write("Unit1.pas");
  fs::create_directories(top + "/Folder.dpr");
  Strings list = {"old entry"};
  ScanProjectFolder(top, list, display());
  EXPECT_EQ(list, (Strings{top + "/A.dpr", top + "/c.Dpr", top + "/sub/B.DPR", top + "/P.dpk",
                           top + "/sub/Q.DPK"}));
}

// A plain file is no folder to scan either. In these cases the old entries stay.
TEST_F(ProjectDiscoveryTest, AFolderThatIsNotThereLeavesTheListAlone) {
  const std::string file = Write("A.dpr");
  for (const std::string& path : {top + "/missing", file, std::string()}) {
    Strings list = {"kept"};
    ScanProjectFolder(path, list, display());
    EXPECT_EQ(list, Strings{"kept"}) << path;
  }
}

// With folders included, each gets a trailing slash and its content follows before the next
// sibling. The slash already on the start folder is not doubled.
TEST_F(ProjectDiscoveryTest, FoldersAreListedBeforeTheirEntries) {
  Write("b.txt");
  Write("A/x.pas");
  Write("A/Deep/y");
  Write(".dpr");
  Strings list;
  FileSearch(top + "/", "", list, true, display());
  EXPECT_EQ(list, (Strings{top + "/.dpr", top + "/A/", top + "/A/Deep/", top + "/A/Deep/y",
                           top + "/A/x.pas", top + "/b.txt"}));

  list.clear();
  // std::filesystem sees no extension in a name such as .dpr, so matching by path::extension()
  // would miss this file.
  FileSearch(top, ".DPR", list, false, display());
  EXPECT_EQ(list, Strings{top + "/.dpr"});  // a name that is all extension
}

// Own.dpr is listed once despite the link back to the top, a dead link is dropped, and linked
// files keep the path through the link, not that of their target.
TEST_F(ProjectDiscoveryTest, LinksAreFollowedButLoopsEnd) {
  const std::string outside = dir().Write("outside/Linked.dpr", "");
  Write("sub/Own.dpr");
  fs::create_directory_symlink(top, top + "/sub/loop");
  fs::create_directory_symlink(dir().path() / "outside", top + "/zlink");
  fs::create_symlink(top + "/nowhere.dpr", top + "/Dead.dpr");
  Strings list;
  ScanProjectFolder(top, list, display());
  EXPECT_EQ(list, (Strings{top + "/sub/Own.dpr", top + "/zlink/Linked.dpr"}));
}

TEST_F(ProjectDiscoveryTest, UnreadableFoldersAreLoggedAndPassedOver) {
  Write("A.dpr");
  Strings list = {"kept"};
  FileSearch(top + "/missing", ".dpr", list, false, display());
  EXPECT_EQ(list, Strings{"kept"});
  EXPECT_EQ(memo.Count("Warning", "FileSearch: Cannot Read Folder [" + top + "/missing] "), 1);

  if (::geteuid() != 0) {  // root reads every folder anyway
    Write("locked/B.dpr");
    Write("later/C.dpr");
    fs::permissions(top + "/locked", fs::perms::none);
    list.clear();
    FileSearch(top, ".dpr", list, false, display());
    // Access is restored before the checks, so the folder can be removed afterwards whatever their
    // result.
    fs::permissions(top + "/locked", fs::perms::owner_all);
    EXPECT_EQ(list, (Strings{top + "/A.dpr", top + "/later/C.dpr"}));
    EXPECT_EQ(memo.Count("Warning", "FileSearch: Cannot Read Folder [" + top + "/locked] "), 1);
  }
}

// No trace appears until the debug level is set, then one per folder visited. The list is shown by
// its type name, not its entries.
TEST_F(ProjectDiscoveryTest, EachFolderIsTracedAtDebugLevel) {
  Write("sub/A.dpr");
  Strings list;
  FileSearch(top, ".DPR", list, true, display());
  EXPECT_EQ(memo.Count("Debug", "FileSearch: "), 0);

  display()->SetDebugMode(static_cast<int>(DISPLAY_TYPE::dsDebug));
  FileSearch(top, ".DPR", list, true, display());
  const std::string rest = "] [ext=.DPR] [lbx=std::vector<std::string>] [includeDir=1]";
  EXPECT_EQ(memo.Count("Debug", "FileSearch: [dirName=" + top + rest), 1);
  EXPECT_EQ(memo.Count("Debug", "FileSearch: [dirName=" + top + "/sub" + rest), 1);
}

}  // namespace
}  // namespace korvane
