// kestrano-vexa as a Wayland client under a headless sway of its own: what
// it shows on a plain and a scaled output, with the layer-shell and as a
// fullscreen window, what ends it, outputs that come and go, a compositor
// that dies, and swayidle starting it.
#include <signal.h>
#include <unistd.h>

#include <set>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "tests/wayland/WaylandRig.h"

namespace {

using namespace kvtest;
using std::chrono::milliseconds;
using std::chrono::seconds;

bool Found(const char* program) {
  const std::string command = std::string("command -v ") + program + " >/dev/null 2>&1";
  return std::system(command.c_str()) == 0;
}

class SwayShow : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* tool : {"sway", "grim", "wtype", "swayidle"})
      if (!Found(tool)) GTEST_SKIP() << tool << " is not installed (scripts/install-deps.sh)";
    account_ = std::make_unique<Account>();
    sway_ = std::make_unique<Sway>(*account_, "1280x720");
    program_ = account_->Install(KV_HACK_PATH);
  }
  void TearDown() override {
    show_.reset();
    sway_.reset();
    account_.reset();
  }

  // The 2560x1440 output at scale 2 right of HEADLESS-1 (1280x720 logical pixels).
  std::string AddScaledOutput() { return sway_->CreateOutput("2560x1440", 2, 1280, 0); }

  void StartShow(const std::string& testSwitches = "", std::vector<std::string> args = {}) {
    Env env = sway_->ClientEnv();
    if (!testSwitches.empty()) env["KV_WAYLAND_TEST"] = testSwitches;
    args.insert(args.begin(), program_);
    show_ = std::make_unique<Process>(*account_, args, env);
  }

  // Until every pixel of the output is the show's and it has drawn its
  // tracks (an output the compositor has not painted yet is black too), or
  // the time is up.
  bool Covered(const std::string& output, milliseconds timeout = seconds(15)) {
    return WaitUntil(
        [&] {
          const Picture p = sway_->Shot(output);
          return CountColour(p, kBackground) == 0 && CountColour(p, 0) < p.pixels.size();
        },
        timeout);
  }

  // Runs a tool as the user against this compositor and waits for it.
  int Tool(const std::vector<std::string>& argv) {
    Process tool(*account_, argv, sway_->ClientEnv());
    EXPECT_TRUE(tool.Wait(seconds(20))) << argv[0] << " did not end";
    return tool.ExitCode();
  }

  std::unique_ptr<Account> account_;
  std::unique_ptr<Sway> sway_;
  std::string program_;
  std::unique_ptr<Process> show_;
};

// A row of the picture that one colour other than black fills nearly from
// edge to edge: a rail (a train may stand on part of it).
bool HasRailAcross(const Picture& p) {
  for (int y = 0; y < p.height; ++y) {
    const uint32_t c = p.At(p.width / 2, y);
    if (c == 0) continue;
    int same = 0;
    for (int x = 0; x < p.width; ++x) same += p.At(x, y) == c;
    if (same >= p.width * 9 / 10) return true;
  }
  return false;
}

// Every aligned 2x2 square is of one colour.
bool InTwoByTwoBlocks(const Picture& p) {
  for (int y = 0; y + 1 < p.height; y += 2)
    for (int x = 0; x + 1 < p.width; x += 2) {
      const uint32_t c = p.At(x, y);
      if (p.At(x + 1, y) != c || p.At(x, y + 1) != c || p.At(x + 1, y + 1) != c) return false;
    }
  return true;
}

// The shows of a seed after so many steps, on a plain output and a scaled
// one, by layer-shell surfaces and by fullscreen windows: the player's
// pixels for the same desktop in device pixels, every show pixel a 2x2
// block on the scaled output, a rail across each; no cursor over them.
struct SameAsPlayerCase {
  const char* name;
  const char* switches;
};

void PrintTo(const SameAsPlayerCase& c, std::ostream* out) { *out << c.name; }

class SameAsPlayer : public SwayShow, public ::testing::WithParamInterface<SameAsPlayerCase> {};

