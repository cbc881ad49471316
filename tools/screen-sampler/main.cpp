// screen-sampler: watches an X screen for a while and writes what changed
// when. It grabs the root window every few milliseconds (MIT-SHM when the
// server has it) and prints one line for each grab that differs from the one
// before:
//
//   <ms since start> <left> <top> <right> <bottom> <changed pixels> <shift>
//
// The rectangle (right and bottom exclusive) bounds every changed pixel.
// <shift> is how far the changed band moved sideways since the grab before
// (the horizontal offset, within +-max-shift pixels, that best matches the
// new band to the old one; positive to the right), or "-" for a change too
// small to tell. The Wine tests use it to see how smoothly and at what pace
// the saver's picture reaches the screen.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <sys/ipc.h>
#include <sys/shm.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace {

struct Options {
  double seconds = 5;
  double intervalMs = 2;
  int maxShift = 64;
  std::string out;
};

[[noreturn]] void Usage(const char* why) {
  std::fprintf(stderr,
               "screen-sampler: %s\n"
               "usage: screen-sampler --seconds S [--interval-ms MS (2)] [--max-shift PX (64)] [--out FILE]\n"
               "Grabs the root window of $DISPLAY every MS milliseconds for S seconds and writes\n"
               "one line per change: ms left top right bottom changed-pixels shift\n",
               why);
  std::exit(2);
}

double ParseNumber(const char* name, const char* text, double low, double high) {
  char* end = nullptr;
  errno = 0;
  const double v = std::strtod(text, &end);
  if (errno != 0 || end == text || *end != '\0' || v < low || v > high)
    Usage((std::string("bad value for ") + name).c_str());
  return v;
}

Options Parse(int argc, char** argv) {
  Options o;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (i + 1 >= argc) Usage(("missing value after " + arg).c_str());
    const char* v = argv[++i];
    if (arg == "--seconds") o.seconds = ParseNumber("--seconds", v, 0.01, 3600);
    else if (arg == "--interval-ms") o.intervalMs = ParseNumber("--interval-ms", v, 0.1, 1000);
    else if (arg == "--max-shift") o.maxShift = static_cast<int>(ParseNumber("--max-shift", v, 0, 1000));
    else if (arg == "--out") o.out = v;
    else Usage(("unknown option " + arg).c_str());
  }
  return o;
}

// One grab of the root window as 0x00RRGGBB pixels.
class Grabber {
 public:
  explicit Grabber(Display* display) : display_(display) {
    root_ = DefaultRootWindow(display_);
    XWindowAttributes attributes;
    XGetWindowAttributes(display_, root_, &attributes);
    width_ = attributes.width;
    height_ = attributes.height;
    int major = 0, minor = 0;
    Bool pixmaps = False;
    if (XShmQueryVersion(display_, &major, &minor, &pixmaps)) {
      image_ = XShmCreateImage(display_, attributes.visual, attributes.depth, ZPixmap, nullptr, &shm_, width_,
                               height_);
      if (image_) {
        shm_.shmid = shmget(IPC_PRIVATE, static_cast<size_t>(image_->bytes_per_line) * height_, IPC_CREAT | 0600);
        shm_.shmaddr = image_->data = shm_.shmid >= 0 ? static_cast<char*>(shmat(shm_.shmid, nullptr, 0)) : nullptr;
        shm_.readOnly = False;
        if (shm_.shmaddr && shm_.shmaddr != reinterpret_cast<char*>(-1) && XShmAttach(display_, &shm_)) {
          XSync(display_, False);
          // Removed now: it goes as soon as both sides have detached.
          shmctl(shm_.shmid, IPC_RMID, nullptr);
          shared_ = true;
        } else {
          if (shm_.shmid >= 0) shmctl(shm_.shmid, IPC_RMID, nullptr);
          image_->data = nullptr;
          XDestroyImage(image_);
          image_ = nullptr;
        }
      }
    }
  }
  ~Grabber() {
    if (shared_) {
      XShmDetach(display_, &shm_);
      XSync(display_, False);
      shmdt(shm_.shmaddr);
      image_->data = nullptr;
      XDestroyImage(image_);
    }
  }
  Grabber(const Grabber&) = delete;
  Grabber& operator=(const Grabber&) = delete;

  int Width() const { return width_; }
  int Height() const { return height_; }
  bool Shared() const { return shared_; }

  // False when the server refused the grab.
  bool Grab(std::vector<uint32_t>& pixels) {
    XImage* image = image_;
    if (shared_) {
      if (!XShmGetImage(display_, root_, image_, 0, 0, AllPlanes)) return false;
    } else {
      image = XGetImage(display_, root_, 0, 0, width_, height_, AllPlanes, ZPixmap);
      if (!image) return false;
    }
    pixels.resize(static_cast<size_t>(width_) * height_);
    for (int y = 0; y < height_; ++y) {
      uint32_t* row = pixels.data() + static_cast<size_t>(y) * width_;
      if (image->bits_per_pixel == 32) {
        const auto* src = reinterpret_cast<const uint32_t*>(image->data + static_cast<size_t>(y) * image->bytes_per_line);
        for (int x = 0; x < width_; ++x) row[x] = src[x] & 0x00FFFFFFu;
      } else {
        for (int x = 0; x < width_; ++x) row[x] = static_cast<uint32_t>(XGetPixel(image, x, y)) & 0x00FFFFFFu;
      }
    }
    if (!shared_) XDestroyImage(image);
    return true;
  }

