// Which system the saver runs on: Windows' build number, and whether it is
// Wine (whose behaviour differs where the tests cannot follow Windows).
#pragma once

#include <cstdint>

namespace kv {

// The build number as the system reports it to any program, whatever the
// program's manifest declares (RtlGetVersion); 0 when it does not say.
uint32_t WindowsBuildNumber();

// True under Wine (ntdll exports wine_get_version).
bool RunningOnWine();

}  // namespace kv
