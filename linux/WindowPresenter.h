// Copies parts of the show's picture into an X window: through a
// shared-memory image (MIT-SHM) when the server runs on this machine, through
// a plain XPutImage otherwise (a remote display, or a server without the
// extension). Only TrueColor and DirectColor visuals are supported.
#pragma once

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>

#include <stdexcept>

#include "saver/graphics/Bitmap.h"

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
  // Puts the part `part` of `picture` at the same place in the window; the
  // picture is as large as the window. Waits until the server has read the
  // image, so the next call may overwrite it.
  void Present(const Bitmap& picture, const Rect& part);

  bool SharedMemory() const { return shm_; }

 private:
  void CreateImage(int width, int height);
  void DestroyImage();
  void Convert(const Bitmap& picture, const Rect& part);

  Display* display_;
  Drawable window_;
  Visual* visual_;
  int depth_;
  GC gc_ = nullptr;
  XImage* image_ = nullptr;
  XShmSegmentInfo shmInfo_{};
  bool shmWanted_ = false;
  bool shm_ = false;
  // Whether a 0x00RRGGBB pixel can be copied as it is.
  bool directCopy_ = false;
  int redShift_ = 0, greenShift_ = 0, blueShift_ = 0;
  int redBits_ = 8, greenBits_ = 8, blueBits_ = 8;
};

}  // namespace kv
