// The Wayland client's seat against a compositor in the test's own process
// (SeatServer): which input ends the show, how pointer positions are told,
// and which devices the client holds as the seat's capabilities change:
// a keyboard, a pointer and a touch screen that come and go, the touch
// screen included, which no compositor here can offer.
#include <poll.h>
#include <wayland-client.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "linux/wayland/WaylandSeat.h"
#include "tests/wayland/SeatServer.h"

namespace {

using kvtest::SeatServer;

constexpr uint32_t K = WL_SEAT_CAPABILITY_KEYBOARD, P = WL_SEAT_CAPABILITY_POINTER, T = WL_SEAT_CAPABILITY_TOUCH;

// What the seat tells the show, in words.
class Recorder : public kv::InputSink {
 public:
  explicit Recorder(std::vector<std::string>& log) : log_(log) {}
  void EndByInput(const char* what) override { log_.push_back(std::string("ends: ") + what); }
  void PointerAt(wl_surface* surface, double x, double y) override {
    char text[64];
    std::snprintf(text, sizeof(text), "pointer %g,%g %s", x, y, !surface ? "nowhere" : surface == ours ? "on ours" : "elsewhere");
    log_.push_back(text);
  }
  wl_surface* ours = nullptr;

 private:
  std::vector<std::string>& log_;
};

// The client's side: the registry's seat and compositor, one surface.
class Client {
 public:
  explicit Client(SeatServer& server) : server_(server), display_(wl_display_connect_to_fd(server.ClientFd())) {
    static const wl_registry_listener kListener = {
        .global = [](void* data, wl_registry* registry, uint32_t name, const char* interface, uint32_t version) {
          auto* c = static_cast<Client*>(data);
          if (std::string(interface) == wl_seat_interface.name) {
            c->seat = static_cast<wl_seat*>(wl_registry_bind(registry, name, &wl_seat_interface, version));
            c->seatName = name;
            c->seatVersion = version;
          } else if (std::string(interface) == wl_compositor_interface.name) {
            c->compositor = static_cast<wl_compositor*>(wl_registry_bind(registry, name, &wl_compositor_interface, 4));
          }
        },
        .global_remove = [](auto...) {},
    };
    registry_ = wl_display_get_registry(display_);
    wl_registry_add_listener(registry_, &kListener, this);
    Pump();
  }
  ~Client() {
    if (surface) wl_surface_destroy(surface);
    if (compositor) wl_compositor_destroy(compositor);
    wl_registry_destroy(registry_);
    wl_display_disconnect(display_);
  }

  // Passes messages both ways until both sides have answered what came.
  void Pump() {
    for (int round = 0; round < 4; ++round) {
      wl_display_flush(display_);
      server_.Dispatch();
      while (wl_display_prepare_read(display_) != 0) wl_display_dispatch_pending(display_);
      pollfd fd{wl_display_get_fd(display_), POLLIN, 0};
      if (poll(&fd, 1, 0) > 0)
        wl_display_read_events(display_);
      else
        wl_display_cancel_read(display_);
      wl_display_dispatch_pending(display_);
    }
  }

  wl_seat* seat = nullptr;
  uint32_t seatName = 0, seatVersion = 0;
  wl_compositor* compositor = nullptr;
  wl_surface* surface = nullptr;

