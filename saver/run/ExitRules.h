// When the full-screen show ends: what a key, a click, the mouse and the
// loss of the activation do to it.
//
// As Windows' own default screen-saver procedure does (DefScreenSaverProc),
// a key or a click ends the show, and so does losing the activation; a mouse
// move counts only when the mouse really moved. Beyond that, a short burst
// of moves is tolerated (a bumped desk): the fifth counted move within a
// second of the one before ends the show, and a second without one makes the
// allowance whole again. Where a password is wanted (the Windows 9x password,
// which the platform asks about only when it comes to that), the show asks
// for it instead of ending, and goes on when it is wrong.
//
// The window tells what happened and does what comes back; the rules are
// here, so that every case can be tried without a window.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>

#include "saver/run/StepPacer.h"

namespace kv {

enum class ExitAction : uint8_t {
  Ignore,       // the show goes on
  End,          // the show ends now
  AskPassword,  // ask for the password (PasswordAsked, then PasswordAnswered)
};

// Who took the activation from the show's window.
enum class ActivationTaker : uint8_t {
  OwnProcess,    // a window of this program (the password dialog)
  SecondCopy,    // a second copy of the saver showing its window before it ends itself
  OtherProgram,  // anything else
};

class ExitRules {
 public:
  // Counted mouse moves tolerated in a burst; the next one ends the show.
  static constexpr int kMouseAllowance = 4;
  // A second without a counted move makes the allowance whole again.
  static constexpr Micros kAllowanceRefill = 1'000'000;
  // A second copy shows its window for a moment before it hears that this
  // one runs and ends itself: losing the activation within this time after
  // it announced itself does not end the show.
  static constexpr Micros kNewcomerGrace = 2'000'000;

  // dragWidth, dragHeight: the system's drag rectangle (SM_CXDRAG,
  // SM_CYDRAG). passwordWanted is asked each time an event would end the
  // show.
  ExitRules(int dragWidth, int dragHeight, std::function<bool()> passwordWanted);

  // The mouse is at (x, y) without having moved (at the start, or after the
  // screen changed): later moves are measured from here.
  void PlaceMouse(int x, int y);

  // The mouse is at (x, y) at `now`. A move of at most half the drag
  // rectangle from the last counted one is jitter and is not counted.
  ExitAction MouseMoved(int x, int y, Micros now);
  // A mouse button went up (the click that went down was counted already,
  // or came before the show): a counted move wherever the mouse is.
  ExitAction ButtonReleased(Micros now);
  // A key or a mouse button went down.
  ExitAction KeyOrClick();
  // The window lost the activation to `taker`; newcomerAgo: how long ago a
  // newer copy of the saver announced itself (nothing: none did).
  ExitAction Deactivated(ActivationTaker taker, std::optional<Micros> newcomerAgo);

  // The password dialog is up: until it is answered, nothing ends the show
  // and nothing asks again.
  void PasswordAsked();
  // End for the right password; for a wrong one the show goes on with its
  // mouse allowance whole again.
  ExitAction PasswordAnswered(bool right);
  bool AskingPassword() const { return askingPassword_; }

  // Counted moves still tolerated before the next one ends the show, as of
  // `now`.
  int AllowanceLeft(Micros now) const;

 private:
  ExitAction CountMove(Micros now);
  ExitAction ExitWanted();

  int jitterX_;
  int jitterY_;
  std::function<bool()> passwordWanted_;
  int anchorX_ = 0;
  int anchorY_ = 0;
  int allowance_ = kMouseAllowance;
  std::optional<Micros> lastCountedMove_;
  bool askingPassword_ = false;
};

}  // namespace kv
