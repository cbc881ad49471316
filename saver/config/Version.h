// The saver's version text, as the configuration dialog shows it and the
// settings record it: the main version runs minor and release together
// ("2.10" for 2.1.0) and the build number stands alone ("248").
#pragma once

#include <string>

namespace kv {

// mainPart: "%d.%d%d" of major, minor, release; otherwise "%d" of build.
std::string FormatVersionText(int major, int minor, int release, int build, bool mainPart);

// The text between the version number and the words naming the Windows
// versions in the dialog: "(R) ".
const char* ReleaseMarker();

}  // namespace kv
