// The Wayland front end's decisions without a compositor: outputs on a
// desktop of device pixels, buffer sizes on scaled outputs, the choice of
// Wayland over X11 (and back when no compositor answers) and the tests'
// switches. (When a pointer move ends the show is the X11 program's rule
// too: tests/native/pointer_moves_test.cpp.)
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "linux/HackOptions.h"
#include "linux/wayland/OutputPlacement.h"
#include "linux/wayland/WaylandSwitches.h"

namespace {

using kv::MonitorArea;
using kv::OutputPlace;
using kv::Rect;

struct DesktopCase {
  const char* name;
  std::vector<OutputPlace> outputs;
  std::vector<Rect> device;  // expected, in the same order
  size_t main;
};

TEST(DevicePixelDesktop, KeepsOutputsTouchingInDevicePixels) {
  const std::vector<DesktopCase> cases = {
      {"one output", {{{0, 0, 1920, 1080}, 120}}, {{0, 0, 1920, 1080}}, 0},
      {"scale 2 right of scale 1",
       {{{0, 0, 1280, 720}, 120}, {{1280, 0, 2560, 720}, 240}},
       {{0, 0, 1280, 720}, {1280, 0, 3840, 1440}},
       0},
      {"scale 1 right of scale 2",
       {{{0, 0, 1280, 720}, 240}, {{1280, 0, 3200, 1080}, 120}},
       {{0, 0, 2560, 1440}, {2560, 0, 4480, 1080}},
       0},
      {"scale 2 below scale 1",
       {{{0, 0, 1920, 1080}, 120}, {{0, 1080, 1280, 1800}, 240}},
       {{0, 0, 1920, 1080}, {0, 1080, 2560, 2520}},
       0},
      {"fractional scale 1.5", {{{0, 0, 1280, 720}, 180}}, {{0, 0, 1920, 1080}}, 0},
      {"main output right of one at negative x",
       {{{-1920, 0, 0, 1080}, 120}, {{0, 0, 1280, 720}, 120}},
       {{-1920, 0, 0, 1080}, {0, 0, 1280, 720}},
       1},
      {"none at the origin: the first is the main one",
       {{{100, 0, 1380, 720}, 120}, {{1380, 0, 2660, 720}, 120}},
       {{0, 0, 1280, 720}, {1280, 0, 2560, 720}},
       0},
  };
  for (const DesktopCase& c : cases) {
    const std::vector<MonitorArea> monitors = kv::DevicePixelDesktop(c.outputs);
    ASSERT_EQ(monitors.size(), c.device.size()) << c.name;
    for (size_t i = 0; i < monitors.size(); ++i) {
      const Rect& got = monitors[i].area;
      EXPECT_EQ(got, c.device[i]) << c.name << ", output " << i << ": got " << got.left << "," << got.top << " - "
                                  << got.right << "," << got.bottom;
      EXPECT_EQ(monitors[i].primary, i == c.main) << c.name << ", output " << i;
    }
  }
}

TEST(DeviceLength, RoundsScaledSizesToTheNearestPixel) {
  struct Case {
    int32_t logical, scale120, device;
  };
  for (const Case& c : std::vector<Case>{{1280, 120, 1280},
                                         {1280, 240, 2560},
                                         {1281, 180, 1922},  // 1921.5
                                         {1279, 150, 1599},  // 1598.75
                                         {853, 144, 1024},   // 1023.6
                                         {0, 240, 1},
                                         {1, 60, 1}})
    EXPECT_EQ(kv::DeviceLength(c.logical, c.scale120), c.device) << c.logical << " at " << c.scale120 << "/120";
}

TEST(ShowsOnWayland, WhenAskedOrOnAWaylandDesktopWithoutAnXWindow) {
  struct Case {
    const char* name;
    std::vector<const char*> args;
    const char* waylandDisplay;
    const char* xscreensaverWindow;
    bool wayland;
  };
  const std::vector<Case> cases = {
      {"X11 desktop", {}, nullptr, nullptr, false},
      {"Wayland desktop", {}, "wayland-0", nullptr, true},
      {"empty WAYLAND_DISPLAY", {}, "", nullptr, false},
      {"--wayland without WAYLAND_DISPLAY", {"--wayland"}, nullptr, nullptr, true},
      {"--root on a Wayland desktop", {"--root"}, "wayland-0", nullptr, false},
      {"--window-id on a Wayland desktop", {"--window-id", "0x400001"}, "wayland-0", nullptr, false},
      {"XScreenSaver's window on a Wayland desktop", {}, "wayland-0", "0x400001", false},
      {"-wayland as XScreenSaver spells it", {"-wayland"}, nullptr, nullptr, true},
  };
  for (const Case& c : cases) {
    std::vector<const char*> argv{"kestrano-vexa"};
    argv.insert(argv.end(), c.args.begin(), c.args.end());
    const kv::HackOptions options =
        kv::ParseHackOptions(static_cast<int>(argv.size()), argv.data(), c.xscreensaverWindow);
    EXPECT_EQ(kv::ShowsOnWayland(options, c.waylandDisplay), c.wayland) << c.name;
  }
}

TEST(FallsBackToX11, OnlyWhenWaylandWasNotAskedForAndAnXDisplayIsNamed) {
  struct Case {
    const char* name;
    std::vector<const char*> args;
    const char* display;
    bool x11;
  };
  const std::vector<Case> cases = {
      {"chosen by WAYLAND_DISPLAY, DISPLAY set", {}, ":0", true},
      {"chosen by WAYLAND_DISPLAY, no DISPLAY", {}, nullptr, false},
      {"chosen by WAYLAND_DISPLAY, empty DISPLAY", {}, "", false},
      {"--wayland, DISPLAY set", {"--wayland"}, ":0", false},
      {"-wayland, DISPLAY set", {"-wayland"}, ":0", false},
      {"other options, DISPLAY set", {"--fps", "--monitor-mode", "1"}, ":1", true},
  };
  for (const Case& c : cases) {
    std::vector<const char*> argv{"kestrano-vexa"};
    argv.insert(argv.end(), c.args.begin(), c.args.end());
    const kv::HackOptions options = kv::ParseHackOptions(static_cast<int>(argv.size()), argv.data(), nullptr);
    EXPECT_EQ(kv::FallsBackToX11(options, c.display), c.x11) << c.name;
  }
}

TEST(WaylandTestSwitches, ReadsTheListAndRefusesWhatItDoesNotKnow) {
  struct Case {
    const char* text;
    bool valid;
    bool hideLayerShell;
    std::optional<uint32_t> seed;
    long steps;
  };
  const std::vector<Case> cases = {
      {nullptr, true, false, std::nullopt, -1},
      {"", true, false, std::nullopt, -1},
      {"no-layer-shell", true, true, std::nullopt, -1},
      {"seed=7,steps=4000", true, false, 7u, 4000},
      {"no-layer-shell,seed=4294967295,steps=0,", true, true, 4294967295u, 0},
      {"seed=", false, false, std::nullopt, -1},
      {"seed=4294967296", false, false, std::nullopt, -1},
      {"steps=-1", false, false, std::nullopt, -1},
      {"steps=12x", false, false, std::nullopt, -1},
      {"layer-shell", false, false, std::nullopt, -1},
  };
  for (const Case& c : cases) {
    const std::string name = c.text ? c.text : "(unset)";
    if (!c.valid) {
      EXPECT_THROW(kv::ParseWaylandTestSwitches(c.text), kv::OptionError) << name;
      continue;
    }
    const kv::WaylandTestSwitches s = kv::ParseWaylandTestSwitches(c.text);
    EXPECT_EQ(s.hideLayerShell, c.hideLayerShell) << name;
    EXPECT_EQ(s.seed, c.seed) << name;
    EXPECT_EQ(s.steps, c.steps) << name;
  }
}

}  // namespace
