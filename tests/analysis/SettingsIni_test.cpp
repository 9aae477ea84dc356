/*
 * Writes small ini texts to a temporary folder, loads them through TkvIniFile and checks what
 * comes back, then saves an edited file and compares its bytes. Lookups go by section and key and
 * ignore case. A failed load or save is expected as KvError, while a missing key or bad number
 * quietly yields the caller's default.
 */
#include "analysis/SettingsIni.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "TestSupport.h"
#include "log/KvError.h"

namespace korvane {
namespace {

class IniFileTest : public ::testing::Test {
 protected:
  TkvIniFile LoadText(const std::string& text) {
    TkvIniFile ini;
    ini.Load(dir.Write("t.ini", text));
    return ini;
  }
  test::TempDir dir{"ini"};
};

TEST_F(IniFileTest, ReadsSectionsAndKeysBlindToCaseFirstOneWinning) {
  // A lone CR ends a line just as LF and CRLF do, so Key=other is a line of its own and not part
  // of the comment before it.
  const TkvIniFile ini = LoadText(
      "top=0\r\n[Other]\r;Key=commented\rKey=other\r\n[ process ]\n  Key = first value  \n"
      "no equals sign\nKEY=second\n[PROCESS]\nKey=later section\n");
  EXPECT_TRUE(ini.SectionExists("Process"));
  EXPECT_FALSE(ini.SectionExists("missing"));
  EXPECT_EQ(ini.Read("PROCESS", "key"), "first value");
  EXPECT_EQ(ini.Read("other", "KEY"), "other");
  EXPECT_EQ(ini.Read("PROCESS", "top"), std::nullopt);  // before any section
  EXPECT_EQ(ini.ReadString("PROCESS", "none", "dflt"), "dflt");
}

TEST_F(IniFileTest, IntegersAreDecimalNumbersOrTheDefault) {
  // No valid case has the value 7, so a fallback shows; 99999999999 falls back because it does not
  // fit int32_t.
  const std::vector<std::pair<std::string, int32_t>> cases = {
      {"1", 1}, {" 01 ", 1}, {"+1", 1}, {"-3", -3}, {"2", 2},
      {"", 7},  {"1x", 7},   {"x", 7},  {"0x1", 7}, {"99999999999", 7},
  };
  for (const auto& [value, expected] : cases) {
    const TkvIniFile ini = LoadText("[S]\nN=" + value + "\n");
    EXPECT_EQ(ini.ReadInteger("S", "N", 7), expected) << "value [" << value << "]";
  }
  EXPECT_EQ(LoadText("").ReadInteger("S", "N", 7), 7);
}

TEST_F(IniFileTest, WritingReplacesInPlaceAndAppendsToTheSection) {
  // The replaced key takes the caller's spelling (b becomes B) while [Proc] keeps its own; added
  // goes after z=9, ahead of the blank line.
  TkvIniFile ini = LoadText("[A]\nx=1\n[Proc]\nb=old\n; note\nz=9\n\n[C]\ny=2");
  ini.WriteString("PROC", "B", "new");
  ini.WriteString("PROC", "added", "v");
  ini.WriteString("Fresh", "k", "");
  const std::string path = dir.path().string() + "/out.ini";
  ini.Save(path);
  EXPECT_EQ(test::ReadFileBytes(path),
            "[A]\r\nx=1\r\n[Proc]\r\nB=new\r\n; note\r\nz=9\r\nadded=v\r\n\r\n[C]\r\ny=2\r\n"
            "[Fresh]\r\nk=\r\n");
}

TEST_F(IniFileTest, FilesThatCannotBeReadOrWrittenThrow) {
  TkvIniFile ini;
  EXPECT_THROW(ini.Load(dir.path().string() + "/missing.ini"), KvError);
  EXPECT_THROW(ini.Load(dir.path().string()), KvError);  // a folder
  EXPECT_THROW(ini.Save(dir.path().string() + "/no/such/folder.ini"), KvError);
}

}  // namespace
}  // namespace korvane
