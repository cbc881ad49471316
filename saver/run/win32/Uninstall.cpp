// Self-uninstall (/u from the uninstall entry that setup registers). After a
// Yes it finds out whether its file can be deleted at all, removes the
// uninstall entry, has a batch file in the temporary directory delete the
// program file once this process has ended, removes the Start-menu entry of
// a per-user install and, when the file and the entry are gone, the
// settings; a closing message says what was removed and what not. The file
// and entry of an install for all users need administrator rights: an
// elevated copy of the program ("/u elevated PID LOCK") does that part and
// hands back its outcome as its exit code.
#include <windows.h>
#include <shellapi.h>
#include <shlobj.h>
#include <tlhelp32.h>

#include <optional>
#include <string>

#include "common/win32/Elevation.h"
#include "common/win32/ProgramFile.h"
#include "common/win32/WinText.h"
#include "saver/base/Random.h"
#include "saver/config/Settings.h"
#include "saver/config/InstallPlan.h"
#include "saver/config/UninstallScript.h"
#include "saver/config/UninstallSteps.h"
#include "saver/run/win32/RunModes.h"

namespace kv {
namespace {

// The text in the OEM code page (the one cmd.exe reads batch files in), or
// nothing when a character has no exact form there: a best-fit stand-in
// would name a different file.
std::optional<std::string> OemExactly(const std::wstring& text) {
  if (text.empty()) return std::nullopt;
  const int length = static_cast<int>(text.size());
  BOOL usedDefault = FALSE;
  int n = WideCharToMultiByte(CP_OEMCP, WC_NO_BEST_FIT_CHARS, text.data(), length, nullptr, 0, nullptr,
                              &usedDefault);
  if (n <= 0 || usedDefault) return std::nullopt;
  std::string oem(n, '\0');
  WideCharToMultiByte(CP_OEMCP, WC_NO_BEST_FIT_CHARS, text.data(), length, oem.data(), n, nullptr,
                      &usedDefault);
  if (usedDefault) return std::nullopt;
  // And back again, to be sure the bytes name the same file.
  int back = MultiByteToWideChar(CP_OEMCP, MB_ERR_INVALID_CHARS, oem.data(), n, nullptr, 0);
  std::wstring roundTrip(back > 0 ? back : 0, L'\0');
  if (back <= 0 || MultiByteToWideChar(CP_OEMCP, MB_ERR_INVALID_CHARS, oem.data(), n, roundTrip.data(), back) != back ||
      roundTrip != text) {
    return std::nullopt;
  }
  return oem;
}

// "<temp>\KS<hex>.TMP" with the unique number of our choice (the function
// then creates no file), extension replaced by ".bat".
std::wstring BatchFilePath() {
  wchar_t tempDir[MAX_PATH + 1] = {};
  DWORD n = GetTempPathW(MAX_PATH + 1, tempDir);
  if (n == 0 || n > MAX_PATH) return {};
  wchar_t name[MAX_PATH + 1] = {};
  if (GetTempFileNameW(tempDir, L"KS", 4096 + RandomGenerator(ClockSeed()).Random(61440), name) == 0) return {};
  std::wstring path = name;
  size_t slash = path.find_last_of(L'\\');
  size_t dot = path.find_last_of(L'.');
  if (dot != std::wstring::npos && (slash == std::wstring::npos || dot > slash)) path.resize(dot);
  return path + L".bat";
}

// The batch file's `del` leaves a read-only file alone (and does not see a
// hidden or system one); this is our own file and about to go, so those
// marks go first. False when the file stays read-only.
bool MakeDeletable(const std::wstring& path) {
  const DWORD blocking = FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM;
  DWORD attributes = GetFileAttributesW(path.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) return false;
  if (attributes & blocking) {
    SetFileAttributesW(path.c_str(), (attributes & ~blocking) ? (attributes & ~blocking) : FILE_ATTRIBUTE_NORMAL);
    attributes = GetFileAttributesW(path.c_str());
  }
  return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_READONLY);
}

void ShowMessage(const MessageText& message, UINT flags) {
  MessageBoxW(nullptr, Utf8ToWide(message.text).c_str(), Utf8ToWide(message.title).c_str(), flags);
}

bool WriteWholeFile(const std::wstring& path, const std::string& bytes, DWORD* error) {
  HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    *error = GetLastError();
    return false;
  }
  DWORD written = 0;
  bool ok = WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) &&
            written == bytes.size();
  if (!ok) *error = GetLastError();
  if (!CloseHandle(file) && ok) {
    *error = GetLastError();
    ok = false;
  }
  return ok;
}


