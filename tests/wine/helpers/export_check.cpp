// Checks TResourceExport: result codes and events, name and type matched
// without regard to letter case, replacing a file, and what happens to an
// existing file when the write falls short, the replace fails or the file
// cannot be created. The program carries this very source file as resource
// PAYLOAD of type SETUPDATA.
//
// export_check.exe FOLDER   (FOLDER: an empty scratch folder)
// Prints "ok: ..." or "FAIL: ..." per check; exit code 0 when all passed.
#include <windows.h>

#include <cstdio>
#include <string>
#include <vector>

#include "setup/ResourceExport.h"

namespace {

int failures = 0;

void Check(const char* what, bool passed) {
  printf("%s: %s\n", passed ? "ok" : "FAIL", what);
  if (!passed) ++failures;
}

std::string ReadAll(const std::wstring& path) {
  std::string data;
  HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  if (file == INVALID_HANDLE_VALUE) return "<missing>";
  char buffer[4096];
  DWORD n = 0;
  while (::ReadFile(file, buffer, sizeof buffer, &n, nullptr) && n > 0) data.append(buffer, n);
  CloseHandle(file);
  return data;
}

void WriteAll(const std::wstring& path, const std::string& data) {
  HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  DWORD n = 0;
  ::WriteFile(file, data.data(), static_cast<DWORD>(data.size()), &n, nullptr);
  CloseHandle(file);
}

// Names of the files in `folder`, to see that no temporary file stays.
std::vector<std::wstring> FilesIn(const std::wstring& folder) {
  std::vector<std::wstring> names;
  WIN32_FIND_DATAW found;
  HANDLE search = FindFirstFileW((folder + L"\\*").c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return names;
  do {
    if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) names.push_back(found.cFileName);
  } while (FindNextFileW(search, &found));
  FindClose(search);
  return names;
}

std::string Payload() {
  HRSRC info = FindResourceW(nullptr, L"PAYLOAD", L"SETUPDATA");
  const char* data = static_cast<const char*>(LockResource(LoadResource(nullptr, info)));
  return std::string(data, SizeofResource(nullptr, info));
}

// Records which events fired.
struct Events {
  std::string fired;
  int32_t bytes = -1;
  void Attach(kv::TResourceExport& e) {
    e.OnResourceNotFound = [this](kv::TResourceExport*) { fired += "notfound "; };
    e.OnLoadResourceError = [this](kv::TResourceExport*) { fired += "loaderror "; };
    e.OnWriteFileError = [this](kv::TResourceExport*) { fired += "writefile "; };
    e.OnSuccess = [this](kv::TResourceExport*, int32_t n) {
      fired += "success ";
      bytes = n;
    };
  }
};

// Real file operations with one fault put in.
class FaultyFiles : public kv::Win32ExportFiles {
 public:
  bool shortWrite = false;
  bool failMove = false;
  bool Write(const std::wstring& path, const void* data, uint32_t size, uint32_t* written) override {
    return kv::Win32ExportFiles::Write(path, data, shortWrite ? size / 2 : size, written);
  }
  bool Move(const std::wstring& from, const std::wstring& to, bool replace) override {
    if (failMove) {
      SetLastError(ERROR_ACCESS_DENIED);
      return false;
    }
    return kv::Win32ExportFiles::Move(from, to, replace);
  }
};

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc != 2) {
    fprintf(stderr, "usage: export_check FOLDER\n");
    return 2;
  }
  const std::wstring dir = argv[1];
  const std::string payload = Payload();
  Check("the program carries its payload", payload.size() > 1000);
  const std::string old = "the file that was there before";

  // Result codes and events with the real file operations.
  struct Case {
    const char* what;
    const wchar_t* name;
    const wchar_t* category;
    bool overwrite;
    bool existing;  // a file is there before the export
    int32_t code;
    const char* events;
    bool payloadWritten;  // else: the old file (or none) stays
  };
  const Case cases[] = {
      {"exact names, new file", L"PAYLOAD", L"SETUPDATA", false, false, 0, "success ", true},
      {"lower-case name and type find the resource", L"payload", L"setupdata", true, false, 0, "success ", true},
      {"overwrite replaces an existing file", L"Payload", L"SetupData", true, true, 0, "success ", true},
      {"without overwrite an existing file stays", L"PAYLOAD", L"SETUPDATA", false, true, 4, "writefile ", false},
      {"unknown name", L"NOSUCH", L"SETUPDATA", true, false, 1, "notfound ", false},
      {"unknown type", L"PAYLOAD", L"RCDATA", true, true, 1, "notfound ", false},
  };
  int n = 0;
  for (const Case& c : cases) {
    const std::wstring target = dir + L"\\case" + std::to_wstring(++n) + L".bin";
    if (c.existing) WriteAll(target, old);
    kv::TResourceExport e;
    Events events;
    events.Attach(e);
    e.ResourceName = c.name;
    e.ResourceCategory = c.category;
    e.ExportFileName = target;
    e.Overwrite = c.overwrite;
    int32_t code = -1;
    try {
      code = e.ExportResource();
    } catch (const std::exception&) {
      code = -2;
    }
    std::string label = c.what;
    Check((label + ": code").c_str(), code == c.code);
    Check((label + ": events").c_str(), events.fired == c.events);
    const std::string expected = c.payloadWritten ? payload : c.existing ? old : "<missing>";
    Check((label + ": file").c_str(), ReadAll(target) == expected);
    if (c.code == 0) Check((label + ": bytes reported").c_str(), events.bytes == static_cast<int32_t>(payload.size()));
  }
  // Cases 1 to 4 and 6 leave one file each; nothing else may be there.
  Check("no temporary file stays behind", FilesIn(dir).size() == 5);

  // Faults: a short write, a replace that fails, a file that cannot be
  // created. The old file must survive each, and nothing else may stay.
  const std::wstring faultDir = dir + L"\\faults";
  CreateDirectoryW(faultDir.c_str(), nullptr);
  const std::wstring target = faultDir + L"\\saver.scr";
  struct Fault {
    const char* what;
    bool shortWrite;
    bool failMove;
    int32_t code;  // -2: ExportFileCreateError
  };
  const Fault faults[] = {
      {"short write", true, false, kv::kExportWriteFailed},
      {"replace refused", false, true, -2},
  };
  for (const Fault& f : faults) {
    WriteAll(target, old);
    FaultyFiles files;
    files.shortWrite = f.shortWrite;
    files.failMove = f.failMove;
    kv::TResourceExport e;
    Events events;
    events.Attach(e);
    e.SetFiles(&files);
    e.ResourceName = L"PAYLOAD";
    e.ResourceCategory = L"SETUPDATA";
    e.ExportFileName = target;
    e.Overwrite = true;
    int32_t code = -1;
    try {
      code = e.ExportResource();
    } catch (const kv::ExportFileCreateError&) {
      code = -2;
    }
    std::string label = f.what;
    Check((label + ": failure code").c_str(), code == f.code);
    Check((label + ": no success event").c_str(), events.fired.empty());
    Check((label + ": old file unchanged").c_str(), ReadAll(target) == old);
    Check((label + ": no partial file left").c_str(), FilesIn(faultDir).size() == 1);
  }

  // Targets that cannot be created raise ExportFileCreateError.
  const std::wstring folderTarget = dir + L"\\folder.scr";
  CreateDirectoryW(folderTarget.c_str(), nullptr);
  const std::wstring locked = faultDir + L"\\locked.scr";
  WriteAll(locked, old);
  HANDLE holder = CreateFileW(locked.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  struct Uncreatable {
    const char* what;
    std::wstring path;
  };
  const Uncreatable uncreatable[] = {
      {"empty file name", L""},
      {"folder missing", dir + L"\\missing\\x.scr"},
      {"a folder of that name", folderTarget},
      {"file in use", locked},
  };
  for (const Uncreatable& u : uncreatable) {
    kv::TResourceExport e;
    Events events;
    events.Attach(e);
    e.ResourceName = L"PAYLOAD";
    e.ResourceCategory = L"SETUPDATA";
    e.ExportFileName = u.path;
    e.Overwrite = true;
    bool raised = false;
    try {
      e.ExportResource();
    } catch (const kv::ExportFileCreateError&) {
      raised = true;
    }
    std::string label = u.what;
    Check((label + ": raises the creation error").c_str(), raised);
    Check((label + ": no event").c_str(), events.fired.empty());
  }
  CloseHandle(holder);
  Check("file in use: unchanged", ReadAll(locked) == old);
  Check("a folder of that name: still a folder",
        (GetFileAttributesW(folderTarget.c_str()) & FILE_ATTRIBUTE_DIRECTORY) != 0);
  Check("no temporary file stays after failed creations", FilesIn(faultDir).size() == 2 && FilesIn(dir).size() == 5);

  printf(failures ? "%d check(s) failed\n" : "all checks passed\n", failures);
  return failures ? 1 : 0;
}
