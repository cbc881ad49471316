#include "tests/wayland/WaylandRig.h"

#include <dirent.h>
#include <fcntl.h>
#include <grp.h>
#include <png.h>
#include <pwd.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

#include <gtest/gtest.h>

namespace kvtest {

namespace {

// Runs a command as this process's user and waits for it; its exit code.
int RunHere(const std::vector<std::string>& argv) {
  const pid_t pid = fork();
  if (pid < 0) return -1;
  if (pid == 0) {
    const int null = open("/dev/null", O_WRONLY);
    dup2(null, 1);
    dup2(null, 2);
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    execvp(args[0], args.data());
    _exit(127);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The processes whose real user is `uid`, by their id.
std::vector<pid_t> ProcessesOf(uid_t uid) {
  std::vector<pid_t> pids;
  DIR* proc = opendir("/proc");
  if (!proc) return pids;
  while (dirent* entry = readdir(proc)) {
    const pid_t pid = static_cast<pid_t>(std::atoi(entry->d_name));
    struct stat info {};
    if (pid > 0 && stat(("/proc/" + std::string(entry->d_name)).c_str(), &info) == 0 && info.st_uid == uid)
      pids.push_back(pid);
  }
  closedir(proc);
  return pids;
}

}  // namespace

Account::Account() {
  char folder[] = "/tmp/kv-wayland-test-XXXXXX";
  if (!mkdtemp(folder)) throw std::runtime_error("mkdtemp failed");
  folder_ = folder;
  if (geteuid() == 0) {
    // A name of this branch's tests and this process: parallel tests never share one.
    name_ = "kvwayland" + std::to_string(getpid());
    // useradd waits for the password file's lock when another test holds it.
    if (RunHere({"useradd", "--no-create-home", "--home-dir", folder_, "--shell", "/usr/sbin/nologin",
                 "--comment", "kestrano-vexa Wayland test", name_}) != 0)
      throw std::runtime_error("useradd " + name_ + " failed");
    created_ = true;
    const passwd* user = getpwnam(name_.c_str());
    if (!user) throw std::runtime_error("no user " + name_ + " after useradd");
    uid_ = user->pw_uid;
    gid_ = user->pw_gid;
    if (chown(folder_.c_str(), uid_, gid_) != 0) throw std::runtime_error("chown " + folder_ + " failed");
  } else {
    uid_ = getuid();
    gid_ = getgid();
  }
  chmod(folder_.c_str(), 0700);
}

Account::~Account() {
  if (created_) {
    // Whatever still runs as the user (a show the test left, a helper of
    // the compositor) ends with it.
    for (int round = 0; round < 2; ++round) {
      for (pid_t pid : ProcessesOf(uid_)) kill(pid, round == 0 ? SIGTERM : SIGKILL);
      for (int i = 0; i < 30 && !ProcessesOf(uid_).empty(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    RunHere({"userdel", name_});
  }
  RunHere({"rm", "-rf", folder_});
}

std::string Account::Install(const std::string& program) const {
  const std::string copy = folder_ + "/" + program.substr(program.rfind('/') + 1);
  if (RunHere({"cp", program, copy}) != 0) throw std::runtime_error("cannot copy " + program);
  if (created_ && chown(copy.c_str(), uid_, gid_) != 0) throw std::runtime_error("chown " + copy + " failed");
  chmod(copy.c_str(), 0755);
  return copy;
}

Process::Process(const Account& account, const std::vector<std::string>& argv, const Env& env) {
  char path[] = "/tmp/kv-wayland-output-XXXXXX";
  const int fd = mkstemp(path);
  if (fd < 0) throw std::runtime_error("mkstemp failed");
  outputPath_ = path;
  std::vector<std::string> envText;
  for (const auto& [name, value] : env) envText.push_back(name + "=" + value);
  pid_ = fork();
  if (pid_ < 0) throw std::runtime_error("fork failed");
  if (pid_ == 0) {
    dup2(fd, 1);
    dup2(fd, 2);
    const int null = open("/dev/null", O_RDONLY);
    dup2(null, 0);
    if (account.Switches() &&
        (setgroups(0, nullptr) != 0 || setgid(account.Gid()) != 0 || setuid(account.Uid()) != 0))
      _exit(126);
    if (chdir(account.Folder().c_str()) != 0) _exit(126);
    // A signal mask or disposition of the test runner is not the program's.
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    std::vector<char*> args, envp;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    for (std::string& e : envText) envp.push_back(e.data());
    envp.push_back(nullptr);
    execvpe(args[0], args.data(), envp.data());
    _exit(127);
  }
  close(fd);
}

Process::~Process() {
  if (pid_ > 0 && !done_) {
    kill(pid_, SIGTERM);
    if (!Wait(std::chrono::milliseconds(3000))) {
      kill(pid_, SIGKILL);
      Wait(std::chrono::milliseconds(3000));
    }
  }
  if (!outputPath_.empty()) unlink(outputPath_.c_str());
}

void Process::Signal(int signal) {
  if (!done_) kill(pid_, signal);
}

bool Process::Wait(std::chrono::milliseconds timeout) {
  const auto end = Clock::now() + timeout;
  while (!done_) {
    int status = 0;
    if (waitpid(pid_, &status, WNOHANG) == pid_) {
      done_ = true;
      exitCode_ = WIFEXITED(status) ? WEXITSTATUS(status) : -WTERMSIG(status);
      break;
    }
    if (Clock::now() >= end) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return done_;
}

bool Process::Running() { return !Wait(std::chrono::milliseconds(0)); }

std::string Process::Output() const {
  std::ifstream in(outputPath_);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

long WakeUps(pid_t pid) {
  long total = 0;
  const std::string tasks = "/proc/" + std::to_string(pid) + "/task";
  DIR* dir = opendir(tasks.c_str());
  if (!dir) return -1;
  while (dirent* entry = readdir(dir)) {
    if (entry->d_name[0] == '.') continue;
    std::ifstream status(tasks + "/" + entry->d_name + "/status");
    for (std::string line; std::getline(status, line);)
      if (line.rfind("voluntary_ctxt_switches:", 0) == 0) total += std::atol(line.c_str() + 24);
  }
  closedir(dir);
  return total;
}

Picture ReadPng(const std::string& path) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, path.c_str())) throw std::runtime_error("cannot read " + path);
  image.format = PNG_FORMAT_BGRA;  // 0xAARRGGBB words on a little-endian machine
  Picture p;
  p.width = static_cast<int>(image.width);
  p.height = static_cast<int>(image.height);
  p.pixels.resize(static_cast<size_t>(p.width) * p.height);
  if (!png_image_finish_read(&image, nullptr, p.pixels.data(), 0, nullptr))
    throw std::runtime_error("cannot decode " + path);
  for (uint32_t& pixel : p.pixels) pixel &= 0xFFFFFF;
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

size_t CountColour(const Picture& p, uint32_t colour) {
  size_t n = 0;
  for (uint32_t pixel : p.pixels) n += pixel == colour;
  return n;
}

Sway::Sway(const Account& account, const std::string& firstMode) : account_(account), prefix_("HEADLESS-") {
  const std::string config = account.Folder() + "/sway.config";
  {
    std::ofstream out(config);
    out << "output * bg #" << std::hex << kBackground << " solid_color\n"
        << "output HEADLESS-1 mode " << firstMode << " pos 0 0\n";
  }
  if (account.Switches() && chown(config.c_str(), account.Uid(), account.Gid()) != 0)
    throw std::runtime_error("chown " + config + " failed");
  ipcSocket_ = account.Folder() + "/sway-1.sock";
  Start(Env{{"WLR_BACKENDS", "headless"}, {"SWAYSOCK", ipcSocket_}, {"CONFIG", config}}, "wayland-1", "HEADLESS-1");
}

Sway::Sway(NestedIn nested) : account_(nested.parent.account_), parent_(&nested.parent), prefix_("WL-") {
  const Sway& parent = nested.parent;
  ipcSocket_ = account_.Folder() + "/sway-2.sock";
  Env env = parent.ClientEnv();
  env.insert({{"WLR_BACKENDS", "wayland"}, {"WLR_WL_OUTPUTS", "1"}, {"CONFIG", account_.Folder() + "/sway.config"}});
  env["SWAYSOCK"] = ipcSocket_;
  Start(env, "wayland-2", "WL-1");
}

void Sway::Start(const Env& env, const std::string& display, const std::string& firstOutput) {
  display_ = display;
  Env all{{"PATH", "/usr/bin:/bin"},         {"HOME", account_.Folder()},  {"XDG_RUNTIME_DIR", account_.Folder()},
          {"WLR_LIBINPUT_NO_DEVICES", "1"}, {"WLR_RENDERER", "pixman"}};
  for (const auto& [name, value] : env) all[name] = value;
  const std::string config = all["CONFIG"];
  all.erase("CONFIG");
  sway_ = std::make_unique<Process>(account_, std::vector<std::string>{"sway", "-c", config}, all);
  // Ready once both sockets are there.
  const bool up = WaitUntil(
      [&] {
        struct stat info {};
        return sway_->Running() && stat((account_.Folder() + "/" + display_).c_str(), &info) == 0 &&
               stat(ipcSocket_.c_str(), &info) == 0;
      },
      std::chrono::seconds(20));
  if (!up) throw std::runtime_error("sway did not start:\n" + sway_->Output());
  // Its background drawn: from now on a pixel of another colour is a client's.
  if (!WaitUntil([&] { return CountColour(Shot(firstOutput), kBackground) > 0; }, std::chrono::seconds(20)))
    throw std::runtime_error("sway shows no background:\n" + sway_->Output());
}

Sway::~Sway() { sway_.reset(); }

Env Sway::ClientEnv() const {
  return Env{{"PATH", "/usr/bin:/bin"},     {"HOME", account_.Folder()}, {"XDG_RUNTIME_DIR", account_.Folder()},
             {"WAYLAND_DISPLAY", display_}, {"SWAYSOCK", ipcSocket_},   {"LANG", "C.UTF-8"}};
}

void Sway::Command(const std::string& command) {
  // Through sway's IPC socket itself rather than swaymsg: swaymsg gives up
  // after 3 s without an answer (and sway then drops the command), which
  // sway can take under load for an output's new mode.
  const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  ASSERT_GE(fd, 0);
  const struct Closed {
    int fd;
    ~Closed() { close(fd); }
  } closed{fd};
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  ASSERT_LT(ipcSocket_.size(), sizeof(address.sun_path));
  std::strcpy(address.sun_path, ipcSocket_.c_str());
  ASSERT_EQ(connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address)), 0) << ipcSocket_;
  // "i3-ipc", the payload's length, the message type (0: run a command), the payload.
  constexpr char kMagic[] = "i3-ipc";
  std::string message(kMagic, 6);
  const uint32_t header[2] = {static_cast<uint32_t>(command.size()), 0};
  message.append(reinterpret_cast<const char*>(header), sizeof(header));
  message += command;
  ASSERT_EQ(write(fd, message.data(), message.size()), static_cast<ssize_t>(message.size()));
  // The answer: the same header, then a JSON list of one result per command.
  std::string answer;
  const auto end = Clock::now() + std::chrono::seconds(30);
  size_t want = 14;
  while (answer.size() < want) {
    pollfd ready{fd, POLLIN, 0};
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now()).count();
    ASSERT_GT(poll(&ready, 1, static_cast<int>(std::max<long long>(0, left))), 0) << "sway did not answer " << command;
    char buffer[4096];
    const ssize_t n = read(fd, buffer, sizeof(buffer));
    ASSERT_GT(n, 0) << "sway closed its IPC socket on " << command;
    answer.append(buffer, static_cast<size_t>(n));
    if (answer.size() >= 14) {
      uint32_t length = 0;
      std::memcpy(&length, answer.data() + 6, sizeof(length));
      want = 14 + length;
    }
  }
  const std::string results = answer.substr(14);
  EXPECT_EQ(results.find("\"success\": false"), std::string::npos) << command << ": " << results;
  EXPECT_NE(results.find("\"success\": true"), std::string::npos) << command << ": " << results;
}

std::string Sway::CreateOutput(const std::string& mode, int scale, int x, int y) {
  Command("create_output");
  const std::string name = prefix_ + std::to_string(++outputs_);
  if (!mode.empty())
    Command("output " + name + " mode " + mode + " scale " + std::to_string(scale) + " pos " + std::to_string(x) +
            " " + std::to_string(y));
  return name;
}

void Sway::RemoveOutput(const std::string& name) {
  ASSERT_NE(parent_, nullptr) << "only a nested sway's outputs can go";
  // The wayland backend's windows are titled "wlroots - <output>".
  const_cast<Sway*>(parent_)->Command("[title=\"^wlroots - " + name + "$\"] kill");
}

void Sway::HideOutput(const std::string& name, bool hidden) {
  ASSERT_NE(parent_, nullptr) << "only a nested sway's outputs can be hidden";
  auto* parent = const_cast<Sway*>(parent_);
  parent->Command("[title=\"^wlroots - " + name + "$\"] move to workspace " + (hidden ? "9" : "1"));
  parent->Command("workspace 1");
}

Picture Sway::Shot(const std::string& output, bool withCursor) {
  const std::string file = account_.Folder() + "/shot-" + std::to_string(++shots_) + ".png";
  std::vector<std::string> argv{"grim", "-o", output, file};
  if (withCursor) argv.insert(argv.begin() + 1, "-c");
  Process grim(account_, argv, ClientEnv());
  if (!grim.Wait(std::chrono::seconds(20)) || grim.ExitCode() != 0)
    throw std::runtime_error("grim -o " + output + " failed:\n" + grim.Output());
  Picture p = ReadPng(file);
  unlink(file.c_str());
  return p;
}

void Sway::Kill() {
  sway_->Signal(SIGKILL);
  sway_->Wait(std::chrono::seconds(5));
}

Mutter::Mutter(const Account& account, const std::string& mode) : account_(account) {
  const Env base{{"PATH", "/usr/bin:/bin"}, {"HOME", account.Folder()}, {"XDG_RUNTIME_DIR", account.Folder()}};
  const std::string bus = account.Folder() + "/bus";
  bus_ = std::make_unique<Process>(
      account, std::vector<std::string>{"dbus-daemon", "--session", "--nofork", "--address=unix:path=" + bus}, base);
  struct stat info {};
  if (!WaitUntil([&] { return stat(bus.c_str(), &info) == 0; }, std::chrono::seconds(20)))
    throw std::runtime_error("dbus-daemon did not start:\n" + bus_->Output());
  Env env = ClientEnv();
  env.erase("WAYLAND_DISPLAY");
  mutter_ = std::make_unique<Process>(account,
                                      std::vector<std::string>{"mutter", "--headless", "--wayland", "--no-x11",
                                                               "--virtual-monitor", mode, "--wayland-display=wayland-m"},
                                      env);
  const std::string socket = account.Folder() + "/wayland-m";
  if (!WaitUntil([&] { return mutter_->Running() && stat(socket.c_str(), &info) == 0; }, std::chrono::seconds(30)))
    throw std::runtime_error("mutter did not start:\n" + mutter_->Output());
}

Mutter::~Mutter() {
  mutter_.reset();
  bus_.reset();
}

Env Mutter::ClientEnv() const {
  return Env{{"PATH", "/usr/bin:/bin"},
             {"HOME", account_.Folder()},
             {"XDG_RUNTIME_DIR", account_.Folder()},
             {"WAYLAND_DISPLAY", "wayland-m"},
             {"DBUS_SESSION_BUS_ADDRESS", "unix:path=" + account_.Folder() + "/bus"},
             {"LANG", "C.UTF-8"}};
}

long Mutter::IdleMillis() const {
  Process call(account_,
               {"gdbus", "call", "--session", "--dest", "org.gnome.Mutter.IdleMonitor", "--object-path",
                "/org/gnome/Mutter/IdleMonitor/Core", "--method", "org.gnome.Mutter.IdleMonitor.GetIdletime"},
               ClientEnv());
  if (!call.Wait(std::chrono::seconds(10)) || call.ExitCode() != 0)
    throw std::runtime_error("GetIdletime failed:\n" + call.Output());
  // "(uint64 1234,)"
  const std::string text = call.Output();
  const size_t digits = text.find_first_of("0123456789", text.find("uint64"));
  return digits == std::string::npos ? -1 : std::atol(text.c_str() + digits);
}

bool WaitUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout) {
  const auto end = Clock::now() + timeout;
  while (true) {
    if (done()) return true;
    if (Clock::now() >= end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
}

Picture PlayerPicture(const std::string& monitors, uint32_t seed, long steps, const std::vector<std::string>& settings) {
  char folder[] = "/tmp/kv-wayland-player-XXXXXX";
  if (!mkdtemp(folder)) throw std::runtime_error("mkdtemp failed");
  const std::string k = std::to_string(steps);
  std::vector<std::string> argv{KV_PLAYER_PATH, "--monitors", monitors, "--seed", std::to_string(seed), "--ticks", k,
                                "--frames", k, "--out", folder};
  argv.insert(argv.end(), settings.begin(), settings.end());
  const int rc = RunHere(argv);
  if (rc != 0) throw std::runtime_error("kestrano-play failed");
  Picture p = ReadPng(std::string(folder) + "/frame-" + k + ".png");
  RunHere({"rm", "-rf", folder});
  return p;
}

}  // namespace kvtest
