// The applications menu's entry the build writes (kestrano-vexa.desktop)
// and its icon: desktop-file-validate finds nothing, the entry starts the
// program full screen with options it takes, and the icon is the picture
// of the size its folder says (hicolor/256x256).
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "linux/HackOptions.h"

namespace kv {
namespace {

std::string ReadText(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  std::stringstream text;
  text << file.rdbuf();
  return text.str();
}

// Runs a command; its output (stdout and stderr) and exit status.
int RunCommand(const std::string& command, std::string& output) {
  FILE* pipe = popen((command + " 2>&1").c_str(), "r");
  if (!pipe) return -1;
  char buffer[4096];
  for (size_t n; (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;) output.append(buffer, n);
  return pclose(pipe);
}

std::map<std::string, std::string> Keys(const std::string& entry) {
  std::map<std::string, std::string> keys;
  std::istringstream lines(entry);
  for (std::string line; std::getline(lines, line);) {
    const size_t eq = line.find('=');
    if (eq != std::string::npos) keys[line.substr(0, eq)] = line.substr(eq + 1);
  }
  return keys;
}

TEST(HackMenuEntry, IsValidAndStartsTheShowFullScreen) {
  const std::string entry = ReadText(KV_HACK_DESKTOP);
  ASSERT_FALSE(entry.empty()) << "cannot read " << KV_HACK_DESKTOP;
  std::map<std::string, std::string> keys = Keys(entry);
  EXPECT_EQ(entry.rfind("[Desktop Entry]\n", 0), 0u);
  EXPECT_EQ(keys["Name"], "Kestrano Vexa");
  EXPECT_EQ(keys["Type"], "Application");
  EXPECT_EQ(keys["Icon"], "kestrano-vexa");

  // The command: the program on PATH, with options it takes.
  std::istringstream exec(keys["Exec"]);
  std::vector<std::string> words;
  for (std::string w; exec >> w;) words.push_back(w);
  ASSERT_FALSE(words.empty());
  EXPECT_EQ(words[0], "kestrano-vexa");
  std::vector<const char*> argv;
  for (const std::string& w : words) argv.push_back(w.c_str());
  HackOptions options;
  ASSERT_NO_THROW(options = ParseHackOptions(static_cast<int>(argv.size()), argv.data(), nullptr));
  EXPECT_TRUE(options.fullScreen);
  EXPECT_TRUE(options.warnings.empty());

  std::string which;
  if (RunCommand("command -v desktop-file-validate", which) != 0) GTEST_SKIP() << "desktop-file-validate is not installed";
  std::string said;
  EXPECT_EQ(RunCommand("desktop-file-validate '" + std::string(KV_HACK_DESKTOP) + "'", said), 0) << said;
  EXPECT_EQ(said, "");
}

TEST(HackMenuEntry, TheIconIsA256PixelPng) {
  const std::string png = ReadText(KV_HACK_ICON);
  ASSERT_GE(png.size(), 24u) << "cannot read " << KV_HACK_ICON;
  EXPECT_EQ(png.substr(0, 8), "\x89PNG\r\n\x1a\n");
  // The first chunk, IHDR: width and height, big-endian.
  const auto number = [&png](size_t at) {
    return static_cast<uint32_t>(static_cast<uint8_t>(png[at])) << 24 | static_cast<uint8_t>(png[at + 1]) << 16 |
           static_cast<uint8_t>(png[at + 2]) << 8 | static_cast<uint8_t>(png[at + 3]);
  };
  EXPECT_EQ(png.substr(12, 4), "IHDR");
  EXPECT_EQ(number(16), 256u);
  EXPECT_EQ(number(20), 256u);
}

}  // namespace
}  // namespace kv