bool SamePath(const std::wstring& a, const std::wstring& b) {
  return !a.empty() && CompareStringOrdinal(a.c_str(), -1, b.c_str(), -1, TRUE) == CSTR_EQUAL;
}

std::wstring FolderOf(const std::wstring& path) {
  const size_t slash = path.find_last_of(L'\\');
  return slash == std::wstring::npos ? std::wstring() : path.substr(0, slash);
}

std::wstring SystemDirectory() {
  wchar_t dir[MAX_PATH + 1] = {};
  const UINT n = GetSystemDirectoryW(dir, MAX_PATH + 1);
  return n > 0 && n <= MAX_PATH ? std::wstring(dir) : std::wstring();
}

// A string value of a key; nothing when the key or value is missing.
std::optional<std::wstring> StringValue(HKEY root, const std::wstring& key, const wchar_t* name) {
  wchar_t value[2048] = {};
  DWORD size = sizeof value - sizeof(wchar_t);
  if (RegGetValueW(root, key.c_str(), name, RRF_RT_REG_SZ | RRF_RT_REG_EXPAND_SZ | RRF_NOEXPAND, nullptr, value,
                   &size) != ERROR_SUCCESS)
    return std::nullopt;
  return std::wstring(value);
}

bool KeyExists(HKEY root, const std::wstring& key) {
  HKEY handle = nullptr;
  if (RegOpenKeyExW(root, key.c_str(), 0, KEY_READ, &handle) != ERROR_SUCCESS) return false;
  RegCloseKey(handle);
  return true;
}

// An entry of ours: it exists and its command runs this very file (or it
// has none, as an entry written by hand).
bool EntryNamesProgram(HKEY root, const std::wstring& key, const std::wstring& program) {
  if (!KeyExists(root, key)) return false;
  std::optional<std::wstring> command = StringValue(root, key, L"UninstallString");
  if (!command) return true;
  int argc = 0;
  LPWSTR* argv = CommandLineToArgvW(command->c_str(), &argc);
  const bool ours = argv && argc >= 1 && SamePath(argv[0], program);
  if (argv) LocalFree(argv);
  return ours;
}

StepResult DeleteTree(HKEY root, const std::wstring& key) {
  const LONG result = RegDeleteTreeW(root, key.c_str());
  if (result == ERROR_FILE_NOT_FOUND) return StepResult::NothingThere;
  if (result != ERROR_SUCCESS) return StepResult::Failed;
  // RegDeleteTree leaves the key itself behind where it may not delete it.
  const LONG last = RegDeleteKeyW(root, key.c_str());
  return last == ERROR_SUCCESS || last == ERROR_FILE_NOT_FOUND ? StepResult::Done : StepResult::Failed;
}

StepResult Combine(StepResult a, StepResult b) {
  if (a == StepResult::Failed || b == StepResult::Failed) return StepResult::Failed;
  if (a == StepResult::Done || b == StepResult::Done) return StepResult::Done;
  return StepResult::NothingThere;
}

// Another process running from `program` (a show, a preview, the settings
// dialog): the copies that the single-instance guard would hear of, and a
// preview or dialog, which it would not.
bool RunningElsewhere(const std::wstring& program, DWORD alsoIgnored) {
  HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
  if (snapshot == INVALID_HANDLE_VALUE) return false;
  PROCESSENTRY32W entry{};
  entry.dwSize = sizeof entry;
  bool found = false;
  for (BOOL more = Process32FirstW(snapshot, &entry); more && !found; more = Process32NextW(snapshot, &entry)) {
    if (entry.th32ProcessID == GetCurrentProcessId() || entry.th32ProcessID == alsoIgnored) continue;
    HANDLE process = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, entry.th32ProcessID);
    if (!process) continue;
    std::wstring image(32768, L'\0');
    DWORD size = static_cast<DWORD>(image.size());
    if (QueryFullProcessImageNameW(process, 0, image.data(), &size)) {
      image.resize(size);
      found = SamePath(image, program);
    }
    CloseHandle(process);
  }
  CloseHandle(snapshot);
  return found;
}

