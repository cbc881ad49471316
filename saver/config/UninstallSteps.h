// The steps of the self-uninstall, their order and the closing report.
// Portable: the Windows side supplies the steps (UninstallActions), native
// tests drive failures that Wine cannot produce (a refused elevation, a
// registry key Windows will not delete).
//
// Order: first find out whether the program file can be deleted at all; if
// not, nothing is removed. Then the uninstall entry; only when it is gone is
// the file handed over for deletion (so a failed step leaves an entry that
// can start the uninstall again). Those run with administrator rights for
// an install for all users. Then, as the user who uninstalls: the
// Start-menu entry and the screen-saver setting that choose the file go
// with it; the settings last, only when the entry and the file are gone
// and no other install of the saver (for all users, for one user, in the
// other language) remains to use them.
//
// Each install owns what names its file: its entry, its Start-menu entry,
// the screen-saver setting; they are found by the file they name, not by
// today's language.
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
  BatchPathProblem unreachable = BatchPathProblem::None;  // why, for FileHolder::Unreachable
  StepResult entry = StepResult::NotTried;
  StepResult file = StepResult::NotTried;       // Done: its deletion is under way
  bool folderGoes = false;                       // with the file, its folder once it is empty
  StepResult startMenu = StepResult::NotTried;
  bool startMenuStays = false;                   // a Start-menu entry names the file, which stays
  StepResult screenSaver = StepResult::NotTried; // the setting that chooses it as the screen saver
  StepResult settings = StepResult::NotTried;
  std::string otherInstall;                      // UTF-8: another install's file; the settings stay for it
  bool elevationRefused = false;                 // administrator rights were asked for and not given
  bool elevationFailed = false;                  // the elevated copy could not be started or said nothing

  bool operator==(const UninstallOutcome&) const = default;
};

class UninstallActions {
 public:
  virtual ~UninstallActions() = default;
  virtual FileHolder CheckProgramFile() = 0;
  // Why the file is unreachable, after CheckProgramFile said so.
  virtual BatchPathProblem UnreachableBecause() = 0;
  virtual StepResult RemoveEntry() = 0;
  virtual StepResult ScheduleFileDeletion() = 0;
  // The folder the deletion takes away once empty (a per-user install's own).
  virtual bool FolderGoesWithFile() = 0;
  virtual StepResult RemoveStartMenuEntry() = 0;
  virtual bool StartMenuEntryNamesFile() = 0;
  virtual StepResult RemoveScreenSaverSetting() = 0;
  // Another install's program file (UTF-8), empty when none remains.
  virtual std::string OtherInstall() = 0;
  virtual StepResult RemoveSettings() = 0;
};

// The file and entry steps (run with administrator rights for an install
// for all users): check, entry, file.
void RunMachineSteps(UninstallActions& actions, UninstallOutcome& outcome);
// The user's steps: the Start-menu entry and the screen-saver setting with
// the file; the settings when the entry and the file are gone and no other
// install remains.
void RunUserSteps(UninstallActions& actions, UninstallOutcome& outcome);
bool SettingsMayGo(const UninstallOutcome& outcome);

// The outcome of the machine steps (holder and why, entry, file) as the
// elevated copy's exit code, and back; a code that is no such outcome
// reads as a failed elevation.
uint32_t EncodeOutcome(const UninstallOutcome& outcome);
UninstallOutcome DecodeOutcome(uint32_t code);

// The closing message: what was removed, what was not and why.
MessageText UninstallReport(UiLanguage language, const UninstallOutcome& outcome,
                            const std::string& programPathUtf8);

}  // namespace kv
