#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "saver/config/UninstallGuard.h"

namespace kv {
namespace {

// Folders as Windows finds them: by any case, through `.` and `..`, and the
// user's temporary folder also by its short name.
class FakeFolders : public FileIdentities {
 public:
  std::optional<FileIdentity> Identify(const std::string& path) override {
    const std::map<std::string, uint64_t> folders = {
        {CanonicalPathText("C:\\Users\\Ada\\AppData\\Local\\Temp"), 1},
        {CanonicalPathText("C:\\Users\\ADAB~1\\AppData\\Local\\Temp"), 1},
        {CanonicalPathText("C:\\Users\\Admin\\AppData\\Local\\Temp"), 2},
        {CanonicalPathText("C:\\kvadv"), 3},
    };
    auto found = folders.find(CanonicalPathText(path));
    if (found == folders.end()) return std::nullopt;
    return FileIdentity{77, found->second};
  }
};

const std::vector<std::string> kTempFolders = {"C:\\Users\\Admin\\AppData\\Local\\Temp\\",
                                               "C:\\Users\\Ada\\AppData\\Local\\Temp"};
const MachinePartFacts kAllHold = {true, true, true};

TEST(UninstallGuard, RequestArguments) {
  using Args = std::vector<std::string>;
  const std::pair<Args, std::optional<uint32_t>> cases[] = {
      {{"4242", "C:\\T\\kvuninstall-4242.lock"}, 4242},
      {{"4294967295", "x"}, 4294967295u},
      {{"0", "C:\\kvadv\\victim.txt"}, std::nullopt},   // no process has id 0
      {{"4294967296", "x"}, std::nullopt},
      {{"-1", "x"}, std::nullopt},
      {{"+5", "x"}, std::nullopt},
      {{"12ab", "x"}, std::nullopt},
      {{"", "x"}, std::nullopt},
      {{"5", ""}, std::nullopt},
      {{"5"}, std::nullopt},
      {{"5", "x", "y"}, std::nullopt},
  };
  for (const auto& [args, pid] : cases) {
    const std::optional<MachinePartRequest> request = ParseMachinePartRequest(args);
    ASSERT_EQ(request.has_value(), pid.has_value()) << (args.empty() ? "" : args[0]);
    if (request) EXPECT_EQ(request->parent, *pid);
  }
}

TEST(UninstallGuard, ActsOnlyForItsOwnUninstallAndItsLock) {
  struct Case {
    const char* name;
    uint32_t pid;
    const char* lock;
    MachinePartFacts facts;
    MachinePartVerdict verdict;
  };
  const Case cases[] = {
      {"the uninstall's own request", 42, "C:\\Users\\Ada\\AppData\\Local\\Temp\\kvuninstall-42.lock", kAllHold,
       MachinePartVerdict::Act},
      {"the approving administrator's own folder", 42, "C:\\Users\\Admin\\AppData\\Local\\Temp\\kvuninstall-42.lock",
       kAllHold, MachinePartVerdict::Act},
      {"the temporary folder by another name", 42, "\"c:\\users\\ADAB~1\\AppData\\.\\Local\\Temp\\KVUNINSTALL-42.LOCK\"",
       kAllHold, MachinePartVerdict::Act},
      {"a wrong process id", 43, "C:\\Users\\Ada\\AppData\\Local\\Temp\\kvuninstall-42.lock",
       {false, false, true}, MachinePartVerdict::NoSuchParent},
      {"another program's process", 43, "C:\\Users\\Ada\\AppData\\Local\\Temp\\kvuninstall-43.lock",
       {true, false, true}, MachinePartVerdict::ParentIsAnotherProgram},
      {"any file as the lock", 42, "C:\\kvadv\\victim.txt", kAllHold, MachinePartVerdict::LockNotNamedForParent},
      {"a lock named for another process", 42, "C:\\Users\\Ada\\AppData\\Local\\Temp\\kvuninstall-420.lock",
       kAllHold, MachinePartVerdict::LockNotNamedForParent},
      {"a lock outside the temporary folder", 42, "C:\\kvadv\\kvuninstall-42.lock", kAllHold,
       MachinePartVerdict::LockOutsideTempFolder},
      {"out of the temporary folder and back", 42,
       "C:\\Users\\Ada\\AppData\\Local\\Temp\\..\\..\\..\\..\\..\\kvadv\\kvuninstall-42.lock", kAllHold,
       MachinePartVerdict::LockOutsideTempFolder},
      {"below the temporary folder", 42, "C:\\Users\\Ada\\AppData\\Local\\Temp\\sub\\kvuninstall-42.lock", kAllHold,
       MachinePartVerdict::LockOutsideTempFolder},
      {"a lock nobody holds", 42, "C:\\Users\\Ada\\AppData\\Local\\Temp\\kvuninstall-42.lock", {true, true, false},
       MachinePartVerdict::LockNotHeld},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FakeFolders folders;
    const MachinePartVerdict verdict = JudgeMachinePart(MachinePartRequest{c.pid, c.lock}, c.facts, kTempFolders,
                                                        folders);
    EXPECT_EQ(verdict, c.verdict);
    // A refusal says so on the standard error and in its exit code.
    if (verdict != MachinePartVerdict::Act) {
      EXPECT_EQ(MachinePartRefusal(verdict).rfind("uninstall refused, nothing deleted: ", 0), 0u);
      EXPECT_EQ(MachinePartRefusedCode(verdict) & 0xFFFF0000u, 0x4B550000u);
      EXPECT_NE(MachinePartRefusedCode(verdict) & 0xFFu, 0u);
    }
  }
  FakeFolders folders;
  EXPECT_EQ(JudgeMachinePart(std::nullopt, kAllHold, kTempFolders, folders), MachinePartVerdict::BadArguments);
}

TEST(UninstallGuard, TheUsersTemporaryFolderByGetTempPathsRule) {
  using Env = std::map<std::string, std::string>;
  const std::pair<Env, const char*> cases[] = {
      {{{"TMP", "C:\\tmp"}, {"TEMP", "C:\\temp"}, {"USERPROFILE", "C:\\Users\\Ada"}}, "C:\\tmp"},
      {{{"TEMP", "C:\\temp"}, {"USERPROFILE", "C:\\Users\\Ada"}}, "C:\\temp"},
      {{{"TMP", ""}, {"TEMP", "C:\\temp"}}, "C:\\temp"},
      {{{"USERPROFILE", "C:\\Users\\Ada"}}, "C:\\Users\\Ada"},
      {{}, "C:\\Windows"},
  };
  for (const auto& [env, folder] : cases) {
    EXPECT_EQ(TempFolderOf(
                  [&env = env](const char* name) -> std::optional<std::string> {
                    auto found = env.find(name);
                    if (found == env.end()) return std::nullopt;
                    return found->second;
                  },
                  "C:\\Windows"),
              folder);
  }
}

}  // namespace
}  // namespace kv
