#include "linux/wayland/WaylandSwitches.h"

#include <cerrno>
#include <cstdlib>
#include <string>

namespace kv {

WaylandTestSwitches ParseWaylandTestSwitches(const char* text) {
  WaylandTestSwitches s;
  if (!text) return s;
  std::string rest = text;
  while (!rest.empty()) {
    const size_t comma = rest.find(',');
    const std::string item = rest.substr(0, comma);
    rest = comma == std::string::npos ? "" : rest.substr(comma + 1);
    if (item.empty()) continue;
    const auto number = [&item](size_t from) {
      char* end = nullptr;
      errno = 0;
      const long long value = std::strtoll(item.c_str() + from, &end, 10);
      if (end == item.c_str() + from || *end || errno || value < 0 || value > 0xFFFFFFFFll)
        throw OptionError("KV_WAYLAND_TEST: '" + item + "' wants a number from 0 to 4294967295");
      return value;
    };
    if (item == "no-layer-shell")
      s.hideLayerShell = true;
    else if (item.rfind("seed=", 0) == 0)
      s.seed = static_cast<uint32_t>(number(5));
    else if (item.rfind("steps=", 0) == 0)
      s.steps = static_cast<long>(number(6));
    else
      throw OptionError("KV_WAYLAND_TEST: unknown item '" + item + "'");
  }
  return s;
}

bool ShowsOnWayland(const HackOptions& options, const char* waylandDisplay) {
  if (options.wayland) return true;
  return waylandDisplay && *waylandDisplay && !options.root && !options.hasWindowId;
}

bool FallsBackToX11(const HackOptions& options, const char* xDisplay) {
  return !options.wayland && xDisplay && *xDisplay;
}

}  // namespace kv
