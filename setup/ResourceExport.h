// TResourceExport copies one resource of the running program into a file.
// The setup program uses two of them: one for the embedded screen saver and
// one for the read-me.
//
// The outcome is a result code (and, when a handler is set, an event):
//   0  the file was written                          OnSuccess(sender, bytes)
//   1  no resource of that name and type             OnResourceNotFound
//   2  the resource was found but would not load     OnLoadResourceError
//   4  the file exists and Overwrite is false        OnWriteFileError
//   8  the data could not be written completely      (no event)
// A file that cannot be created at all (folder missing or not writable, an
// existing file that is locked, an empty file name) raises
// ExportFileCreateError instead of returning a code.
//
// The new file is first written under a temporary name in the target's own
// folder and only then moved over the old one, so a failed or short write
// never costs the file that was there before, and a partial file never
// stays behind. A run that was killed while it wrote cannot clean up after
// itself; the next export into the same folder removes such leftovers: files
// with the temporary name pattern whose content is (the start of) the very
// data being exported, and nothing else.
#pragma once

#include <windows.h>

#include <cstdint>
#include <functional>
#include <stdexcept>
#include <string>

namespace kv {

enum ExportResult : int32_t {
  kExportOk = 0,
  kExportResourceNotFound = 1,
  kExportLoadError = 2,
  kExportFileExists = 4,
  kExportWriteFailed = 8,
};

class ExportFileCreateError : public std::runtime_error {
 public:
  ExportFileCreateError(const std::wstring& path, DWORD error);
  const std::wstring& path() const { return path_; }
  DWORD error() const { return error_; }

 private:
  std::wstring path_;
  DWORD error_;
};

// The file operations the export needs. Win32ExportFiles does them for real;
// tests replace single operations to see how the export copes with faults
// that a healthy disk never shows (a short write, a failed replace).
class ExportFiles {
 public:
  virtual ~ExportFiles() = default;
  // True for an existing file; a folder of that name is no file.
  virtual bool FileExists(const std::wstring& path) = 0;
  // Creates an empty file with a unique name in `folder`; empty on failure.
  virtual std::wstring CreateTempFileIn(const std::wstring& folder) = 0;
  // Writes `size` bytes into the existing file `path` (truncating it) and
  // returns how many bytes went in; false when the file cannot be opened.
  virtual bool Write(const std::wstring& path, const void* data, uint32_t size, uint32_t* written) = 0;
  // Moves `from` to `to`, replacing an existing `to` only when `replace`.
  virtual bool Move(const std::wstring& from, const std::wstring& to, bool replace) = 0;
  virtual void Delete(const std::wstring& path) = 0;
  // Deletes the temporary files an earlier, interrupted export of the same
  // data left in `folder` (which ends with a backslash).
  virtual void RemoveLeftovers(const std::wstring& /*folder*/, const void* /*data*/, uint32_t /*size*/) {}
};

// True for a name the temporary files are given: "kvx", one to four hex
// digits, ".tmp" (letter case aside).
bool IsExportTempName(const std::wstring& name);

class Win32ExportFiles : public ExportFiles {
 public:
  bool FileExists(const std::wstring& path) override;
  std::wstring CreateTempFileIn(const std::wstring& folder) override;
  bool Write(const std::wstring& path, const void* data, uint32_t size, uint32_t* written) override;
  bool Move(const std::wstring& from, const std::wstring& to, bool replace) override;
  void Delete(const std::wstring& path) override;
  void RemoveLeftovers(const std::wstring& folder, const void* data, uint32_t size) override;
};

class TResourceExport {
 public:
  using TNotifyEvent = std::function<void(TResourceExport* sender)>;
  using TOnSuccessExportFile = std::function<void(TResourceExport* sender, int32_t bytesWritten)>;

  // `module` is the module whose resources are exported (0: the program).
  explicit TResourceExport(HMODULE module = nullptr);

  std::wstring ResourceName;
  std::wstring ResourceCategory;
  std::wstring ExportFileName;
  bool Overwrite = false;
  TNotifyEvent OnResourceNotFound;
  TNotifyEvent OnLoadResourceError;
  TNotifyEvent OnWriteFileError;
  TOnSuccessExportFile OnSuccess;

  // See the codes above. Raises ExportFileCreateError when the file cannot
  // be created.
  int32_t ExportResource();

  // For tests: the file operations to use (default: the real ones). The
  // object must outlive this one.
  void SetFiles(ExportFiles* files) { files_ = files; }

 private:
  HMODULE module_;
  ExportFiles* files_;
};

}  // namespace kv
