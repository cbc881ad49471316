// Writes the X11 program's settings description and manual page:
// make_docs XML_PATH MAN_PATH
#include <cstdio>
#include <exception>
#include <fstream>

#include "linux/docs/HackDocs.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: %s XML_PATH MAN_PATH\n", argv[0]);
    return 2;
  }
  try {
    std::ofstream(argv[1], std::ios::binary | std::ios::trunc) << kv::HackSettingsXml();
    std::ofstream(argv[2], std::ios::binary | std::ios::trunc) << kv::HackManPage(KV_VERSION);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s: %s\n", argv[0], e.what());
    return 1;
  }
  for (const char* path : {argv[1], argv[2]})
    if (!std::ifstream(path)) {
      std::fprintf(stderr, "%s: cannot write %s\n", argv[0], path);
      return 1;
    }
  return 0;
}
