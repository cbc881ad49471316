#include "linux/wayland/WaylandShow.h"

#include <signal.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "linux/FrameMeter.h"
#include "linux/wayland/OutputPlacement.h"
#include "linux/wayland/SurfacePresenter.h"
#include "linux/wayland/WaylandConnection.h"
#include "linux/wayland/WaylandOutputs.h"
#include "linux/wayland/WaylandSeat.h"
#include "saver/run/FrameDriver.h"
#include "saver/run/PointerMoves.h"
#include "saver/run/ShowSession.h"

namespace kv {

namespace {

constexpr char kProgram[] = "kestrano-vexa";

volatile sig_atomic_t g_stopSignal = 0;
void OnStopSignal(int) { g_stopSignal = 1; }

// The stop signals are blocked except while waiting; a loop that never has
// to wait still sees them here.
bool StopSignalPending() {
  sigset_t pending;
  sigpending(&pending);
  return sigismember(&pending, SIGTERM) == 1 || sigismember(&pending, SIGINT) == 1;
}

// How long every surface may wait for the compositor's next frame callback
// before the show counts as unseen and pauses.
constexpr Micros kUnseenAfter = 1'000'000;

int Fail(const std::string& message) {
  std::fprintf(stderr, "%s: %s\n", kProgram, message.c_str());
  return 1;
}

// The show on every output: one session over the outputs' device pixels,
// the surfaces' presenter, the monotonic clock, the connection's wait, and
// the events of outputs, seats and frames.
class WaylandShow : public GlobalsListener, public InputSink {
 public:
  WaylandShow(WaylandConnection& connection, const HackOptions& options, const WaylandTestSwitches& switches)
      : connection_(connection), options_(options), switches_(switches), outputs_(connection, options.fps),
        presenter_(connection, outputs_, meter_) {
    presenter_.onFrameAsked = [this] { SeenAgain(); };
  }
  WaylandShow(const WaylandShow&) = delete;
  WaylandShow& operator=(const WaylandShow&) = delete;

  int Run();

  // GlobalsListener
  void OutputAdded(uint32_t name, uint32_t version) override { outputs_.Add(name, version); }
  void SeatAdded(uint32_t name, uint32_t version) override {
    seats_.push_back(std::make_unique<WaylandSeat>(connection_.Bind<wl_seat>(name, wl_seat_interface, version, 5),
                                                   std::min(version, 5u), name, *this));
  }
  void GlobalRemoved(uint32_t name) override {
    if (outputs_.Remove(name)) return;
    std::erase_if(seats_, [name](const std::unique_ptr<WaylandSeat>& s) { return s->GlobalName() == name; });
  }

  // InputSink
  void EndByInput(const char* what) override {
    if (quit_) return;
    quit_ = true;
    endReason_ = what;
  }
  void PointerAt(wl_surface* surface, double x, double y) override {
    const Output* output = outputs_.OutputOf(surface);
    if (!output) return;
    // Surface coordinates are the output's logical ones: the surface covers
    // it. The rule counts whole pixels; a fraction of one moves nobody's show.
    if (pointerMoves_.MovedTo(static_cast<int>(std::lround(output->x + x)), static_cast<int>(std::lround(output->y + y)),
                              MonotonicMicros()))
      EndByInput("a pointer move");
  }

 private:
  void Relayout(Micros now);
  void FollowRate(Micros now);
  void PauseWhileUnseen(Micros now);
  void SeenAgain();

