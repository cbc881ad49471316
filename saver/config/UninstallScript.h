// The texts of the self-uninstall, the batch file that deletes the program
// file once the program has ended, and how that batch file is started.
//
// A running program cannot delete its own file, so the uninstall leaves that
// to a small batch file in the temporary directory which keeps trying until
// the file is gone, then deletes itself. The paths come from outside
// (wherever the user put the saver, the user's profile), so none of them is
// written into the batch file: they reach it as environment variables, which
// cmd.exe holds in Unicode whatever the console's code page, and the batch
// reads them by delayed expansion (!NAME!), whose result cmd.exe does not
// read again for `%`, `^`, `&` or quotation marks. The one character that
// cannot pass so is `!` (Wine's cmd.exe reads it again); a path with it, a
// quotation mark or a control character, or one longer than the command
// interpreter reaches, is refused and the user told to delete the file.
// The loop gives up after a bounded number of tries so that a file that
// can never be deleted does not leave a command interpreter spinning.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "saver/config/Settings.h"

namespace kv {

// The settings tree that goes is kSettingsRootKey (below HKEY_CURRENT_USER).

// The uninstall entry that setup writes for the given language (below
// HKEY_LOCAL_MACHINE or HKEY_CURRENT_USER).
const char* UninstallEntryKey(UiLanguage language);

// Texts in UTF-8.
struct MessageText {
  std::string text;
  std::string title;
};
// The confirmation question (Yes / No).
MessageText UninstallConfirmation(UiLanguage language);

// The longest path, in characters, that the command interpreter's `del`,
// `rd` and `if exist` reach (the platform's path limit less the terminating
// zero; checked under Wine: 259 works, 260 is "File name is too long", also
// with the \\?\ prefix). Setup installs no file for one user beyond it.
constexpr size_t kBatchPathLimit = 259;

// How often the batch file tries to delete the program file, with a pause of
// about a second after each failed try.
constexpr int kUninstallTries = 60;

// Why a path cannot be handed to the batch file (its length counted in
// UTF-16 units, as Windows counts).
enum class BatchPathProblem : uint8_t { None, Empty, TooLong, Character };
BatchPathProblem CheckBatchPath(const std::string& pathUtf8);

// What the batch file is told: the program file, the lock it waits for
// (empty: none), the folder to take away once it is empty (empty: none) and
// the batch file itself.
struct UninstallScriptPaths {
  std::string program;
  std::string lock;
  std::string folder;
  std::string batch;
};

// The environment variables (name, UTF-8 value) the batch file reads; an
// empty value is to be taken out of the environment.
std::vector<std::pair<std::string, std::string>> UninstallScriptEnvironment(const UninstallScriptPaths& paths);

// The whole batch file, ASCII, lines ending in CR LF: wait until the lock
// is gone (the uninstall holds it open until it ends, so its closing
// message may stay open as long as the user likes; the lock is deleted when
// the last handle to it closes, even when the uninstall is killed), delete
// the program file until it is gone or the tries are used up, take away the
// empty folder, then delete the batch file itself.
std::string BuildUninstallScript(bool waitForLock, bool removeFolder);

// How the batch file is started: cmd.exe of the system folder by its full
// path (not COMSPEC or the search path), in the batch file's folder, the
// batch named relative to it (its name is ours: letters, digits and one
// dot), without AutoRun commands (/d), with command extensions on (/e:on:
// the registry can switch them off, and the loop needs them), and without
// a window: started hidden through the shell, a console program opens in
// Windows Terminal where that is the default console, and Terminal ignores
// the hidden start (github.com/microsoft/terminal issues 12464 and 11627);
// CreateProcess with CREATE_NO_WINDOW gives the interpreter a console that
// has no window at all (learn.microsoft.com: "Process Creation Flags").
struct BatchLaunch {
  std::string application;
  std::string commandLine;
  std::string currentFolder;
  bool consoleWithoutWindow = true;
};
// Nothing when the batch path has no folder or its name is not one of ours.
std::optional<BatchLaunch> UninstallBatchLaunch(const std::string& systemFolder, const std::string& batchPath);

}  // namespace kv
