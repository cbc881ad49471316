// The texts of the self-uninstall and the batch file that deletes the
// program file once the program has ended.
//
// A running program cannot delete its own file, so the uninstall leaves that
// to a small batch file in the temporary directory which keeps trying until
// the file is gone, then deletes itself. The program path comes from outside
// (wherever the user put the saver), and cmd.exe expands `%` even inside
// quotes, so the path is written with every `%` doubled and always quoted; a
// path that holds a quotation mark or a control character cannot be written
// safely at all and is refused. The loop gives up after a bounded number of
// tries so that a file that can never be deleted (read-only, still in use by
// another copy) does not leave a command interpreter spinning for ever.
//
// Everything here works on the bytes of the OEM code page, the code page in
// which cmd.exe reads a batch file; converting the paths is the caller's job.
#pragma once

#include <cstddef>
#include <optional>
#include <string>

#include "saver/config/Settings.h"

namespace kv {

// The settings tree that goes is kSettingsRootKey (below HKEY_CURRENT_USER).

// The uninstall entry below HKEY_LOCAL_MACHINE that setup writes for the
// given language.
const char* UninstallEntryKey(UiLanguage language);

// Texts in UTF-8.
struct MessageText {
  std::string text;
  std::string title;
};
// The confirmation question (Yes / No).
MessageText UninstallConfirmation(UiLanguage language);

// The longest path, in characters, that the command interpreter's `del` and
// `if exist` can reach (the platform's path limit less the terminating zero;
// checked under Wine: 259 works, 260 is "File name is too long"). A longer
// program path cannot be handed to the batch file at all.
constexpr size_t kBatchPathLimit = 259;

// How often the batch file tries to delete the program file, with a pause of
// about a second after each failed try.
constexpr int kUninstallTries = 60;

// True when the text can stand between quotation marks on a batch line: no
// quotation mark and no control character (which would end or split the line).
bool IsQuotableInBatch(const std::string& oem);

// The text with each `%` doubled: cmd.exe reads `%%` as one `%`.
std::string DoublePercent(const std::string& oem);

// The whole batch file, lines ending in CR LF: delete programOem until it is
// gone or the tries are used up, then delete batchOem (the batch file itself).
// With a lock file, the tries begin only once the lock can be deleted: the
// uninstall that started the batch keeps it open until it ends, so its
// closing message may stay open as long as the user likes. Nothing when a
// path is not quotable.
std::optional<std::string> BuildUninstallScript(const std::string& programOem,
                                                const std::string& batchOem,
                                                const std::string& lockOem = {});

}  // namespace kv
