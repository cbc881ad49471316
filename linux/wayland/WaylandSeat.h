// A seat of the Wayland compositor and the input of its devices that ends
// the show. A seat has a keyboard, a pointer or a touch screen only while
// such a device is there (a mouse plugged in, a virtual keyboard that comes
// with a tool): each is taken when the seat's capabilities gain it and let
// go when they lose it.
#pragma once

#include <wayland-client.h>

#include <cstdint>

namespace kv {

// Told of the input that reaches the show's surfaces.
class InputSink {
 public:
  virtual ~InputSink() = default;
  // A key, a button, the wheel or a finger on the screen: the user wants
  // the desktop back. `what` names it ("a key").
  virtual void EndByInput(const char* what) = 0;
  // The pointer is at (x, y) in the coordinates of `surface` (where it
  // entered, or moved to; nullptr once it has left every surface of ours).
  virtual void PointerAt(wl_surface* surface, double x, double y) = 0;
};

class WaylandSeat {
 public:
  // `seat` bound at `version` (at most 5: the listeners here know no later
  // events); the seat's global name tells its removal.
  WaylandSeat(wl_seat* seat, uint32_t version, uint32_t globalName, InputSink& sink);
  // Lets go of its devices and the seat.
  ~WaylandSeat();
  WaylandSeat(const WaylandSeat&) = delete;
  WaylandSeat& operator=(const WaylandSeat&) = delete;

  uint32_t GlobalName() const { return globalName_; }

  // What the compositor tells (for the listeners).
  void Capabilities(uint32_t capabilities);
  void PointerEntered(uint32_t serial, wl_surface* surface, double x, double y);
  void PointerLeft() { pointerSurface_ = nullptr; }
  void PointerMoved(double x, double y) { sink_.PointerAt(pointerSurface_, x, y); }
  InputSink& Sink() { return sink_; }

 private:
  wl_seat* seat_;
  uint32_t version_;
  uint32_t globalName_;
  InputSink& sink_;
  wl_keyboard* keyboard_ = nullptr;
  wl_pointer* pointer_ = nullptr;
  wl_touch* touch_ = nullptr;
  wl_surface* pointerSurface_ = nullptr;  // where the pointer is, while over one of ours
};

}  // namespace kv