 private:
  Display* display_;
  Window root_ = 0;
  int width_ = 0, height_ = 0;
  XImage* image_ = nullptr;
  XShmSegmentInfo shm_ = {};
  bool shared_ = false;
};

struct Change {
  int left = 0, top = 0, right = 0, bottom = 0;
  long pixels = 0;
};

Change Compare(const std::vector<uint32_t>& before, const std::vector<uint32_t>& now, int width, int height) {
  Change c;
  c.left = width;
  c.top = height;
  for (int y = 0; y < height; ++y) {
    const uint32_t* a = before.data() + static_cast<size_t>(y) * width;
    const uint32_t* b = now.data() + static_cast<size_t>(y) * width;
    if (std::memcmp(a, b, sizeof(uint32_t) * width) == 0) continue;
    for (int x = 0; x < width; ++x) {
      if (a[x] == b[x]) continue;
      ++c.pixels;
      c.left = std::min(c.left, x);
      c.right = std::max(c.right, x + 1);
      c.top = std::min(c.top, y);
      c.bottom = std::max(c.bottom, y + 1);
    }
  }
  return c;
}

// The sideways move of the changed band: the offset whose shifted old band
// matches the most pixels of the new one (every fourth row), if it matches
// clearly better than no move at all.
bool BandShift(const std::vector<uint32_t>& before, const std::vector<uint32_t>& now, int width, const Change& c,
               int maxShift, int& shift) {
  if (c.bottom - c.top < 16 || c.pixels < 64) return false;
  long best = -1, unmoved = 0;
  for (int dx = -maxShift; dx <= maxShift; ++dx) {
    long matches = 0;
    for (int y = c.top; y < c.bottom; y += 4) {
      const uint32_t* a = before.data() + static_cast<size_t>(y) * width;
      const uint32_t* b = now.data() + static_cast<size_t>(y) * width;
      const int from = std::max(c.left, c.left + dx), to = std::min(c.right, c.right + dx);
      // Black on black says nothing about a move.
      for (int x = from; x < to; ++x) matches += b[x] == a[x - dx] && b[x] != 0;
    }
    if (dx == 0) unmoved = matches;
    if (matches > best) {
      best = matches;
      shift = dx;
    }
  }
  return best > 0 && (shift == 0 || best > unmoved + unmoved / 4);
}

}  // namespace

int main(int argc, char** argv) {
  const Options o = Parse(argc, argv);
  Display* display = XOpenDisplay(nullptr);
  if (!display) {
    std::fprintf(stderr, "screen-sampler: cannot open display %s\n", std::getenv("DISPLAY") ? std::getenv("DISPLAY") : "");
    return 1;
  }
  FILE* out = o.out.empty() ? stdout : std::fopen(o.out.c_str(), "w");
  if (!out) {
    std::fprintf(stderr, "screen-sampler: cannot write %s\n", o.out.c_str());
    XCloseDisplay(display);
    return 1;
  }
  int status = 0;
  {
    Grabber grabber(display);
    const int w = grabber.Width(), h = grabber.Height();
    std::fprintf(out, "# screen %dx%d interval-ms %.2f %s\n", w, h, o.intervalMs, grabber.Shared() ? "shm" : "getimage");
    std::vector<uint32_t> before, now;
    using Clock = std::chrono::steady_clock;
    const auto start = Clock::now();
    const auto end = start + std::chrono::duration<double>(o.seconds);
    const auto step = std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double, std::milli>(o.intervalMs));
    long samples = 0, changes = 0;
    if (!grabber.Grab(before)) status = 1;
    for (auto next = start + step; status == 0 && Clock::now() < end; next += step) {
      std::this_thread::sleep_until(next);
      const double ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
      if (!grabber.Grab(now)) {
        status = 1;
        break;
      }
      ++samples;
      const Change c = Compare(before, now, w, h);
      if (c.pixels > 0) {
        ++changes;
        int shift = 0;
        const bool moved = BandShift(before, now, w, c, o.maxShift, shift);
        std::fprintf(out, "%.2f %d %d %d %d %ld %s\n", ms, c.left, c.top, c.right, c.bottom, c.pixels,
                     moved ? std::to_string(shift).c_str() : "-");
        std::swap(before, now);
      }
      // A grab that took longer than a step: go on from now, not in a burst.
      if (Clock::now() > next + step) next = Clock::now();
    }
    std::fprintf(out, "# samples %ld changes %ld\n", samples, changes);
    if (status != 0) std::fprintf(stderr, "screen-sampler: the server refused a grab\n");
  }
  if (out != stdout) std::fclose(out);
  XCloseDisplay(display);
  return status;
}