class WindowsUninstall : public UninstallActions {
 public:
  WindowsUninstall(UiLanguage language, std::wstring program, std::wstring lock, bool machinePart,
                   DWORD ignoredProcess)
      : language_(language), program_(std::move(program)), lock_(std::move(lock)), machinePart_(machinePart),
        ignoredProcess_(ignoredProcess) {}

  FileHolder CheckProgramFile() override {
    if (RunningElsewhere(program_, ignoredProcess_)) return FileHolder::RunningCopy;
    // Asking for the right to delete meets every other program that has the
    // file open without letting it be deleted.
    HANDLE file = CreateFileW(program_.c_str(), DELETE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                              nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
      const DWORD error = GetLastError();
      if (error == ERROR_SHARING_VIOLATION || error == ERROR_LOCK_VIOLATION) return FileHolder::OpenElsewhere;
      if (error == ERROR_ACCESS_DENIED) return FileHolder::AccessDenied;
    } else {
      CloseHandle(file);
    }
    batch_ = BatchFilePath();
    // A path the command interpreter cannot reach would leave the program
    // behind once the batch file has given up.
    if (batch_.empty() || program_.empty() || batch_.size() > kBatchPathLimit || program_.size() > kBatchPathLimit)
      return FileHolder::Unreachable;
    std::optional<std::string> programOem = OemExactly(program_), batchOem = OemExactly(batch_),
                               lockOem = OemExactly(lock_);
    if (programOem && batchOem && lockOem) script_ = BuildUninstallScript(*programOem, *batchOem, *lockOem);
    return script_ ? FileHolder::None : FileHolder::Unreachable;
  }

  StepResult RemoveEntry() override {
    const std::wstring key = Utf8ToWide(UninstallEntryKey(language_));
    StepResult result = StepResult::NothingThere;
    // The elevated copy may run as another account: the user's own keys are
    // not its to touch.
    if (!machinePart_ && EntryNamesProgram(HKEY_CURRENT_USER, key, program_))
      result = DeleteTree(HKEY_CURRENT_USER, key);
    if (EntryNamesProgram(HKEY_LOCAL_MACHINE, key, program_))
      result = Combine(result, DeleteTree(HKEY_LOCAL_MACHINE, key));
    return result;
  }

  StepResult ScheduleFileDeletion() override {
    if (!script_ || !MakeDeletable(program_)) return StepResult::Failed;
    DWORD error = 0;
    if (!WriteWholeFile(batch_, *script_, &error)) return StepResult::Failed;
    const HINSTANCE started = ShellExecuteW(nullptr, L"open", batch_.c_str(), nullptr, nullptr, SW_HIDE);
    if (reinterpret_cast<INT_PTR>(started) <= 32) {
      DeleteFileW(batch_.c_str());
      return StepResult::Failed;
    }
    return StepResult::Done;
  }

  StepResult RemoveStartMenuEntry() override {
    if (machinePart_) return StepResult::NothingThere;
    wchar_t* programs = nullptr;
    if (FAILED(SHGetKnownFolderPath(FOLDERID_Programs, 0, nullptr, &programs))) return StepResult::Failed;
    const std::wstring link = std::wstring(programs) + L"\\" + Utf8ToWide(StartMenuEntryName(language_));
    CoTaskMemFree(programs);
    if (DeleteFileW(link.c_str())) return StepResult::Done;
    const DWORD error = GetLastError();
    return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND ? StepResult::NothingThere
                                                                          : StepResult::Failed;
  }

  StepResult RemoveSettings() override { return DeleteTree(HKEY_CURRENT_USER, Utf8ToWide(kSettingsRootKey)); }

 private:
  UiLanguage language_;
  std::wstring program_, lock_, batch_;
  std::optional<std::string> script_;
  bool machinePart_;
  DWORD ignoredProcess_;
};

