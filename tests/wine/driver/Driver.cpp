#include "tests/wine/driver/Driver.h"

#include <cstdio>
#include <cstdlib>
#include <map>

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

std::string Utf8(const std::wstring& text) {
  if (text.empty()) return {};
  int n = WideCharToMultiByte(CP_UTF8, 0, text.c_str(), static_cast<int>(text.size()), nullptr, 0, nullptr, nullptr);
  std::string out(n, '\0');
  WideCharToMultiByte(CP_UTF8, 0, text.c_str(), static_cast<int>(text.size()), out.data(), n, nullptr, nullptr);
  return out;
}

std::wstring Wide(const std::string& utf8) {
  if (utf8.empty()) return {};
  int n = MultiByteToWideChar(CP_UTF8, 0, utf8.c_str(), static_cast<int>(utf8.size()), nullptr, 0);
  std::wstring out(n, L'\0');
  MultiByteToWideChar(CP_UTF8, 0, utf8.c_str(), static_cast<int>(utf8.size()), out.data(), n);
  return out;
}

void Print(const std::wstring& text) {
  std::string s = Utf8(text);
  fwrite(s.data(), 1, s.size(), stdout);
  fflush(stdout);
}

void PrintLine(const std::wstring& text) { Print(text + L"\n"); }

long long Number(const std::wstring& text) {
  wchar_t* end = nullptr;
  long long v = wcstoll(text.c_str(), &end, 0);
  if (text.empty() || *end != 0) {
    fwprintf(stderr, L"not a number: %ls\n", text.c_str());
    exit(2);
  }
  return v;
}

}  // namespace kvdriver

int wmain(int argc, wchar_t** argv) {
  using namespace kvdriver;
  auto& commands = Commands();
  if (argc < 2 || commands.find(argv[1]) == commands.end()) {
    fwprintf(stderr, L"usage: kvdriver COMMAND ARGS...\n");
    for (auto& [name, c] : commands) fwprintf(stderr, L"  %ls %ls\n", name.c_str(), c.usage.c_str());
    return 2;
  }
  Args args(argv + 2, argv + argc);
  return commands[argv[1]].fn(args);
}
