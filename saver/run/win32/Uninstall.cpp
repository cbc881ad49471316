// Self-uninstall (/u from the uninstall entry that setup registers). After a
// Yes it finds out whether its file can be deleted at all, removes the
// uninstall entries that name its file, has a batch file in the temporary
// directory delete the program file once this process has ended, removes
// the Start-menu entry and the screen-saver setting that name the file and,
// when the file and the entry are gone and no other install remains, the
// settings; a closing message says what was removed and what not. The file
// and entry of an install for all users need administrator rights: an
// elevated copy of the program ("/u elevated PID LOCK") does that part, for
// its own uninstall only, and hands back its outcome as its exit code.
#include <windows.h>
#include <shellapi.h>
#include <shlobj.h>
#include <tlhelp32.h>
#include <userenv.h>

#include <optional>
#include <string>
#include <vector>

#include "common/win32/Elevation.h"
#include "common/win32/ProgramFile.h"
#include "common/win32/WinText.h"
#include "saver/base/Random.h"
#include "saver/config/FileNaming.h"
#include "saver/config/InstallPlan.h"
#include "saver/config/Settings.h"
#include "saver/config/UninstallGuard.h"
#include "saver/config/UninstallScript.h"
#include "saver/config/UninstallSteps.h"
#include "saver/run/win32/RunModes.h"

namespace kv {
namespace {

// The file system's own answer to "which file is this": any name of a file
// (long or short, any case) gives the same volume serial number and file
// index (learn.microsoft.com: BY_HANDLE_FILE_INFORMATION, nFileIndexLow).
class WindowsFileIdentities : public FileIdentities {
 public:
  std::optional<FileIdentity> Identify(const std::string& path) override {
    if (path.empty()) return std::nullopt;
    // No access to the content: a running program's image or a folder opens too.
    HANDLE file = CreateFileW(Utf8ToWide(path).c_str(), FILE_READ_ATTRIBUTES,
                              FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                              FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (file == INVALID_HANDLE_VALUE) return std::nullopt;
    BY_HANDLE_FILE_INFORMATION info{};
    const BOOL known = GetFileInformationByHandle(file, &info);
    CloseHandle(file);
    if (!known) return std::nullopt;
    return FileIdentity{info.dwVolumeSerialNumber,
                        static_cast<uint64_t>(info.nFileIndexHigh) << 32 | info.nFileIndexLow};
  }
};

// The long form of a path that exists (a saver started by its short name
// reports that name); the path itself otherwise.
std::wstring LongForm(const std::wstring& path) {
  const DWORD n = GetLongPathNameW(path.c_str(), nullptr, 0);
  if (n == 0) return path;
  std::wstring result(n, L'\0');
  const DWORD written = GetLongPathNameW(path.c_str(), result.data(), n);
  if (written == 0 || written >= n) return path;
  result.resize(written);
  return result;
}

std::wstring TempFolder() {
  wchar_t folder[MAX_PATH + 1] = {};
  const DWORD n = GetTempPathW(MAX_PATH + 1, folder);
  return n == 0 || n > MAX_PATH ? std::wstring() : std::wstring(folder);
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

bool WriteWholeFile(const std::wstring& path, const std::string& bytes) {
  HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  DWORD written = 0;
  bool ok = WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) &&
            written == bytes.size();
  if (!CloseHandle(file)) ok = false;
  return ok;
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

std::wstring KnownFolder(REFKNOWNFOLDERID id) {
  wchar_t* path = nullptr;
  std::wstring result;
  if (SUCCEEDED(SHGetKnownFolderPath(id, 0, nullptr, &path))) result = path;
  CoTaskMemFree(path);
  return result;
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

// The program file of a process; empty when it cannot be asked.
std::wstring ImageOf(HANDLE process) {
  std::wstring image(32768, L'\0');
  DWORD size = static_cast<DWORD>(image.size());
  if (!QueryFullProcessImageNameW(process, 0, image.data(), &size)) return {};
  image.resize(size);
  return image;
}

// Another process running from `program` (a show, a preview, the settings
// dialog), by whatever name it was started: the copies that the
// single-instance guard would hear of, and a preview or dialog, which it
// would not.
bool RunningElsewhere(const std::wstring& program, DWORD alsoIgnored, FileIdentities& files) {
  HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
  if (snapshot == INVALID_HANDLE_VALUE) return false;
  const std::string ours = WideToUtf8(program);
  PROCESSENTRY32W entry{};
  entry.dwSize = sizeof entry;
  bool found = false;
  for (BOOL more = Process32FirstW(snapshot, &entry); more && !found; more = Process32NextW(snapshot, &entry)) {
    if (entry.th32ProcessID == GetCurrentProcessId() || entry.th32ProcessID == alsoIgnored) continue;
    HANDLE process = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, entry.th32ProcessID);
    if (!process) continue;
    const std::wstring image = ImageOf(process);
    found = !image.empty() && NamesSameFile(WideToUtf8(image), ours, files);
    CloseHandle(process);
  }
  CloseHandle(snapshot);
  return found;
}

const UiLanguage kLanguages[] = {UiLanguage::German, UiLanguage::English};

// The uninstall entries of this product below `root`, whichever language
// named them.
std::vector<std::wstring> EntryKeysIn(HKEY root) {
  std::vector<std::wstring> keys;
  for (UiLanguage language : kLanguages) {
    const std::wstring key = Utf8ToWide(UninstallEntryKey(language));
    if (KeyExists(root, key)) keys.push_back(key);
  }
  return keys;
}

// The Start-menu entries of a per-user install (either language) and the
// file each hands to the "install" verb.
struct StartMenuEntry {
  std::wstring link;
  std::string file;
};
std::vector<StartMenuEntry> StartMenuEntries() {
  std::vector<StartMenuEntry> entries;
  const std::wstring programs = KnownFolder(FOLDERID_Programs);
  if (programs.empty()) return entries;
  const HRESULT init = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
  for (UiLanguage language : kLanguages) {
    const std::wstring link = programs + L"\\" + Utf8ToWide(StartMenuEntryName(language));
    if (GetFileAttributesW(link.c_str()) == INVALID_FILE_ATTRIBUTES) continue;
    IShellLinkW* shellLink = nullptr;
    if (FAILED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW,
                                reinterpret_cast<void**>(&shellLink))))
      continue;
    IPersistFile* file = nullptr;
    std::vector<wchar_t> arguments(32768, L'\0');
    if (SUCCEEDED(shellLink->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&file)))) {
      if (SUCCEEDED(file->Load(link.c_str(), STGM_READ)) &&
          SUCCEEDED(shellLink->GetArguments(arguments.data(), static_cast<int>(arguments.size()))))
        entries.push_back({link, FileOfInstallArguments(WideToUtf8(arguments.data()))});
      file->Release();
    }
    shellLink->Release();
  }
  if (SUCCEEDED(init)) CoUninitialize();
  return entries;
}

