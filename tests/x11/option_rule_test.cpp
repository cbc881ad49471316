// One rule for the command lines of both programs, kestrano-vexa and
// kestrano-play: a number outside an option's range is taken as the nearest
// end with a warning, anything else they cannot use is bad usage (exit 2),
// and --version gives the build's version.
#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <string>
#include <vector>

#include "linux/HackOptions.h"
#include "saver/config/SettingOptions.h"
#include "saver/config/SettingsTable.h"
#include "tests/x11/XTestRig.h"
#include "tools/kestrano-play/PlayOptions.h"

namespace kv {
namespace {

using std::chrono::milliseconds;

struct Parsed {
  bool refused = false;
  SaverSettings settings;
  std::vector<std::string> warnings;
};

template <typename Parse>
Parsed ParseWith(const char* program, std::vector<const char*> args, Parse parse) {
  args.insert(args.begin(), program);
  Parsed p;
  try {
    const auto o = parse(static_cast<int>(args.size()), args.data());
    p.settings = o.settings;
    p.warnings = o.warnings;
  } catch (const std::runtime_error&) {
    p.refused = true;
  }
  return p;
}

// The same settings' options, read by either program.
std::vector<Parsed> ParseBoth(const std::vector<const char*>& args) {
  return {ParseWith("kestrano-vexa", args, [](int argc, const char* const* argv) { return ParseHackOptions(argc, argv, nullptr); }),
          ParseWith("kestrano-play", args, [](int argc, const char* const* argv) { return ParsePlayOptions(argc, argv); })};
}

TEST(OptionRule, ANumberOutOfRangeIsTheNearestInRangeWithAWarning) {
  struct Case {
    const char* option;
    const char* value;
    int32_t SaverSettings::*field;
    int32_t expected;
    bool warned;
  } const cases[] = {
      {"--speed-train-move", "100", &SaverSettings::SpeedTrainMove, 6, true},
      {"--speed-train-move", "6", &SaverSettings::SpeedTrainMove, 6, false},
      {"--speed-train-move", "-70000", &SaverSettings::SpeedTrainMove, -65528, true},
      {"--speed-train-move", "99999999999999999999", &SaverSettings::SpeedTrainMove, 6, true},
      {"--speed-fade-logo", "9", &SaverSettings::SpeedFadeLogo, 5, true},
      {"--pause-darkness", "-3", &SaverSettings::PauseDarkness, 0, true},
      {"--pause-show-logo", "66", &SaverSettings::PauseShowLogo, 65, true},
      {"--pause-show-logo", "65", &SaverSettings::PauseShowLogo, 65, false},
      {"--pixel-size", "9", &SaverSettings::PixelSize, 4, true},
      {"--monitor-mode", "-1", &SaverSettings::Monitors, 0, true},
      {"--train-type", "-5", &SaverSettings::TrainType, 0, true},
      {"--train-type", "2147483647", &SaverSettings::TrainType, 2147483647, false},
  };
  for (const Case& c : cases) {
    for (const Parsed& p : ParseBoth({c.option, c.value})) {
      SCOPED_TRACE(std::string(c.option) + " " + c.value);
      ASSERT_FALSE(p.refused);
      EXPECT_EQ(p.settings.*c.field, c.expected);
      ASSERT_EQ(p.warnings.size(), c.warned ? 1u : 0u);
      if (c.warned) {
        EXPECT_NE(p.warnings[0].find("using " + std::to_string(c.expected)), std::string::npos) << p.warnings[0];
      }
    }
  }
  // A flag given a number.
  for (const Parsed& p : ParseBoth({"--linara", "0", "--show-logo", "7"})) {
    EXPECT_FALSE(p.settings.CompanyLinara);
    EXPECT_TRUE(p.settings.ShowLogo);
    EXPECT_EQ(p.warnings.size(), 1u);
  }
}

// What the help of both programs offers for each setting, written out by
// hand: the default and the numbers a user means (for the speeds the
// configuration dialog's, not the show's limits, whose slowest end leaves
// the screen black for minutes), and words where a number alone says
// nothing. Every option the help lists has a row here.
TEST(OptionRule, TheHelpOffersWhatAUserMeans) {
  struct Case {
    const char* head;
    const char* brackets;
    const char* says;
  } const cases[] = {
      {"--linara 0|1", "(1)", "modern railcars and\nlocomotives, white and teal"},
      {"--h0m-d 0|1", "(1)", "Germany"},
      {"--h0m-ch 0|1", "(1)", "Switzerland"},
      {"--track-method lay|fade", "(lay)", "lay the tracks or fade them in"},
      {"--clear-screen 0|1", "(1)", "black screen"},
      {"--show-logo 0|1", "(0)", "logo"},
      {"--show-company 0|1", "(0)", "hides the logo"},
      {"--show-train 0|1", "(1)", "plate"},
      {"--train-type N", "(3)", "0 random, any other number\nthe fixed order"},
      {"--monitor-mode N", "(0; 0 to 2)", "each monitor its own show"},
      {"--pixel-size N", "(0; 0 to 4)", "automatic"},
      {"--speed-fade-logo N", "(4; 1 to 5)", "1 slow to 5 fast"},
      {"--speed-train-move N", "(4; 1 to 6)", "1 slow to 6 fast"},
      {"--pause-show-logo S", "(2; 0 to 65)", "seconds"},
      {"--pause-darkness S", "(1; 0 to 65)", "seconds"},
  };
  const std::vector<OptionHelp> help = SettingOptionsHelp(SaverSettings{});
  ASSERT_EQ(help.size(), std::size(cases));
  for (size_t i = 0; i < help.size(); ++i) {
    SCOPED_TRACE(help[i].head);
    EXPECT_EQ(help[i].head, cases[i].head);
    const std::string& text = help[i].text;
    const std::string brackets = cases[i].brackets;
    EXPECT_EQ(text.substr(text.size() - std::min(text.size(), brackets.size() + 1)), " " + brackets) << text;
    EXPECT_NE(text.find(cases[i].says), std::string::npos) << text;
  }
  // Below what the help offers, the speeds still run as before: settings
  // kept by earlier versions may hold such numbers.
  for (const Parsed& p : ParseBoth({"--speed-train-move", "-5", "--speed-fade-logo", "0"})) {
    EXPECT_EQ(p.settings.SpeedTrainMove, -5);
    EXPECT_EQ(p.settings.SpeedFadeLogo, 0);
    EXPECT_TRUE(p.warnings.empty());
  }
}

// The sliders of the settings description stay in each option's range: a
// slider's end must not come back as a warning from the program.
TEST(OptionRule, TheSlidersLieInTheRange) {
  for (const SettingRow& row : SettingsTable())
    if (row.playerOption && row.hack.control == HackControl::Slider) {
      EXPECT_GE(row.hack.low, row.playerLow) << row.playerOption;
      EXPECT_LE(row.hack.high, row.playerHigh) << row.playerOption;
    }
}

// Each program as a user starts it: the exit code and what it says.
TEST(OptionRule, ExitCodesAndVersion) {
  struct Case {
    std::vector<std::string> args;
    int exitCode;
    std::string says;
  } const common[] = {
      {{"--version"}, 0, std::string(" ") + KV_VERSION + "\n"},
      {{"--speed-train-move", "100", "--version"}, 0, "--speed-train-move 100 is out of range (-65528 to 6); using 6"},
      {{"--no-such-option"}, 2, "unknown option"},
      {{"--pause-darkness", "1.5"}, 2, "wants a whole number"},
      {{"--pause-darkness"}, 2, "wants a value"},
      {{"--track-method", "drop"}, 2, "wants lay or fade"},
      {{"--help"}, 0, "--h0m-ch 0|1"},
  };
  struct Program {
    std::string path;
    std::vector<Case> own;
  } const programs[] = {
      {kvtest::HackPath(), {{{"--window-id", "0"}, 2, "no window id"}}},
      {KV_PLAYER_PATH,
       {{{"--frame-step", "0", "--version"}, 0, "--frame-step 0 is out of range (1 to 1000000); using 1"},
        {{"--timer-granularity", "20000", "--version"}, 0, "using 10000"},
        {{"--size", "800"}, 2, "wants WxH"}}},
  };
  for (const Program& program : programs) {
    std::vector<Case> cases(std::begin(common), std::end(common));
    cases.insert(cases.end(), program.own.begin(), program.own.end());
    for (const Case& c : cases) {
      std::vector<std::string> argv = {program.path};
      argv.insert(argv.end(), c.args.begin(), c.args.end());
      SCOPED_TRACE(program.path + " " + c.args.front());
      kvtest::Child child(argv, {{"DISPLAY", ""}});
      ASSERT_TRUE(child.Wait(milliseconds(10000)));
      ASSERT_TRUE(child.ExitedNormally());
      EXPECT_EQ(child.ExitCode(), c.exitCode) << child.Output();
      EXPECT_NE(child.Output().find(c.says), std::string::npos) << child.Output();
    }
  }
}

// Each help speaks of its own program only.
TEST(OptionRule, HelpSpeaksOfItsOwnProgram) {
  const std::string hack = HackHelpText(), player = PlayHelpText();
  for (const char* word : {"player", "kestrano-play", "PNG"}) EXPECT_EQ(hack.find(word), std::string::npos) << word;
  for (const char* word : {"XScreenSaver", "kestrano-vexa", "--root"}) EXPECT_EQ(player.find(word), std::string::npos) << word;
  // Hidden from the help, still accepted.
  for (const std::string& help : {hack, player}) EXPECT_EQ(help.find("--fade-in"), std::string::npos);
  for (const Parsed& p : ParseBoth({"--fade-in", "1"})) EXPECT_TRUE(p.settings.FadeIn);
  // The groups by the names the settings description gives them.
  for (const char* group : {"Switzerland", "Germany", "Linara"}) EXPECT_NE(hack.find(group), std::string::npos) << group;
  EXPECT_EQ(hack.find("category"), std::string::npos);
}

}  // namespace
}  // namespace kv
