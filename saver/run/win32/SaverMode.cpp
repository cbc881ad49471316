#include "saver/win32/RunModes.h"

namespace kv {

// Not built yet: this run mode does nothing.
void RunSaver(uint64_t) {}

}  // namespace kv