const wchar_t kDesktopKey[] = L"Control Panel\\Desktop";
const wchar_t kScreenSaverValue[] = L"SCRNSAVE.EXE";

class WindowsUninstall : public UninstallActions {
 public:
  WindowsUninstall(UiLanguage language, std::wstring program, std::wstring lock, bool machinePart,
                   DWORD ignoredProcess)
      : language_(language), program_(std::move(program)), lock_(std::move(lock)), machinePart_(machinePart),
        ignoredProcess_(ignoredProcess) {}

  FileHolder CheckProgramFile() override {
    if (RunningElsewhere(program_, ignoredProcess_, files_)) return FileHolder::RunningCopy;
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
    // A per-user install's own folder goes too, once the file has left it empty.
    if (!machinePart_) {
      const std::wstring localAppData = KnownFolder(FOLDERID_LocalAppData);
      const std::wstring folder = FolderOf(program_);
      if (!localAppData.empty() &&
          NamesSameFile(WideToUtf8(folder), WideToUtf8(localAppData + L"\\" + Utf8ToWide(kUserProgramsFolder)),
                        files_))
        folder_ = folder;
    }
    // Every path the command interpreter is handed must be one it can take,
    // or the program would stay behind once the batch file has given up.
    for (const std::wstring* path : {&program_, &batch_, &lock_, &folder_}) {
      if (path->empty() && path != &program_ && path != &batch_) continue;
      const BatchPathProblem problem = CheckBatchPath(WideToUtf8(*path));
      if (problem != BatchPathProblem::None) {
        unreachable_ = problem;
        return FileHolder::Unreachable;
      }
    }
    launch_ = UninstallBatchLaunch(WideToUtf8(SystemDirectory()), WideToUtf8(batch_));
    return launch_ ? FileHolder::None : FileHolder::Unreachable;
  }

