// Driver commands that post and send window messages.
#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <set>

#include "tests/wine/driver/Driver.h"

namespace kvdriver {
namespace {

// ---------------------------------------------------------------- messages

const NamedNumber kMessages[] = {
    {L"WM_CLOSE", WM_CLOSE},         {L"WM_DESTROY", WM_DESTROY},     {L"WM_QUIT", WM_QUIT},
    {L"WM_KEYDOWN", WM_KEYDOWN},     {L"WM_KEYUP", WM_KEYUP},         {L"WM_CHAR", WM_CHAR},
    {L"WM_MOUSEMOVE", WM_MOUSEMOVE}, {L"WM_LBUTTONDOWN", WM_LBUTTONDOWN}, {L"WM_LBUTTONUP", WM_LBUTTONUP},
    {L"WM_RBUTTONDOWN", WM_RBUTTONDOWN}, {L"WM_RBUTTONUP", WM_RBUTTONUP}, {L"WM_SYSCOMMAND", WM_SYSCOMMAND},
    {L"WM_COMMAND", WM_COMMAND},     {L"WM_ACTIVATE", WM_ACTIVATE},   {L"WM_ACTIVATEAPP", WM_ACTIVATEAPP},
    {L"WM_PAINT", WM_PAINT},         {L"WM_TIMER", WM_TIMER},         {L"WM_SETCURSOR", WM_SETCURSOR},
    {L"WM_USER", WM_USER},           {L"BM_CLICK", BM_CLICK},         {L"WM_GETTEXTLENGTH", WM_GETTEXTLENGTH},
};

// A message number, a WM_ name from the table, or "reg:NAME" for a
// registered window message.
UINT MessageArg(const std::wstring& text) {
  if (text.compare(0, 4, L"reg:") == 0) return RegisterWindowMessageW(text.c_str() + 4);
  for (const NamedNumber& m : kMessages)
    if (text == m.name) return m.value;
  return static_cast<UINT>(Number(text));
}

// "broadcast" reaches every top-level window.
HWND TargetArg(const std::wstring& text) { return text == L"broadcast" ? HWND_BROADCAST : HandleArg(text); }

int PostCmd(const Args& args) {
  Options o = ParseOptions(args, {L"--repeat"});
  const Args& a = o.positional;
  if (a.size() < 2 || a.size() > 4) BadUsage(L"post HWND|broadcast MSG [WPARAM [LPARAM]] [--repeat N]");
  WPARAM wp = a.size() > 2 ? static_cast<WPARAM>(Number(a[2])) : 0;
  LPARAM lp = a.size() > 3 ? static_cast<LPARAM>(Number(a[3])) : 0;
  const long long times = std::max(1LL, o.Num(L"--repeat", 1));
  for (long long i = 0; i < times; ++i)
    if (!PostMessageW(TargetArg(a[0]), MessageArg(a[1]), wp, lp)) return 1;
  return 0;
}
KV_DRIVER_COMMAND(L"post",
                  L"HWND|broadcast MSG [WPARAM [LPARAM]] [--repeat N=1]: posts a message (MSG: number, WM_ name or "
                  L"reg:NAME), N times in a row",
                  PostCmd);

int SendCmd(const Args& args) {
  Options o = ParseOptions(args, {L"--timeout"});
  const Args& a = o.positional;
  if (a.size() < 2 || a.size() > 4) BadUsage(L"send HWND|broadcast MSG [WPARAM [LPARAM]] [--timeout MS]");
  WPARAM wp = a.size() > 2 ? static_cast<WPARAM>(Number(a[2])) : 0;
  LPARAM lp = a.size() > 3 ? static_cast<LPARAM>(Number(a[3])) : 0;
  DWORD_PTR result = 0;
  if (!SendMessageTimeoutW(TargetArg(a[0]), MessageArg(a[1]), wp, lp, SMTO_ABORTIFHUNG,
                           static_cast<UINT>(o.Num(L"--timeout", 5000)), &result))
    return 1;
  PrintLine(std::to_wstring(static_cast<long long>(result)));
  return 0;
}
KV_DRIVER_COMMAND(L"send", L"HWND|broadcast MSG [WPARAM [LPARAM]] [--timeout MS=5000]: sends a message, prints "
                           L"the result",
                  SendCmd);

}  // namespace
}  // namespace kvdriver
