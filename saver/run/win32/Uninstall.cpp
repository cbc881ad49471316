// Self-uninstall (/u from the uninstall entry that setup registers): after a
// Yes, the settings and the uninstall entry go, and a batch file in the
// temporary directory deletes the program file once this process has ended.
#include <windows.h>
#include <shellapi.h>

#include <optional>
#include <string>

#include "common/win32/ProgramFile.h"
#include "common/win32/WinText.h"
#include "saver/base/Random.h"
#include "saver/config/Settings.h"
#include "saver/config/UninstallScript.h"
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
  if (GetTempFileNameW(tempDir, L"KS", 4096 + Random(61440), name) == 0) return {};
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

// The system's own wording of an I/O failure, as an uncaught error would show it.
[[noreturn]] void ReportErrorAndEnd(DWORD error, const std::wstring& path) {
  wchar_t* text = nullptr;
  FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                 nullptr, error, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
  std::wstring message = (text ? std::wstring(text) : L"I/O error " + std::to_wstring(error)) + L"\n" + path;
  if (text) LocalFree(text);
  MessageBoxW(nullptr, message.c_str(), L"Kestrano Vexa", MB_OK | MB_ICONERROR);
  ExitProcess(0);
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

}  // namespace

void RunUninstall() {
  const UiLanguage language = Settings().Language;
  const MessageText question = UninstallConfirmation(language);
  if (MessageBoxW(nullptr, Utf8ToWide(question.text).c_str(), Utf8ToWide(question.title).c_str(), MB_YESNO) !=
      IDYES) {
    return;
  }

  // Missing keys are fine: whatever is there goes, the rest is passed over.
  RegDeleteTreeW(HKEY_CURRENT_USER, Utf8ToWide(kSettingsRootKey).c_str());
  RegDeleteTreeW(HKEY_LOCAL_MACHINE, Utf8ToWide(UninstallEntryKey(language)).c_str());

  RandomizeFromClock();
  const std::wstring batch = BatchFilePath();
  const std::wstring program = ProgramFilePath();
  std::optional<std::string> script;
  // A path the command interpreter cannot reach, or a file it may not
  // delete, would leave the program behind without a word once the batch
  // file has given up.
  if (!batch.empty() && !program.empty() && batch.size() <= kBatchPathLimit && program.size() <= kBatchPathLimit &&
      MakeDeletable(program)) {
    std::optional<std::string> programOem = OemExactly(program);
    std::optional<std::string> batchOem = OemExactly(batch);
    if (programOem && batchOem) script = BuildUninstallScript(*programOem, *batchOem);
  }
  if (!script) {
    // The file cannot be left to cmd.exe: it stays, and the user is told
    // where it is.
    ShowMessage(UninstallFileKept(language, WideToUtf8(program)), MB_OK | MB_ICONINFORMATION);
    ExitProcess(0);
  }

  DWORD error = 0;
  if (!WriteWholeFile(batch, *script, &error)) ReportErrorAndEnd(error, batch);

  // A failed start is not reported: the program file simply stays.
  ShellExecuteW(nullptr, L"open", batch.c_str(), nullptr, nullptr, SW_HIDE);
  ExitProcess(0);
}

}  // namespace kv