  BatchPathProblem UnreachableBecause() override { return unreachable_; }

  StepResult RemoveEntry() override {
    const std::string program = WideToUtf8(program_);
    StepResult result = StepResult::NothingThere;
    // The elevated copy may run as another account: the user's own keys are
    // not its to touch.
    for (HKEY root : {HKEY_CURRENT_USER, HKEY_LOCAL_MACHINE}) {
      if (root == HKEY_CURRENT_USER && machinePart_) continue;
      for (const std::wstring& key : EntryKeysIn(root)) {
        const std::optional<std::wstring> command = StringValue(root, key, L"UninstallString");
        // An entry without a command (written by hand) counts as ours in
        // today's language only.
        const bool ours = command ? CommandRunsFile(WideToUtf8(*command), program, files_)
                                  : key == Utf8ToWide(UninstallEntryKey(language_));
        if (ours) result = Combine(result, DeleteTree(root, key));
      }
    }
    return result;
  }

  StepResult ScheduleFileDeletion() override {
    if (!launch_ || !MakeDeletable(program_)) return StepResult::Failed;
    if (!WriteWholeFile(batch_, BuildUninstallScript(!lock_.empty(), !folder_.empty()))) return StepResult::Failed;
    // The paths reach the batch file through the environment it inherits
    // (this process ends next); one left empty is taken out of it.
    for (const auto& [name, value] :
         UninstallScriptEnvironment({WideToUtf8(program_), WideToUtf8(lock_), WideToUtf8(folder_), WideToUtf8(batch_)}))
      SetEnvironmentVariableW(Utf8ToWide(name).c_str(), value.empty() ? nullptr : Utf8ToWide(value).c_str());
    std::wstring commandLine = Utf8ToWide(launch_->commandLine);
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    if (!CreateProcessW(Utf8ToWide(launch_->application).c_str(), commandLine.data(), nullptr, nullptr, FALSE,
                        launch_->consoleWithoutWindow ? CREATE_NO_WINDOW : 0, nullptr,
                        Utf8ToWide(launch_->currentFolder).c_str(), &startup, &process)) {
      DeleteFileW(batch_.c_str());
      return StepResult::Failed;
    }
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return StepResult::Done;
  }

  bool FolderGoesWithFile() override { return !folder_.empty(); }

  StepResult RemoveStartMenuEntry() override {
    StepResult result = StepResult::NothingThere;
    for (const StartMenuEntry& entry : StartMenuEntries()) {
      if (!NamesSameFile(entry.file, WideToUtf8(program_), files_)) continue;
      const bool deleted = DeleteFileW(entry.link.c_str()) || GetLastError() == ERROR_FILE_NOT_FOUND;
      result = Combine(result, deleted ? StepResult::Done : StepResult::Failed);
    }
    return result;
  }

  bool StartMenuEntryNamesFile() override {
    for (const StartMenuEntry& entry : StartMenuEntries()) {
      if (NamesSameFile(entry.file, WideToUtf8(program_), files_)) return true;
    }
    return false;
  }

  // What Screen Saver Settings does for "(None)": the value goes and the
  // saver is switched off (learn.microsoft.com: "SCRNSAVE.EXE" of
  // HKCU\Control Panel\Desktop, Notes).
  StepResult RemoveScreenSaverSetting() override {
    const std::optional<std::wstring> value = StringValue(HKEY_CURRENT_USER, kDesktopKey, kScreenSaverValue);
    if (!value) return StepResult::NothingThere;
    const std::string file = FileOfScreenSaverSetting(WideToUtf8(*value), WideToUtf8(SystemDirectory()));
    if (!NamesSameFile(file, WideToUtf8(program_), files_)) return StepResult::NothingThere;
    if (RegDeleteKeyValueW(HKEY_CURRENT_USER, kDesktopKey, kScreenSaverValue) != ERROR_SUCCESS)
      return StepResult::Failed;
    SystemParametersInfoW(SPI_SETSCREENSAVEACTIVE, FALSE, nullptr, SPIF_UPDATEINIFILE | SPIF_SENDCHANGE);
    return StepResult::Done;
  }

