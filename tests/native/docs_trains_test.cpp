// docs/trains/ shows every train as the show composes it: the committed
// pictures must be what the player composes today, so they cannot go stale.
// (After a change to a train: kestrano-play --compose-trains --out docs/trains)
#include <gtest/gtest.h>
#include <png.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

namespace kv {
namespace {

namespace fs = std::filesystem;

// The picture as RGB bytes, read by libpng (the program's own decoder reads
// indexed pictures only); empty when it cannot be read.
struct Picture {
  unsigned width = 0, height = 0;
  std::vector<uint8_t> rgb;
};
Picture ReadPicture(const fs::path& path) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  Picture p;
  if (!png_image_begin_read_from_file(&image, path.c_str())) return p;
  image.format = PNG_FORMAT_RGB;
  p.rgb.resize(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, p.rgb.data(), 0, nullptr)) return {};
  p.width = image.width;
  p.height = image.height;
  return p;
}

std::set<std::string> PngNames(const fs::path& dir) {
  std::set<std::string> names;
  for (const auto& entry : fs::directory_iterator(dir))
    if (entry.path().extension() == ".png") names.insert(entry.path().filename().string());
  return names;
}

TEST(DocsTrains, AreWhatThePlayerComposes) {
  const fs::path out = fs::path(testing::TempDir()) / "kv_docs_trains";
  fs::remove_all(out);
  const std::string command = std::string("'") + KV_PLAYER_PATH + "' --compose-trains --out '" + out.string() + "' >/dev/null";
  const int status = std::system(command.c_str());
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << command;
  const std::set<std::string> composed = PngNames(out);
  ASSERT_FALSE(composed.empty());
  EXPECT_EQ(PngNames(KV_DOCS_TRAINS), composed);
  for (const std::string& name : composed) {
    SCOPED_TRACE(name);
    if (!fs::exists(fs::path(KV_DOCS_TRAINS) / name)) continue;
    const Picture committed = ReadPicture(fs::path(KV_DOCS_TRAINS) / name), now = ReadPicture(out / name);
    ASSERT_FALSE(now.rgb.empty());
    ASSERT_EQ(committed.width, now.width);
    ASSERT_EQ(committed.height, now.height);
    size_t differing = 0;
    for (size_t i = 0; i < now.rgb.size(); i += 3)
      differing += committed.rgb[i] != now.rgb[i] || committed.rgb[i + 1] != now.rgb[i + 1] || committed.rgb[i + 2] != now.rgb[i + 2];
    EXPECT_EQ(differing, 0u) << "pixels differ";
  }
  fs::remove_all(out);
}

}  // namespace
}  // namespace kv
