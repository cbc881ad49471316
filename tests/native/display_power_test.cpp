#include "saver/run/DisplayPower.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>

namespace kv {
namespace {

// A Remote Desktop session has a display of its own; the console's monitor
// being off must not pause its show.
TEST(DisplayPower, TheShowFollowsTheSessionsDisplayNotTheConsoles) {
  EXPECT_TRUE(ShowDisplaySetting() == kSessionDisplayStatus);
  EXPECT_FALSE(ShowDisplaySetting() == kConsoleDisplayState);
}

TEST(DisplayPower, ReadsTheSessionDisplaysStateAndNothingElse) {
  struct Case {
    const char* what;
    PowerSettingId setting;
    uint32_t state;
    size_t length;
    std::optional<bool> on;
  };
  PowerSettingId otherLastByte = kSessionDisplayStatus;
  otherLastByte.data4[7] ^= 1;
  const Case cases[] = {
      {"session display off", kSessionDisplayStatus, 0, 4, false},
      {"session display on", kSessionDisplayStatus, 1, 4, true},
      {"session display dimmed: still seen", kSessionDisplayStatus, 2, 4, true},
      {"an undocumented state", kSessionDisplayStatus, 3, 4, std::nullopt},
      {"too short to hold a state", kSessionDisplayStatus, 0, 3, std::nullopt},
      {"the console's monitor off", kConsoleDisplayState, 0, 4, std::nullopt},
      {"the console's monitor on", kConsoleDisplayState, 1, 4, std::nullopt},
      {"a GUID one byte off", otherLastByte, 0, 4, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(ShowDisplayOn(c.setting, &c.state, c.length), c.on);
  }
  EXPECT_EQ(ShowDisplayOn(kSessionDisplayStatus, nullptr, 4), std::nullopt);
}

}  // namespace
}  // namespace kv
