// What the Wayland tests of kestrano-vexa share: a throw-away ordinary user
// (sway refuses to run as root, and CI runs as root), a headless sway of its
// own with outputs made to measure, processes run as that user, and the
// outputs' pixels read back through grim. Everything a test starts ends with
// the objects that started it: the processes, the compositor, the user and
// its folder.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace kvtest {

using Clock = std::chrono::steady_clock;
using Env = std::map<std::string, std::string>;

// An ordinary user of its own when running as root (removed again by the
// destructor with every process still running as it); the current user
// otherwise. Its folder (mode 700, its own) holds the compositor's sockets,
// the programs under test and their files.
class Account {
 public:
  Account();
  ~Account();
  Account(const Account&) = delete;
  Account& operator=(const Account&) = delete;

  uid_t Uid() const { return uid_; }
  gid_t Gid() const { return gid_; }
  bool Switches() const { return created_; }  // processes run as another user
  const std::string& Folder() const { return folder_; }
  // Copies a program into the folder (the build tree may be out of the
  // user's reach) and returns the copy's path.
  std::string Install(const std::string& program) const;

 private:
  std::string name_;
  uid_t uid_ = 0;
  gid_t gid_ = 0;
  bool created_ = false;
  std::string folder_;
};

// A process of the account, with exactly the environment given and its
// output in a file. The destructor ends it (SIGTERM, then SIGKILL).
class Process {
 public:
  Process(const Account& account, const std::vector<std::string>& argv, const Env& env);
  ~Process();
  Process(const Process&) = delete;
  Process& operator=(const Process&) = delete;

  pid_t Pid() const { return pid_; }
  void Signal(int signal);
  // Waits up to `timeout` for the end; true when it ended.
  bool Wait(std::chrono::milliseconds timeout);
  bool Running();
  // After Wait answered true: the exit code, or minus the signal's number.
  int ExitCode() const { return exitCode_; }
  std::string Output() const;

 private:
  pid_t pid_ = -1;
  bool done_ = false;
  int exitCode_ = -1;
  std::string outputPath_;
};

// How often a process has gone to sleep and woken up (voluntary context
// switches, all its threads).
long WakeUps(pid_t pid);

// The pixels of an output as 0xRRGGBB, row by row.
struct Picture {
  int width = 0, height = 0;
  std::vector<uint32_t> pixels;
  uint32_t At(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
};
Picture ReadPng(const std::string& path);
Picture Crop(const Picture& p, int left, int top, int width, int height);
// How many pixels have exactly this colour.
size_t CountColour(const Picture& p, uint32_t colour);

// The colour the compositor shows where no surface is: a pixel of it on an
// output is a pixel the show did not cover.
constexpr uint32_t kBackground = 0x305030;

// A sway run by the account, pixman renderer, no input devices, ended by
// the destructor: either headless, its first output HEADLESS-1 at
// `firstMode` ("1280x720"), or nested in another sway (its outputs WL-1,
// WL-2 ... are windows there, which is how an output can be taken away:
// sway 1.7 cannot disable a headless output).
class Sway {
 public:
  Sway(const Account& account, const std::string& firstMode);
  struct NestedIn {
    const Sway& parent;
  };
  explicit Sway(NestedIn nested);
  ~Sway();
  Sway(const Sway&) = delete;
  Sway& operator=(const Sway&) = delete;

  // What a client of this compositor needs in its environment.
  Env ClientEnv() const;
  // A sway command, as swaymsg sends it; fails the test when sway refuses it.
  void Command(const std::string& command);
  // Adds an output and returns its name. A headless output gets that mode,
  // scale and place; a nested one is the size its window gets.
  std::string CreateOutput(const std::string& mode = "", int scale = 1, int x = 0, int y = 0);
  // Takes a nested sway's output away (its window in the parent is closed).
  void RemoveOutput(const std::string& name);
  // Hides a nested sway's output (its window goes to a workspace of the
  // parent that no output shows) or shows it again: the parent then asks it
  // for no frames, as for an output switched off.
  void HideOutput(const std::string& name, bool hidden);
  // The output's device pixels now; with the cursor drawn in, if asked.
  Picture Shot(const std::string& output, bool withCursor = false);
  // Ends the compositor at once (SIGKILL), as a crash would.
  void Kill();

 private:
  void Start(const Env& env, const std::string& display, const std::string& firstOutput);

  const Account& account_;
  const Sway* parent_ = nullptr;
  std::unique_ptr<Process> sway_;
  std::string display_;
  std::string ipcSocket_;
  std::string prefix_;  // of its outputs' names
  int outputs_ = 1;
  int shots_ = 0;
};

// GNOME's compositor headless (mutter --headless, one virtual monitor at
// `mode`) on a session bus of its own, run by the account. It offers no
// layer-shell and has no screen copy; its idle monitor is on that bus.
class Mutter {
 public:
  Mutter(const Account& account, const std::string& mode);
  ~Mutter();
  Mutter(const Mutter&) = delete;
  Mutter& operator=(const Mutter&) = delete;

  Env ClientEnv() const;
  // How long the session has been idle, as its idle monitor says.
  long IdleMillis() const;

 private:
  const Account& account_;
  std::unique_ptr<Process> bus_;
  std::unique_ptr<Process> mutter_;
};

// Asks `done` every 100 ms until it answers true or `timeout` has passed;
// returns its last answer.
bool WaitUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout);

// Runs the headless player (as this process's user) and returns the whole
// virtual screen after `steps` steps; `settings` are more of its options.
Picture PlayerPicture(const std::string& monitors, uint32_t seed, long steps,
                      const std::vector<std::string>& settings = {});

}  // namespace kvtest
