#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "saver/config/UninstallSteps.h"

namespace kv {
namespace {

// Records the order of the steps and answers each as the case says.
struct FakeActions : UninstallActions {
  FileHolder holder = FileHolder::None;
  StepResult entry = StepResult::Done, file = StepResult::Done, startMenu = StepResult::Done,
             settings = StepResult::Done;
  std::vector<std::string> calls;
  FileHolder CheckProgramFile() override { return calls.push_back("check"), holder; }
  StepResult RemoveEntry() override { return calls.push_back("entry"), entry; }
  StepResult ScheduleFileDeletion() override { return calls.push_back("file"), file; }
  StepResult RemoveStartMenuEntry() override { return calls.push_back("startmenu"), startMenu; }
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
};

const StepCase kCases[] = {
    {"all goes", FileHolder::None, StepResult::Done, StepResult::Done,
     {"check", "entry", "file", "startmenu", "settings"}, true,
     "Removed: the entry in the list of installed programs, the Start-menu entry, your settings.",
     "kept"},
    {"no entry to remove", FileHolder::None, StepResult::NothingThere, StepResult::Done,
     {"check", "entry", "file", "startmenu", "settings"}, true, "deleted as soon as this message is closed",
     "kept"},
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
    {"path out of the interpreter's reach", FileHolder::Unreachable, StepResult::Done, StepResult::Done,
     {"check", "entry"}, false, "please delete it yourself", "your settings."},
};

TEST(UninstallSteps, OrderAndReportForEachOutcome) {
  for (const StepCase& c : kCases) {
    SCOPED_TRACE(c.name);
    FakeActions actions;
    actions.holder = c.holder;
    actions.entry = c.entry;
    actions.file = c.file;
    UninstallOutcome outcome;
    RunMachineSteps(actions, outcome);
    RunSettingsStep(actions, outcome);
    EXPECT_EQ(actions.calls, c.calls);
    EXPECT_EQ(outcome.settings == StepResult::Done, c.settingsGo);
    const MessageText report = UninstallReport(UiLanguage::English, outcome, "C:\\x\\K.scr");
    EXPECT_NE(report.text.find(c.reportHas), std::string::npos) << report.text;
    EXPECT_EQ(report.text.find(c.reportLacks), std::string::npos) << report.text;
    // The file is always named, so the user can find it.
    EXPECT_NE(report.text.find("C:\\x\\K.scr"), std::string::npos);
  }
}

TEST(UninstallSteps, RefusedElevationKeepsTheSettingsAndSaysSo) {
  FakeActions actions;
  UninstallOutcome outcome;
  outcome.elevationRefused = true;
  RunSettingsStep(actions, outcome);
  EXPECT_TRUE(actions.calls.empty());
  for (UiLanguage language : {UiLanguage::English, UiLanguage::German}) {
    const std::string text = UninstallReport(language, outcome, "C:\\x\\K.scr").text;
    EXPECT_NE(text.find(language == UiLanguage::English ? "Nothing was removed" : "Es wurde nichts entfernt"),
              std::string::npos)
        << text;
  }
}

TEST(UninstallSteps, OutcomeCrossesTheExitCodeIntact) {
  UninstallOutcome outcome;
  outcome.holder = FileHolder::Unreachable;
  outcome.entry = StepResult::NothingThere;
  outcome.file = StepResult::Failed;
  outcome.startMenu = StepResult::Done;
  EXPECT_EQ(DecodeOutcome(EncodeOutcome(outcome)), outcome);
  // A copy that crashed or ended early reports no outcome.
  for (uint32_t code : {0u, 1u, 0xC0000005u, 0x4B560005u}) EXPECT_TRUE(DecodeOutcome(code).elevationFailed) << code;
}

}  // namespace
}  // namespace kv
