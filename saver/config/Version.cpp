#include "saver/config/Version.h"

#include <cstdio>

namespace kv {

std::string FormatVersionText(int major, int minor, int release, int build, bool mainPart) {
  char text[48];
  if (mainPart)
    std::snprintf(text, sizeof text, "%d.%d%d", major, minor, release);
  else
    std::snprintf(text, sizeof text, "%d", build);
  return text;
}

const char* ReleaseMarker() { return "(R) "; }

}  // namespace kv
