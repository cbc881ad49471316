#include "common/win32/WinText.h"
#include "setup/ResourceExport.h"

#include <cstring>
#include <cwctype>
#include <vector>

namespace kv {

namespace {

std::wstring Describe(const std::wstring& path, DWORD error) {
  wchar_t text[512] = {};
  FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, error, 0, text,
                 static_cast<DWORD>(std::size(text)), nullptr);
  return L"Cannot create file \"" + path + L"\". " + text;
}

[[noreturn]] void ThrowCreateError(const std::wstring& path, DWORD error) {
  throw ExportFileCreateError(path, error ? error : ERROR_CANNOT_MAKE);
}

// The full path and its folder; a bare name counts from the current folder,
// as it would when the file is created directly.
bool SplitFullPath(const std::wstring& path, std::wstring* full, std::wstring* folder) {
  DWORD n = GetFullPathNameW(path.c_str(), 0, nullptr, nullptr);
  if (n == 0) return false;
  std::vector<wchar_t> buffer(n + 1);
  wchar_t* namePart = nullptr;
  n = GetFullPathNameW(path.c_str(), static_cast<DWORD>(buffer.size()), buffer.data(), &namePart);
  if (n == 0 || n >= buffer.size() || namePart == nullptr) return false;  // no file name part
  *full = buffer.data();
  *folder = std::wstring(buffer.data(), namePart);
  return true;
}

}  // namespace

ExportFileCreateError::ExportFileCreateError(const std::wstring& path, DWORD error)
    : std::runtime_error(WideToUtf8(Describe(path, error))), path_(path), error_(error) {}

namespace {
const wchar_t kTempPrefix[] = L"kvx";

// Whether the file holds exactly the first bytes of `data` (no more than
// `size`). Opened without sharing: a file that another run is writing right
// now cannot be opened and is left alone.
bool HoldsStartOf(const std::wstring& path, const void* data, uint32_t size) {
  HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  LARGE_INTEGER length{};
  bool same = GetFileSizeEx(file, &length) && length.QuadPart <= size;
  const auto* expected = static_cast<const char*>(data);
  std::vector<char> buffer(64 * 1024);
  for (LONGLONG at = 0; same && at < length.QuadPart;) {
    DWORD got = 0;
    if (!::ReadFile(file, buffer.data(), static_cast<DWORD>(buffer.size()), &got, nullptr) || got == 0) {
      same = false;
      break;
    }
    same = at + got <= length.QuadPart && memcmp(buffer.data(), expected + at, got) == 0;
    at += got;
  }
  CloseHandle(file);
  return same;
}
}  // namespace

bool IsExportTempName(const std::wstring& name) {
  const size_t prefix = wcslen(kTempPrefix);
  if (name.size() < prefix + 1 + 4 || name.size() > prefix + 4 + 4) return false;
  if (_wcsnicmp(name.c_str(), kTempPrefix, prefix) != 0) return false;
  if (_wcsicmp(name.c_str() + name.size() - 4, L".tmp") != 0) return false;
  for (size_t i = prefix; i < name.size() - 4; ++i) {
    if (!iswxdigit(name[i])) return false;
  }
  return true;
}

void Win32ExportFiles::RemoveLeftovers(const std::wstring& folder, const void* data, uint32_t size) {
  WIN32_FIND_DATAW found;
  HANDLE search = FindFirstFileW((folder + kTempPrefix + L"*.tmp").c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return;
  do {
    // The wildcard also matches short names; the long name must fit exactly.
    if (found.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_READONLY)) continue;
    if (!IsExportTempName(found.cFileName)) continue;
    const std::wstring path = folder + found.cFileName;
    if (HoldsStartOf(path, data, size)) DeleteFileW(path.c_str());
  } while (FindNextFileW(search, &found));
  FindClose(search);
}

bool Win32ExportFiles::FileExists(const std::wstring& path) {
  DWORD attributes = GetFileAttributesW(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

std::wstring Win32ExportFiles::CreateTempFileIn(const std::wstring& folder) {
  wchar_t name[MAX_PATH + 1] = {};
  if (GetTempFileNameW(folder.c_str(), kTempPrefix, 0, name) == 0) return {};
  return name;
}

bool Win32ExportFiles::Write(const std::wstring& path, const void* data, uint32_t size, uint32_t* written) {
  HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  DWORD done = 0;
  // A refused or short write shows in `done`: the caller compares it with
  // the size.
  WriteFile(file, data, size, &done, nullptr);
  *written = done;
  // A file that cannot be closed properly may not hold what was written.
  if (!CloseHandle(file)) *written = 0;
  return true;
}

bool Win32ExportFiles::Move(const std::wstring& from, const std::wstring& to, bool replace) {
  DWORD flags = MOVEFILE_WRITE_THROUGH | (replace ? MOVEFILE_REPLACE_EXISTING : 0);
  return MoveFileExW(from.c_str(), to.c_str(), flags) != 0;
}

void Win32ExportFiles::Delete(const std::wstring& path) { DeleteFileW(path.c_str()); }

TResourceExport::TResourceExport(HMODULE module) : module_(module), files_(nullptr) {}

int32_t TResourceExport::ExportResource() {
  static Win32ExportFiles realFiles;
  ExportFiles& files = files_ ? *files_ : realFiles;
  HMODULE module = module_ ? module_ : GetModuleHandleW(nullptr);

  // String names and types are matched without regard to letter case.
  HRSRC info = FindResourceW(module, ResourceName.c_str(), ResourceCategory.c_str());
  if (!info) {
    if (OnResourceNotFound) OnResourceNotFound(this);
    return kExportResourceNotFound;
  }
  HGLOBAL handle = LoadResource(module, info);
  const void* data = handle ? LockResource(handle) : nullptr;
  if (!data) {
    if (OnLoadResourceError) OnLoadResourceError(this);
    return kExportLoadError;
  }
  const uint32_t size = SizeofResource(module, info);

  if (files.FileExists(ExportFileName) && !Overwrite) {
    if (OnWriteFileError) OnWriteFileError(this);
    return kExportFileExists;
  }

  std::wstring target, folder;
  if (ExportFileName.empty() || !SplitFullPath(ExportFileName, &target, &folder))
    ThrowCreateError(ExportFileName, ERROR_INVALID_NAME);

  // What a killed earlier run left here goes first.
  files.RemoveLeftovers(folder, data, size);
  // Write beside the target first; the old file is replaced only by a
  // complete new one.
  std::wstring temp = files.CreateTempFileIn(folder);
  if (temp.empty()) ThrowCreateError(ExportFileName, GetLastError());
  uint32_t written = 0;
  if (!files.Write(temp, data, size, &written)) {
    DWORD error = GetLastError();
    files.Delete(temp);
    ThrowCreateError(ExportFileName, error);
  }
  if (written != size) {
    files.Delete(temp);
    return kExportWriteFailed;
  }
  if (!files.Move(temp, target, Overwrite)) {
    // The target is a folder, locked, or appeared meanwhile without
    // Overwrite: the file cannot be created there.
    DWORD error = GetLastError();
    files.Delete(temp);
    ThrowCreateError(ExportFileName, error);
  }

  if (OnSuccess) OnSuccess(this, static_cast<int32_t>(size));
  return kExportOk;
}

}  // namespace kv