TEST_P(SameAsPlayer, OnAPlainAndAScaledOutput) {
  constexpr uint32_t kSeed = 7;
  constexpr long kSteps = 4000;  // tracks laid on both, a train on each
  const std::string scaled = AddScaledOutput();
  StartShow(std::string(GetParam().switches) + "seed=" + std::to_string(kSeed) + ",steps=" + std::to_string(kSteps));
  const Picture player = PlayerPicture("1280x720+0+0,2560x1440+1280+0", kSeed, kSteps);
  ASSERT_EQ(player.width, 3840);
  const Picture expectedPlain = Crop(player, 0, 0, 1280, 720), expectedScaled = Crop(player, 1280, 0, 2560, 1440);

  Picture plain, big;
  const bool same = WaitUntil(
      [&] {
        plain = sway_->Shot("HEADLESS-1");
        big = sway_->Shot(scaled);
        return plain.pixels == expectedPlain.pixels && big.pixels == expectedScaled.pixels;
      },
      seconds(20));
  ASSERT_EQ(big.width, 2560) << "grim gives device pixels";
  EXPECT_EQ(CountColour(plain, kBackground), 0u) << "HEADLESS-1 not covered";
  EXPECT_EQ(CountColour(big, kBackground), 0u) << scaled << " not covered";
  EXPECT_TRUE(InTwoByTwoBlocks(big));
  EXPECT_TRUE(HasRailAcross(plain));
  EXPECT_TRUE(HasRailAcross(big));
  EXPECT_TRUE(same) << "the outputs differ from the player's picture\n" << show_->Output();

  // A pointer over the show (a small move: it goes on): no cursor drawn there.
  const std::string pointer = account_->Install(KV_POINTER_PATH);
  Process hovering(*account_, {pointer, "wait", "300", "move", "3", "3", "wait", "3000"}, sway_->ClientEnv());
  std::this_thread::sleep_for(milliseconds(1500));
  EXPECT_TRUE(sway_->Shot("HEADLESS-1", true).pixels == expectedPlain.pixels) << "a cursor over the show";
  EXPECT_TRUE(show_->Running()) << show_->Output();
}

INSTANTIATE_TEST_SUITE_P(Surfaces, SameAsPlayer,
                         ::testing::Values(SameAsPlayerCase{"LayerShell", ""},
                                           SameAsPlayerCase{"FullscreenWindow", "no-layer-shell,"}),
                         [](const auto& info) { return std::string(info.param.name); });

// One show across two outputs whose border falls inside a 2x2 block (the
// first output is 1281 pixels wide): each output gets its part of the cut
// blocks, the player's pixels again.
TEST_F(SwayShow, OneShowAcrossOutputsCutAtTheBorder) {
  constexpr uint32_t kSeed = 3;
  constexpr long kSteps = 6000;  // a train crosses the border
  sway_->Command("output HEADLESS-1 mode 1281x1440");
  const std::string second = sway_->CreateOutput("2560x1440", 1, 1281, 0);
  StartShow("seed=" + std::to_string(kSeed) + ",steps=" + std::to_string(kSteps), {"--monitor-mode", "1"});
  const Picture player = PlayerPicture("1281x1440+0+0,2560x1440+1281+0", kSeed, kSteps, {"--monitor-mode", "1"});
  const Picture left = Crop(player, 0, 0, 1281, 1440), right = Crop(player, 1281, 0, 2560, 1440);
  // The blocks at x = 1280..1281 are cut by the border; a train there makes
  // neighbouring blocks differ, so a block put one pixel off shows.
  std::set<uint32_t> colours;
  for (int y = 0; y < 1440; ++y) colours.insert({left.At(1278, y), left.At(1280, y), right.At(1, y), right.At(3, y)});
  ASSERT_GT(colours.size(), 4u) << "no train at the border in the player's picture (" << colours.size() << " colours)";
  EXPECT_TRUE(WaitUntil(
      [&] { return sway_->Shot("HEADLESS-1").pixels == left.pixels && sway_->Shot(second).pixels == right.pixels; },
      seconds(20)))
      << show_->Output();
}

// What ends the show: a key, a button, a pointer moved beyond the allowance
// (a smaller move first, which does not). The devices appear on the seat
// only with the tool, so each waits a moment before it acts.
struct EndCase {
  const char* name;
  std::vector<std::string> before;  // a tool run that must not end the show
  std::vector<std::string> ending;  // one that must
};

void PrintTo(const EndCase& c, std::ostream* out) { *out << c.name; }

class EndedBy : public SwayShow, public ::testing::WithParamInterface<EndCase> {};

TEST_P(EndedBy, Input) {
  StartShow();
  ASSERT_TRUE(Covered("HEADLESS-1")) << show_->Output();
  const std::string pointer = account_->Install(KV_POINTER_PATH);
  const auto run = [&](std::vector<std::string> argv) {
    if (argv[0] == "pointer") argv[0] = pointer;
    EXPECT_EQ(Tool(argv), 0) << argv[0];
  };
  if (!GetParam().before.empty()) {
    run(GetParam().before);
    EXPECT_FALSE(show_->Wait(seconds(1))) << "ended too soon:\n" << show_->Output();
  }
  run(GetParam().ending);
  ASSERT_TRUE(show_->Wait(seconds(10))) << "still running";
  EXPECT_EQ(show_->ExitCode(), 0) << show_->Output();
}

