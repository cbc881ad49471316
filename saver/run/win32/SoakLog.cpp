#include "saver/run/win32/SoakLog.h"

#include <windows.h>

#include <psapi.h>

#include <algorithm>
#include <cinttypes>
#include <cstdio>

#include "saver/graphics/win32/ScreenGdi.h"

namespace kv {

// Counts the screen pixels the frame copies on its way to the window.
class SoakLog::CountingPresenter : public FramePresenter {
 public:
  explicit CountingPresenter(FramePresenter& window) : window_(window) {}
  void Present(const Stage::Frame& frame) override {
    window_.Present(frame);
    const Rect screen = frame.ScreenRect();
    copied += static_cast<uint64_t>(screen.Width()) * static_cast<uint64_t>(screen.Height());
  }
  void FillBlack(const Rect& area) override { window_.FillBlack(area); }
  void FrameDone() override { window_.FrameDone(); }

  uint64_t copied = 0;

 private:
  FramePresenter& window_;
};

std::unique_ptr<SoakLog> SoakLog::FromEnvironment() {
  wchar_t buffer[MAX_PATH + 1] = {};
  const DWORD n = GetEnvironmentVariableW(L"KV_SAVER_LOG", buffer, MAX_PATH + 1);
  if (n == 0 || n > MAX_PATH) return nullptr;
  return std::make_unique<SoakLog>(std::wstring(buffer));
}

void SoakLog::ShowsStarted(const ShowSession& session) {
  stepsCounted_ = trainsCounted_ = 0;
  trainsBefore_.assign(session.GetStage().ShowCount(), nullptr);
}

Micros SoakLog::Wake(ShowSession& session, Micros now, FramePresenter& presenter) {
  const Stage& stage = session.GetStage();
  trainsBefore_.resize(stage.ShowCount(), nullptr);
  for (size_t i = 0; i < stage.ShowCount(); ++i) trainsBefore_[i] = stage.Show(i).Train();
  const Micros preparedBefore = prepareTime_;
  CountingPresenter counting(presenter);
  const Micros wake = session.Wake(now, counting);
  // A preparation within the frame is counted on its own.
  const Micros took = MonotonicMicros() - now - (prepareTime_ - preparedBefore);

  const ShowCounts& counts = session.Counts();
  const long steps = counts.steps - stepsCounted_;
  stepsCounted_ = counts.steps;
  // A train that ended in this frame: the frame counts to the next one.
  for (; trainsCounted_ < counts.trainsDone; ++trainsCounted_) TrainEnded();
  if (counting.copied > 0) {
    copiedPixels_ += counting.copied;
    largestCopy_ = std::max(largestCopy_, counting.copied);
  }
  if (steps > 0) {
    ++frames_;
    longestFrame_ = std::max(longestFrame_, took);
    for (size_t i = 0; i < stage.ShowCount(); ++i)
      if (!trainsBefore_[i] && stage.Show(i).Train()) runStartFrame_ = std::max(runStartFrame_, took);
  }
  return wake;
}

void SoakLog::TrainEnded() {
  ++trainsFinished_;
  PROCESS_MEMORY_COUNTERS memory = {};
  memory.cb = sizeof(memory);
  GetProcessMemoryInfo(GetCurrentProcess(), &memory, sizeof(memory));
  char line[256];
  snprintf(line, sizeof(line),
           "train %d gdi %d workingset %llu private %llu frames %" PRIu32
           " longest-frame-us %lld run-start-frame-us %lld prepare-us %lld copied-px %llu largest-copy-px %llu\r\n",
           trainsFinished_, GdiObjectsAlive(), static_cast<unsigned long long>(memory.WorkingSetSize),
           static_cast<unsigned long long>(memory.PagefileUsage), frames_, static_cast<long long>(longestFrame_),
           static_cast<long long>(runStartFrame_), static_cast<long long>(prepareTime_),
           static_cast<unsigned long long>(copiedPixels_), static_cast<unsigned long long>(largestCopy_));
  Append(line);
  frames_ = 0;
  longestFrame_ = runStartFrame_ = prepareTime_ = 0;
  copiedPixels_ = largestCopy_ = 0;
}

void SoakLog::DisplayRate(const DisplayTiming& timing, WaitMethod wait) {
  char line[128];
  snprintf(line, sizeof(line), "display-rate %" PRIu32 "/%" PRIu32 " from %s wait %s\r\n", timing.rate.numerator,
           timing.rate.denominator, RateSourceName(timing.source), WaitMethodName(wait));
  Append(line);
}

void SoakLog::DisplayChange(const Rect& virtualScreen) {
  char line[96];
  snprintf(line, sizeof(line), "display-change %d %d %d %d\r\n", virtualScreen.left, virtualScreen.top,
           virtualScreen.right, virtualScreen.bottom);
  Append(line);
}

void SoakLog::Freed() {
  char line[64];
  snprintf(line, sizeof(line), "freed gdi %d\r\n", GdiObjectsAlive());
  Append(line);
}

void SoakLog::PreparationBegins(size_t) { prepareStart_ = MonotonicMicros(); }

void SoakLog::PreparationEnds(size_t) { prepareTime_ += MonotonicMicros() - prepareStart_; }

void SoakLog::Append(const std::string& line) const {
  HANDLE file = CreateFileW(path_.c_str(), FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_ALWAYS,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return;
  DWORD written = 0;
  WriteFile(file, line.data(), static_cast<DWORD>(line.size()), &written, nullptr);
  CloseHandle(file);
}

}  // namespace kv
