// Probe for the saver window's frame wait and single-instance guard. Prints
// one "name value" line per observation; the Wine test compares them.
//
//   saver_probe frame-timer    how each wait method ends its waits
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

// One wait of `timer` for `delay` microseconds: whether only the time ended
// it, and the milliseconds it took.
struct Waited {
  bool byTime;
  double ms;
};
Waited WaitOnce(kv::FrameTimer& timer, long long delay) {
  LARGE_INTEGER start;
  QueryPerformanceCounter(&start);
  const bool byTime = timer.WaitForFrameOrMessage(delay);
  return {byTime, MillisSince(start)};
}

// A message for the thread: the next wait ends at once; taken away after.
void PostToSelf() { PostThreadMessageW(GetCurrentThreadId(), WM_APP, 0, 0); }
void TakeMessages() {
  MSG msg;
  while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
  }
}

void FrameTimerChecks(kv::FrameTimer& timer) {
  printf("method %s\n", kv::WaitMethodName(timer.Method()));
  // 300 ms: ended by the time, never before it is due (a busy machine may
  // make it late, never early).
  Waited w = WaitOnce(timer, 300'000);
  Line("by-time", w.byTime);
  Line("not-before-due", w.ms >= 295);
  // Again, shorter: nothing left over from the first wait ends it early.
  w = WaitOnce(timer, 200'000);
  Line("again-not-before-due", w.byTime && w.ms >= 195);
  // A delay of 0 or less: at once.
  Line("zero-at-once", WaitOnce(timer, 0).ms < 2000);
  Line("negative-at-once", WaitOnce(timer, -5'000).ms < 2000);
  // A message waiting in the queue ends even a wait of a minute at once, and
  // says so; the next wait keeps its own time.
  PostToSelf();
  w = WaitOnce(timer, 60'000'000);
  Line("message-ends-wait", !w.byTime && w.ms < 2000);
  TakeMessages();
  w = WaitOnce(timer, 1'000);
  Line("after-message-own-time", w.byTime && w.ms < 2000);
  // Forever: only a message ends it.
  PostToSelf();
  w = WaitOnce(timer, kv::FrameTimer::kForever);
  Line("forever-ends-on-message", !w.byTime && w.ms < 2000);
  TakeMessages();
}

// The frame wait by each method: the one this system gets, and the
// high-resolution timer of a later Windows.
int FrameTimerChecks() {
  {
    kv::FrameTimer timer;
    FrameTimerChecks(timer);
  }
  kv::FrameTimer timer(kv::WaitSystem{false, 22631});
  FrameTimerChecks(timer);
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
