// Whether a path, a command line or a setting names a given file, decided
// as Windows would decide it. Portable: Windows supplies the file system's
// answer (FileIdentities), native tests a table of their own.
//
// The same file has many names on Windows: long and short (8.3) form, any
// case, with or without quotation marks, with `\.\` or `..` in it, with `/`
// for `\`. Comparing texts misses most of them, so a path is first asked of
// the file system (volume serial number and file index, which
// GetFileInformationByHandle gives for any name of the file); only a name
// that leads to no file is compared as text, in the canonical form that
// Windows' own path normalisation gives (learn.microsoft.com: "File path
// formats on Windows systems", section "Path normalization").
//
// All texts are UTF-8.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kv {

// One file, whatever it is called: GetFileInformationByHandle's volume
// serial number and file index.
struct FileIdentity {
  uint32_t volumeSerial = 0;
  uint64_t fileIndex = 0;
  bool operator==(const FileIdentity&) const = default;
};

class FileIdentities {
 public:
  virtual ~FileIdentities() = default;
  // The file or folder a full path leads to; nothing when there is none (or
  // it cannot be opened even to read its attributes).
  virtual std::optional<FileIdentity> Identify(const std::string& path) = 0;
};

// The text without blanks around it and without the quotation marks that
// enclose it (a path in a setting or a command may carry them).
std::string UnquotedPath(std::string_view text);

// The canonical text of a full path (drive or UNC), for comparing names of
// files that are not there: unquoted, `/` read as `\`, the `\\?\` prefix
// dropped, repeated separators, `.` and `..` resolved (never above the
// root), trailing dots and blanks of the last component dropped, ASCII
// letters in upper case (Windows compares names without case; letters
// beyond ASCII are left as they are). Empty for a text that is no full path.
std::string CanonicalPathText(std::string_view text);

// True when both name the same existing file, or, when either leads to no
// file, when their canonical texts are equal.
bool NamesSameFile(const std::string& a, const std::string& b, FileIdentities& files);

// The programs CreateProcess would try for a command line, in its order
// (learn.microsoft.com: CreateProcessW, lpCommandLine): a quoted first
// token is the program; otherwise every prefix that ends before a blank,
// then the whole line; ".exe" is added to a candidate without extension.
std::vector<std::string> CommandLineProgramCandidates(std::string_view commandLine);

// True when the command line starts `program`: the first candidate that
// leads to a file is the one CreateProcess starts; when none does, any
// candidate whose text names `program`.
bool CommandRunsFile(std::string_view commandLine, const std::string& program, FileIdentities& files);

// The file an "install" verb's arguments hand over ("desk.cpl,
// InstallScreenSaver C:\...\x.scr"): everything after the first blank,
// unquoted; empty when there is nothing after it.
std::string FileOfInstallArguments(std::string_view arguments);

// The file a screen-saver setting (SCRNSAVE.EXE) names: a bare file name
// lies in the system folder (learn.microsoft.com, "SCRNSAVE.EXE" of
// Control Panel\Desktop: only a saver outside System32 needs its path).
std::string FileOfScreenSaverSetting(std::string_view value, const std::string& systemFolder);

}  // namespace kv
