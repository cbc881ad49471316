#include "linux/wayland/WaylandSeat.h"

#include <unistd.h>

namespace kv {

namespace {

const wl_keyboard_listener kKeyboardListener = {
    // The keymap is of no use: any key ends the show.
    .keymap = [](void*, wl_keyboard*, uint32_t, int32_t fd, uint32_t) { close(fd); },
    .enter = [](auto...) {},
    .leave = [](auto...) {},
    .key = [](void* data, wl_keyboard*, uint32_t, uint32_t, uint32_t, uint32_t state) {
      if (state == WL_KEYBOARD_KEY_STATE_PRESSED) static_cast<WaylandSeat*>(data)->Sink().EndByInput("a key");
    },
    .modifiers = [](auto...) {},
    .repeat_info = [](auto...) {},
};

const wl_pointer_listener kPointerListener = {
    .enter = [](void* data, wl_pointer*, uint32_t serial, wl_surface* surface, wl_fixed_t x, wl_fixed_t y) {
      static_cast<WaylandSeat*>(data)->PointerEntered(serial, surface, wl_fixed_to_double(x), wl_fixed_to_double(y));
    },
    .leave = [](void* data, wl_pointer*, uint32_t, wl_surface*) { static_cast<WaylandSeat*>(data)->PointerLeft(); },
    .motion = [](void* data, wl_pointer*, uint32_t, wl_fixed_t x, wl_fixed_t y) {
      static_cast<WaylandSeat*>(data)->PointerMoved(wl_fixed_to_double(x), wl_fixed_to_double(y));
    },
    .button = [](void* data, wl_pointer*, uint32_t, uint32_t, uint32_t, uint32_t state) {
      if (state == WL_POINTER_BUTTON_STATE_PRESSED) static_cast<WaylandSeat*>(data)->Sink().EndByInput("a button");
    },
    .axis = [](void* data, wl_pointer*, uint32_t, uint32_t, wl_fixed_t) {
      static_cast<WaylandSeat*>(data)->Sink().EndByInput("the wheel");
    },
    .frame = [](auto...) {},
    .axis_source = [](auto...) {},
    .axis_stop = [](auto...) {},
    .axis_discrete = [](auto...) {},
    .axis_value120 = [](auto...) {},
};

// A finger put down anywhere on a surface of ours is as a click.
const wl_touch_listener kTouchListener = {
    .down = [](void* data, wl_touch*, uint32_t, uint32_t, wl_surface*, int32_t, wl_fixed_t, wl_fixed_t) {
      static_cast<WaylandSeat*>(data)->Sink().EndByInput("a touch");
    },
    .up = [](auto...) {},
    .motion = [](auto...) {},
    .frame = [](auto...) {},
    .cancel = [](auto...) {},
    .shape = [](auto...) {},
    .orientation = [](auto...) {},
};

const wl_seat_listener kSeatListener = {
    .capabilities = [](void* data, wl_seat*, uint32_t capabilities) {
      static_cast<WaylandSeat*>(data)->Capabilities(capabilities);
    },
    .name = [](auto...) {},
};

// Lets go of a device: by its release request where the seat's version has
// one (the compositor then forgets it too), else by destroying our end.
template <class Device>
void LetGo(Device*& device, uint32_t version, uint32_t releaseSince, void (*release)(Device*),
           void (*destroy)(Device*)) {
  if (!device) return;
  if (version >= releaseSince)
    release(device);
  else
    destroy(device);
  device = nullptr;
}

}  // namespace

WaylandSeat::WaylandSeat(wl_seat* seat, uint32_t version, uint32_t globalName, InputSink& sink)
    : seat_(seat), version_(version), globalName_(globalName), sink_(sink) {
  wl_seat_add_listener(seat_, &kSeatListener, this);
}

WaylandSeat::~WaylandSeat() {
  Capabilities(0);
  if (version_ >= WL_SEAT_RELEASE_SINCE_VERSION)
    wl_seat_release(seat_);
  else
    wl_seat_destroy(seat_);
}

void WaylandSeat::Capabilities(uint32_t capabilities) {
  if ((capabilities & WL_SEAT_CAPABILITY_KEYBOARD) && !keyboard_) {
    keyboard_ = wl_seat_get_keyboard(seat_);
    wl_keyboard_add_listener(keyboard_, &kKeyboardListener, this);
  } else if (!(capabilities & WL_SEAT_CAPABILITY_KEYBOARD)) {
    LetGo(keyboard_, version_, WL_KEYBOARD_RELEASE_SINCE_VERSION, wl_keyboard_release, wl_keyboard_destroy);
  }
  if ((capabilities & WL_SEAT_CAPABILITY_POINTER) && !pointer_) {
    pointer_ = wl_seat_get_pointer(seat_);
    wl_pointer_add_listener(pointer_, &kPointerListener, this);
  } else if (!(capabilities & WL_SEAT_CAPABILITY_POINTER)) {
    LetGo(pointer_, version_, WL_POINTER_RELEASE_SINCE_VERSION, wl_pointer_release, wl_pointer_destroy);
    pointerSurface_ = nullptr;
  }
  if ((capabilities & WL_SEAT_CAPABILITY_TOUCH) && !touch_) {
    touch_ = wl_seat_get_touch(seat_);
    wl_touch_add_listener(touch_, &kTouchListener, this);
  } else if (!(capabilities & WL_SEAT_CAPABILITY_TOUCH)) {
    LetGo(touch_, version_, WL_TOUCH_RELEASE_SINCE_VERSION, wl_touch_release, wl_touch_destroy);
  }
}

void WaylandSeat::PointerEntered(uint32_t serial, wl_surface* surface, double x, double y) {
  pointerSurface_ = surface;
  // No cursor over the show.
  wl_pointer_set_cursor(pointer_, serial, nullptr, 0, 0);
  sink_.PointerAt(surface, x, y);
}

}  // namespace kv
