// Writes the X11 program's settings description, manual page, menu entry
// and the menu entry's icon (from the saver's icon file):
// make_docs XML_PATH MAN_PATH DESKTOP_PATH ICO_PATH PNG_PATH
#include <cstdio>
#include <exception>
#include <fstream>
#include <sstream>

#include "linux/docs/HackDocs.h"

int main(int argc, char** argv) {
  if (argc != 6) {
    std::fprintf(stderr, "usage: %s XML_PATH MAN_PATH DESKTOP_PATH ICO_PATH PNG_PATH\n", argv[0]);
    return 2;
  }
  try {
    std::ifstream icon(argv[4], std::ios::binary);
    std::stringstream ico;
    ico << icon.rdbuf();
    std::ofstream(argv[1], std::ios::binary | std::ios::trunc) << kv::HackSettingsXml();
    std::ofstream(argv[2], std::ios::binary | std::ios::trunc) << kv::HackManPage(KV_VERSION);
    std::ofstream(argv[3], std::ios::binary | std::ios::trunc) << kv::HackDesktopEntry();
    std::ofstream(argv[5], std::ios::binary | std::ios::trunc) << kv::PngOfIcon(ico.str());
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s: %s\n", argv[0], e.what());
    return 1;
  }
  for (const char* path : {argv[1], argv[2], argv[3], argv[5]})
    if (!std::ifstream(path)) {
      std::fprintf(stderr, "%s: cannot write %s\n", argv[0], path);
      return 1;
    }
  return 0;
}
