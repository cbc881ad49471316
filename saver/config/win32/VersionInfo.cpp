#include "saver/config/win32/VersionInfo.h"

#include <windows.h>

#include "common/win32/ProgramFile.h"
#include "saver/config/Version.h"

namespace kv {

std::wstring GetVersionTextOf(const std::wstring& path, bool mainPart) {
  const VersionResource resource(path);
  const VS_FIXEDFILEINFO* fixed = resource.Fixed();
  if (!fixed) return L"?";
  std::string text = FormatVersionText(HIWORD(fixed->dwFileVersionMS), LOWORD(fixed->dwFileVersionMS),
                                       HIWORD(fixed->dwFileVersionLS), LOWORD(fixed->dwFileVersionLS), mainPart);
  return std::wstring(text.begin(), text.end());  // digits and a point only
}

std::wstring GetVersionText(bool mainPart) {
  const std::wstring path = ProgramFilePath();
  return path.empty() ? L"?" : GetVersionTextOf(path, mainPart);
}

}  // namespace kv