 private:
  SeatServer& server_;
  wl_display* display_;
  wl_registry* registry_ = nullptr;
};

// A step of a case: what the server does.
struct Step {
  enum Kind { Capabilities, KeyDown, KeyUp, ButtonDown, ButtonUp, Wheel, Enter, Motion, Leave, TouchDown, TouchUp } kind;
  uint32_t capabilities = 0;
  double x = 0, y = 0;
};

Step Caps(uint32_t bits) { return {Step::Capabilities, bits}; }
Step At(Step::Kind kind, double x, double y) { return {kind, 0, x, y}; }

struct Case {
  const char* name;
  std::vector<Step> steps;
  // What the seat told, and after each change of capabilities what the
  // client holds ("holds k p t"; "-" for a device it does not hold, "k*"
  // for more than one keyboard).
  std::vector<std::string> log;
};

TEST(WaylandSeat, EndsOnInputAndFollowsTheDevicesAsTheyComeAndGo) {
  const std::vector<Case> cases = {
      {"a key ends it, not a key let go", {Caps(K), {Step::KeyUp}, {Step::KeyDown}}, {"holds k - -", "ends: a key"}},
      {"a button, not one let go", {Caps(P), {Step::ButtonUp}, {Step::ButtonDown}}, {"holds - p -", "ends: a button"}},
      {"the wheel", {Caps(P), {Step::Wheel}}, {"holds - p -", "ends: the wheel"}},
      {"a finger put down, not one lifted", {Caps(T), {Step::TouchUp}, At(Step::TouchDown, 40, 30)},
       {"holds - - t", "ends: a touch"}},
      {"a touch screen that comes during the show",
       {Caps(K | P), At(Step::TouchDown, 1, 1), Caps(K | P | T), At(Step::TouchDown, 1, 1)},
       {"holds k p -", "holds k p t", "ends: a touch"}},
      {"capabilities told again take nothing twice",
       {Caps(K | P | T), Caps(K | P | T), At(Step::TouchDown, 2, 2)},
       {"holds k p t", "holds k p t", "ends: a touch"}},
      {"devices that go are let go, and taken again when they come back",
       {Caps(K | P | T), Caps(P), Caps(0), Caps(T), At(Step::TouchDown, 5, 5)},
       {"holds k p t", "holds - p -", "holds - - -", "holds - - t", "ends: a touch"}},
      {"the pointer: where it enters and moves, no cursor over the show, nowhere once it left",
       {Caps(P), At(Step::Enter, 5, 7), At(Step::Motion, 20.5, 7), {Step::Leave}, At(Step::Motion, 1, 1)},
       {"holds - p -", "pointer 5,7 on ours", "pointer 20.5,7 on ours", "pointer 1,1 nowhere"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SeatServer server;
    Client client(server);
    ASSERT_NE(client.seat, nullptr);
    ASSERT_NE(client.compositor, nullptr);
    client.surface = wl_compositor_create_surface(client.compositor);
    std::vector<std::string> log;
    Recorder recorder(log);
    recorder.ours = client.surface;
    {
      kv::WaylandSeat seat(client.seat, client.seatVersion, client.seatName, recorder);
      client.Pump();
      for (const Step& step : c.steps) {
        switch (step.kind) {
          case Step::Capabilities: server.SetCapabilities(step.capabilities); break;
          case Step::KeyDown: server.Key(true); break;
          case Step::KeyUp: server.Key(false); break;
          case Step::ButtonDown: server.Button(true); break;
          case Step::ButtonUp: server.Button(false); break;
          case Step::Wheel: server.Wheel(); break;
          case Step::Enter: server.PointerEnter(step.x, step.y); break;
          case Step::Motion: server.PointerMotion(step.x, step.y); break;
          case Step::Leave: server.PointerLeave(); break;
          case Step::TouchDown: server.TouchDown(step.x, step.y); break;
          case Step::TouchUp: server.TouchUp(); break;
        }
        client.Pump();
        if (step.kind == Step::Capabilities)
          log.push_back(std::string("holds ") + (server.Keyboards() == 1 ? "k" : server.Keyboards() ? "k*" : "-") +
                        (server.Pointers() == 1 ? " p" : server.Pointers() ? " p*" : " -") +
                        (server.Touches() == 1 ? " t" : server.Touches() ? " t*" : " -"));
      }
      EXPECT_EQ(log, c.log);
      // Every entry over the show hides the cursor.
      int entries = 0;
      for (const Step& step : c.steps) entries += step.kind == Step::Enter;
      EXPECT_EQ(server.CursorsHidden(), entries);
    }
    // The seat's end lets go of every device.
    client.Pump();
    EXPECT_EQ(server.Keyboards() + server.Pointers() + server.Touches(), 0);
  }
}

}  // namespace
