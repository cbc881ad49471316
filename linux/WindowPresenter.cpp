#include "linux/WindowPresenter.h"

#include <sys/ipc.h>
#include <sys/shm.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "saver/graphics/EnlargePixels.h"

namespace kv {

namespace {

// Set by the handler below while the shared segment is being attached: the
// server refuses with an error (BadAccess) when it cannot reach our memory.
bool g_attachFailed = false;

int NoteAttachError(Display*, XErrorEvent*) {
  g_attachFailed = true;
  return 0;
}

void MaskShape(unsigned long mask, int& shift, int& bits) {
  shift = 0;
  bits = 0;
  if (mask == 0) return;
  while (!(mask & 1)) {
    mask >>= 1;
    ++shift;
  }
  while (mask & 1) {
    mask >>= 1;
    ++bits;
  }
}

// An 8-bit channel value in a channel of `bits` bits.
unsigned long ScaleChannel(uint8_t value, int bits) {
  return bits >= 8 ? static_cast<unsigned long>(value) << (bits - 8) : static_cast<unsigned long>(value) >> (8 - bits);
}

bool HostIsLsbFirst() {
  const uint16_t probe = 1;
  return *reinterpret_cast<const uint8_t*>(&probe) == 1;
}

}  // namespace

WindowPresenter::WindowPresenter(Display* display, Drawable window, Visual* visual, int depth)
    : display_(display), window_(window), visual_(visual), depth_(depth) {
  if (visual->c_class != TrueColor && visual->c_class != DirectColor)
    throw std::runtime_error("the window's visual has no direct colours (a TrueColor visual is needed)");
  MaskShape(visual->red_mask, redShift_, redBits_);
  MaskShape(visual->green_mask, greenShift_, greenBits_);
  MaskShape(visual->blue_mask, blueShift_, blueBits_);
  int major = 0, minor = 0;
  Bool pixmaps = False;
  shmWanted_ = XShmQueryVersion(display, &major, &minor, &pixmaps) && !std::getenv("KV_NO_SHM");
  gc_ = XCreateGC(display, window, 0, nullptr);
}

WindowPresenter::~WindowPresenter() {
  DestroyImage();
  if (gc_) XFreeGC(display_, gc_);
}

void WindowPresenter::Resize(int width, int height) {
  if (image_ && image_->width == width && image_->height == height) return;
  DestroyImage();
  CreateImage(width, height);
}

void WindowPresenter::CreateImage(int width, int height) {
  if (shmWanted_) {
    image_ = XShmCreateImage(display_, visual_, depth_, ZPixmap, nullptr, &shmInfo_, width, height);
    if (image_) {
      shmInfo_.shmid = shmget(IPC_PRIVATE, static_cast<size_t>(image_->bytes_per_line) * height, IPC_CREAT | 0600);
      shmInfo_.shmaddr = shmInfo_.shmid >= 0 ? static_cast<char*>(shmat(shmInfo_.shmid, nullptr, 0))
                                             : reinterpret_cast<char*>(-1);
      if (shmInfo_.shmaddr != reinterpret_cast<char*>(-1)) {
        image_->data = shmInfo_.shmaddr;
        shmInfo_.readOnly = True;
        XSync(display_, False);
        g_attachFailed = false;
        XErrorHandler previous = XSetErrorHandler(NoteAttachError);
        const Status attached = XShmAttach(display_, &shmInfo_);
        XSync(display_, False);
        XSetErrorHandler(previous);
        shm_ = attached && !g_attachFailed;
      }
      // Marked for removal at once: the segment goes when both sides have
      // detached, even if this program is killed.
      if (shmInfo_.shmid >= 0) shmctl(shmInfo_.shmid, IPC_RMID, nullptr);
      if (!shm_) {
        if (shmInfo_.shmaddr != reinterpret_cast<char*>(-1)) shmdt(shmInfo_.shmaddr);
        image_->data = nullptr;
        XDestroyImage(image_);
        image_ = nullptr;
        // A server that cannot attach once will not later: use plain images.
        shmWanted_ = false;
      }
    }
  }
  if (!image_) {
    image_ = XCreateImage(display_, visual_, depth_, ZPixmap, 0, nullptr, width, height, 32, 0);
    if (!image_) throw std::runtime_error("cannot create an image of the window's size");
    image_->data = static_cast<char*>(std::calloc(static_cast<size_t>(image_->bytes_per_line), height));
    if (!image_->data) {
      XDestroyImage(image_);
      image_ = nullptr;
      throw std::runtime_error("out of memory for the window's image");
    }
  }
  directCopy_ = image_->bits_per_pixel == 32 && visual_->red_mask == 0xFF0000 && visual_->green_mask == 0xFF00 &&
                visual_->blue_mask == 0xFF && (image_->byte_order == LSBFirst) == HostIsLsbFirst();
}

void WindowPresenter::DestroyImage() {
  if (!image_) return;
  if (shm_) {
    XShmDetach(display_, &shmInfo_);
    XSync(display_, False);
    shmdt(shmInfo_.shmaddr);
    image_->data = nullptr;
    shm_ = false;
  }
  XDestroyImage(image_);  // frees plain image data too
  image_ = nullptr;
}

Rect WindowPresenter::Clip(const Rect& r) const {
  if (!image_) return Rect{};
  Rect c{std::max(r.left, 0), std::max(r.top, 0), std::min(r.right, image_->width), std::min(r.bottom, image_->height)};
  if (c.right < c.left) c.right = c.left;
  if (c.bottom < c.top) c.bottom = c.top;
  return c;
}

unsigned long WindowPresenter::PixelOf(Color c) const {
  if (directCopy_) return ColorOnly(c);
  return (ScaleChannel(RedOf(c), redBits_) << redShift_) | (ScaleChannel(GreenOf(c), greenBits_) << greenShift_) |
         (ScaleChannel(BlueOf(c), blueBits_) << blueShift_);
}

void WindowPresenter::WaitUntilRead() {
  // Serial numbers grow by one per request (and wrap around).
  const auto read = [this] { return static_cast<long>(LastKnownRequestProcessed(display_) - lastPut_) >= 0; };
  if (!shm_ || read()) return;
  // The completion event is normally waiting on the connection by now.
  XEventsQueued(display_, QueuedAfterReading);
  if (!read()) XSync(display_, False);
}

void WindowPresenter::Draw(const Bitmap& picture, const Rect& wanted, int left, int top, int factor) {
  if (!image_ || factor < 1) return;
  WaitUntilRead();
  // The part of the picture whose blocks land inside the image.
  Rect part{std::max({wanted.left, 0, (-left + factor - 1) / factor}),
            std::max({wanted.top, 0, (-top + factor - 1) / factor}),
            std::min({wanted.right, picture.Width(), (image_->width - left) / factor}),
            std::min({wanted.bottom, picture.Height(), (image_->height - top) / factor})};
  if (part.Width() <= 0 || part.Height() <= 0) return;
  const size_t stride = static_cast<size_t>(image_->bytes_per_line);
  if (directCopy_) {
    uint32_t* origin = reinterpret_cast<uint32_t*>(image_->data + static_cast<ptrdiff_t>(top) * static_cast<ptrdiff_t>(stride)) + left;
    if (factor == 1) {
      for (int y = part.top; y < part.bottom; ++y)
        std::memcpy(origin + y * (stride / 4) + part.left, picture.Row(y) + part.left, part.Width() * 4u);
    } else {
      EnlargePixels(picture, part, factor, origin, stride / 4);
    }
    return;
  }
  for (int y = part.top; y < part.bottom; ++y)
    for (int x = part.left; x < part.right; ++x) {
      const unsigned long pixel = PixelOf(picture.Row(y)[x]);
      for (int by = 0; by < factor; ++by)
        for (int bx = 0; bx < factor; ++bx) XPutPixel(image_, left + x * factor + bx, top + y * factor + by, pixel);
    }
}

void WindowPresenter::Fill(const Rect& wanted, Color c) {
  const Rect r = Clip(wanted);
  WaitUntilRead();
  const unsigned long pixel = PixelOf(c);
  for (int y = r.top; y < r.bottom; ++y)
    for (int x = r.left; x < r.right; ++x) XPutPixel(image_, x, y, pixel);
}

void WindowPresenter::Put(const Rect& wanted) {
  const Rect r = Clip(wanted);
  if (r.Width() <= 0 || r.Height() <= 0) return;
  if (shm_) {
    // With a completion event: its serial tells that the server has read this part.
    lastPut_ = NextRequest(display_);
    XShmPutImage(display_, window_, gc_, image_, r.left, r.top, r.left, r.top, r.Width(), r.Height(), True);
  } else {
    XPutImage(display_, window_, gc_, image_, r.left, r.top, r.left, r.top, r.Width(), r.Height());
  }
}

void WindowPresenter::Finish() { XFlush(display_); }

}  // namespace kv
