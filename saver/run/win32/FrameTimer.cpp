#include "saver/run/win32/FrameTimer.h"

#include <mmsystem.h>

#include <algorithm>

#include "saver/run/win32/DisplayTiming.h"
#include "saver/run/win32/WindowsVersion.h"

namespace kv {
namespace {

#ifndef CREATE_WAITABLE_TIMER_HIGH_RESOLUTION
#define CREATE_WAITABLE_TIMER_HIGH_RESOLUTION 0x00000002
#endif

// Looked up at run time: older systems lack the call, and a missing import
// would keep the program from starting at all.
HANDLE CreateHighResolutionTimer() {
  using CreateFn = HANDLE(WINAPI*)(LPSECURITY_ATTRIBUTES, LPCWSTR, DWORD, DWORD);
  HMODULE kernel = GetModuleHandleW(L"kernel32.dll");
  auto create =
      kernel ? reinterpret_cast<CreateFn>(reinterpret_cast<void*>(GetProcAddress(kernel, "CreateWaitableTimerExW")))
             : nullptr;
  if (!create) return nullptr;
  return create(nullptr, nullptr, CREATE_WAITABLE_TIMER_HIGH_RESOLUTION, TIMER_ALL_ACCESS);
}

}  // namespace

FrameTimer::FrameTimer() : FrameTimer(WaitSystem{RunningOnWine(), WindowsBuildNumber()}) {}

FrameTimer::FrameTimer(const WaitSystem& system) {
  if (WantsHighResolutionTimer(system)) timer_ = CreateHighResolutionTimer();
  plan_ = PlanFrameWait(system, timer_ != nullptr);
  if (plan_.method != WaitMethod::HighResolutionTimer && timer_) {
    CloseHandle(timer_);
    timer_ = nullptr;
  }
  if (plan_.raiseClock) clockRaised_ = timeBeginPeriod(1) == TIMERR_NOERROR;
}

FrameTimer::~FrameTimer() {
  if (timer_) {
    CancelWaitableTimer(timer_);
    CloseHandle(timer_);
  }
  if (clockRaised_) timeEndPeriod(1);
}

void FrameTimer::Arm(Micros delay) {
  // Negative: relative, in 100 ns units; the shortest wait signals at once.
  LARGE_INTEGER due;
  due.QuadPart = -std::max<Micros>(delay, 0) * 10 - 1;
  SetWaitableTimer(timer_, &due, 0, nullptr, nullptr, FALSE);
}

bool FrameTimer::WaitForFrameOrMessage(Micros delay) {
  DWORD timeout = INFINITE;
  DWORD handles = 0;
  bool dueAlready = false;
  if (delay != kForever) {
    if (plan_.method == WaitMethod::HighResolutionTimer) {
      Arm(delay);
      handles = 1;
      dueAlready = delay <= 0;
    } else {
      timeout = WaitTimeoutMs(delay);
    }
  }
  // MWMO_INPUTAVAILABLE: input already in the queue ends the wait at once.
  const DWORD woke =
      MsgWaitForMultipleObjectsEx(handles, handles ? &timer_ : nullptr, timeout, QS_ALLINPUT, MWMO_INPUTAVAILABLE);
  // A timer due before the wait may hide input that came meanwhile.
  return handles ? woke == WAIT_OBJECT_0 && !dueAlready : woke == WAIT_TIMEOUT;
}

RefreshRate DisplayRefreshRate(HWND window) { return QueryDisplayTiming(window).rate; }

}  // namespace kv
