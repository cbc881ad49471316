// Copies parts of the shows' pictures into an X window: through a
// shared-memory image (MIT-SHM) when the server runs on this machine, through
// a plain XPutImage otherwise (a remote display, or a server without the
// extension). The image is as large as the window; each frame draws the
// changed parts into it (enlarged to the pixel size) and puts those
// rectangles into the window. The server reads a shared image after the
// request and says so with a completion event: the image is written again
// only once the server has read it, which a frame later it has long done,
// so a frame needs no round trip. Only TrueColor and DirectColor visuals
// are supported.
#pragma once

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>

#include <stdexcept>

#include "saver/base/Bitmap.h"

namespace kv {

class WindowPresenter {
 public:
  // Raises std::runtime_error for a visual it cannot draw on.
  WindowPresenter(Display* display, Drawable window, Visual* visual, int depth);
  ~WindowPresenter();
  WindowPresenter(const WindowPresenter&) = delete;
  WindowPresenter& operator=(const WindowPresenter&) = delete;

  // Makes the image fit a window of this size (the contents are undefined
  // until the next Present).
  void Resize(int width, int height);
  // Writes `part` of `picture` into the image, each pixel a factor x factor
  // block, picture pixel (0, 0) at (left, top); clipped to the image. Waits
  // first for the server to have read what the last Put sent, if it has not
  // said so yet.
  void Draw(const Bitmap& picture, const Rect& part, int left, int top, int factor);
  // Fills a rectangle of the image with one colour (waits as Draw does).
  void Fill(const Rect& r, Color c);
  // Puts a rectangle of the image into the window.
  void Put(const Rect& r);
  // After the frame's Puts: sends them to the server.
  void Finish();

  bool SharedMemory() const { return shm_; }

 private:
  void CreateImage(int width, int height);
  void DestroyImage();
  Rect Clip(const Rect& r) const;
  void WaitUntilRead();
  unsigned long PixelOf(Color c) const;

  Display* display_;
  Drawable window_;
  Visual* visual_;
  int depth_;
  GC gc_ = nullptr;
  XImage* image_ = nullptr;
  XShmSegmentInfo shmInfo_{};
  bool shmWanted_ = false;
  bool shm_ = false;
  // The request number of the last XShmPutImage: the image may be written
  // once the server has answered that request or a later one.
  unsigned long lastPut_ = 0;
  // Whether a 0x00RRGGBB pixel can be copied as it is.
  bool directCopy_ = false;
  int redShift_ = 0, greenShift_ = 0, blueShift_ = 0;
  int redBits_ = 8, greenBits_ = 8, blueBits_ = 8;
};

}  // namespace kv
