#include "common/win32/ProgramFile.h"

namespace kv {

std::wstring ProgramFilePath() {
  std::wstring path(MAX_PATH, L'\0');
  for (;;) {
    const DWORD n = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
    if (n == 0) return {};
    if (n < path.size()) {
      path.resize(n);
      return path;
    }
    path.resize(path.size() * 2);  // truncated: try a larger buffer
  }
}

VersionResource::VersionResource(const std::wstring& path) {
  DWORD ignored = 0;
  const DWORD size = GetFileVersionInfoSizeW(path.c_str(), &ignored);
  if (size == 0) return;
  data_.resize(size);
  if (!GetFileVersionInfoW(path.c_str(), 0, size, data_.data())) {
    data_.clear();
    return;
  }
  void* fixed = nullptr;
  UINT length = 0;
  if (Query(L"\\", &fixed, &length) && length >= sizeof(VS_FIXEDFILEINFO))
    fixed_ = static_cast<const VS_FIXEDFILEINFO*>(fixed);
}

bool VersionResource::Query(const wchar_t* subBlock, void** value, UINT* length) const {
  if (data_.empty()) return false;
  *value = nullptr;
  // VerQueryValueW only reads the block, whatever its signature says.
  return VerQueryValueW(const_cast<BYTE*>(data_.data()), subBlock, value, length) && *value;
}

}  // namespace kv
