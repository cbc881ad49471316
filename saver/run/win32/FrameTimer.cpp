#include "saver/run/win32/FrameTimer.h"

#include "saver/run/WaitTimeout.h"
#include "saver/run/win32/DisplayTiming.h"

#include <mmsystem.h>

#include <algorithm>
#include <stdexcept>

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
  auto create = kernel ? reinterpret_cast<CreateFn>(
                             reinterpret_cast<void*>(GetProcAddress(kernel, "CreateWaitableTimerExW")))
                       : nullptr;
  if (!create) return nullptr;
  return create(nullptr, nullptr, CREATE_WAITABLE_TIMER_HIGH_RESOLUTION, TIMER_ALL_ACCESS);
}

// The system clock's current tick in 100 ns units, 0 when the system does
// not say (NtQueryTimerResolution: coarsest, finest, current; looked up at
// run time, as ntdll's export is not in the import libraries).
uint32_t SystemClockTick() {
  using QueryFn = LONG(NTAPI*)(ULONG*, ULONG*, ULONG*);
  static const QueryFn query = [] {
    HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
    return ntdll ? reinterpret_cast<QueryFn>(reinterpret_cast<void*>(GetProcAddress(ntdll, "NtQueryTimerResolution")))
                 : nullptr;
  }();
  ULONG coarsest = 0, finest = 0, current = 0;
  if (!query || query(&coarsest, &finest, &current) < 0) return 0;
  return current;
}

}  // namespace

bool FrameTimer::WaitTimeoutsAreFine() { return WaitTimeoutIsFine(SystemClockTick()); }

FrameTimer::FrameTimer() {
  timer_ = CreateHighResolutionTimer();
  highResolution_ = timer_ != nullptr;
  if (!timer_) {
    timer_ = CreateWaitableTimerW(nullptr, FALSE, nullptr);
    if (!timer_) throw std::runtime_error("no waitable timer for the frames");
    periodRaised_ = timeBeginPeriod(1) == TIMERR_NOERROR;
  }
}

FrameTimer::~FrameTimer() {
  CancelWaitableTimer(timer_);
  CloseHandle(timer_);
  if (periodRaised_) timeEndPeriod(1);
}

void FrameTimer::Arm(Micros delay) {
  // Negative: relative, in 100 ns units; the shortest wait signals at once.
  LARGE_INTEGER due;
  due.QuadPart = -std::max<Micros>(delay, 0) * 10 - 1;
  SetWaitableTimer(timer_, &due, 0, nullptr, nullptr, FALSE);
}

RefreshRate DisplayRefreshRate(HWND window) { return QueryDisplayTiming(window).rate; }

}  // namespace kv
