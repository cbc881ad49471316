#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "saver/config/UninstallGuard.h"
#include "saver/config/UninstallSteps.h"

namespace kv {
namespace {

// Records the order of the steps and answers each as the case says.
struct FakeActions : UninstallActions {
  FileHolder holder = FileHolder::None;
  BatchPathProblem why = BatchPathProblem::None;
  StepResult entry = StepResult::Done, file = StepResult::Done, startMenu = StepResult::Done,
             screenSaver = StepResult::NothingThere, settings = StepResult::Done;
  bool folder = false, startMenuNamesFile = false;
  std::string otherInstall;
  std::vector<std::string> calls;
  FileHolder CheckProgramFile() override { return calls.push_back("check"), holder; }
  BatchPathProblem UnreachableBecause() override { return why; }
  StepResult RemoveEntry() override { return calls.push_back("entry"), entry; }
  StepResult ScheduleFileDeletion() override { return calls.push_back("file"), file; }
  bool FolderGoesWithFile() override { return folder; }
  StepResult RemoveStartMenuEntry() override { return calls.push_back("startmenu"), startMenu; }
  bool StartMenuEntryNamesFile() override { return startMenuNamesFile; }
  StepResult RemoveScreenSaverSetting() override { return calls.push_back("screensaver"), screenSaver; }
  std::string OtherInstall() override { return otherInstall; }
  StepResult RemoveSettings() override { return calls.push_back("settings"), settings; }
};

struct StepCase {
  const char* name;
  FileHolder holder;
  StepResult entry, file;
  std::vector<std::string> calls;
  bool settingsGo;
  const char* reportHas;     // a sentence the closing message must hold
  const char* reportLacks;   // and one it must not
  BatchPathProblem why = BatchPathProblem::None;
  bool folder = false;
  bool startMenuNamesFile = false;
  StepResult screenSaver = StepResult::NothingThere;
  const char* otherInstall = "";
};

const std::vector<std::string> kAllSteps = {"check", "entry", "file", "startmenu", "screensaver", "settings"};

const StepCase kCases[] = {
    {"all goes", FileHolder::None, StepResult::Done, StepResult::Done, kAllSteps, true,
     "Removed: the entry in the list of installed programs, the Start-menu entry, your settings.", "kept"},
    {"no entry to remove", FileHolder::None, StepResult::NothingThere, StepResult::Done, kAllSteps, true,
     "The program file is deleted as soon as this message is closed", "kept"},
    {"a per-user install's folder goes when empty", FileHolder::None, StepResult::Done, StepResult::Done, kAllSteps,
     true, "The program file, and then its empty folder, are deleted", "kept", BatchPathProblem::None, true},
    {"the screen saver setting named it", FileHolder::None, StepResult::Done, StepResult::Done, kAllSteps, true,
     "the Start-menu entry, its choice as your screen saver, your settings.\n"
     "The program file is deleted as soon as this message is closed.\n"
     "Windows shows no screen saver until you choose another one",
     "kept", BatchPathProblem::None, false, false, StepResult::Done},
    {"another install remains", FileHolder::None, StepResult::Done, StepResult::Done,
     {"check", "entry", "file", "startmenu", "screensaver"}, false,
     "Your settings were kept for the other installation:\nC:\\Windows\\system32\\K.scr", "Removed: the entry in the "
     "list of installed programs, the Start-menu entry, your settings", BatchPathProblem::None, false, false,
     StepResult::NothingThere, "C:\\Windows\\system32\\K.scr"},
    {"a show runs from the file", FileHolder::RunningCopy, StepResult::Done, StepResult::Done, {"check"}, false,
     "Nothing was removed: Kestrano VEXA new 2001 is running from its program file", "Removed:"},
    {"held open by another program", FileHolder::OpenElsewhere, StepResult::Done, StepResult::Done, {"check"},
     false, "another program has the program file open", "Removed:"},
    {"not this user's to delete", FileHolder::AccessDenied, StepResult::Done, StepResult::Done, {"check"}, false,
     "does not let this user delete", "Removed:"},
    {"entry refused", FileHolder::None, StepResult::Failed, StepResult::Done, {"check", "entry"}, false,
     "could not be removed; the program file stays", "deleted as soon as"},
    {"file deletion cannot start", FileHolder::None, StepResult::Done, StepResult::Failed,
     {"check", "entry", "file"}, false, "Your settings were kept because the program is still there.",
     "Start-menu"},
    {"the Start-menu entry stays with the file it chooses", FileHolder::Unreachable, StepResult::Done,
     StepResult::Done, {"check", "entry"}, false,
     "The Start-menu entry stays because it chooses the program file, which stays.", "Removed: the Start-menu",
     BatchPathProblem::TooLong, false, true},
    {"path too long for the interpreter", FileHolder::Unreachable, StepResult::Done, StepResult::Done,
     {"check", "entry"}, false, "its path is longer than the 259 characters", "your settings.",
     BatchPathProblem::TooLong},
    {"a character the interpreter does not take", FileHolder::Unreachable, StepResult::Done, StepResult::Done,
     {"check", "entry"}, false, "its path holds a character (! or \")", "Start-menu", BatchPathProblem::Character},
};

TEST(UninstallSteps, OrderAndReportForEachOutcome) {
  for (const StepCase& c : kCases) {
    SCOPED_TRACE(c.name);
    FakeActions actions;
    actions.holder = c.holder;
    actions.why = c.why;
    actions.entry = c.entry;
    actions.file = c.file;
    actions.folder = c.folder;
    actions.startMenuNamesFile = c.startMenuNamesFile;
    actions.screenSaver = c.screenSaver;
    actions.otherInstall = c.otherInstall;
    UninstallOutcome outcome;
    RunMachineSteps(actions, outcome);
    RunUserSteps(actions, outcome);
    EXPECT_EQ(actions.calls, c.calls);
    EXPECT_EQ(outcome.settings == StepResult::Done, c.settingsGo);
    const MessageText report = UninstallReport(UiLanguage::English, outcome, "C:\\x\\K.scr");
    EXPECT_NE(report.text.find(c.reportHas), std::string::npos) << report.text;
    EXPECT_EQ(report.text.find(c.reportLacks), std::string::npos) << report.text;
    // The file is always named, so the user can find it.
    EXPECT_NE(report.text.find("C:\\x\\K.scr"), std::string::npos);
  }
}

TEST(UninstallSteps, RefusedElevationKeepsEverythingAndSaysSo) {
  for (bool refused : {true, false}) {
    FakeActions actions;
    UninstallOutcome outcome;
    (refused ? outcome.elevationRefused : outcome.elevationFailed) = true;
    RunUserSteps(actions, outcome);
    EXPECT_TRUE(actions.calls.empty());
    for (UiLanguage language : {UiLanguage::English, UiLanguage::German}) {
      const std::string text = UninstallReport(language, outcome, "C:\\x\\K.scr").text;
      EXPECT_NE(text.find(language == UiLanguage::English ? "Nothing was removed" : "Es wurde nichts entfernt"),
                std::string::npos)
          << text;
    }
  }
}

TEST(UninstallSteps, OutcomeCrossesTheExitCodeIntact) {
  UninstallOutcome outcome;
  outcome.holder = FileHolder::Unreachable;
  outcome.unreachable = BatchPathProblem::Character;
  outcome.entry = StepResult::NothingThere;
  outcome.file = StepResult::Failed;
  EXPECT_EQ(DecodeOutcome(EncodeOutcome(outcome)), outcome);
  // A copy that crashed, ended early or refused reports no outcome.
  for (uint32_t code : {0u, 1u, 0xC0000005u, 0x4B560005u, 0x4B564000u, 0x4B550001u})
    EXPECT_TRUE(DecodeOutcome(code).elevationFailed) << code;
}

// --- Who the elevated part acts for.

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
    if (request) {
      EXPECT_EQ(request->parent, *pid);
    }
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
