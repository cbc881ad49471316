#include "saver/run/DisplayPower.h"

#include <cstring>

namespace kv {

bool operator==(const PowerSettingId& a, const PowerSettingId& b) {
  return a.data1 == b.data1 && a.data2 == b.data2 && a.data3 == b.data3 &&
         std::memcmp(a.data4, b.data4, sizeof a.data4) == 0;
}

const PowerSettingId& ShowDisplaySetting() { return kSessionDisplayStatus; }

std::optional<bool> ShowDisplayOn(const PowerSettingId& setting, const void* data, size_t length) {
  uint32_t state = 0;
  if (!(setting == ShowDisplaySetting()) || !data || length < sizeof state) return std::nullopt;
  std::memcpy(&state, data, sizeof state);
  switch (state) {
    case 0: return false;
    case 1:  // on
    case 2:  // dimmed
      return true;
    default: return std::nullopt;
  }
}

}  // namespace kv
