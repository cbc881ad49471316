#include "saver/run/win32/MMTimer.h"

#include <mmsystem.h>

namespace kv {

TMMTimer::TMMTimer() {
  SetEnabled(false);
  SetInterval(100);
  SetResolution(10);
}

TMMTimer::~TMMTimer() { StopAndWait(); }

void TMMTimer::SetEnabled(bool enabled) {
  enabled_ = enabled;
  if (enabled) {
    Start();
  } else {
    Stop();
  }
}

void TMMTimer::SetInterval(uint32_t interval) {
  interval_ = interval;
  if (enabled_) Start();
}

void TMMTimer::SetResolution(uint32_t resolution) {
  resolution_ = resolution;
  if (enabled_) Start();
}

UINT TMMTimer::TimerId() const {
  std::lock_guard<std::mutex> lock(idLock_);
  return id_;
}

void TMMTimer::Start() {
  Stop();
  // TIME_KILL_SYNCHRONOUS: once timeKillEvent has returned, the event calls
  // back no more.
  UINT id = timeSetEvent(interval_, resolution_, &TMMTimer::TickCallback, reinterpret_cast<DWORD_PTR>(this),
                         TIME_PERIODIC | TIME_CALLBACK_FUNCTION | TIME_KILL_SYNCHRONOUS);
  if (id == 0) throw EMMTimer();
  UINT replaced = 0;
  {
    std::lock_guard<std::mutex> lock(idLock_);
    replaced = id_;  // another thread started one meanwhile: ours wins
    id_ = id;
  }
  if (replaced != 0) timeKillEvent(replaced);
}

void TMMTimer::Stop() {
  UINT id = 0;
  {
    std::lock_guard<std::mutex> lock(idLock_);
    id = id_;
    id_ = 0;
  }
  if (id != 0) timeKillEvent(id);
}

void TMMTimer::StopAndWait() {
  enabled_ = false;
  Stop();
  while (ticksRunning_ > 0) Sleep(1);
}

void CALLBACK TMMTimer::TickCallback(UINT, UINT, DWORD_PTR user, DWORD_PTR, DWORD_PTR) {
  auto* timer = reinterpret_cast<TMMTimer*>(user);
  ++timer->ticksRunning_;
  ++timer->ticks_;
  if (timer->onTimer_) timer->onTimer_(*timer);
  --timer->ticksRunning_;
}

}  // namespace kv
