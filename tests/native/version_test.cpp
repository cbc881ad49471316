#include <gtest/gtest.h>

#include "saver/config/Version.h"

namespace kv {
namespace {

TEST(Version, MinorAndReleaseRunTogether) {
  struct Case {
    int major, minor, release, build;
    const char* main;
    const char* buildText;
  };
  const Case cases[] = {
      {2, 1, 0, 248, "2.10", "248"},
      {3, 12, 5, 7, "3.125", "7"},
      {0, 0, 0, 0, "0.00", "0"},
      {65535, 65535, 65535, 65535, "65535.6553565535", "65535"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FormatVersionText(c.major, c.minor, c.release, c.build, true), c.main);
    EXPECT_EQ(FormatVersionText(c.major, c.minor, c.release, c.build, false), c.buildText);
  }
  EXPECT_STREQ(ReleaseMarker(), "(R) ");
}

}  // namespace
}  // namespace kv
