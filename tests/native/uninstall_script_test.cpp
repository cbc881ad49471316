#include <gtest/gtest.h>

#include <vector>

#include "saver/config/UninstallScript.h"

namespace kv {
namespace {

std::vector<std::string> Lines(const std::string& script) {
  std::vector<std::string> lines;
  size_t start = 0;
  while (start < script.size()) {
    size_t end = script.find("\r\n", start);
    EXPECT_NE(end, std::string::npos) << "every line ends in CR LF";
    if (end == std::string::npos) break;
    lines.push_back(script.substr(start, end - start));
    start = end + 2;
  }
  return lines;
}

TEST(UninstallScript, ExactLinesDeleteTheProgramThenTheBatchFile) {
  auto script = BuildUninstallScript("C:\\WINDOWS\\SYSTEM\\Kestrano Vexa.scr",
                                     "C:\\TEMP\\KS1A2B.bat");
  ASSERT_TRUE(script.has_value());
  const std::vector<std::string> expected = {
      "@echo off",
      "setlocal DisableDelayedExpansion",
      "set /a kvtries=0",
      ":1",
      "del \"C:\\WINDOWS\\SYSTEM\\Kestrano Vexa.scr\"",
      "If not exist \"C:\\WINDOWS\\SYSTEM\\Kestrano Vexa.scr\" Goto 2",
      "set /a kvtries=kvtries+1",
      "If %kvtries% GEQ 60 Goto 2",
      "ping -n 2 127.0.0.1 >nul",
      "Goto 1",
      ":2",
      "del \"C:\\TEMP\\KS1A2B.bat\"",
  };
  EXPECT_EQ(Lines(*script), expected);
  // No bare LF anywhere: a line break is always CR LF.
  for (size_t i = 0; i < script->size(); ++i) {
    if ((*script)[i] == '\n') {
      EXPECT_EQ((*script)[i - 1], '\r') << "at " << i;
    }
  }
}

TEST(UninstallScript, PercentIsDoubledInBothPaths) {
  // "%TEMP%" must stay a folder name, not become the temporary directory;
  // OEM bytes above 0x7F (0x81 is u-umlaut in code page 437/850) pass as they are.
  auto script = BuildUninstallScript("C:\\a 100% \x81\\%TEMP%\\s.scr", "C:\\t%\\KS1.bat");
  ASSERT_TRUE(script.has_value());
  auto lines = Lines(*script);
  ASSERT_EQ(lines.size(), 12u);
  EXPECT_EQ(lines[4], "del \"C:\\a 100%% \x81\\%%TEMP%%\\s.scr\"");
  EXPECT_EQ(lines[5], "If not exist \"C:\\a 100%% \x81\\%%TEMP%%\\s.scr\" Goto 2");
  EXPECT_EQ(lines[11], "del \"C:\\t%%\\KS1.bat\"");
}

TEST(UninstallScript, WithALockTheTriesBeginOnlyOnceTheLockIsGone) {
  auto script = BuildUninstallScript("C:\\W\\s.scr", "C:\\T\\KS1.bat", "C:\\T\\100% lock.tmp");
  ASSERT_TRUE(script.has_value());
  auto lines = Lines(*script);
  ASSERT_EQ(lines.size(), 17u);
  const std::vector<std::string> wait(lines.begin() + 3, lines.begin() + 9);
  const std::vector<std::string> expected = {
      ":0",
      "del \"C:\\T\\100%% lock.tmp\" 2>nul",
      "If not exist \"C:\\T\\100%% lock.tmp\" Goto 1",
      "ping -n 2 127.0.0.1 >nul",
      "Goto 0",
      ":1",
  };
  EXPECT_EQ(wait, expected);
  EXPECT_EQ(lines[9], "del \"C:\\W\\s.scr\"");
  EXPECT_FALSE(BuildUninstallScript("C:\\W\\s.scr", "C:\\T\\KS1.bat", "C:\\T\\\"&x").has_value());
}

TEST(UninstallScript, RefusesWhatCannotStandBetweenQuotes) {
  const std::string good = "C:\\x\\s.scr";
  const std::string bad[] = {
      "C:\\x\"&del C:\\*\"\\s.scr",  // a quotation mark would end the quoting
      std::string("C:\\x\r\nformat\\s.scr"),
      std::string("C:\\x\n\\s.scr"),
      std::string("C:\\x\x1A\\s.scr"),
      std::string("C:\\x\0y", 6),
      "",
  };
  for (const auto& b : bad) {
    EXPECT_FALSE(BuildUninstallScript(b, good).has_value()) << b;
    EXPECT_FALSE(BuildUninstallScript(good, b).has_value()) << b;
  }
  // Characters that are special to cmd.exe outside quotes are harmless inside.
  EXPECT_TRUE(BuildUninstallScript("C:\\a&b|c<d>e^f!g(h)\\s.scr", good).has_value());
}

TEST(UninstallScript, KeysAndTextsFollowTheLanguage) {
  EXPECT_STREQ(UninstallEntryKey(UiLanguage::German),
               "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Kestrano VEXA neu 2001");
  EXPECT_STREQ(UninstallEntryKey(UiLanguage::English),
               "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Kestrano VEXA new 2001");
  auto de = UninstallConfirmation(UiLanguage::German);
  EXPECT_EQ(de.text, "Wollen Sie den Kestrano VEXA neu 2001 wirklich von ihrem Rechner entfernen?");
  EXPECT_EQ(de.title, "L\xC3\xB6schen einer Datei best\xC3\xA4tigen");
  auto en = UninstallConfirmation(UiLanguage::English);
  EXPECT_EQ(en.text, "Do you really want to remove Kestrano VEXA new 2001 from your computer?");
  EXPECT_EQ(en.title, "Confirmation");
}

}  // namespace
}  // namespace kv
