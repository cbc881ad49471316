// The running program's file and the version resource of a program file.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

namespace kv {

// The full path of the running program's file; empty when Windows does not
// say. Paths longer than MAX_PATH are read whole.
std::wstring ProgramFilePath();

// A program file's version resource, read once.
class VersionResource {
 public:
  explicit VersionResource(const std::wstring& path);

  // The fixed part (file and product version, flags); nullptr when the file
  // has no version resource or it cannot be read.
  const VS_FIXEDFILEINFO* Fixed() const { return fixed_; }
  // A value of the resource by its VerQueryValue path; false when missing.
  bool Query(const wchar_t* subBlock, void** value, UINT* length) const;

 private:
  std::vector<BYTE> data_;
  const VS_FIXEDFILEINFO* fixed_ = nullptr;
};

}  // namespace kv
