// Probe for the saver's multimedia timer and single-instance guard. Prints
// one "name value" line per observation; the Wine test compares them.
//
//   saver_probe mmtimer        the timer's states and restarts
//   saver_probe single-owner   the guard's refusals (bad owner, no name)
//   saver_probe single-run MS  a guarded window that runs MS milliseconds
//                              or until the guard ends it; prints how it ended
#include <windows.h>
#include <mmsystem.h>

#include <atomic>
#include <cstdio>
#include <string>

#include "saver/run/win32/Application.h"
#include "saver/run/win32/MMTimer.h"
#include "saver/run/win32/SingleInstance.h"

namespace {

void Line(const char* name, long long value) { printf("%s %lld\n", name, value); }

int MMTimerChecks() {
  kv::TMMTimer timer;
  Line("default-enabled", timer.Enabled());
  Line("default-interval", timer.Interval());
  Line("default-resolution", timer.Resolution());

  std::atomic<int> ticks{0};
  timer.SetOnTimer([&](kv::TMMTimer&) { ++ticks; });
  timer.SetInterval(20);
  Sleep(100);
  Line("interval-while-disabled-id", timer.TimerId());
  Line("interval-while-disabled-ticks", ticks.load());

  timer.SetEnabled(true);
  const UINT first = timer.TimerId();
  timer.SetEnabled(true);
  const UINT second = timer.TimerId();
  Line("enabled-twice-new-event", first != 0 && second != 0 && first != second);
  // The first event is gone: killing it again is refused.
  Line("enabled-twice-old-event-gone", timeKillEvent(first) != TIMERR_NOERROR);
  Sleep(100);
  Line("enabled-ticks", ticks.load() > 0);

  timer.SetEnabled(false);
  Line("disabled-id", timer.TimerId());
  ticks = 0;
  Sleep(100);
  Line("disabled-ticks", ticks.load());

  // The handler may restart its own timer, as the show does on every tick.
  std::atomic<int> restarts{0};
  timer.SetOnTimer([&](kv::TMMTimer& sender) {
    sender.SetEnabled(false);
    if (++restarts < 10) sender.SetEnabled(true);
  });
  timer.SetInterval(5);
  timer.SetEnabled(true);
  Sleep(500);
  Line("restarts-from-handler", restarts.load());

  // A refused start: the flag is stored before the start is tried.
  kv::TMMTimer refused;
  refused.SetInterval(0);
  bool raised = false;
  std::string message;
  try {
    refused.SetEnabled(true);
  } catch (const kv::EMMTimer& e) {
    raised = true;
    message = e.what();
  }
  Line("refused-raises", raised);
  printf("refused-message %s\n", message.c_str());
  Line("refused-id", refused.TimerId());
  Line("refused-enabled", refused.Enabled());
  return 0;
}

LRESULT CALLBACK PlainProc(HWND w, UINT m, WPARAM wp, LPARAM lp) { return DefWindowProcW(w, m, wp, lp); }

HWND MakeWindow() {
  WNDCLASSW wc = {};
  wc.lpfnWndProc = PlainProc;
  wc.hInstance = GetModuleHandleW(nullptr);
  wc.lpszClassName = L"KvProbeOwner";
  RegisterClassW(&wc);
  return CreateWindowExW(0, wc.lpszClassName, L"probe", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, wc.hInstance,
                         nullptr);
}

int SingleOwnerChecks() {
  HWND owner = MakeWindow();
  kv::SetApplicationName(L"");
  try {
    kv::TSingleInstance guard(owner);
    Line("no-name-raises", 0);
  } catch (const kv::EAppNameNotSet& e) {
    Line("no-name-raises", std::string(e.what()).rfind("Application must have a name.", 0) == 0);
  }
  kv::SetApplicationName(L"SCREENSAVER");
  try {
    kv::TSingleInstance guard(nullptr);
    Line("no-owner-raises", 0);
  } catch (const kv::EWrongOwner& e) {
    Line("no-owner-raises", std::string(e.what()) == "Owner of TSingleInstance should be Application's main form");
  }
  kv::TSingleInstance guard(owner);
  Line("message-is-registered-name",
       guard.Message() == RegisterWindowMessageW(L"SCREENSAVER-it_SingleInstMsg"));
  // Top-level and hidden: a broadcast reaches it, nobody sees it.
  HWND utility = guard.UtilityWindow();
  Line("utility-top-level", utility && GetAncestor(utility, GA_PARENT) == GetDesktopWindow());
  Line("utility-hidden", utility && !IsWindowVisible(utility));
  return 0;
}

int SingleRun(DWORD ms) {
  kv::SetApplicationName(L"SCREENSAVER");
  HWND owner = MakeWindow();
  kv::TSingleInstance guard(owner);
  printf("stamp %lu\n", static_cast<unsigned long>(guard.StartStamp()));
  fflush(stdout);
  SetTimer(owner, 1, ms, nullptr);
  MSG msg;
  for (;;) {
    BOOL got = GetMessageW(&msg, nullptr, 0, 0);
    if (got == 0) {
      printf("ended by-guard\n");
      return 0;
    }
    if (msg.message == WM_TIMER && msg.hwnd == owner) {
      printf("ended by-time\n");
      return 0;
    }
    DispatchMessageW(&msg);
  }
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  setvbuf(stdout, nullptr, _IONBF, 0);
  std::wstring what = argc > 1 ? argv[1] : L"";
  if (what == L"mmtimer") return MMTimerChecks();
  if (what == L"single-owner") return SingleOwnerChecks();
  if (what == L"single-run" && argc > 2) return SingleRun(static_cast<DWORD>(_wtoi(argv[2])));
  fprintf(stderr, "usage: saver_probe mmtimer | single-owner | single-run MS\n");
  return 2;
}
