// Writing pictures as PNG files, over zlib's deflate: screenshots of the
// in-memory canvas, and animated PNGs (APNG) of a whole show for the headless
// player.
#pragma once

#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

#include "saver/base/Bitmap.h"

namespace kv {

// The bitmap as a PNG file. A bitmap that is still exactly a decoded picture
// (palette and indices present) is written indexed with its palette; any
// other is written as 8-bit RGB. Throws std::invalid_argument for an empty
// bitmap (PNG has no zero-sized images).
std::vector<uint8_t> EncodePng(const Bitmap& bitmap);

// EncodePng's bytes into a file; std::runtime_error when it cannot be written.
void WritePng(const Bitmap& bitmap, const std::string& path);

// Writes an animated PNG frame by frame, holding only the compressed frames
// until Finish writes the file. Each frame after the first stores only the
// rectangle that changed, and a frame equal to the one before just
// lengthens that one's delay, so a long show with little motion stays
// small. Viewers without APNG support show the still image: the poster when
// one is set (animating viewers skip it), the first frame otherwise.
class ApngWriter {
 public:
  // Every frame must be width x height. loops: how often to play, 0 = forever.
  ApngWriter(const std::string& path, int width, int height, uint32_t loops = 0);
  ~ApngWriter();  // finishes the file if Finish() was not called
  ApngWriter(const ApngWriter&) = delete;
  ApngWriter& operator=(const ApngWriter&) = delete;

  // The frame is shown for delayMs milliseconds.
  void AddFrame(const Bitmap& frame, uint32_t delayMs);
  // The still image, outside the animation; any time before Finish.
  void SetPoster(const Bitmap& poster);
  // Writes the file. Needs one frame at least; std::runtime_error when
  // writing failed.
  void Finish();

  // Frames stored so far (equal frames merged count once).
  uint32_t FramesWritten() const { return static_cast<uint32_t>(frames_.size()); }

 private:
  struct StoredFrame {
    Rect area;
    uint32_t delayMs;
    std::vector<uint8_t> data;  // deflated rows of the area
  };
  void FlushPending();
  void WriteChunk(const char* type, const std::vector<uint8_t>& data);

  std::ofstream out_;
  std::string path_;
  int width_, height_;
  uint32_t loops_;
  Bitmap shown_;        // the whole image as of the pending frame
  Rect pendingArea_{};  // the part of shown_ that the pending frame stores
  uint32_t pendingDelay_ = 0;
  bool havePending_ = false;
  std::vector<StoredFrame> frames_;
  std::vector<uint8_t> poster_;  // deflated; empty: none
  bool finished_ = false;
};

}  // namespace kv
