// Libraries of the Windows system directory that the saver loads on demand
// (the Windows 9x password services). Always by full path, so that no copy
// in the current or program directory can stand in for them.
#pragma once

#include <windows.h>

#include <string>

namespace kv {

// The system directory with `name` appended; a backslash goes in between
// unless the directory already ends with one (a root such as "C:\").
std::wstring SystemDirectoryFile(const wchar_t* name);

// A library loaded for the length of a scope.
class ScopedLibrary {
 public:
  explicit ScopedLibrary(const std::wstring& path) : module_(LoadLibraryW(path.c_str())) {}
  ~ScopedLibrary() {
    if (module_) FreeLibrary(module_);
  }
  ScopedLibrary(const ScopedLibrary&) = delete;
  ScopedLibrary& operator=(const ScopedLibrary&) = delete;

  bool Loaded() const { return module_ != nullptr; }
  // The entry as a function pointer of type Fn; nullptr when missing.
  template <typename Fn>
  Fn Entry(const char* name) const {
    if (!module_) return nullptr;
    return reinterpret_cast<Fn>(reinterpret_cast<void*>(GetProcAddress(module_, name)));
  }

 private:
  HMODULE module_;
};

}  // namespace kv
