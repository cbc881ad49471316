// Version resources: the text the saver builds from them, and the resource
// itself field by field.
#include <vector>

#include "common/win32/ProgramFile.h"
#include "saver/config/win32/VersionInfo.h"
#include "tests/wine/driver/Driver.h"

namespace kvdriver {
namespace {

// Exactly one argument, the file path, is required; anything else goes to BadUsage.
int VersionTextCmd(const Args& args) {
  if (args.size() != 1) BadUsage(L"version-text FILE");
  // The two calls differ only in the flag. The output is their two results joined by a single
  // space, true first and false second.
  PrintLine(kv::GetVersionTextOf(args[0], true) + L" " + kv::GetVersionTextOf(args[0], false));
  return 0;
}
KV_DRIVER_COMMAND(L"version-text", L"FILE: prints the main version and the build, e.g. '2.10 248' ('? ?' without "
                                   L"a version resource)",
                  VersionTextCmd);

std::wstring Quad(DWORD ms, DWORD ls) {
  return std::to_wstring(HIWORD(ms)) + L"." + std::to_wstring(LOWORD(ms)) + L"." + std::to_wstring(HIWORD(ls)) +
         L"." + std::to_wstring(LOWORD(ls));
}

std::wstring Hex(DWORD v, int digits) {
  wchar_t buf[16];
  // %0*lX pads with zeros to at least the given number of hex digits but never cuts a wider value.
  // Hex(0x3F, 1) gives "0x3F" and Hex(4, 8) gives "0x00000004". The 16-character buffer fits "0x",
  // eight digits and the terminator.
  swprintf(buf, 16, L"0x%0*lX", digits, static_cast<unsigned long>(v));
  return buf;
}

int VersionInfoCmd(const Args& args) {
  if (args.size() != 1) BadUsage(L"version-info FILE");
  const kv::VersionResource info(args[0]);
  const VS_FIXEDFILEINFO* fixed = info.Fixed();
  UINT len = 0;
  // Without the fixed part nothing else is printed, and the exit code is 1.
  if (!fixed) {
    PrintLine(L"no version resource");
    return 1;
  }
  PrintLine(L"file " + Quad(fixed->dwFileVersionMS, fixed->dwFileVersionLS));
  PrintLine(L"product " + Quad(fixed->dwProductVersionMS, fixed->dwProductVersionLS));
  PrintLine(L"flagsmask " + Hex(fixed->dwFileFlagsMask, 2));
  PrintLine(L"flags " + Hex(fixed->dwFileFlags, 2));
  PrintLine(L"os " + Hex(fixed->dwFileOS, 8));
  PrintLine(L"type " + Hex(fixed->dwFileType, 1));
  WORD* translation = nullptr;
  // Two WORDs, language then code page, are read from the result, so a len below 4 counts as too
  // short. The command then stops with exit 1 after the fixed fields.
  if (!info.Query(L"\\VarFileInfo\\Translation", reinterpret_cast<void**>(&translation), &len) ||
      len < 4)
    return 1;
  wchar_t block[16];
  // Only the first pair is used. Language 0x0409 with code page 0x04B0 gives the block "040904B0",
  // which names the string table searched below.
  swprintf(block, 16, L"%04X%04X", translation[0], translation[1]);
  PrintLine(std::wstring(L"translation ") + block);
  const wchar_t* names[] = {L"CompanyName",     L"FileDescription",  L"FileVersion", L"InternalName",
                            L"LegalCopyright",  L"LegalTrademarks",  L"OriginalFilename",
                            L"ProductName",     L"ProductVersion",   L"Comments"};
  for (const wchar_t* name : names) {
    wchar_t* text = nullptr;
    std::wstring path = std::wstring(L"\\StringFileInfo\\") + block + L"\\" + name;
    // len may or may not count a terminating NUL. wcsnlen stops at the first NUL within len, so
    // the NUL is never printed. A zero len prints an empty value.
    if (info.Query(path.c_str(), reinterpret_cast<void**>(&text), &len))
      PrintLine(std::wstring(name) + L"=" + std::wstring(text, len ? wcsnlen(text, len) : 0));
    else
      PrintLine(std::wstring(name) + L" missing");
  }
  return 0;
}
KV_DRIVER_COMMAND(L"version-info",
                  L"FILE: prints the version resource: file, product (a.b.c.d), flagsmask, flags, os, type, "
                  L"translation (language and code page as one hex block name), then NAME=text for each "
                  L"standard string",
                  VersionInfoCmd);

}  // namespace
}  // namespace kvdriver
