// cost-meter: what a running show costs, train by train. It watches an X
// display for changes (the DAMAGE extension, on the root window and every
// window on it) and samples the CPU time, the voluntary context switches and
// the resident memory of one process (all its threads) every few
// milliseconds. A stretch without any change of at least --gap seconds is a
// dark pause; a train's cost is taken from the start of one dark pause to the
// start of the next, so every figure covers whole trains (laying, running,
// taking away, the pause), whatever phase the measurement began in.
//
//   cost-meter --pid PID --seconds S [--gap G (0.75)] [--also NAME=PID ...]
//              [--changes-of PID]
//
// Without an X display (a Wayland compositor, which wakes many times a
// second whatever its clients do), --changes-of names a process whose
// wake-ups count as the changes: the show itself, which sleeps in its dark
// pauses (a show that did not would show no pauses and no trains).
//
// Prints one line per whole train and then
//   median-cpu-percent P trains N
//   pause-wakeups-per-second W pause-seconds T
//   resident-peak-mb M
// Processes named with --also (the X server, the wineserver) get their CPU
// per cent over the same whole trains on the median line's neighbours.
// A measuring tool for the notes, not a test: its figures depend on the
// machine.
#include <X11/Xlib.h>
#include <X11/extensions/Xdamage.h>
#include <dirent.h>
#include <poll.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

struct Watched {
  std::string name;
  int pid = 0;
};

struct Options {
  Watched target;
  std::vector<Watched> also;
  double seconds = 0;
  double gap = 0.75;
  int changesOf = 0;  // a process whose wake-ups are the changes; 0: the X display's damage
};

[[noreturn]] void Usage(const char* why) {
  std::fprintf(stderr,
               "cost-meter: %s\n"
               "usage: cost-meter --pid PID --seconds S [--gap G (0.75)] [--also NAME=PID ...] [--changes-of PID]\n"
               "Watches $DISPLAY (or the wake-ups of the --changes-of process) for changes and the process PID for CPU time, wake-ups and\n"
               "resident memory; prints the cost of each whole train (dark pause to dark pause).\n",
               why);
  std::exit(2);
}

double ParseNumber(const std::string& name, const char* text, double low, double high) {
  char* end = nullptr;
  errno = 0;
  const double v = std::strtod(text, &end);
  if (errno != 0 || end == text || *end != '\0' || v < low || v > high) Usage(("bad value for " + name).c_str());
  return v;
}

Options Parse(int argc, char** argv) {
  Options o;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (i + 1 >= argc) Usage(("missing value after " + arg).c_str());
    const char* v = argv[++i];
    if (arg == "--pid") {
      o.target = {"program", static_cast<int>(ParseNumber(arg, v, 1, 1 << 30))};
    } else if (arg == "--seconds") {
      o.seconds = ParseNumber(arg, v, 1, 86400);
    } else if (arg == "--changes-of") {
      o.changesOf = static_cast<int>(ParseNumber(arg, v, 1, 1 << 30));
    } else if (arg == "--gap") {
      o.gap = ParseNumber(arg, v, 0.05, 60);
    } else if (arg == "--also") {
      const char* eq = std::strchr(v, '=');
      if (!eq || eq == v) Usage("--also takes NAME=PID");
      o.also.push_back({std::string(v, eq), static_cast<int>(ParseNumber(arg, eq + 1, 1, 1 << 30))});
    } else {
      Usage(("unknown option " + arg).c_str());
    }
  }
  if (o.target.pid == 0 || o.seconds == 0) Usage("--pid and --seconds are needed");
  return o;
}

double Now() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// What the kernel counts for a process, over all its threads alive now.
struct ProcessCounts {
  double cpu = 0;             // seconds on a CPU (schedstat: nanoseconds)
  uint64_t wakeups = 0;       // voluntary context switches: each is a sleep and a wake
  long residentKb = 0;        // VmRSS
  bool alive = false;
};

