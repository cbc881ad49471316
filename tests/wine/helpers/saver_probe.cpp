// Probe for the saver window's frame timer and single-instance guard. Prints
// one "name value" line per observation; the Wine test compares them.
//
//   saver_probe frame-timer    when the timer is signalled
//   saver_probe single-owner   the guard's refusals (bad owner, no name)
//   saver_probe single-run MS  a guarded window that runs MS milliseconds
//                              or until the guard ends it; prints how it ended
#include <windows.h>

#include <cstdio>
#include <string>

#include "saver/run/win32/Application.h"
#include "saver/run/win32/FrameTimer.h"
#include "saver/run/win32/SingleInstance.h"

namespace {

void Line(const char* name, long long value) { printf("%s %lld\n", name, value); }

double MillisSince(const LARGE_INTEGER& start) {
  LARGE_INTEGER now, frequency;
  QueryPerformanceCounter(&now);
  QueryPerformanceFrequency(&frequency);
  return static_cast<double>(now.QuadPart - start.QuadPart) * 1000.0 / static_cast<double>(frequency.QuadPart);
}

// Waits up to 10 s for the timer; the milliseconds from `start`, or -1.
double SignalledAfter(HANDLE timer, const LARGE_INTEGER& start) {
  return WaitForSingleObject(timer, 10000) == WAIT_OBJECT_0 ? MillisSince(start) : -1;
}

int FrameTimerChecks() {
  kv::FrameTimer timer;
  const HANDLE handle = timer.Handle();
  Line("unarmed-signalled", WaitForSingleObject(handle, 0) == WAIT_OBJECT_0);

  // Armed for 300 ms: signalled, and never before it is due (a busy machine
  // may make it late, never early).
  LARGE_INTEGER start;
  QueryPerformanceCounter(&start);
  timer.Arm(300'000);
  const double after = SignalledAfter(handle, start);
  Line("armed-signalled", after >= 0);
  Line("not-before-due", after >= 295);
  // Once: the wait took the signal, and no period brings another.
  Line("signalled-again", WaitForSingleObject(handle, 200) == WAIT_OBJECT_0);

  // A delay of 0 or less: at once.
  for (const long long delay : {0LL, -5'000LL}) {
    QueryPerformanceCounter(&start);
    timer.Arm(delay);
    const double now = SignalledAfter(handle, start);
    Line(delay == 0 ? "zero-at-once" : "negative-at-once", now >= 0 && now < 2000);
  }

  // Arming again replaces the earlier due time.
  QueryPerformanceCounter(&start);
  timer.Arm(60'000'000);
  timer.Arm(1'000);
  const double rearmed = SignalledAfter(handle, start);
  Line("rearm-replaces", rearmed >= 0 && rearmed < 5000);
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
  if (what == L"frame-timer") return FrameTimerChecks();
  if (what == L"single-owner") return SingleOwnerChecks();
  if (what == L"single-run" && argc > 2) return SingleRun(static_cast<DWORD>(_wtoi(argv[2])));
  fprintf(stderr, "usage: saver_probe frame-timer | single-owner | single-run MS\n");
  return 2;
}
