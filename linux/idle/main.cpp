// kestrano-vexa-idle: the show after idle time on GNOME.
//
// GNOME's compositor offers Wayland clients no idle protocol; it tells idle
// time on the session bus. This asks org.gnome.Mutter.IdleMonitor for a
// watch that fires once the user has been idle for the chosen time, and on
// each firing runs the show (kestrano-vexa --wayland), which ends on input.
// The watch fires again after the next idle time; firings that come while
// the show runs are dropped.
#include <dbus/dbus.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "linux/idle/IdleOptions.h"
#include "saver/config/OptionHelp.h"

namespace {

constexpr char kProgram[] = "kestrano-vexa-idle";
constexpr char kMonitorService[] = "org.gnome.Mutter.IdleMonitor";
constexpr char kMonitorPath[] = "/org/gnome/Mutter/IdleMonitor/Core";
constexpr char kMonitorInterface[] = "org.gnome.Mutter.IdleMonitor";
constexpr char kAutostartName[] = "kestrano-vexa-idle.desktop";

volatile sig_atomic_t g_stop = 0;
void OnStop(int) { g_stop = 1; }

int Fail(const std::string& message) {
  std::fprintf(stderr, "%s: %s\n", kProgram, message.c_str());
  return 1;
}

std::string OwnPath() {
  char path[4096];
  const ssize_t n = readlink("/proc/self/exe", path, sizeof(path) - 1);
  if (n <= 0) return kProgram;
  return std::string(path, static_cast<size_t>(n));
}

// The installed show, or the one on PATH.
std::string ShowProgram(const kv::IdleOptions& options) {
  if (!options.program.empty()) return options.program;
  if (access(KV_INSTALLED_HACK, X_OK) == 0) return KV_INSTALLED_HACK;
  return "kestrano-vexa";
}

std::string AutostartFolder() {
  const char* config = std::getenv("XDG_CONFIG_HOME");
  if (config && *config == '/') return std::string(config) + "/autostart";
  const char* home = std::getenv("HOME");
  if (!home || !*home) throw kv::IdleOptionError("HOME is not set: no folder for the autostart entry");
  return std::string(home) + "/.config/autostart";
}

int InstallAutostart(const kv::IdleOptions& options) {
  const std::string entry = kv::AutostartEntry(OwnPath(), options);
  const std::string folder = AutostartFolder();
  // Its parents as well (~/.config may not exist yet).
  for (size_t slash = folder.find('/', 1);; slash = folder.find('/', slash + 1)) {
    const std::string part = folder.substr(0, slash);
    if (mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) return Fail("cannot make " + part + ": " + std::strerror(errno));
    if (slash == std::string::npos) break;
  }
  const std::string path = folder + "/" + kAutostartName, part = path + ".part";
  {
    std::ofstream out(part);
    out << entry;
    if (!out.flush()) return Fail("cannot write " + part);
  }
  if (std::rename(part.c_str(), path.c_str()) != 0) return Fail("cannot write " + path + ": " + std::strerror(errno));
  std::printf("%s: the show starts after idle time from the next login on (%s)\n", kProgram, path.c_str());
  return 0;
}

int RemoveAutostart() {
  const std::string path = AutostartFolder() + "/" + kAutostartName;
  if (std::remove(path.c_str()) != 0 && errno != ENOENT) return Fail("cannot remove " + path + ": " + std::strerror(errno));
  std::printf("%s: no autostart entry (%s)\n", kProgram, path.c_str());
  return 0;
}

// Runs the show and waits for its end; a stop signal is handed on to it.
void RunShow(const kv::IdleOptions& options) {
  std::vector<std::string> words{ShowProgram(options), "--wayland"};
  words.insert(words.end(), options.showArgs.begin(), options.showArgs.end());
  const pid_t pid = fork();
  if (pid < 0) {
    Fail(std::string("cannot start the show: ") + std::strerror(errno));
    return;
  }
  if (pid == 0) {
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    std::vector<char*> argv;
    for (std::string& w : words) argv.push_back(w.data());
    argv.push_back(nullptr);
    execvp(argv[0], argv.data());  // no shell: the words go as they are
    std::fprintf(stderr, "%s: cannot run %s: %s\n", kProgram, argv[0], std::strerror(errno));
    _exit(127);
  }
  int status = 0;
  bool handedOn = false;
  while (waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) return;
    if (g_stop && !handedOn) {
      kill(pid, SIGTERM);
      handedOn = true;
    }
  }
  if (WIFEXITED(status) && WEXITSTATUS(status) != 0)
    std::fprintf(stderr, "%s: the show ended with status %d\n", kProgram, WEXITSTATUS(status));
}

