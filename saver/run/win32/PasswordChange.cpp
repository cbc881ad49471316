#include "saver/win32/RunModes.h"

namespace kv {

// Not built yet: this run mode does nothing.
void RunChangePassword(uint32_t) {}

}  // namespace kv
