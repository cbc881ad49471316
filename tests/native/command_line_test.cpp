#include <gtest/gtest.h>

#include "saver/run/CommandLine.h"

namespace kv {
namespace {

class FixedForeground : public ForegroundWindowSource {
 public:
  uint64_t CurrentForegroundWindow() override { ++asked; return 4242; }
  int asked = 0;
};

struct Case {
  std::vector<std::string> args;
  RunMode mode;
  uint32_t handle;
  uint64_t foreground;
};

TEST(CommandLine, ModesHandlesAndForeground) {
  const Case cases[] = {
      {{}, RunMode::ConfigPlain, 0, 0},
      {{"/s"}, RunMode::Saver, 0, 4242},
      {{"/S"}, RunMode::Saver, 0, 4242},
      {{"-s"}, RunMode::Saver, 0, 4242},
      {{"xs"}, RunMode::Saver, 0, 4242},
      {{"s"}, RunMode::Saver, 0, 4242},           // one character: empty letter
      {{"/x"}, RunMode::Saver, 0, 4242},
      {{"/s", "5"}, RunMode::ConfigPlain, 0, 4242},  // saver branch, more arguments
      {{"/c:1234"}, RunMode::Config, 0, 4242},
      {{"/c"}, RunMode::Config, 0, 4242},
      {{"/p", "1234"}, RunMode::Preview, 1234, 0},
      {{"/p:1234"}, RunMode::Preview, 1234, 0},
      {{"/P:1234"}, RunMode::Preview, 1234, 0},
      {{"/p1234"}, RunMode::Preview, 234, 0},      // three characters dropped
      {{"/p"}, RunMode::Preview, 0, 0},
      {{"/p", "1234", "9"}, RunMode::Preview, 0, 0},
      {{"/a", "77"}, RunMode::ChangePassword, 77, 0},
      {{"/a"}, RunMode::ChangePassword, 0, 0},
      {{"/i", "5"}, RunMode::NoAction, 5, 0},
      {{"/u"}, RunMode::Uninstall, 0, 0},
      {{"/U"}, RunMode::Uninstall, 0, 0},
      {{"/p", "abc"}, RunMode::Preview, 0, 0},
      {{"/p", "-5"}, RunMode::Preview, 0, 0},       // negative: no handle
      {{"/p", "4294967295"}, RunMode::Preview, 4294967295u, 0},
      {{"/p", "4294967296"}, RunMode::Preview, 0, 0},  // does not fit 32 bits
      {{"/p", ""}, RunMode::Preview, 0, 0},
      // The first character is dropped, not the first byte: a leading letter
      // of two, three or four UTF-8 bytes still leaves the letter after it.
      {{"\xC3\xBC" "c"}, RunMode::Config, 0, 4242},          // üc
      {{"\xE2\x80\x93" "c"}, RunMode::Config, 0, 4242},      // –c (en dash)
      {{"\xC3\xA9" "u"}, RunMode::Uninstall, 0, 0},         // éu
      {{"\xF0\x9F\x9A\x82" "C"}, RunMode::Config, 0, 4242},  // a character beyond 16 bits
      {{"\xE2\x80\x93" "p:1234"}, RunMode::Preview, 1234, 0},  // three characters dropped
      {{"\xE2\x80\x93" "p", "77"}, RunMode::Preview, 77, 0},
      {{"/\xC3\xBC" "1234"}, RunMode::Saver, 0, 4242},       // a letter that is no ASCII letter
      {{"/\xC3\xBC", "5"}, RunMode::ConfigPlain, 0, 4242},
      {{"/p\xC3\xBC" "12"}, RunMode::Preview, 12, 0},        // the separator may be one, too
      {{"\xC3\xBC"}, RunMode::Saver, 0, 4242},               // a lone character: empty letter
  };
  for (const Case& c : cases) {
    FixedForeground fg;
    StartupArgs a = ParseCommandLine(c.args, fg);
    std::string where = c.args.empty() ? "(none)" : c.args[0] + (c.args.size() > 1 ? " " + c.args[1] : "");
    EXPECT_EQ(a.Mode, c.mode) << where;
    EXPECT_EQ(a.ParentHandle, c.handle) << where;
    EXPECT_EQ(a.StartForegroundWindow, c.foreground) << where;
    EXPECT_EQ(fg.asked, c.foreground ? 1 : 0) << where;
  }
}

}  // namespace
}  // namespace kv
