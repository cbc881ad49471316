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

TEST(UninstallScript, ExactLinesWaitDeleteThenTakeTheFolderAndItself) {
  const std::vector<std::string> expected = {
      "@echo off",
      "setlocal EnableExtensions EnableDelayedExpansion",
      "set /a kvtries=0",
      ":0",
      "If not exist \"!KV_UNINSTALL_LOCK!\" Goto 1",
      "ping -n 2 127.0.0.1 >nul",
      "Goto 0",
      ":1",
      "del \"!KV_UNINSTALL_PROGRAM!\"",
      "If not exist \"!KV_UNINSTALL_PROGRAM!\" Goto 2",
      "set /a kvtries=kvtries+1",
      "If %kvtries% GEQ 60 Goto 2",
      "ping -n 2 127.0.0.1 >nul",
      "Goto 1",
      ":2",
      "rd \"!KV_UNINSTALL_FOLDER!\" 2>nul",
      "del \"!KV_UNINSTALL_BATCH!\"",
  };
  const std::string script = BuildUninstallScript(true, true);
  EXPECT_EQ(Lines(script), expected);
  for (size_t i = 0; i < script.size(); ++i) {
    if (script[i] == '\n') {
      EXPECT_EQ(script[i - 1], '\r') << "a bare LF at " << i;
    }
    EXPECT_LT(static_cast<unsigned char>(script[i]), 0x80) << "not ASCII at " << i;
  }
  // Without a lock the tries begin at once; without a folder none is taken,
  // and the lock is never deleted by the batch file (only waited for).
  std::vector<std::string> bare = Lines(BuildUninstallScript(false, false));
  std::vector<std::string> expectedBare(expected.begin(), expected.begin() + 3);
  expectedBare.insert(expectedBare.end(), expected.begin() + 7, expected.begin() + 15);
  expectedBare.push_back(expected.back());
  EXPECT_EQ(bare, expectedBare);
}

TEST(UninstallScript, PathsTravelVerbatimInTheEnvironment) {
  // Text that cmd.exe would read as syntax if it were in the batch file.
  const UninstallScriptPaths paths = {"C:\\kv \xC3\xBC 100%\\%TEMP% a&b^c\\K V.scr", "C:\\T\\kvuninstall-7.lock",
                                      "", "C:\\T\\KS1A2B.bat"};
  const std::vector<std::pair<std::string, std::string>> expected = {
      {"KV_UNINSTALL_PROGRAM", paths.program},
      {"KV_UNINSTALL_LOCK", paths.lock},
      {"KV_UNINSTALL_FOLDER", ""},
      {"KV_UNINSTALL_BATCH", paths.batch},
  };
  EXPECT_EQ(UninstallScriptEnvironment(paths), expected);
}

TEST(UninstallScript, PathsTheBatchFileCanTake) {
  const std::string a259(259 - 3, 'a'), a260(260 - 3, 'a');
  std::string u259 = "C:\\";  // 259 characters, 515 bytes: Windows counts characters
  for (int i = 0; i < 256; ++i) u259 += "\xC3\xBC";
  const std::pair<std::string, BatchPathProblem> cases[] = {
      {"C:\\" + a259, BatchPathProblem::None},
      {"C:\\" + a260, BatchPathProblem::TooLong},
      {u259, BatchPathProblem::None},
      {"C:\\" + std::string(254, 'a') + "\xF0\x9F\x9A\x82", BatchPathProblem::None},   // 257 + 2 units
      {"C:\\" + std::string(255, 'a') + "\xF0\x9F\x9A\x82", BatchPathProblem::TooLong},
      {"C:\\kv 100% a&b^c (x)\\s.scr", BatchPathProblem::None},
      {"C:\\J\xC3\xBCrgen \xC3\x86r\xC3\xB8\\s.scr", BatchPathProblem::None},
      {"C:\\kv \xE6\xBC\xA2\xE5\xAD\x97\\s.scr", BatchPathProblem::None},
      {"C:\\a!b\\s.scr", BatchPathProblem::Character},
      {"C:\\a\"&del C:\\*\\s.scr", BatchPathProblem::Character},
      {"C:\\a\r\nformat\\s.scr", BatchPathProblem::Character},
      {std::string("C:\\a\x1A.scr"), BatchPathProblem::Character},
      {"", BatchPathProblem::Empty},
  };
  for (const auto& [path, problem] : cases) EXPECT_EQ(CheckBatchPath(path), problem) << path;
}

TEST(UninstallScript, LaunchByFullPathFromTheBatchFolderWithoutWindow) {
  struct Case {
    const char* system;
    const char* batch;
    bool launches;
    const char* commandLine;
    const char* folder;
  };
  const Case cases[] = {
      {"C:\\Windows\\system32", "C:\\Users\\Ada\\AppData\\Local\\Temp\\KS1A2B.bat", true,
       "\"C:\\Windows\\system32\\cmd.exe\" /d /e:on /c .\\KS1A2B.bat", "C:\\Users\\Ada\\AppData\\Local\\Temp"},
      // The folder's name never reaches the command line.
      {"C:\\Windows\\system32\\", "C:\\Users\\100% a&b\\Temp\\KS1.bat", true,
       "\"C:\\Windows\\system32\\cmd.exe\" /d /e:on /c .\\KS1.bat", "C:\\Users\\100% a&b\\Temp"},
      {"C:\\Windows\\system32", "C:\\KS1.bat", true, "\"C:\\Windows\\system32\\cmd.exe\" /d /e:on /c .\\KS1.bat", "C:\\"},
      {"C:\\Windows\\system32", "C:\\T\\KS1 & x.bat", false, "", ""},
      {"C:\\Windows\\system32", "C:\\T\\KS1.bat\" & x", false, "", ""},
      {"C:\\Windows\\system32", "C:\\T\\..bat", false, "", ""},
      {"C:\\Windows\\system32", "C:\\T\\", false, "", ""},
      {"C:\\Windows\\system32", "KS1.bat", false, "", ""},
      {"", "C:\\T\\KS1.bat", false, "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.batch);
    const std::optional<BatchLaunch> launch = UninstallBatchLaunch(c.system, c.batch);
    ASSERT_EQ(launch.has_value(), c.launches);
    if (!launch) continue;
    EXPECT_EQ(launch->application, "C:\\Windows\\system32\\cmd.exe");
    EXPECT_EQ(launch->commandLine, c.commandLine);
    EXPECT_EQ(launch->currentFolder, c.folder);
    EXPECT_TRUE(launch->consoleWithoutWindow);
  }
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
