#include "linux/HackOptions.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "saver/config/SettingsTable.h"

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
      {{"--monitor-mode", "2", "--pixel-size", "3"},
       [](const HackOptions& o) { return o.settings.Monitors == 2 && o.settings.PixelSize == 3; }},
      // The older name; a number beyond the modes is taken as the nearest.
      {{"--monitors", "1"}, [](const HackOptions& o) { return o.settings.Monitors == 1; }},
      {{"-monitors", "7"}, [](const HackOptions& o) { return o.settings.Monitors == 2; }},
      {{"-fps", "-root"}, [](const HackOptions& o) { return o.fps && o.root && !o.hasWindowId; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args.front());
    EXPECT_TRUE(c.holds(Parse(c.args)));
  }
}

// Every setting the player takes, in both spellings, with a value other
// than its default: the option reaches the row's field and only it.
TEST(HackOptions, EveryPlayerSettingIsAnOption) {
  const SaverSettings defaults;
  for (const SettingRow& row : SettingsTable()) {
    if (!row.playerOption) continue;
    const std::string words = row.playerValue;
    const size_t bar = words.find('|');
    const int32_t before = SettingValue(row, defaults);
    const int32_t wanted = bar != std::string::npos ? !before : before == row.playerHigh ? before - 1 : before + 1;
    const std::string text = words == "0|1" || bar == std::string::npos ? std::to_string(wanted)
                             : wanted != 0                               ? words.substr(0, bar)
                                                                         : words.substr(bar + 1);
    for (const std::string& option : {std::string(row.playerOption), std::string(row.playerOption).substr(1)}) {
      SCOPED_TRACE(option + " " + text);
      const HackOptions o = Parse({option.c_str(), text.c_str()});
      for (const SettingRow& other : SettingsTable())
        EXPECT_EQ(SettingValue(other, o.settings), &other == &row ? wanted : SettingValue(other, defaults))
            << (other.valueName ? other.valueName : "a dialog-only setting");
    }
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
      {"--monitors", "x"},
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
