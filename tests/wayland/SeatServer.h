// A compositor of the smallest kind inside the test's own process: one seat
// whose capabilities and device events the test sends, and the surfaces a
// client makes to receive them. No compositor here has a touch screen (nor
// a virtual one); this one has whatever device the test says. The client
// talks to it through a socket pair; Dispatch() reads what the client sent
// and sends what is queued.
#pragma once

#include <cstdint>
#include <memory>

namespace kvtest {

class SeatServer {
 public:
  SeatServer();
  ~SeatServer();
  SeatServer(const SeatServer&) = delete;
  SeatServer& operator=(const SeatServer&) = delete;

  // The client's end of the connection (wl_display_connect_to_fd takes it over).
  int ClientFd() const;
  // Handles every request that has come and sends every queued event.
  void Dispatch();

  // The seat's capabilities (WL_SEAT_CAPABILITY_* bits).
  void SetCapabilities(uint32_t capabilities);
  // Events on every device of that kind the client holds; pointer and
  // touch events name the client's last surface.
  void Key(bool pressed);
  void Button(bool pressed);
  void Wheel();
  void PointerEnter(double x, double y);
  void PointerMotion(double x, double y);
  void PointerLeave();
  void TouchDown(double x, double y);
  void TouchUp();

  // What the client holds now, as the server sees it (released devices gone).
  int Keyboards() const;
  int Pointers() const;
  int Touches() const;
  // How often the client asked for no cursor.
  int CursorsHidden() const;

  struct State;  // (the request handlers' too)

 private:
  std::unique_ptr<State> state_;
};

}  // namespace kvtest
