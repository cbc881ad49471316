#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "saver/config/FileNaming.h"

namespace kv {
namespace {

// A small file system as Windows shows it: each file under its long and
// short name, found in any case and through `.` and `..` (Windows
// normalises a path before it opens it).
class FakeFiles : public FileIdentities {
 public:
  FakeFiles(std::initializer_list<std::pair<std::string, uint64_t>> names) : names_(names) {}
  std::optional<FileIdentity> Identify(const std::string& path) override {
    const std::string wanted = CanonicalPathText(path);
    for (const auto& [name, index] : names_) {
      if (!wanted.empty() && CanonicalPathText(name) == wanted) return FileIdentity{0x1234, index};
    }
    return std::nullopt;
  }

 private:
  std::vector<std::pair<std::string, uint64_t>> names_;
};

const char kProgram[] = "C:\\Users\\Ada\\AppData\\Local\\Programs\\Kestrano Vexa\\Kestrano Vexa new 2001.scr";

FakeFiles Disk() {
  return FakeFiles{
      {kProgram, 7},
      {"C:\\Users\\Ada\\AppData\\Local\\Programs\\KESTRA~1\\KESTRA~1.SCR", 7},
      {"C:\\Windows\\system32\\Kestrano Vexa new 2001.scr", 8},
      {"C:\\Windows\\system32\\KESTRA~1.SCR", 8},
      {"C:\\Windows\\system32\\Mystify.scr", 9},
      {"C:\\kvu\\Kestrano.exe", 10},
  };
}

TEST(FileNaming, CanonicalTexts) {
  const std::pair<const char*, const char*> cases[] = {
      {"C:\\a\\b.scr", "C:\\A\\B.SCR"},
      {"  \"c:/a/b.scr\"  ", "C:\\A\\B.SCR"},
      {"C:\\a\\.\\b.scr", "C:\\A\\B.SCR"},
      {"C:\\a\\x\\..\\b.scr", "C:\\A\\B.SCR"},
      {"C:\\..\\..\\a\\b.scr", "C:\\A\\B.SCR"},           // never above the root
      {"C:\\a\\\\b.scr", "C:\\A\\B.SCR"},
      {"C:\\a\\b.scr. . ", "C:\\A\\B.SCR"},               // trailing dots and blanks go
      {"\\\\?\\C:\\a\\b.scr", "C:\\A\\B.SCR"},
      {"\\\\server\\share\\a\\..\\b.scr", "\\\\SERVER\\SHARE\\B.SCR"},
      {"\\\\?\\UNC\\server\\share\\b.scr", "\\\\SERVER\\SHARE\\B.SCR"},
      {"C:\\J\xC3\xBCrgen\\b.scr", "C:\\J\xC3\xBCRGEN\\B.SCR"},  // beyond ASCII as it is
      {"b.scr", ""},
      {"C:b.scr", ""},
      {"\\\\server", ""},
      {"", ""},
  };
  for (const auto& [in, out] : cases) EXPECT_EQ(CanonicalPathText(in), out) << in;
}

TEST(FileNaming, SameFileByIdentityOrText) {
  const std::pair<const char*, bool> cases[] = {
      {kProgram, true},
      {"C:\\Users\\Ada\\AppData\\Local\\Programs\\KESTRA~1\\KESTRA~1.SCR", true},     // short form
      {"c:\\users\\ada\\appdata\\local\\programs\\kestrano vexa\\KESTRANO VEXA NEW 2001.SCR", true},
      {"\"C:\\Users\\Ada\\AppData\\Local\\Programs\\.\\Kestrano Vexa\\Kestrano Vexa new 2001.scr\"", true},
      {"C:\\Windows\\system32\\Kestrano Vexa new 2001.scr", false},                    // the other install
      {"C:\\Windows\\system32\\KESTRA~1.SCR", false},
      {"C:\\Users\\Ada\\AppData\\Local\\Programs\\Kestrano Vexa\\gone.scr", false},
      {"", false},
  };
  for (const auto& [other, same] : cases) {
    FakeFiles files = Disk();
    EXPECT_EQ(NamesSameFile(other, kProgram, files), same) << other;
  }
  // A file that is not there (any more) is compared by its canonical text.
  FakeFiles empty{};
  EXPECT_TRUE(NamesSameFile("c:\\x\\.\\y.scr", "C:\\X\\Y.SCR", empty));
  EXPECT_FALSE(NamesSameFile("C:\\x\\y.scr", "C:\\x\\z.scr", empty));
}

TEST(FileNaming, ProgramCandidatesFollowCreateProcess) {
  using V = std::vector<std::string>;
  EXPECT_EQ(CommandLineProgramCandidates("\"C:\\a b\\s.scr\" /U"), V{"C:\\a b\\s.scr"});
  EXPECT_EQ(CommandLineProgramCandidates("\"C:\\a b\\prog\" /U"), V{"C:\\a b\\prog.exe"});
  EXPECT_EQ(CommandLineProgramCandidates("  C:\\Program Files\\sub dir\\s.scr /U"),
            (V{"C:\\Program.exe", "C:\\Program Files\\sub.exe", "C:\\Program Files\\sub dir\\s.scr",
               "C:\\Program Files\\sub dir\\s.scr /U.exe"}));  // "/U" is a last component
  EXPECT_EQ(CommandLineProgramCandidates("C:\\s.scr"), V{"C:\\s.scr"});
  EXPECT_EQ(CommandLineProgramCandidates("   "), V{});
}

TEST(FileNaming, UninstallCommandsThatRunTheProgram) {
  const std::string system = "C:\\Windows\\system32\\Kestrano Vexa new 2001.scr";
  const std::pair<const char*, bool> cases[] = {
      {"\"C:\\Windows\\system32\\Kestrano Vexa new 2001.scr\" /U", true},
      {"C:\\Windows\\system32\\Kestrano Vexa new 2001.scr /U", true},                 // unquoted
      {"\"C:\\Windows\\.\\system32\\Kestrano Vexa new 2001.scr\" /U", true},
      {"C:\\WINDOWS\\SYSTEM32\\KESTRA~1.SCR /U", true},
      {"\"C:\\Users\\Ada\\AppData\\Local\\Programs\\Kestrano Vexa\\Kestrano Vexa new 2001.scr\" /U", false},
      {"\"C:\\Windows\\system32\\Mystify.scr\" /U", false},
      {"", false},
  };
  for (const auto& [command, runs] : cases) {
    FakeFiles files = Disk();
    EXPECT_EQ(CommandRunsFile(command, system, files), runs) << command;
  }
  // Unquoted, a program on the way is what CreateProcess starts instead.
  FakeFiles files = Disk();
  EXPECT_FALSE(CommandRunsFile("C:\\kvu\\Kestrano Vexa.scr /U", "C:\\kvu\\Kestrano Vexa.scr", files));
  // A command whose program is gone is judged by its text.
  FakeFiles empty{};
  EXPECT_TRUE(CommandRunsFile("C:\\gone\\K V.scr /U", "c:\\GONE\\k v.scr", empty));
}

TEST(FileNaming, FilesNamedByInstallArgumentsAndTheScreenSaverSetting) {
  EXPECT_EQ(FileOfInstallArguments("desk.cpl,InstallScreenSaver C:\\a b\\K V.scr"), "C:\\a b\\K V.scr");
  EXPECT_EQ(FileOfInstallArguments(" desk.cpl,InstallScreenSaver  \"C:\\a b\\K V.scr\""), "C:\\a b\\K V.scr");
  EXPECT_EQ(FileOfInstallArguments("desk.cpl,InstallScreenSaver"), "");
  const std::string system = "C:\\Windows\\system32";
  EXPECT_EQ(FileOfScreenSaverSetting("KESTRA~1.SCR", system), "C:\\Windows\\system32\\KESTRA~1.SCR");
  EXPECT_EQ(FileOfScreenSaverSetting("C:\\x\\K.scr", system), "C:\\x\\K.scr");
  EXPECT_EQ(FileOfScreenSaverSetting("\"C:\\x y\\K.scr\"", system), "C:\\x y\\K.scr");
  EXPECT_EQ(FileOfScreenSaverSetting("", system), "");
}

}  // namespace
}  // namespace kv
