// The soak log: with KV_SAVER_LOG naming a file, the saver appends a line
// per train with its memory and frame figures (and a few lines about the
// display), for the long-run tests and the measuring scripts. Without it
// nothing is counted.
//
//   display-rate N/D from SOURCE wait METHOD
//   train N gdi G workingset W private P frames F longest-frame-us L
//     run-start-frame-us R prepare-us U copied-px C largest-copy-px X   (one line)
//   display-change LEFT TOP RIGHT BOTTOM
//   freed gdi G
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "saver/run/DisplayRate.h"
#include "saver/run/ShowSession.h"
#include "saver/run/WaitTimeout.h"

namespace kv {

class TTrain;

class SoakLog : public FrameObserver {
 public:
  // The log KV_SAVER_LOG names; nullptr when it names none.
  static std::unique_ptr<SoakLog> FromEnvironment();
  explicit SoakLog(std::wstring path) : path_(std::move(path)) {}

  // The session's shows have started (afresh): its counts start again.
  void ShowsStarted(const ShowSession& session);
  // One wake-up of `session` at `now`, timed and counted; what it returns.
  Micros Wake(ShowSession& session, Micros now, FramePresenter& presenter);

  void DisplayRate(const DisplayTiming& timing, WaitMethod wait);
  void DisplayChange(const Rect& virtualScreen);
  void Freed();

  // Making the next train ahead is counted on its own, not in the frame.
  void PreparationBegins(size_t show) override;
  void PreparationEnds(size_t show) override;

 private:
  class CountingPresenter;
  void TrainEnded();
  void Append(const std::string& line) const;

  std::wstring path_;
  long stepsCounted_ = 0;  // the session's counts at the last frame
  long trainsCounted_ = 0;
  std::vector<const TTrain*> trainsBefore_;  // each show's train before the frame
  int trainsFinished_ = 0;
  // Of the train now running:
  uint32_t frames_ = 0;        // frames with steps
  Micros longestFrame_ = 0;    // steps and copy
  Micros runStartFrame_ = 0;   // the frame of a run's first step
  Micros prepareTime_ = 0;     // making the next train ahead, in the dark pause
  uint64_t copiedPixels_ = 0;  // screen pixels copied to the window
  uint64_t largestCopy_ = 0;   // the most screen pixels one frame copied
  Micros prepareStart_ = 0;
};

}  // namespace kv
