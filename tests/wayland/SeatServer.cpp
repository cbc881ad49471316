#include "tests/wayland/SeatServer.h"

#include <sys/socket.h>
#include <unistd.h>
#include <wayland-server.h>

#include <algorithm>
#include <stdexcept>
#include <vector>

namespace kvtest {

namespace {

constexpr uint32_t kButtonLeft = 0x110;  // BTN_LEFT

}  // namespace

struct SeatServer::State {
  wl_display* display = nullptr;
  wl_client* client = nullptr;
  int clientFd = -1;
  uint32_t capabilities = 0;
  std::vector<wl_resource*> compositors, seats, keyboards, pointers, touches, surfaces;
  wl_resource* pointerFocus = nullptr;
  int cursorsHidden = 0;
  uint32_t serial = 0;
  uint32_t time = 0;

  // A resource of `interface` that forgets itself in `list` when it goes.
  wl_resource* Make(wl_client* c, const wl_interface* interface, int version, uint32_t id, const void* implementation,
                    std::vector<wl_resource*>& list) {
    wl_resource* r = wl_resource_create(c, interface, version, id);
    if (!r) {
      wl_client_post_no_memory(c);
      return nullptr;
    }
    wl_resource_set_implementation(r, implementation, &list, [](wl_resource* gone) {
      auto* from = static_cast<std::vector<wl_resource*>*>(wl_resource_get_user_data(gone));
      std::erase(*from, gone);
    });
    list.push_back(r);
    return r;
  }
};

namespace {

void Destroy(wl_client*, wl_resource* r) { wl_resource_destroy(r); }

// A surface that is only named by events: no request but its end.
const struct wl_surface_interface kSurface = [] {
  struct wl_surface_interface i {};
  i.destroy = Destroy;
  return i;
}();

const struct wl_keyboard_interface kKeyboard = {
    .release = Destroy,
};

const struct wl_touch_interface kTouch = {
    .release = Destroy,
};

// The server's state for the request handlers (plain functions): there is
// one server at a time.
SeatServer::State* g_state = nullptr;

const struct wl_pointer_interface kPointer = {
    .set_cursor = [](wl_client*, wl_resource*, uint32_t, wl_resource* surface, int32_t, int32_t) {
      if (!surface) ++g_state->cursorsHidden;
    },
    .release = Destroy,
};

const struct wl_seat_interface kSeat = {
    .get_pointer = [](wl_client* c, wl_resource* seat, uint32_t id) {
      g_state->Make(c, &wl_pointer_interface, wl_resource_get_version(seat), id, &kPointer, g_state->pointers);
    },
    .get_keyboard = [](wl_client* c, wl_resource* seat, uint32_t id) {
      g_state->Make(c, &wl_keyboard_interface, wl_resource_get_version(seat), id, &kKeyboard, g_state->keyboards);
    },
    .get_touch = [](wl_client* c, wl_resource* seat, uint32_t id) {
      g_state->Make(c, &wl_touch_interface, wl_resource_get_version(seat), id, &kTouch, g_state->touches);
    },
    .release = Destroy,
};

const struct wl_compositor_interface kCompositor = {
    .create_surface = [](wl_client* c, wl_resource* compositor, uint32_t id) {
      g_state->Make(c, &wl_surface_interface, wl_resource_get_version(compositor), id, &kSurface, g_state->surfaces);
    },
    .create_region = nullptr,
};

}  // namespace

SeatServer::SeatServer() : state_(std::make_unique<State>()) {
  if (g_state) throw std::logic_error("one SeatServer at a time");
  g_state = state_.get();
  State& s = *state_;
  s.display = wl_display_create();
  int fds[2];
  if (!s.display || socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds) != 0)
    throw std::runtime_error("cannot make the test compositor");
  s.client = wl_client_create(s.display, fds[0]);
  s.clientFd = fds[1];
  wl_global_create(s.display, &wl_compositor_interface, 4, &s, [](wl_client* c, void*, uint32_t version, uint32_t id) {
    g_state->Make(c, &wl_compositor_interface, static_cast<int>(version), id, &kCompositor, g_state->compositors);
  });
  wl_global_create(s.display, &wl_seat_interface, 5, &s, [](wl_client* c, void*, uint32_t version, uint32_t id) {
    wl_resource* seat = g_state->Make(c, &wl_seat_interface, static_cast<int>(version), id, &kSeat, g_state->seats);
    if (seat) wl_seat_send_capabilities(seat, g_state->capabilities);
  });
}

