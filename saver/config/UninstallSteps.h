// The steps of the self-uninstall, their order and the closing report.
// Portable: the Windows side supplies the steps (UninstallActions), native
// tests drive failures that Wine cannot produce (a refused elevation, a
// registry key Windows will not delete).
//
// Order: first find out whether the program file can be deleted at all; if
// not, nothing is removed. Then the uninstall entry; only when it is gone is
// the file handed over for deletion (so a failed step leaves an entry that
// can start the uninstall again); then the Start-menu entry; the user's
// settings last, and only when both the entry and the file are gone.
#pragma once

#include <cstdint>
#include <string>

#include "saver/config/Settings.h"
#include "saver/config/UninstallScript.h"

namespace kv {

// What keeps the program file from being deleted, found before anything is
// removed.
enum class FileHolder : uint8_t {
  None = 0,
  RunningCopy,           // another copy of the saver runs from it (a show, a preview, its settings)
  OpenElsewhere,         // another program has it open
  AccessDenied,          // Windows does not let this user delete it
  Unreachable,           // the path cannot be handed to the command interpreter
};

enum class StepResult : uint8_t {
  NotTried = 0,
  Done,
  NothingThere,          // the key or file was not there: nothing to remove
  Failed,
};

struct UninstallOutcome {
  FileHolder holder = FileHolder::None;
  StepResult entry = StepResult::NotTried;
  StepResult file = StepResult::NotTried;       // Done: its deletion is under way
  StepResult startMenu = StepResult::NotTried;
  StepResult settings = StepResult::NotTried;
  bool elevationRefused = false;                 // administrator rights were asked for and not given
  bool elevationFailed = false;                  // the elevated copy could not be started or said nothing

  bool operator==(const UninstallOutcome&) const = default;
};

class UninstallActions {
 public:
  virtual ~UninstallActions() = default;
  virtual FileHolder CheckProgramFile() = 0;
  virtual StepResult RemoveEntry() = 0;
  virtual StepResult ScheduleFileDeletion() = 0;
  virtual StepResult RemoveStartMenuEntry() = 0;
  virtual StepResult RemoveSettings() = 0;
};

// The file and entry steps (run with administrator rights for an install
// for all users): check, entry, file, Start-menu entry.
void RunMachineSteps(UninstallActions& actions, UninstallOutcome& outcome);
// The user's settings: only when the entry and the file are gone.
void RunSettingsStep(UninstallActions& actions, UninstallOutcome& outcome);
bool SettingsMayGo(const UninstallOutcome& outcome);

// The outcome of the machine steps as the elevated copy's exit code, and
// back; a code that is no such outcome reads as a failed elevation.
uint32_t EncodeOutcome(const UninstallOutcome& outcome);
UninstallOutcome DecodeOutcome(uint32_t code);

// The closing message: what was removed, what was not and why.
MessageText UninstallReport(UiLanguage language, const UninstallOutcome& outcome,
                            const std::string& programPathUtf8);

}  // namespace kv