  std::string OtherInstall() override {
    for (HKEY root : {HKEY_CURRENT_USER, HKEY_LOCAL_MACHINE}) {
      for (const std::wstring& key : EntryKeysIn(root)) {
        const std::optional<std::wstring> command = StringValue(root, key, L"UninstallString");
        if (!command) continue;
        // The program its command starts, when that is a file at all.
        for (const std::string& candidate : CommandLineProgramCandidates(WideToUtf8(*command))) {
          if (!files_.Identify(candidate)) continue;
          if (!NamesSameFile(candidate, WideToUtf8(program_), files_)) return WideToUtf8(LongForm(Utf8ToWide(candidate)));
          break;
        }
      }
    }
    return {};
  }

  StepResult RemoveSettings() override { return DeleteTree(HKEY_CURRENT_USER, Utf8ToWide(kSettingsRootKey)); }

 private:
  UiLanguage language_;
  std::wstring program_, lock_, batch_, folder_;
  std::optional<BatchLaunch> launch_;
  BatchPathProblem unreachable_ = BatchPathProblem::None;
  bool machinePart_;
  DWORD ignoredProcess_;
  WindowsFileIdentities files_;
};

// The lock that the batch file waits for: open without sharing until this
// process ends, and deleted when its last handle closes, also when the
// process is killed.
HANDLE CreateLock(std::wstring* path) {
  const std::wstring tempDir = TempFolder();
  if (tempDir.empty()) return INVALID_HANDLE_VALUE;
  *path = tempDir + Utf8ToWide(UninstallLockName(GetCurrentProcessId()));
  return CreateFileW(path->c_str(), GENERIC_READ | GENERIC_WRITE | DELETE, 0, nullptr, CREATE_ALWAYS,
                     FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
}

// The arguments after "/u elevated", when the command line has that switch.
std::optional<std::vector<std::string>> MachinePartArguments() {
  std::optional<std::vector<std::string>> result;
  int argc = 0;
  LPWSTR* argv = CommandLineToArgvW(GetCommandLineW(), &argc);
  if (argv && argc >= 3 && _wcsicmp(argv[2], L"elevated") == 0) {
    result.emplace();
    for (int i = 3; i < argc; ++i) result->push_back(WideToUtf8(argv[i]));
  }
  if (argv) LocalFree(argv);
  return result;
}

// The temporary folder of the account that runs `process` (the user who
// started the uninstall), from that account's own environment.
std::string TempFolderOfAccount(HANDLE process) {
  HANDLE token = nullptr;
  if (!OpenProcessToken(process, TOKEN_QUERY | TOKEN_DUPLICATE | TOKEN_IMPERSONATE, &token)) return {};
  void* block = nullptr;
  std::string folder;
  if (CreateEnvironmentBlock(&block, token, FALSE)) {
    std::vector<std::pair<std::string, std::string>> variables;
    for (const wchar_t* at = static_cast<const wchar_t*>(block); *at; at += wcslen(at) + 1) {
      const std::wstring entry = at;
      const size_t equals = entry.find(L'=', 1);
      if (equals != std::wstring::npos)
        variables.emplace_back(WideToUtf8(entry.substr(0, equals)), WideToUtf8(entry.substr(equals + 1)));
    }
    DestroyEnvironmentBlock(block);
    wchar_t windows[MAX_PATH + 1] = {};
    GetWindowsDirectoryW(windows, MAX_PATH + 1);
    folder = TempFolderOf(
        [&](const char* name) -> std::optional<std::string> {
          for (const auto& [key, value] : variables) {
            if (CompareStringOrdinal(Utf8ToWide(key).c_str(), -1, Utf8ToWide(name).c_str(), -1, TRUE) == CSTR_EQUAL)
              return value;
          }
          return std::nullopt;
        },
        WideToUtf8(windows));
  }
  CloseHandle(token);
  return folder;
}

// Whether the request is one this copy may act on; the facts asked of
// Windows, the decision in UninstallGuard.
MachinePartVerdict CheckMachinePart(const std::optional<MachinePartRequest>& request, const std::wstring& program) {
  MachinePartFacts facts;
  std::vector<std::string> tempFolders = {WideToUtf8(TempFolder())};
  WindowsFileIdentities files;
  if (request) {
    HANDLE parent = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION | SYNCHRONIZE, FALSE, request->parent);
    if (parent) {
      facts.parentRunning = WaitForSingleObject(parent, 0) == WAIT_TIMEOUT;
      const std::wstring image = ImageOf(parent);
      facts.parentRunsThisProgram = !image.empty() && NamesSameFile(WideToUtf8(image), WideToUtf8(program), files);
      tempFolders.push_back(TempFolderOfAccount(parent));
      CloseHandle(parent);
    }
    // Held: it is there, and reading it, even sharing everything, meets the
    // holder's refusal to share (access to attributes alone would not: no
    // share mode governs it).
    HANDLE lock = CreateFileW(Utf8ToWide(request->lock).c_str(), GENERIC_READ,
                              FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING, 0,
                              nullptr);
    if (lock != INVALID_HANDLE_VALUE) {
      CloseHandle(lock);
    } else {
      facts.lockHeld = GetLastError() == ERROR_SHARING_VIOLATION;
    }
  }
  return JudgeMachinePart(request, facts, tempFolders, files);
}