SeatServer::~SeatServer() {
  wl_display_destroy_clients(state_->display);
  wl_display_destroy(state_->display);
  g_state = nullptr;
}

int SeatServer::ClientFd() const { return state_->clientFd; }

void SeatServer::Dispatch() {
  wl_event_loop_dispatch(wl_display_get_event_loop(state_->display), 0);
  wl_display_flush_clients(state_->display);
}

void SeatServer::SetCapabilities(uint32_t capabilities) {
  state_->capabilities = capabilities;
  for (wl_resource* seat : state_->seats) wl_seat_send_capabilities(seat, capabilities);
}

void SeatServer::Key(bool pressed) {
  for (wl_resource* k : state_->keyboards)
    wl_keyboard_send_key(k, ++state_->serial, ++state_->time, 30,
                         pressed ? WL_KEYBOARD_KEY_STATE_PRESSED : WL_KEYBOARD_KEY_STATE_RELEASED);
}

void SeatServer::Button(bool pressed) {
  for (wl_resource* p : state_->pointers) {
    wl_pointer_send_button(p, ++state_->serial, ++state_->time, kButtonLeft,
                           pressed ? WL_POINTER_BUTTON_STATE_PRESSED : WL_POINTER_BUTTON_STATE_RELEASED);
    if (wl_resource_get_version(p) >= WL_POINTER_FRAME_SINCE_VERSION) wl_pointer_send_frame(p);
  }
}

void SeatServer::Wheel() {
  for (wl_resource* p : state_->pointers) {
    wl_pointer_send_axis(p, ++state_->time, WL_POINTER_AXIS_VERTICAL_SCROLL, wl_fixed_from_int(10));
    if (wl_resource_get_version(p) >= WL_POINTER_FRAME_SINCE_VERSION) wl_pointer_send_frame(p);
  }
}

void SeatServer::PointerEnter(double x, double y) {
  if (state_->surfaces.empty()) throw std::logic_error("the client has made no surface");
  state_->pointerFocus = state_->surfaces.back();
  for (wl_resource* p : state_->pointers) {
    wl_pointer_send_enter(p, ++state_->serial, state_->pointerFocus, wl_fixed_from_double(x), wl_fixed_from_double(y));
    if (wl_resource_get_version(p) >= WL_POINTER_FRAME_SINCE_VERSION) wl_pointer_send_frame(p);
  }
}

void SeatServer::PointerMotion(double x, double y) {
  for (wl_resource* p : state_->pointers) {
    wl_pointer_send_motion(p, ++state_->time, wl_fixed_from_double(x), wl_fixed_from_double(y));
    if (wl_resource_get_version(p) >= WL_POINTER_FRAME_SINCE_VERSION) wl_pointer_send_frame(p);
  }
}

void SeatServer::PointerLeave() {
  for (wl_resource* p : state_->pointers) {
    wl_pointer_send_leave(p, ++state_->serial, state_->pointerFocus);
    if (wl_resource_get_version(p) >= WL_POINTER_FRAME_SINCE_VERSION) wl_pointer_send_frame(p);
  }
  state_->pointerFocus = nullptr;
}

void SeatServer::TouchDown(double x, double y) {
  if (state_->surfaces.empty()) throw std::logic_error("the client has made no surface");
  for (wl_resource* t : state_->touches) {
    wl_touch_send_down(t, ++state_->serial, ++state_->time, state_->surfaces.back(), 0, wl_fixed_from_double(x),
                       wl_fixed_from_double(y));
    wl_touch_send_frame(t);
  }
}

void SeatServer::TouchUp() {
  for (wl_resource* t : state_->touches) {
    wl_touch_send_up(t, ++state_->serial, ++state_->time, 0);
    wl_touch_send_frame(t);
  }
}

int SeatServer::Keyboards() const { return static_cast<int>(state_->keyboards.size()); }
int SeatServer::Pointers() const { return static_cast<int>(state_->pointers.size()); }
int SeatServer::Touches() const { return static_cast<int>(state_->touches.size()); }
int SeatServer::CursorsHidden() const { return state_->cursorsHidden; }

}  // namespace kvtest
