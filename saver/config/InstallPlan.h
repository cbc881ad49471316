// Where setup puts the saver and where it registers it, for the two ways
// of installing (for all users, for this user only), decided from what the
// running setup is (32 or 64 bits) and what Windows is. Portable, so that
// the cases Wine cannot show (redirection, elevation) are checked natively.
//
// The 32-bit setup on 64-bit Windows offers only the per-user way: its
// writes to the system directory would land in SysWOW64 and its HKLM keys
// in WOW6432Node, and the 32-bit saver's own uninstall would meet the same
// redirection when it deletes itself; the user's profile and
// HKCU\Software are the same for 32- and 64-bit programs
// (learn.microsoft.com: "File System Redirector", "Registry Keys Affected by WOW64").
#pragma once

#include <cstdint>
#include <string>

#include "saver/config/Settings.h"
#include "saver/config/UninstallScript.h"

namespace kv {

enum class InstallScope : uint8_t { AllUsers, ThisUser };
enum class RegistryRoot : uint8_t { LocalMachine, CurrentUser };

struct InstallMachine {
  bool setupIs64Bit = true;
  bool windowsIs64Bit = true;
};

// Folders as the running setup is told them, without a trailing backslash.
struct InstallFolders {
  std::string systemDirectory;  // GetSystemDirectory
  std::string localAppData;     // the user's local application data; empty when Windows names none
  bool localAppDataReachable = true;  // it exists, or at least its drive does
};

// Why a way of installing is not offered.
enum class PlanProblem : uint8_t {
  None,
  RedirectedSystemFolder,  // all users: a 32-bit setup on 64-bit Windows
  NoUserFolder,            // this user: Windows names no local application data
  UserFolderUnreachable,   // this user: it lies on a drive that is not there
  TargetTooLong,           // this user: a path longer than Windows and the uninstall reach
  TargetCharacter,         // this user: a character the uninstall cannot hand on (!)
};

struct InstallPlan {
  bool offered = false;            // false: this way is not offered on this machine
  PlanProblem problem = PlanProblem::None;  // and why
  std::string targetPath;          // where the file is written; the same path is registered
  RegistryRoot root = RegistryRoot::LocalMachine;
  bool needsAdministrator = false;
  bool startMenuEntry = false;     // a Start-menu entry that chooses the saver again
};

// fileName: the saver's file name in the user's language ("... .scr").
// A per-user target is checked as its uninstall will meet it
// (CheckBatchPath): setup writes nothing that its own uninstall, or Windows
// starting it by a path of at most MAX_PATH - 1 characters, cannot reach.
InstallPlan PlanInstall(InstallScope scope, const InstallMachine& machine, const InstallFolders& folders,
                        const std::string& fileName);

// The folder of a per-user install below the user's local application data.
inline constexpr char kUserProgramsFolder[] = "Programs\\Kestrano Vexa";

// The uninstall entries' parent key (below HKLM or HKCU).
inline constexpr char kUninstallRootKey[] = "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\";

// The Start-menu entry of a per-user install, a file name without folder.
std::string StartMenuEntryName(UiLanguage language);

// The command line of an argument as CommandLineToArgvW reads it back: in
// quotation marks, backslashes before a quotation mark or the closing one
// doubled, a quotation mark escaped. Paths handed to another process go
// through this, so no path can split into more arguments.
std::string QuoteArgument(const std::string& argument);

}  // namespace kv
