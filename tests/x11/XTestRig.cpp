#include "tests/x11/XTestRig.h"

#include <X11/Xutil.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <set>
#include <sstream>
#include <stdexcept>
#include <thread>

extern char** environ;

namespace kvtest {

Child::Child(const std::vector<std::string>& argv, const std::map<std::string, std::string>& env) {
  char path[] = "/tmp/kv-x11-test-XXXXXX";
  const int fd = mkstemp(path);
  if (fd < 0) throw std::runtime_error("mkstemp failed");
  outputPath_ = path;

  std::map<std::string, std::string> merged;
  for (char** e = environ; *e; ++e) {
    const char* eq = std::strchr(*e, '=');
    if (eq) merged[std::string(*e, static_cast<size_t>(eq - *e))] = eq + 1;
  }
  for (const auto& [name, value] : env) {
    if (value.empty())
      merged.erase(name);
    else
      merged[name] = value;
  }
  std::vector<std::string> envText;
  for (const auto& [name, value] : merged) envText.push_back(name + "=" + value);
  std::vector<char*> envp, args;
  for (std::string& s : envText) envp.push_back(s.data());
  envp.push_back(nullptr);
  std::vector<std::string> argCopy = argv;
  for (std::string& s : argCopy) args.push_back(s.data());
  args.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, fd, 1);
  posix_spawn_file_actions_adddup2(&actions, fd, 2);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  const int rc = posix_spawnp(&pid_, args[0], &actions, nullptr, args.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  close(fd);
  if (rc != 0) throw std::runtime_error("cannot start " + argv[0] + ": " + std::strerror(rc));
}

Child::~Child() {
  if (pid_ > 0 && !done_) {
    kill(pid_, SIGTERM);
    if (!Wait(std::chrono::milliseconds(3000))) {
      kill(pid_, SIGKILL);
      Wait(std::chrono::milliseconds(3000));
    }
  }
  if (!outputPath_.empty()) unlink(outputPath_.c_str());
}

bool Child::Wait(std::chrono::milliseconds timeout) {
  const auto end = Clock::now() + timeout;
  while (!done_) {
    int status = 0;
    const pid_t r = waitpid(pid_, &status, WNOHANG);
    if (r == pid_) {
      done_ = true;
      exited_ = WIFEXITED(status);
      exitCode_ = exited_ ? WEXITSTATUS(status) : -WTERMSIG(status);
      break;
    }
    if (Clock::now() >= end) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return done_;
}

bool Child::Running() { return !Wait(std::chrono::milliseconds(0)); }

std::string Child::Output() const {
  std::ifstream in(outputPath_);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

XServer::XServer(int width, int height, bool allowEveryone) {
  std::vector<std::string> argv = {"Xvfb", "-screen", "0", std::to_string(width) + "x" + std::to_string(height) + "x24",
                                   "-nolisten", "tcp"};
  if (allowEveryone) argv.push_back("-ac");
  Start(argv);
}

XServer::XServer(std::vector<std::string> argv) { Start(std::move(argv)); }

void XServer::Start(std::vector<std::string> argv) {
  // The server picks a free display number itself and writes it to this pipe.
  int pipeFds[2];
  if (pipe(pipeFds) != 0) throw std::runtime_error("pipe failed");
  argv.push_back("-displayfd");
  argv.push_back(std::to_string(pipeFds[1]));
  server_ = std::make_unique<Child>(argv);
  close(pipeFds[1]);
  std::string number;
  char c;
  const auto end = Clock::now() + std::chrono::seconds(20);
  fcntl(pipeFds[0], F_SETFL, O_NONBLOCK);
  while (Clock::now() < end) {
    const ssize_t n = read(pipeFds[0], &c, 1);
    if (n == 1) {
      if (c == '\n') break;
      number += c;
    } else if (n == 0) {
      break;
    } else {
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
  }
  close(pipeFds[0]);
  if (number.empty()) throw std::runtime_error(argv[0] + " did not start: " + server_->Output());
  name_ = ":" + number;
  display_ = XOpenDisplay(name_.c_str());
  if (!display_) throw std::runtime_error("cannot connect to " + argv[0] + " " + name_);
}

XServer::~XServer() {
  if (display_) XCloseDisplay(display_);
}

Picture ReadWindow(Display* display, Window window) {
  Picture p;
  XWindowAttributes a{};
  if (!XGetWindowAttributes(display, window, &a)) return p;
  XImage* image = XGetImage(display, window, 0, 0, a.width, a.height, AllPlanes, ZPixmap);
  if (!image) return p;
  p.width = a.width;
  p.height = a.height;
  p.pixels.resize(static_cast<size_t>(p.width) * p.height);
  for (int y = 0; y < p.height; ++y)
    for (int x = 0; x < p.width; ++x) p.pixels[static_cast<size_t>(y) * p.width + x] = XGetPixel(image, x, y) & 0xFFFFFF;
  XDestroyImage(image);
  return p;
}

Picture Crop(const Picture& p, int left, int top, int width, int height) {
  Picture c;
  c.width = width;
  c.height = height;
  for (int y = top; y < top + height; ++y)
    for (int x = left; x < left + width; ++x) c.pixels.push_back(p.At(x, y));
  return c;
}

int TrackRow(const Picture& p) {
  for (int y = p.height - 1; y >= 0; --y) {
    const uint32_t c = p.At(p.width / 2, y);
    if ((c & 0xFF) < 0xC0 || ((c >> 8) & 0xFF) < 0xC0 || ((c >> 16) & 0xFF) < 0xC0) continue;
    int same = 0;
    for (int x = 0; x < p.width; ++x) same += p.At(x, y) == c;
    if (same * 100 >= p.width * 95) return y;
  }
  return -1;
}

bool TrainAbove(const Picture& p, int trackRow) {
  if (trackRow < 0) return false;
  int coloured = 0;
  std::set<uint32_t> colours;
  for (int y = std::max(0, trackRow - 122); y < trackRow; ++y)
    for (int x = 0; x < p.width; ++x) {
      const uint32_t c = p.At(x, y);
      if (c == 0) continue;
      ++coloured;
      colours.insert(c);
    }
  return coloured >= 2000 && colours.size() >= 6;
}

bool WaitUntil(std::chrono::milliseconds timeout, const std::function<bool()>& check) {
  const auto end = Clock::now() + timeout;
  while (true) {
    if (check()) return true;
    if (Clock::now() >= end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
}

std::string HackPath() {
  const char* other = std::getenv("KV_HACK_PROGRAM");
  return other && *other ? other : KV_HACK_PATH;
}

}  // namespace kvtest
