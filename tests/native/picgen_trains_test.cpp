// The picture generator (tools/picgen/compose.py) composes every train of
// the train table to check that the pictures fit together; its list of
// trains and its strip frame counts must be the table's, or it checks
// trains the saver never shows and misses the ones it does.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <utility>

#include "saver/trains/Catalogue.h"
#include "saver/trains/CreateTrain.h"

namespace kv {
namespace {

std::string ComposeSource() {
  std::ifstream in(KV_PICGEN_COMPOSE);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// The text of the Python dict literal `NAME = { ... }`.
std::string DictText(const std::string& source, const std::string& name) {
  const size_t start = source.find("\n" + name + " = {");
  if (start == std::string::npos) return "";
  int depth = 0;
  for (size_t i = source.find('{', start); i < source.size(); ++i) {
    if (source[i] == '{') ++depth;
    if (source[i] == '}' && --depth == 0) return source.substr(start, i + 1 - start);
  }
  return "";
}

TEST(PicgenTrainsTest, TrainListIsTheTable) {
  const std::string trains = DictText(ComposeSource(), "TRAINS");
  ASSERT_FALSE(trains.empty()) << "no TRAINS in " << KV_PICGEN_COMPOSE;
  // "    7: (2000, False, [...]),": number, year, fixed orientation.
  std::map<int, std::pair<int, bool>> listed;
  const std::regex row(R"(\n\s*(\d+): \((\d{4}), (True|False),)");
  for (auto it = std::sregex_iterator(trains.begin(), trains.end(), row); it != std::sregex_iterator(); ++it)
    listed[std::stoi((*it)[1])] = {std::stoi((*it)[2]), (*it)[3] == "True"};

  std::map<int, std::pair<int, bool>> table;
  for (const TrainDefinition& d : TrainTable()) table[d.number] = {d.year, d.fixedOrientation};
  EXPECT_EQ(static_cast<int>(listed.size()), TrainCount());
  EXPECT_EQ(listed, table);
}

TEST(PicgenTrainsTest, StripFramesAreTheTable) {
  const std::string strips = DictText(ComposeSource(), "STRIP_FRAMES");
  ASSERT_FALSE(strips.empty()) << "no STRIP_FRAMES in " << KV_PICGEN_COMPOSE;
  std::map<int, int> listed;
  const std::regex entry(R"((\d+): (\d+))");
  for (auto it = std::sregex_iterator(strips.begin(), strips.end(), entry); it != std::sregex_iterator(); ++it)
    listed[std::stoi((*it)[1])] = std::stoi((*it)[2]);

  std::map<int, int> table;
  for (const AnimationStrip& s : AnimationStrips()) table[s.strip] = s.frames;
  EXPECT_EQ(listed, table);
}

}  // namespace
}  // namespace kv
