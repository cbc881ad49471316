// What the X11 tests of kestrano-vexa share: a private Xvfb, child
// processes that are ended whatever happens, and reading the screen back.
// Everything a test starts is ended by a destructor, so a failing assertion
// leaves no server or process behind.
#pragma once

#include <X11/Xlib.h>
#include <sys/types.h>

#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace kvtest {

using Clock = std::chrono::steady_clock;

// A child process with its output in a file. The destructor ends it
// (SIGTERM, then SIGKILL) when it still runs.
class Child {
 public:
  // `env` adds to (or, with an empty value, removes from) this process's environment.
  Child(const std::vector<std::string>& argv, const std::map<std::string, std::string>& env = {});
  ~Child();
  Child(const Child&) = delete;
  Child& operator=(const Child&) = delete;

  pid_t Pid() const { return pid_; }
  // Waits up to `timeout` for the end; true when it ended.
  bool Wait(std::chrono::milliseconds timeout);
  bool Running();
  // Only after Wait answered true.
  bool ExitedNormally() const { return exited_; }
  int ExitCode() const { return exitCode_; }
  // stdout and stderr together.
  std::string Output() const;

 private:
  pid_t pid_ = -1;
  bool done_ = false;
  bool exited_ = false;
  int exitCode_ = -1;
  std::string outputPath_;
};

// A private Xvfb on a display number it picks itself; ended by the destructor.
class XServer {
 public:
  // An Xvfb of one screen.
  explicit XServer(int width, int height, bool allowEveryone = false);
  // Another server (Xorg with a configuration, say); `argv` without the display.
  explicit XServer(std::vector<std::string> argv);
  ~XServer();
  XServer(const XServer&) = delete;
  XServer& operator=(const XServer&) = delete;

  const std::string& Name() const { return name_; }  // ":N"
  Display* Connection() const { return display_; }

 private:
  void Start(std::vector<std::string> argv);

  std::unique_ptr<Child> server_;
  std::string name_;
  Display* display_ = nullptr;
};

// The pixels of a window as 0xRRGGBB, row by row.
struct Picture {
  int width = 0, height = 0;
  std::vector<uint32_t> pixels;
  uint32_t At(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
};
Picture ReadWindow(Display* display, Window window);
// A part of a picture (left, top, width, height).
Picture Crop(const Picture& p, int left, int top, int width, int height);

// The row of a finished track line: bright, one colour, across at least 95 %
// of the width; -1 when there is none.
int TrackRow(const Picture& p);
// Whether the band above that row shows a train: many coloured pixels in
// several colours.
bool TrainAbove(const Picture& p, int trackRow);

// Polls `check` every 50 ms until it holds or `timeout` has passed.
bool WaitUntil(std::chrono::milliseconds timeout, const std::function<bool()>& check);

// The program under test: the build's, or the one KV_HACK_PROGRAM names (an
// installed copy, for the package test).
std::string HackPath();

}  // namespace kvtest