void WriteToStandardError(const std::string& line) {
  HANDLE error = GetStdHandle(STD_ERROR_HANDLE);
  if (error == nullptr || error == INVALID_HANDLE_VALUE) return;
  const std::string text = line + "\n";
  DWORD written = 0;
  WriteFile(error, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
}

}  // namespace

void RunUninstall() {
  const UiLanguage language = Settings().Language;
  const std::wstring program = LongForm(ProgramFilePath());

  if (const std::optional<std::vector<std::string>> arguments = MachinePartArguments()) {
    // The elevated copy: the file and the entries, no questions, for its own
    // uninstall only; the outcome goes back as the exit code.
    const std::optional<MachinePartRequest> request = ParseMachinePartRequest(*arguments);
    const MachinePartVerdict verdict = CheckMachinePart(request, program);
    if (verdict != MachinePartVerdict::Act) {
      WriteToStandardError("Kestrano Vexa: " + MachinePartRefusal(verdict));
      ExitProcess(MachinePartRefusedCode(verdict));
    }
    WindowsUninstall actions(language, program, Utf8ToWide(request->lock), true, request->parent);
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
  if (lock == INVALID_HANDLE_VALUE) lockPath.clear();
  WindowsFileIdentities files;
  bool entryForAllUsers = false;
  for (const std::wstring& key : EntryKeysIn(HKEY_LOCAL_MACHINE)) {
    const std::optional<std::wstring> command = StringValue(HKEY_LOCAL_MACHINE, key, L"UninstallString");
    if (command && CommandRunsFile(WideToUtf8(*command), WideToUtf8(program), files)) entryForAllUsers = true;
  }
  const bool forAllUsers =
      NamesSameFile(WideToUtf8(FolderOf(program)), WideToUtf8(SystemDirectory()), files) || entryForAllUsers;

  WindowsUninstall actions(language, program, lockPath, false, 0);
  UninstallOutcome outcome;
  if (forAllUsers && !ProcessIsElevated()) {
    const std::wstring parameters = L"/u elevated " + std::to_wstring(GetCurrentProcessId()) + L" " +
                                    Utf8ToWide(QuoteArgument(WideToUtf8(lockPath)));
    const ElevatedRun run = lockPath.empty() ? ElevatedRun{} : RunElevatedAndWait(nullptr, program, parameters);
    if (run.state == ElevatedRun::State::Refused) {
      outcome.elevationRefused = true;
    } else if (run.state == ElevatedRun::State::Failed) {
      outcome.elevationFailed = true;
    } else {
      outcome = DecodeOutcome(run.exitCode);
    }
  } else {
    RunMachineSteps(actions, outcome);
  }
  RunUserSteps(actions, outcome);

  const MessageText report = UninstallReport(language, outcome, WideToUtf8(program));
  const bool allWell = outcome.settings == StepResult::Done || outcome.settings == StepResult::NothingThere;
  ShowMessage(report, MB_OK | (allWell ? MB_ICONINFORMATION : MB_ICONWARNING));
  // Ending releases the lock: the batch file then deletes the program file.
  ExitProcess(0);
}

}  // namespace kv