INSTANTIATE_TEST_SUITE_P(
    Wayland, EndedBy,
    ::testing::Values(EndCase{"Key", {}, {"wtype", "-s", "700", "a"}},
                      EndCase{"PointerMove", {"pointer", "wait", "700", "move", "1", "1", "move", "6", "-6"},
                              {"pointer", "wait", "700", "move", "30", "0"}},
                      EndCase{"Click", {}, {"pointer", "wait", "700", "click"}}),
    [](const auto& info) { return std::string(info.param.name); });

// With the show on the main output only, an output added stays black
// beside it; the main one going away hands the show to the other. (In a
// sway nested in the headless one: its outputs are windows there, which
// can be closed.)
TEST_F(SwayShow, FollowsOutputsAddedAndRemoved) {
  Sway nested(Sway::NestedIn{*sway_});
  Env env = nested.ClientEnv();
  show_ = std::make_unique<Process>(*account_, std::vector<std::string>{program_, "--monitor-mode", "2", "--fps"}, env);
  const auto covered = [&](const std::string& output) {
    return WaitUntil(
        [&] {
          const Picture p = nested.Shot(output);
          return CountColour(p, kBackground) == 0 && CountColour(p, 0) < p.pixels.size();
        },
        seconds(15));
  };
  ASSERT_TRUE(covered("WL-1")) << show_->Output();
  const std::string added = nested.CreateOutput();
  EXPECT_TRUE(WaitUntil(
      [&] {
        const Picture p = nested.Shot(added);
        return CountColour(p, 0) == p.pixels.size();
      },
      seconds(15)))
      << "the added output is not kept black beside the main one";
  nested.RemoveOutput("WL-1");
  // The show laid out afresh for the output left: its rails from edge to edge.
  EXPECT_TRUE(WaitUntil(
      [&] {
        const Picture p = nested.Shot(added);
        return CountColour(p, kBackground) == 0 && HasRailAcross(p);
      },
      seconds(25)))
      << "no show across the output left";
  EXPECT_TRUE(show_->Running()) << show_->Output();
  show_->Signal(SIGTERM);
  ASSERT_TRUE(show_->Wait(seconds(5)));
  EXPECT_EQ(show_->ExitCode(), 0) << show_->Output();
}

// An output nobody sees asks for no frames: the show pauses and sleeps, and
// goes on once the output is seen again.
TEST_F(SwayShow, SleepsWhileNoOutputIsSeen) {
  Sway nested(Sway::NestedIn{*sway_});
  show_ = std::make_unique<Process>(*account_, std::vector<std::string>{program_, "--fps"}, nested.ClientEnv());
  ASSERT_TRUE(WaitUntil(
      [&] {
        const Picture p = nested.Shot("WL-1");
        return CountColour(p, kBackground) == 0 && HasRailAcross(p);
      },
      seconds(25)))
      << "no tracks\n" << show_->Output();
  nested.HideOutput("WL-1", true);
  ASSERT_TRUE(WaitUntil([&] { return show_->Output().find("paused") != std::string::npos; }, seconds(10)))
      << show_->Output();
  const long before = WakeUps(show_->Pid());
  std::this_thread::sleep_for(seconds(2));
  EXPECT_LE(WakeUps(show_->Pid()) - before, 2) << "wake-ups in 2 s while unseen";
  nested.HideOutput("WL-1", false);
  const Picture first = nested.Shot("WL-1");
  EXPECT_TRUE(WaitUntil([&] { return nested.Shot("WL-1").pixels != first.pixels; }, seconds(15)))
      << "the show did not go on\n" << show_->Output();
  EXPECT_TRUE(show_->Running()) << show_->Output();
}

TEST_F(SwayShow, EndsWithAMessageWhenTheCompositorDies) {
  StartShow();
  ASSERT_TRUE(Covered("HEADLESS-1")) << show_->Output();
  sway_->Kill();
  ASSERT_TRUE(show_->Wait(seconds(5))) << "still running without its compositor";
  EXPECT_EQ(show_->ExitCode(), 1);
  EXPECT_NE(show_->Output().find("kestrano-vexa: the Wayland compositor went away"), std::string::npos)
      << show_->Output();
}

// The recipe of README for sway: swayidle starts the show after the idle
// time, and a key ends it.
TEST_F(SwayShow, SwayidleStartsIt) {
  Process idle(*account_, {"swayidle", "-w", "timeout", "2", program_}, sway_->ClientEnv());
  EXPECT_GT(CountColour(sway_->Shot("HEADLESS-1"), kBackground), 0u) << "a show before the idle time";
  ASSERT_TRUE(Covered("HEADLESS-1", seconds(20))) << idle.Output();
  EXPECT_EQ(Tool({"wtype", "-s", "700", "a"}), 0);
  EXPECT_TRUE(WaitUntil([&] { return CountColour(sway_->Shot("HEADLESS-1"), kBackground) > 0; }, seconds(10)))
      << "the show did not end on the key";
}

}  // namespace
