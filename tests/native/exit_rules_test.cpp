#include "saver/run/ExitRules.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace kv {
namespace {

constexpr Micros kMs = 1000;

// One thing that happens to the show's window, and what the rules answer.
struct Event {
  enum Kind { Move, Release, Key, Deactivate, Asked, Answer } kind;
  Micros at = 0;                                          // Move, Release
  int x = 0, y = 0;                                       // Move
  ActivationTaker taker = ActivationTaker::OtherProgram;  // Deactivate
  std::optional<Micros> newcomerAgo = std::nullopt;       // Deactivate
  bool right = false;                                     // Answer
  ExitAction expected = ExitAction::Ignore;
};

constexpr ExitAction kIgnore = ExitAction::Ignore, kEnd = ExitAction::End, kAsk = ExitAction::AskPassword;

Event MoveTo(int x, int y, Micros at, ExitAction expected = kIgnore) {
  return {.kind = Event::Move, .at = at, .x = x, .y = y, .expected = expected};
}
Event Release(Micros at, ExitAction expected = kIgnore) {
  return {.kind = Event::Release, .at = at, .expected = expected};
}
Event Key(ExitAction expected) { return {.kind = Event::Key, .expected = expected}; }
Event LostTo(ActivationTaker taker, std::optional<Micros> newcomerAgo, ExitAction expected) {
  return {.kind = Event::Deactivate, .taker = taker, .newcomerAgo = newcomerAgo, .expected = expected};
}
Event Asked() { return {.kind = Event::Asked}; }
Event Answer(bool right, ExitAction expected) { return {.kind = Event::Answer, .right = right, .expected = expected}; }

// Five counted moves 100 ms apart from (100, 100) on: the fifth is `last`.
std::vector<Event> Burst(Micros start, ExitAction last) {
  std::vector<Event> events;
  for (int i = 0; i < 5; ++i)
    events.push_back(MoveTo(100 + 10 * (i + 1), 100, start + i * 100 * kMs, i == 4 ? last : kIgnore));
  return events;
}

std::vector<Event> Join(std::initializer_list<std::vector<Event>> parts) {
  std::vector<Event> all;
  for (const auto& p : parts) all.insert(all.end(), p.begin(), p.end());
  return all;
}

struct Case {
  std::string what;
  std::vector<Event> events;  // the mouse starts at (100, 100)
  int drag = 4;               // the drag rectangle's width and height; 4 is Windows' default
  bool password = false;
};

const ActivationTaker kOwn = ActivationTaker::OwnProcess, kCopy = ActivationTaker::SecondCopy,
                      kOther = ActivationTaker::OtherProgram;

TEST(ExitRules, EventsEndTheShowAsTheWindowHasAlwaysDone) {
  const Case cases[] = {
      {"a key or click ends the show", {Key(kEnd)}},
      {"the fifth counted move within a second of the one before ends it", Burst(0, kEnd)},
      {"moves within half the drag rectangle are jitter, however many",
       {MoveTo(102, 102, 0), MoveTo(98, 98, 1), MoveTo(102, 98, 2), MoveTo(98, 102, 3), MoveTo(102, 100, 4),
        MoveTo(100, 98, 5), MoveTo(101, 101, 6)}},
      {"one pixel past the jitter counts, on either axis",
       {MoveTo(103, 100, 0), MoveTo(103, 103, 1), MoveTo(106, 103, 2), MoveTo(106, 106, 3), MoveTo(106, 109, 4, kEnd)}},
      {"a move that is not counted leaves the anchor: two small steps make one counted move",
       {MoveTo(102, 100, 0), MoveTo(104, 100, 1), MoveTo(106, 100, 2), MoveTo(108, 100, 3), MoveTo(110, 100, 4),
        MoveTo(112, 100, 5), MoveTo(114, 100, 6), MoveTo(116, 100, 7), MoveTo(118, 100, 8), MoveTo(120, 100, 9, kEnd)}},
      {"a drag rectangle of one pixel still ignores a one-pixel move",
       {MoveTo(101, 101, 0), MoveTo(102, 100, 1), MoveTo(104, 100, 2), MoveTo(106, 100, 3), MoveTo(108, 100, 4),
        MoveTo(110, 100, 5, kEnd)},
       1},
      {"a high-DPI drag rectangle of 8 ignores moves of 4",
       {MoveTo(104, 96, 0), MoveTo(96, 104, 1), MoveTo(105, 100, 2), MoveTo(110, 100, 3), MoveTo(115, 100, 4),
        MoveTo(120, 100, 5), MoveTo(125, 100, 6, kEnd)},
       8},
      {"a second without a counted move makes the allowance whole",
       Join({{MoveTo(110, 100, 0), MoveTo(120, 100, 100 * kMs), MoveTo(130, 100, 200 * kMs),
              MoveTo(140, 100, 300 * kMs)},
             {MoveTo(150, 100, 1300 * kMs), MoveTo(160, 100, 1400 * kMs), MoveTo(170, 100, 1500 * kMs),
              MoveTo(180, 100, 1600 * kMs), MoveTo(190, 100, 1700 * kMs, kEnd)}})},
      {"999 ms without a move is not a second",
       {MoveTo(110, 100, 0), MoveTo(120, 100, 100 * kMs), MoveTo(130, 100, 200 * kMs), MoveTo(140, 100, 300 * kMs),
        MoveTo(150, 100, 1299 * kMs, kEnd)}},
      {"slow moves never run the allowance down",
       {MoveTo(110, 100, 0), MoveTo(120, 100, 1000 * kMs), MoveTo(130, 100, 2000 * kMs), MoveTo(140, 100, 3000 * kMs),
        MoveTo(150, 100, 4000 * kMs), MoveTo(160, 100, 5000 * kMs), MoveTo(170, 100, 6000 * kMs)}},
      {"a button's release is a counted move where the mouse stands",
       {Release(0), Release(1), MoveTo(110, 100, 2), Release(3), Release(4, kEnd)}},
      {"losing the activation to another program ends the show", {LostTo(kOther, std::nullopt, kEnd)}},
      {"losing it to a window of this program or a second copy does not",
       {LostTo(kOwn, std::nullopt, kIgnore), LostTo(kCopy, std::nullopt, kIgnore), LostTo(kOwn, 5000 * kMs, kIgnore),
        LostTo(kCopy, 0, kIgnore)}},
      {"a newcomer's grace lasts two seconds from its announcement",
       {LostTo(kOther, 0, kIgnore), LostTo(kOther, 1999 * kMs, kIgnore), LostTo(kOther, 2000 * kMs, kEnd)}},
      {"with a password a key asks for it, and a wrong one lets the show go on",
       {Key(kAsk), Asked(), Answer(false, kIgnore), Key(kAsk), Asked(), Answer(true, kEnd)},
       4,
       true},
      {"with a password a burst and a lost activation ask for it",
       Join({Burst(0, kAsk), {Asked(), Answer(false, kIgnore), LostTo(kOther, std::nullopt, kAsk)}}), 4, true},
      {"while the password is asked, nothing ends the show or asks again",
       Join({{Key(kAsk), Asked(), Key(kIgnore), LostTo(kOther, std::nullopt, kIgnore)},
             Burst(0, kIgnore),
             {Release(600 * kMs), Release(700 * kMs), Answer(true, kEnd)}}),
       4, true},
      {"after a wrong password the allowance is whole: four moves go on, the fifth asks",
       Join({{MoveTo(150, 150, 0), MoveTo(160, 150, 1), MoveTo(170, 150, 2), MoveTo(180, 150, 3),
              MoveTo(190, 150, 4, kAsk), Asked(), Answer(false, kIgnore)},
             {MoveTo(200, 150, 5), MoveTo(210, 150, 6), MoveTo(220, 150, 7), MoveTo(230, 150, 8),
              MoveTo(240, 150, 9, kAsk)}}),
       4, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ExitRules rules(c.drag, c.drag, [&c] { return c.password; });
    rules.PlaceMouse(100, 100);
    for (size_t i = 0; i < c.events.size(); ++i) {
      const Event& e = c.events[i];
      SCOPED_TRACE("event " + std::to_string(i));
      switch (e.kind) {
        case Event::Move: EXPECT_EQ(rules.MouseMoved(e.x, e.y, e.at), e.expected); break;
        case Event::Release: EXPECT_EQ(rules.ButtonReleased(e.at), e.expected); break;
        case Event::Key: EXPECT_EQ(rules.KeyOrClick(), e.expected); break;
        case Event::Deactivate: EXPECT_EQ(rules.Deactivated(e.taker, e.newcomerAgo), e.expected); break;
        case Event::Asked: rules.PasswordAsked(); break;
        case Event::Answer: EXPECT_EQ(rules.PasswordAnswered(e.right), e.expected); break;
      }
    }
  }
}

// The password setting lives in the registry: it is read when something
// would end the show, not on every move.
TEST(ExitRules, AsksWhetherAPasswordIsWantedOnlyWhenTheShowWouldEnd) {
  int asked = 0;
  ExitRules rules(4, 4, [&asked] {
    ++asked;
    return false;
  });
  rules.PlaceMouse(0, 0);
  for (int i = 1; i <= 4; ++i) EXPECT_EQ(rules.MouseMoved(10 * i, 0, i), ExitAction::Ignore);
  EXPECT_EQ(rules.Deactivated(ActivationTaker::SecondCopy, std::nullopt), ExitAction::Ignore);
  EXPECT_EQ(asked, 0);
  EXPECT_EQ(rules.KeyOrClick(), ExitAction::End);
  EXPECT_EQ(asked, 1);
}

// The mouse placed anew (the screen changed) measures from there.
TEST(ExitRules, PlacingTheMouseMovesTheAnchor) {
  ExitRules rules(4, 4, nullptr);
  rules.PlaceMouse(500, 500);
  EXPECT_EQ(rules.AllowanceLeft(0), ExitRules::kMouseAllowance);
  EXPECT_EQ(rules.MouseMoved(501, 502, 0), ExitAction::Ignore);
  EXPECT_EQ(rules.AllowanceLeft(0), ExitRules::kMouseAllowance);
  EXPECT_EQ(rules.MouseMoved(100, 100, 0), ExitAction::Ignore);
  EXPECT_EQ(rules.AllowanceLeft(0), ExitRules::kMouseAllowance - 1);
  rules.PlaceMouse(300, 300);
  EXPECT_EQ(rules.MouseMoved(301, 299, 1), ExitAction::Ignore);
  EXPECT_EQ(rules.AllowanceLeft(1), ExitRules::kMouseAllowance - 1);
}

}  // namespace
}  // namespace kv
