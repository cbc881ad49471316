#include "tests/wine/driver/Driver.h"

#include <fcntl.h>
#include <io.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cwctype>
#include <cstdlib>
#include <map>

#include "common/win32/Gdi.h"
#include "common/win32/WinText.h"

namespace kvdriver {
namespace {
struct Command {
  std::wstring usage;
  CommandFn fn;
};
std::map<std::wstring, Command>& Commands() {
  static std::map<std::wstring, Command> commands;
  return commands;
}
}  // namespace

Registrar::Registrar(const wchar_t* name, const wchar_t* usage, CommandFn fn) {
  Commands()[name] = Command{usage, fn};
}

void Print(const std::wstring& text) {
  std::string s = kv::WideToUtf8(text);
  fwrite(s.data(), 1, s.size(), stdout);
  fflush(stdout);
}

void PrintLine(const std::wstring& text) { Print(text + L"\n"); }

long long Number(const std::wstring& text) {
  const wchar_t* p = text.c_str();
  bool negative = false;
  if (*p == L'-' || *p == L'+') negative = *p++ == L'-';
  int base = 10;
  if (p[0] == L'0' && (p[1] == L'x' || p[1] == L'X')) {
    base = 16;
    p += 2;
  }
  wchar_t* end = nullptr;
  errno = 0;
  unsigned long long v = *p && iswxdigit(*p) ? wcstoull(p, &end, base) : 0;
  if (!end || *end != 0 || errno == ERANGE) BadUsage(L"not a number: " + text);
  return negative ? -static_cast<long long>(v) : static_cast<long long>(v);
}

void BadUsage(const std::wstring& what) {
  fwprintf(stderr, L"%ls\n", what.c_str());
  exit(2);
}

HWND HandleArg(const std::wstring& text) {
  return reinterpret_cast<HWND>(static_cast<uintptr_t>(Number(text)));
}

std::wstring HandleText(HWND window) {
  return std::to_wstring(reinterpret_cast<uintptr_t>(window));
}

std::wstring Options::Get(const std::wstring& name, const std::wstring& fallback) const {
  auto it = named.find(name);
  return it == named.end() ? fallback : it->second;
}

long long Options::Num(const std::wstring& name, long long fallback) const {
  auto it = named.find(name);
  return it == named.end() ? fallback : Number(it->second);
}

Options ParseOptions(const Args& args, std::initializer_list<const wchar_t*> valued,
                     std::initializer_list<const wchar_t*> flags) {
  Options o;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::wstring& a = args[i];
    if (a.size() > 2 && a.compare(0, 2, L"--") == 0) {
      bool known = false;
      for (const wchar_t* f : flags) {
        if (a == f) {
          o.named[a] = L"1";
          known = true;
        }
      }
      for (const wchar_t* v : valued) {
        if (a == v) {
          if (i + 1 >= args.size()) BadUsage(L"missing value after " + a);
          o.named[a] = args[++i];
          known = true;
        }
      }
      if (!known) BadUsage(L"unknown option " + a);
    } else {
      o.positional.push_back(a);
    }
  }
  return o;
}

std::wstring ClassOf(HWND window) {
  wchar_t name[256] = {};
  GetClassNameW(window, name, 256);
  return name;
}

DWORD ProcessOf(HWND window) {
  DWORD pid = 0;
  GetWindowThreadProcessId(window, &pid);
  return pid;
}

std::vector<HWND> Windows(HWND parent) {
  std::vector<HWND> all;
  auto collect = [](HWND w, LPARAM p) -> BOOL {
    reinterpret_cast<std::vector<HWND>*>(p)->push_back(w);
    return TRUE;
  };
  if (parent)
    EnumChildWindows(parent, collect, reinterpret_cast<LPARAM>(&all));
  else
    EnumWindows(collect, reinterpret_cast<LPARAM>(&all));
  return all;
}

std::wstring RectText(const RECT& r) {
  return std::to_wstring(r.left) + L" " + std::to_wstring(r.top) + L" " + std::to_wstring(r.right) + L" " +
         std::to_wstring(r.bottom);
}

bool GrabScreen(const RECT& r, std::vector<uint32_t>& pixels) {
  const kv::ScreenCopy copy(r);
  if (!copy.Pixels()) return false;
  pixels.assign(copy.Pixels(), copy.Pixels() + static_cast<size_t>(copy.Width()) * copy.Height());
  for (uint32_t& px : pixels) px &= 0xFFFFFF;
  return true;
}

}  // namespace kvdriver

int wmain(int argc, wchar_t** argv) {
  using namespace kvdriver;
  // Plain "\n" line ends, so that the shell sees exactly what was printed.
  _setmode(_fileno(stdout), _O_BINARY);
  auto& commands = Commands();
  if (argc < 2 || commands.find(argv[1]) == commands.end()) {
    fwprintf(stderr, L"usage: kvdriver COMMAND ARGS...\n");
    for (auto& [name, c] : commands) fwprintf(stderr, L"  %ls %ls\n", name.c_str(), c.usage.c_str());
    return 2;
  }
  Args args(argv + 2, argv + argc);
  return commands[argv[1]].fn(args);
}