// The lock that the batch file waits for: open without sharing until this
// process ends, then gone with it.
HANDLE CreateLock(std::wstring* path) {
  wchar_t tempDir[MAX_PATH + 1] = {};
  wchar_t name[MAX_PATH + 1] = {};
  DWORD n = GetTempPathW(MAX_PATH + 1, tempDir);
  if (n == 0 || n > MAX_PATH || GetTempFileNameW(tempDir, L"KSL", 0, name) == 0) return INVALID_HANDLE_VALUE;
  *path = name;
  return CreateFileW(name, GENERIC_READ | GENERIC_WRITE | DELETE, 0, nullptr, CREATE_ALWAYS,
                     FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
}

// "/u elevated PID LOCK": the arguments after the switch, when present.
struct MachinePartArgs {
  bool present = false;
  DWORD parent = 0;
  std::wstring lock;
};

MachinePartArgs ReadMachinePartArgs() {
  MachinePartArgs result;
  int argc = 0;
  LPWSTR* argv = CommandLineToArgvW(GetCommandLineW(), &argc);
  if (argv && argc == 5 && _wcsicmp(argv[2], L"elevated") == 0) {
    result.present = true;
    result.parent = wcstoul(argv[3], nullptr, 10);
    result.lock = argv[4];
  }
  if (argv) LocalFree(argv);
  return result;
}

}  // namespace

void RunUninstall() {
  const UiLanguage language = Settings().Language;
  const std::wstring program = ProgramFilePath();

  const MachinePartArgs machineArgs = ReadMachinePartArgs();
  if (machineArgs.present) {
    // The elevated copy: the file and the entries, no questions; the outcome
    // goes back as the exit code.
    WindowsUninstall actions(language, program, machineArgs.lock, true, machineArgs.parent);
    UninstallOutcome outcome;
    RunMachineSteps(actions, outcome);
    ExitProcess(EncodeOutcome(outcome));
  }

  const MessageText question = UninstallConfirmation(language);
  if (MessageBoxW(nullptr, Utf8ToWide(question.text).c_str(), Utf8ToWide(question.title).c_str(), MB_YESNO) !=
      IDYES) {
    return;
  }

  std::wstring lockPath;
  HANDLE lock = CreateLock(&lockPath);
  const std::wstring entryKey = Utf8ToWide(UninstallEntryKey(language));
  const bool forAllUsers = SamePath(FolderOf(program), SystemDirectory()) ||
                           EntryNamesProgram(HKEY_LOCAL_MACHINE, entryKey, program);

  WindowsUninstall actions(language, program, lock == INVALID_HANDLE_VALUE ? std::wstring() : lockPath, false, 0);
  UninstallOutcome outcome;
  if (forAllUsers && !ProcessIsElevated()) {
    const std::wstring parameters = L"/u elevated " + std::to_wstring(GetCurrentProcessId()) + L" " +
                                    Utf8ToWide(QuoteArgument(WideToUtf8(lockPath)));
    const ElevatedRun run = lock == INVALID_HANDLE_VALUE ? ElevatedRun{}
                                                         : RunElevatedAndWait(nullptr, program, parameters);
    if (run.state == ElevatedRun::State::Refused) {
      outcome.elevationRefused = true;
    } else if (run.state == ElevatedRun::State::Failed) {
      outcome.elevationFailed = true;
    } else {
      outcome = DecodeOutcome(run.exitCode);
      // The user's own Start-menu entry, if any, is this account's.
      if (outcome.file == StepResult::Done) outcome.startMenu = actions.RemoveStartMenuEntry();
    }
  } else {
    RunMachineSteps(actions, outcome);
  }
  RunSettingsStep(actions, outcome);

  const MessageText report = UninstallReport(language, outcome, WideToUtf8(program));
  const bool allWell = outcome.settings == StepResult::Done || outcome.settings == StepResult::NothingThere;
  ShowMessage(report, MB_OK | (allWell ? MB_ICONINFORMATION : MB_ICONWARNING));
  // Ending releases the lock: the batch file then deletes the program file.
  ExitProcess(0);
}

}  // namespace kv
