// The Wine test driver: a small console program that the Wine tests run to
// look at and poke the programs under test (find windows, send input, read
// pixels and the registry). Each family of commands (windows, messages,
// input, screen, registry, host window, processes, dialog, saver, setup,
// version) lives in a file cmd_<family>.cpp of its own; each command
// registers itself with KV_DRIVER_COMMAND. The answer goes to stdout and
// the exit code says whether the command worked (0) or not (1; 2 for bad
// usage).
#pragma once

#include <windows.h>

#include <cstdint>
#include <initializer_list>
#include <map>
#include <string>
#include <vector>

namespace kvdriver {

using Args = std::vector<std::wstring>;
using CommandFn = int (*)(const Args& args);

struct Registrar {
  Registrar(const wchar_t* name, const wchar_t* usage, CommandFn fn);
};

// Prints UTF-8 to stdout.
void Print(const std::wstring& text);
void PrintLine(const std::wstring& text);
// Whole-number argument, decimal or 0x-hexadecimal (never octal, so that
// "010" is ten); exits with code 2 on bad input.
long long Number(const std::wstring& text);
// The screen's pixels in a rectangle, as 0x00RRGGBB, row by row; false when
// the rectangle is empty or cannot be read.
bool GrabScreen(const RECT& r, std::vector<uint32_t>& pixels);

// Reports bad usage on stderr and exits with code 2.
[[noreturn]] void BadUsage(const std::wstring& what);

// Window handles travel as decimal numbers (0x-hexadecimal accepted).
HWND HandleArg(const std::wstring& text);
std::wstring HandleText(HWND window);

// "--name value" options and bare "--flag"s (named in flags) split off from
// the positional arguments. An option that is not known exits with code 2.
struct Options {
  std::map<std::wstring, std::wstring> named;
  std::vector<std::wstring> positional;

  bool Has(const std::wstring& name) const { return named.count(name) != 0; }
  std::wstring Get(const std::wstring& name, const std::wstring& fallback = L"") const;
  long long Num(const std::wstring& name, long long fallback) const;
};
Options ParseOptions(const Args& args, std::initializer_list<const wchar_t*> valued,
                     std::initializer_list<const wchar_t*> flags = {});

// What the command files share about windows.
std::wstring ClassOf(HWND window);
DWORD ProcessOf(HWND window);
// Top-level windows, or the children (all levels) of parent.
std::vector<HWND> Windows(HWND parent);
// "left top right bottom".
std::wstring RectText(const RECT& r);

// A name for a number in a command's arguments (messages, keys, value types).
struct NamedNumber {
  const wchar_t* name;
  UINT value;
};

}  // namespace kvdriver

#define KV_DRIVER_CAT2(a, b) a##b
#define KV_DRIVER_CAT(a, b) KV_DRIVER_CAT2(a, b)
#define KV_DRIVER_COMMAND(name, usage, fn) \
  static ::kvdriver::Registrar KV_DRIVER_CAT(kv_driver_registrar_, __LINE__)(name, usage, fn)
