// What the programs' command lines share beyond the settings: how an option
// is listed in the help, and the exit code of bad usage.
#pragma once

#include <string>
#include <vector>

namespace kv {

// Bad usage ends either program with this code; 1 stays for failures.
constexpr int kUsageExitCode = 2;

// An option as the help and the manual page list it.
struct OptionHelp {
  std::string head;  // "--pause-darkness S"
  std::string text;  // may hold line breaks
};

// Help lines, the text beginning in the same column.
std::string FormatOptionHelp(const std::vector<OptionHelp>& options);

}  // namespace kv
