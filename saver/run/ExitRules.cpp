#include "saver/run/ExitRules.h"

#include <algorithm>
#include <cstdlib>
#include <utility>

namespace kv {

// Half the drag rectangle (2 pixels by default, more at high DPI): Windows'
// own measure of a deliberate move; less is the jitter of a sensor or a
// hovering pen.
ExitRules::ExitRules(int dragWidth, int dragHeight, std::function<bool()> passwordWanted)
    : jitterX_(std::max(1, dragWidth / 2)),
      jitterY_(std::max(1, dragHeight / 2)),
      passwordWanted_(std::move(passwordWanted)) {}

void ExitRules::PlaceMouse(int x, int y) {
  anchorX_ = x;
  anchorY_ = y;
}

ExitAction ExitRules::MouseMoved(int x, int y, Micros now) {
  if (std::abs(x - anchorX_) <= jitterX_ && std::abs(y - anchorY_) <= jitterY_) return ExitAction::Ignore;
  PlaceMouse(x, y);
  return CountMove(now);
}

ExitAction ExitRules::ButtonReleased(Micros now) { return CountMove(now); }

ExitAction ExitRules::KeyOrClick() { return ExitWanted(); }

ExitAction ExitRules::Deactivated(ActivationTaker taker, std::optional<Micros> newcomerAgo) {
  if (taker != ActivationTaker::OtherProgram) return ExitAction::Ignore;
  if (newcomerAgo && *newcomerAgo >= 0 && *newcomerAgo < kNewcomerGrace) return ExitAction::Ignore;
  return ExitWanted();
}

void ExitRules::PasswordAsked() { askingPassword_ = true; }

ExitAction ExitRules::PasswordAnswered(bool right) {
  askingPassword_ = false;
  if (right) return ExitAction::End;
  allowance_ = kMouseAllowance;
  lastCountedMove_.reset();
  return ExitAction::Ignore;
}

int ExitRules::AllowanceLeft(Micros now) const {
  if (!lastCountedMove_ || now - *lastCountedMove_ >= kAllowanceRefill) return kMouseAllowance;
  return allowance_;
}

ExitAction ExitRules::CountMove(Micros now) {
  if (askingPassword_) return ExitAction::Ignore;
  allowance_ = AllowanceLeft(now);
  lastCountedMove_ = now;
  if (allowance_ <= 0) return ExitWanted();
  --allowance_;
  return ExitAction::Ignore;
}

ExitAction ExitRules::ExitWanted() {
  if (askingPassword_) return ExitAction::Ignore;
  return passwordWanted_ && passwordWanted_() ? ExitAction::AskPassword : ExitAction::End;
}

}  // namespace kv