ProcessCounts ReadCounts(int pid) {
  ProcessCounts c;
  const std::string base = "/proc/" + std::to_string(pid);
  DIR* tasks = opendir((base + "/task").c_str());
  if (!tasks) return c;
  c.alive = true;
  while (const dirent* entry = readdir(tasks)) {
    if (entry->d_name[0] == '.') continue;
    const std::string task = base + "/task/" + entry->d_name;
    std::ifstream schedstat(task + "/schedstat");
    uint64_t runNs = 0;
    if (schedstat >> runNs) c.cpu += runNs / 1e9;
    std::ifstream status(task + "/status");
    std::string line;
    while (std::getline(status, line))
      if (line.rfind("voluntary_ctxt_switches:", 0) == 0) c.wakeups += std::strtoull(line.c_str() + 24, nullptr, 10);
  }
  closedir(tasks);
  std::ifstream status(base + "/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind("VmRSS:", 0) == 0) c.residentKb = std::strtol(line.c_str() + 6, nullptr, 10);
  return c;
}

struct Sample {
  double time;
  ProcessCounts target;
  std::vector<double> alsoCpu;
};

// Watches every window of the screen for damage: the root, and each of its
// children as they come (a program may draw on the root or in a window).
class ChangeWatch {
 public:
  explicit ChangeWatch(Display* display) : display_(display) {
    int error = 0;
    if (!XDamageQueryExtension(display_, &eventBase_, &error)) {
      std::fprintf(stderr, "cost-meter: the X server has no DAMAGE extension\n");
      std::exit(1);
    }
    const Window root = DefaultRootWindow(display_);
    XSelectInput(display_, root, SubstructureNotifyMask);
    Watch(root);
    Window parent = 0, rootReturn = 0;
    Window* children = nullptr;
    unsigned count = 0;
    if (XQueryTree(display_, root, &rootReturn, &parent, &children, &count)) {
      for (unsigned i = 0; i < count; ++i) Watch(children[i]);
      if (children) XFree(children);
    }
    XSync(display_, False);
  }

  // Reads the events that are waiting; true when any was a change.
  bool TakeEvents() {
    bool changed = false;
    while (XPending(display_)) {
      XEvent event;
      XNextEvent(display_, &event);
      if (event.type == eventBase_ + XDamageNotify) {
        const auto& damage = reinterpret_cast<const XDamageNotifyEvent&>(event);
        XDamageSubtract(display_, damage.damage, None, None);
        changed = true;
      } else if (event.type == CreateNotify) {
        Watch(event.xcreatewindow.window);
      }
    }
    return changed;
  }

 private:
  void Watch(Window window) {
    if (!watched_.insert(window).second) return;
    // A window gone before the request arrives gives a BadWindow / BadDrawable
    // error, which the handler in main ignores.
    XDamageCreate(display_, window, XDamageReportNonEmpty);
  }

  Display* display_;
  int eventBase_ = 0;
  std::set<Window> watched_;
};

int IgnoreErrors(Display*, XErrorEvent*) { return 0; }

// Linear interpolation of a sampled quantity at time t.
template <typename Get>
double At(const std::vector<Sample>& samples, double t, Get get) {
  auto after = std::lower_bound(samples.begin(), samples.end(), t,
                                [](const Sample& s, double time) { return s.time < time; });
  if (after == samples.begin()) return get(samples.front());
  if (after == samples.end()) return get(samples.back());
  const Sample& b = *after;
  const Sample& a = *(after - 1);
  const double f = b.time > a.time ? (t - a.time) / (b.time - a.time) : 0;
  return get(a) + f * (get(b) - get(a));
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  const size_t n = v.size();
  return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

}  // namespace

int main(int argc, char** argv) {
  const Options options = Parse(argc, argv);
  Display* display = nullptr;
  std::unique_ptr<ChangeWatch> watch;
  if (!options.changesOf) {
    display = XOpenDisplay(nullptr);
    if (!display) Usage("cannot open $DISPLAY");
    XSetErrorHandler(IgnoreErrors);
    watch = std::make_unique<ChangeWatch>(display);
  }

  constexpr double kSampleEvery = 0.02;
  std::vector<Sample> samples;
  std::vector<double> changes;  // times of changes, at most one per sample
  uint64_t compositorWakeups = options.changesOf ? ReadCounts(options.changesOf).wakeups : 0;
  const double start = Now();
  while (Now() - start < options.seconds) {
    if (display) {
      pollfd fd{ConnectionNumber(display), POLLIN, 0};
      poll(&fd, 1, static_cast<int>(kSampleEvery * 1000));
      if (watch->TakeEvents()) changes.push_back(Now());
    } else {
      poll(nullptr, 0, static_cast<int>(kSampleEvery * 1000));
      const uint64_t wakeups = ReadCounts(options.changesOf).wakeups;
      if (wakeups != compositorWakeups) changes.push_back(Now());
      compositorWakeups = wakeups;
    }
    if (samples.empty() || Now() - samples.back().time >= kSampleEvery) {
      Sample s{Now(), ReadCounts(options.target.pid), {}};
      if (!s.target.alive) {
        std::fprintf(stderr, "cost-meter: process %d has ended\n", options.target.pid);
        return 1;
      }
      for (const Watched& w : options.also) s.alsoCpu.push_back(ReadCounts(w.pid).cpu);
      samples.push_back(s);
    }
  }
  watch.reset();
  if (display) XCloseDisplay(display);

  // Dark pauses: stretches without a change of at least the gap.
  std::vector<std::pair<double, double>> pauses;
  for (size_t i = 1; i < changes.size(); ++i)
    if (changes[i] - changes[i - 1] >= options.gap) pauses.emplace_back(changes[i - 1], changes[i]);

  std::vector<double> trainCpu;
  std::vector<std::vector<double>> alsoPerTrain(options.also.size());
  for (size_t k = 1; k < pauses.size(); ++k) {
    const double t0 = pauses[k - 1].first, t1 = pauses[k].first;
    const double cpu = At(samples, t1, [](const Sample& s) { return s.target.cpu; }) -
                       At(samples, t0, [](const Sample& s) { return s.target.cpu; });
    const double percent = 100 * cpu / (t1 - t0);
    trainCpu.push_back(percent);
    const double wakeups = At(samples, t1, [](const Sample& s) { return static_cast<double>(s.target.wakeups); }) -
                           At(samples, t0, [](const Sample& s) { return static_cast<double>(s.target.wakeups); });
    std::printf("train %zu: %.2f s, cpu %.3f %%, %.1f wake-ups/s", k, t1 - t0, percent, wakeups / (t1 - t0));
    for (size_t a = 0; a < options.also.size(); ++a) {
      const double other = At(samples, t1, [a](const Sample& s) { return s.alsoCpu[a]; }) -
                           At(samples, t0, [a](const Sample& s) { return s.alsoCpu[a]; });
      alsoPerTrain[a].push_back(100 * other / (t1 - t0));
      std::printf(", %s %.3f %%", options.also[a].name.c_str(), alsoPerTrain[a].back());
    }
    std::printf("\n");
  }
  if (trainCpu.empty()) {
    std::printf("median-cpu-percent - trains 0 (fewer than two dark pauses seen)\n");
  } else {
    std::printf("median-cpu-percent %.3f trains %zu\n", Median(trainCpu), trainCpu.size());
    for (size_t a = 0; a < options.also.size(); ++a)
      std::printf("median-%s-percent %.3f\n", options.also[a].name.c_str(), Median(alsoPerTrain[a]));
  }

  // Wake-ups inside the pauses, leaving out a margin at each end where the
  // last frame and the next train's first one fall.
  constexpr double kMargin = 0.1;
  double pauseSeconds = 0, pauseWakeups = 0;
  for (const auto& [from, to] : pauses) {
    const double a = from + kMargin, b = to - kMargin;
    if (b <= a) continue;
    pauseSeconds += b - a;
    pauseWakeups += At(samples, b, [](const Sample& s) { return static_cast<double>(s.target.wakeups); }) -
                    At(samples, a, [](const Sample& s) { return static_cast<double>(s.target.wakeups); });
  }
  if (pauseSeconds > 0)
    std::printf("pause-wakeups-per-second %.2f pause-seconds %.1f pauses %zu\n", pauseWakeups / pauseSeconds,
                pauseSeconds, pauses.size());
  else
    std::printf("pause-wakeups-per-second - pause-seconds 0\n");
  long peak = 0;
  for (const Sample& s : samples) peak = std::max(peak, s.target.residentKb);
  std::printf("resident-peak-mb %.1f\n", peak / 1024.0);
  return 0;
}
