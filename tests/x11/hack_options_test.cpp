#include "linux/HackOptions.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace kv {
namespace {

HackOptions Parse(std::vector<const char*> args, const char* env = nullptr) {
  args.insert(args.begin(), "kestrano-vexa");
  return ParseHackOptions(static_cast<int>(args.size()), args.data(), env);
}

TEST(HackOptions, SettingsReachTheirFields) {
  struct Case {
    std::vector<const char*> args;
    std::function<bool(const HackOptions&)> holds;
  } const cases[] = {
      {{"--pause-darkness", "0"}, [](const HackOptions& o) { return o.settings.PauseDarkness == 0; }},
      {{"-speed-train-move", "6"}, [](const HackOptions& o) { return o.settings.SpeedTrainMove == 6; }},
      {{"--track-method", "fade"}, [](const HackOptions& o) { return !o.settings.TrackMethod; }},
      {{"--show-train", "no"}, [](const HackOptions& o) { return !o.settings.ShowTrain; }},
      {{"--linara", "0", "--h0m-d", "0"},
       [](const HackOptions& o) { return !o.settings.CompanyLinara && !o.settings.CompanyH0mD && o.settings.CompanyH0mCH; }},
      {{"--monitors", "2", "--pixel-size", "3"},
       [](const HackOptions& o) { return o.settings.Monitors == 2 && o.settings.PixelSize == 3; }},
      {{"-fps", "-root"}, [](const HackOptions& o) { return o.fps && o.root && !o.hasWindowId; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args.front());
    EXPECT_TRUE(c.holds(Parse(c.args)));
  }
}

// XScreenSaver names its window in the environment, also when it passes
// -root; an explicit --window-id wins over it.
TEST(HackOptions, WhichWindow) {
  EXPECT_EQ(Parse({"--window-id", "0x1c00007"}).windowId, 0x1c00007ul);
  EXPECT_EQ(Parse({"-window-id", "29360135"}).windowId, 29360135ul);
  const HackOptions fromEnv = Parse({"-root"}, "0x400001");
  EXPECT_TRUE(fromEnv.hasWindowId);
  EXPECT_EQ(fromEnv.windowId, 0x400001ul);
  EXPECT_EQ(Parse({"--window-id", "0x500001"}, "0x400001").windowId, 0x500001ul);
  EXPECT_FALSE(Parse({}, "").hasWindowId);
}

TEST(HackOptions, RefusesWhatItCannotUse) {
  const std::vector<std::vector<const char*>> cases = {
      {"--speed"},                       // unknown
      {"--pause-darkness"},              // no value
      {"--pause-darkness", "1.5"},       // not a whole number
      {"--monitors", "3"},               // out of range
      {"--pixel-size", "5"},
      {"--show-logo", "maybe"},
      {"--track-method", "drop"},
      {"--window-id", "0"},
      {"--window-id", "0x"},
      {"--window-id", " 12"},
      {"--window-id", "0x100000000"},    // beyond 32 bits
  };
  for (const auto& args : cases) {
    SCOPED_TRACE(std::string(args.front()) + " " + (args.size() > 1 ? args[1] : ""));
    EXPECT_THROW(Parse(args), OptionError);
  }
  EXPECT_THROW(Parse({}, "nonsense"), OptionError);
}

}  // namespace
}  // namespace kv
