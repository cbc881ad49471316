#include "saver/config/UninstallScript.h"

#include <vector>

namespace kv {

const char* UninstallEntryKey(UiLanguage language) {
  return language == UiLanguage::German
             ? "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Kestrano VEXA neu 2001"
             : "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Kestrano VEXA new 2001";
}

MessageText UninstallConfirmation(UiLanguage language) {
  if (language == UiLanguage::German) {
    return {"Wollen Sie den Kestrano VEXA neu 2001 wirklich von ihrem Rechner entfernen?",
            "L\xC3\xB6schen einer Datei best\xC3\xA4tigen"};
  }
  return {"Do you really want to remove Kestrano VEXA new 2001 from your computer?", "Confirmation"};
}

BatchPathProblem CheckBatchPath(const std::string& pathUtf8) {
  if (pathUtf8.empty()) return BatchPathProblem::Empty;
  // UTF-16 units: one per character, two for one beyond the BMP (a
  // four-byte UTF-8 sequence).
  size_t characters = 0;
  for (unsigned char c : pathUtf8) {
    if ((c & 0xC0) != 0x80) characters += c >= 0xF0 ? 2 : 1;
  }
  if (characters > kBatchPathLimit) return BatchPathProblem::TooLong;
  for (unsigned char c : pathUtf8) {
    if (c == '"' || c == '!' || c < 0x20 || c == 0x7F) return BatchPathProblem::Character;
  }
  return BatchPathProblem::None;
}

namespace {
const char kProgramVariable[] = "KV_UNINSTALL_PROGRAM";
const char kLockVariable[] = "KV_UNINSTALL_LOCK";
const char kFolderVariable[] = "KV_UNINSTALL_FOLDER";
const char kBatchVariable[] = "KV_UNINSTALL_BATCH";

std::string Quoted(const char* variable) { return std::string("\"!") + variable + "!\""; }

bool IsOurBatchName(const std::string& name) {
  if (name.empty() || name.front() == '.' || name.size() > 64) return false;
  int dots = 0;
  for (char c : name) {
    const bool alnum = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
    if (c == '.') ++dots;
    else if (!alnum) return false;
  }
  return dots == 1;
}
}  // namespace

std::vector<std::pair<std::string, std::string>> UninstallScriptEnvironment(const UninstallScriptPaths& paths) {
  // Each is named, an empty one too: the caller takes that one out of the
  // environment, so that no value from outside stands in for it.
  return {{kProgramVariable, paths.program},
          {kLockVariable, paths.lock},
          {kFolderVariable, paths.folder},
          {kBatchVariable, paths.batch}};
}

std::string BuildUninstallScript(bool waitForLock, bool removeFolder) {
  const std::string program = Quoted(kProgramVariable);
  // Delayed expansion (and nothing else) reads the paths; the pause after a
  // failed try is a ping to the local host, the one waiting command every
  // cmd.exe has.
  std::vector<std::string> lines = {
      "@echo off",
      "setlocal EnableExtensions EnableDelayedExpansion",
      "set /a kvtries=0",
  };
  if (waitForLock) {
    const std::string lock = Quoted(kLockVariable);
    lines.insert(lines.end(), {":0", "If not exist " + lock + " Goto 1", "ping -n 2 127.0.0.1 >nul", "Goto 0"});
  }
  lines.insert(lines.end(), {
      ":1",
      "del " + program,
      "If not exist " + program + " Goto 2",
      "set /a kvtries=kvtries+1",
      "If %kvtries% GEQ " + std::to_string(kUninstallTries) + " Goto 2",
      "ping -n 2 127.0.0.1 >nul",
      "Goto 1",
      ":2",
  });
  // `rd` without /s takes only an empty folder.
  if (removeFolder) lines.push_back("rd " + Quoted(kFolderVariable) + " 2>nul");
  lines.push_back("del " + Quoted(kBatchVariable));
  std::string script;
  for (const std::string& line : lines) script += line + "\r\n";
  return script;
}

std::optional<BatchLaunch> UninstallBatchLaunch(const std::string& systemFolder, const std::string& batchPath) {
  const size_t slash = batchPath.find_last_of('\\');
  if (systemFolder.empty() || slash == std::string::npos || slash == 0) return std::nullopt;
  const std::string name = batchPath.substr(slash + 1);
  if (!IsOurBatchName(name)) return std::nullopt;
  BatchLaunch launch;
  launch.application = systemFolder + (systemFolder.back() == '\\' ? "" : "\\") + "cmd.exe";
  launch.commandLine = "\"" + launch.application + "\" /d /e:on /c .\\" + name;
  // A folder that is a drive's root keeps its backslash.
  launch.currentFolder = batchPath.substr(0, batchPath[slash - 1] == ':' ? slash + 1 : slash);
  return launch;
}

}  // namespace kv