  WaylandConnection& connection_;
  const HackOptions& options_;
  WaylandTestSwitches switches_;
  FrameMeter meter_{0};     // --fps
  WaylandOutputs outputs_;
  SurfacePresenter presenter_;
  std::vector<std::unique_ptr<WaylandSeat>> seats_;
  std::unique_ptr<ShowSession> session_;
  ShowScreen screen_;         // the outputs as the session last got them
  long stepsCounted_ = 0;     // by the meter
  bool unseenPause_ = false;  // paused because no output asks for frames
  Micros wake_ = FrameDriver::kNever;
  PointerMoves pointerMoves_;  // on the logical desktop
  bool quit_ = false;
  std::string endReason_;
};

// The outputs as they are now; the session's rule decides whether the
// shows go on or start afresh.
void WaylandShow::Relayout(Micros now) {
  const std::optional<std::vector<Surface*>> ready = outputs_.ReadyForLayout();
  if (!ready) return;
  if (ready->empty()) {
    // No output: the shows wait for one.
    if (session_) session_->Pause(now);
    wake_ = FrameDriver::kNever;
    return;
  }
  std::vector<OutputPlace> places;
  for (const Surface* s : *ready)
    places.push_back({Rect{s->output->x, s->output->y, s->output->x + s->logicalWidth, s->output->y + s->logicalHeight},
                      s->Scale120()});
  const std::vector<MonitorArea> monitors = DevicePixelDesktop(places);
  for (size_t i = 0; i < ready->size(); ++i) presenter_.Place(*(*ready)[i], monitors[i].area.left, monitors[i].area.top);

  const bool stillPicture = switches_.steps >= 0;
  const DisplayTiming timing = outputs_.Timing();
  // The player's run has no display: every wake-up presents, as in the player.
  screen_ = ShowScreen{monitors, Rect{}, stillPicture ? kEveryWake : timing.rate,
                       stillPicture ? std::nullopt : timing.vblank};
  // The rate is taken with the layout.
  outputs_.TakeRateChange();
  presenter_.TakeRateChange();
  bool afresh = true, created = false;
  if (session_ && !stillPicture) {
    afresh = session_->Reshape(screen_, now);
    if (session_->Paused() && !outputs_.Surfaces().empty()) session_->Resume(now);
  } else {
    // A given seed starts the player's run for this desktop: a new session.
    presenter_.SetSession(nullptr);
    session_.reset();
    session_ = std::make_unique<ShowSession>(
        options_.settings, switches_.seed ? SessionSeed::Given(*switches_.seed) : SessionSeed::FromClock(), screen_);
    presenter_.SetSession(session_.get());
    created = true;
  }
  if (afresh) {
    for (const std::string& note : session_->Layout().notes) std::fprintf(stderr, "%s: %s\n", kProgram, note.c_str());
    if (options_.fps)
      for (size_t i = 0; i < ready->size(); ++i) {
        const Rect& d = monitors[i].area;
        std::printf("output %s: %dx%d device pixels at %d,%d%s\n", (*ready)[i]->output->name.c_str(), d.Width(),
                    d.Height(), d.left, d.top, monitors[i].primary ? ", the main one" : "");
      }
  }
  if (stillPicture) {
    // The headless player's run: simulated time, each wake-up when the next
    // step falls due, then still.
    session_->SetCountLimit(switches_.steps, -1);
    session_->Start(0);
    session_->Wake(0, presenter_);
    while (!session_->CountComplete() && !session_->Stopped()) session_->Wake(session_->NextWake(), presenter_);
    wake_ = FrameDriver::kNever;
    return;
  }
  if (created) session_->Start(now);
  if (afresh) {
    meter_ = FrameMeter(now);  // the pace is measured against the new shows' start
    stepsCounted_ = 0;
  }
  wake_ = now;
}

// A new refresh rate keeps the shows (the session's rule).
void WaylandShow::FollowRate(Micros now) {
  if (!session_ || session_->Rate() == kEveryWake) return;
  const DisplayTiming timing = outputs_.Timing();
  if (!(timing.rate == screen_.rate) && options_.fps)
    std::printf("frames at %.2f Hz (%s)\n", RefreshHz(timing.rate), RateSourceName(timing.source));
  screen_.rate = timing.rate;
  screen_.vblank = timing.vblank;
  session_->Reshape(screen_, now);
}

// A compositor asks for no frames of a surface nobody sees (an output
// switched off, a hidden window). When no surface has been asked for a frame
// for a while, the show pauses: no steps, no frames, no wake-ups; the next
// frame callback goes on with it.
void WaylandShow::PauseWhileUnseen(Micros now) {
  if (!session_ || session_->Paused() || session_->Rate() == kEveryWake || !presenter_.Unseen(now, kUnseenAfter))
    return;
  session_->Pause(now);
  unseenPause_ = true;
  wake_ = FrameDriver::kNever;
  if (options_.fps) std::printf("no output shows the show: paused\n");
}

// Seen again: the show goes on where it stopped.
void WaylandShow::SeenAgain() {
  if (!session_ || !unseenPause_) return;
  unseenPause_ = false;
  session_->Resume(MonotonicMicros());
  wake_ = MonotonicMicros();
}

int WaylandShow::Run() {
  if (const std::string missing = connection_.Missing(); !missing.empty()) return Fail(missing);
  if (!connection_.LayerShell() && options_.fps) std::printf("no layer-shell: a fullscreen window on each output\n");
  if (!connection_.Listen(*this)) return Fail("the Wayland compositor closed the connection at the start");

  bool slept = true;
  int status = 0;
  while (true) {
    // New outputs get their surface once they have described themselves.
    outputs_.CreateSurfaces();
    if (quit_ || outputs_.WindowClosed() || g_stopSignal || (!slept && StopSignalPending())) break;
    const Micros now = MonotonicMicros();
    if (outputs_.TakeLayoutChange()) Relayout(now);
    const bool newRate = outputs_.TakeRateChange();
    if (presenter_.TakeRateChange() || newRate) FollowRate(now);
    PauseWhileUnseen(now);
    if (session_ && now >= wake_) {
      wake_ = session_->Wake(now, presenter_);
      if (options_.fps && session_->Rate() != kEveryWake) {
        meter_.CountSteps(static_cast<int>(session_->Counts().steps - stepsCounted_));
        stepsCounted_ = session_->Counts().steps;
        // Paused, it sleeps: no line until the show goes on.
        if (!session_->Paused()) {
          if (meter_.Due(now)) std::printf("%s\n", meter_.Report(now, session_->ShowTime(now)).c_str());
          wake_ = std::min(wake_, meter_.NextReport());
        }
      }
      if (session_->Stopped()) {
        const std::string why = session_->FailureText();
        status = Fail("the show stopped: " + (why.empty() ? std::string("no reason given") : why));
        break;
      }
    }
    // A surface that was not ready at its frame goes out once it is.
    presenter_.FlushAll();

    // Until the next wake-up, an event from the compositor or a signal.
    const Micros wait = wake_ == FrameDriver::kNever || !session_ ? -1 : std::max<Micros>(0, wake_ - MonotonicMicros());
    slept = wait != 0;
    std::string error;
    if (!connection_.Wait(wait, error)) {
      status = Fail(error);
      break;
    }
  }
  if (status == 0 && options_.fps && !endReason_.empty()) std::printf("ended by %s\n", endReason_.c_str());
  return status;
}

}  // namespace

std::optional<int> RunWaylandShow(const HackOptions& options, const WaylandTestSwitches& switches,
                                  std::string& unreachable) {
  // A compositor that goes away must not kill us with SIGPIPE before we can say so.
  const auto previousPipe = signal(SIGPIPE, SIG_IGN);
  std::unique_ptr<WaylandConnection> connection = WaylandConnection::Open(switches.hideLayerShell, unreachable);
  if (!connection) {
    signal(SIGPIPE, previousPipe);
    return std::nullopt;
  }
  struct sigaction action {};
  action.sa_handler = OnStopSignal;
  sigemptyset(&action.sa_mask);
  sigaction(SIGTERM, &action, nullptr);
  sigaction(SIGINT, &action, nullptr);
  // Blocked but while waiting: a signal that comes while awake ends the next wait.
  sigset_t stopSignals;
  sigemptyset(&stopSignals);
  sigaddset(&stopSignals, SIGTERM);
  sigaddset(&stopSignals, SIGINT);
  sigprocmask(SIG_BLOCK, &stopSignals, nullptr);
  // What --fps tells goes out line by line, also into a file or a pipe.
  std::setvbuf(stdout, nullptr, _IOLBF, 0);
  try {
    WaylandShow show(*connection, options, switches);
    return show.Run();
  } catch (const std::exception& e) {
    return Fail(e.what());
  }
}

}  // namespace kv
