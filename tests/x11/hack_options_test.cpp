#include "linux/HackOptions.h"

#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>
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

// Every option, written out by hand with the field it must set, in both
// spellings and with a value other than the default: the option reaches
// that field and only it. The settings table offers no option missing here.
TEST(HackOptions, EveryOptionSetsItsOwnSetting) {
  struct Case {
    const char* option;
    const char* value;
    std::function<void(SaverSettings&)> set;
  } const cases[] = {
      {"--linara", "0", [](SaverSettings& s) { s.CompanyLinara = false; }},
      {"--h0m-d", "0", [](SaverSettings& s) { s.CompanyH0mD = false; }},
      {"--h0m-ch", "0", [](SaverSettings& s) { s.CompanyH0mCH = false; }},
      {"--track-method", "fade", [](SaverSettings& s) { s.TrackMethod = false; }},
      {"--clear-screen", "0", [](SaverSettings& s) { s.ClearScreen = false; }},
      {"--show-logo", "1", [](SaverSettings& s) { s.ShowLogo = true; }},
      {"--show-company", "1", [](SaverSettings& s) { s.ShowCompany = true; }},
      {"--show-train", "0", [](SaverSettings& s) { s.ShowTrain = false; }},
      {"--fade-in", "1", [](SaverSettings& s) { s.FadeIn = true; }},
      {"--train-type", "0", [](SaverSettings& s) { s.TrainType = 0; }},
      {"--monitor-mode", "2", [](SaverSettings& s) { s.Monitors = 2; }},
      {"--pixel-size", "3", [](SaverSettings& s) { s.PixelSize = 3; }},
      {"--speed-fade-logo", "2", [](SaverSettings& s) { s.SpeedFadeLogo = 2; }},
      {"--speed-train-move", "6", [](SaverSettings& s) { s.SpeedTrainMove = 6; }},
      {"--pause-show-logo", "9", [](SaverSettings& s) { s.PauseShowLogo = 9; }},
      {"--pause-darkness", "0", [](SaverSettings& s) { s.PauseDarkness = 0; }},
  };
  const SaverSettings defaults;
  std::set<std::string> covered;
  for (const Case& c : cases) {
    covered.insert(c.option);
    SaverSettings expected = defaults;
    c.set(expected);
    for (const std::string& option : {std::string(c.option), std::string(c.option).substr(1)}) {
      SCOPED_TRACE(option + " " + c.value);
      const HackOptions o = Parse({option.c_str(), c.value});
      bool changed = false;
      for (const SettingRow& row : SettingsTable()) {
        EXPECT_EQ(SettingValue(row, o.settings), SettingValue(row, expected))
            << (row.valueName ? row.valueName : "a dialog-only setting");
        changed = changed || SettingValue(row, expected) != SettingValue(row, defaults);
      }
      EXPECT_TRUE(changed) << "the case's value is the default";
    }
  }
  for (const SettingRow& row : SettingsTable()) {
    if (row.playerOption) {
      EXPECT_EQ(covered.count(row.playerOption), 1u) << row.playerOption << " has no case here";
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