class Bus {
 public:
  Bus() { dbus_error_init(&error_); }
  ~Bus() {
    dbus_error_free(&error_);
    if (connection_) dbus_connection_unref(connection_);
  }
  Bus(const Bus&) = delete;
  Bus& operator=(const Bus&) = delete;

  bool Connect() {
    connection_ = dbus_bus_get(DBUS_BUS_SESSION, &error_);
    if (connection_) dbus_connection_set_exit_on_disconnect(connection_, FALSE);
    return connection_ != nullptr;
  }
  // A watch that fires after `millis` of idle time; its id, 0 on failure.
  uint32_t AddIdleWatch(uint64_t millis) {
    const std::string rule = std::string("type='signal',sender='") + kMonitorService + "',interface='" +
                             kMonitorInterface + "',member='WatchFired',path='" + kMonitorPath + "'";
    dbus_bus_add_match(connection_, rule.c_str(), &error_);
    if (dbus_error_is_set(&error_)) return 0;
    DBusMessage* call = dbus_message_new_method_call(kMonitorService, kMonitorPath, kMonitorInterface, "AddIdleWatch");
    dbus_uint64_t interval = millis;
    dbus_message_append_args(call, DBUS_TYPE_UINT64, &interval, DBUS_TYPE_INVALID);
    DBusMessage* reply = dbus_connection_send_with_reply_and_block(connection_, call, 10000, &error_);
    dbus_message_unref(call);
    if (!reply) return 0;
    dbus_uint32_t id = 0;
    dbus_message_get_args(reply, &error_, DBUS_TYPE_UINT32, &id, DBUS_TYPE_INVALID);
    dbus_message_unref(reply);
    return id;
  }
  // Waits up to a second; true when watch `id` fired. False also once the
  // bus has gone (see Connected).
  bool Fired(uint32_t id) {
    if (!dbus_connection_read_write(connection_, 1000)) return false;
    bool fired = false;
    while (DBusMessage* message = dbus_connection_pop_message(connection_)) {
      dbus_uint32_t which = 0;
      if (dbus_message_is_signal(message, kMonitorInterface, "WatchFired") &&
          dbus_message_get_args(message, nullptr, DBUS_TYPE_UINT32, &which, DBUS_TYPE_INVALID) && which == id)
        fired = true;
      dbus_message_unref(message);
    }
    return fired;
  }
  // Throws away what came meanwhile (firings while the show ran).
  void Drop() {
    dbus_connection_read_write(connection_, 0);
    while (DBusMessage* message = dbus_connection_pop_message(connection_)) dbus_message_unref(message);
  }
  bool Connected() const { return dbus_connection_get_is_connected(connection_); }
  std::string ErrorText() const { return dbus_error_is_set(&error_) ? error_.message : "no answer"; }

 private:
  DBusConnection* connection_ = nullptr;
  DBusError error_;
};

int WaitAndShow(const kv::IdleOptions& options) {
  Bus bus;
  if (!bus.Connect()) return Fail("no session bus: " + bus.ErrorText());
  const uint32_t watch = bus.AddIdleWatch(options.idleMillis);
  if (!watch)
    return Fail("GNOME's idle monitor does not answer (" + bus.ErrorText() +
                "); on sway, Hyprland or KDE use swayidle or hypridle instead (see the manual page)");
  while (!g_stop) {
    if (bus.Fired(watch)) {
      RunShow(options);
      bus.Drop();
    } else if (!bus.Connected()) {
      return Fail("the session bus went away");
    }
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  kv::IdleOptions options;
  try {
    options = kv::ParseIdleOptions(argc, argv);
    if (options.help || options.version) {
      std::fputs(options.help ? kv::IdleHelpText().c_str() : (std::string(kProgram) + " " + KV_VERSION + "\n").c_str(),
                 stdout);
      return 0;
    }
    if (options.installAutostart) return InstallAutostart(options);
    if (options.removeAutostart) return RemoveAutostart();
  } catch (const kv::IdleOptionError& e) {
    std::fprintf(stderr, "%s: %s (see --help)\n", kProgram, e.what());
    return kv::kUsageExitCode;
  }
  struct sigaction action {};
  action.sa_handler = OnStop;
  sigemptyset(&action.sa_mask);
  sigaction(SIGTERM, &action, nullptr);
  sigaction(SIGINT, &action, nullptr);
  sigaction(SIGHUP, &action, nullptr);
  return WaitAndShow(options);
}
