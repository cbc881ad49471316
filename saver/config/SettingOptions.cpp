#include "saver/config/SettingOptions.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>

namespace kv {

long ParseWholeNumber(const std::string& option, const std::string& text, long low, long high) {
  errno = 0;
  char* end = nullptr;
  const long value = std::strtol(text.c_str(), &end, 10);
  if (text.empty() || *end != '\0' || errno == ERANGE || value < low || value > high)
    throw OptionValueError(option + " wants a whole number from " + std::to_string(low) + " to " +
                           std::to_string(high) + ", not '" + text + "'");
  return value;
}

const SettingRow* SettingForOption(const std::string& option) {
  for (const SettingRow& row : SettingsTable())
    if (row.playerOption && option == row.playerOption) return &row;
  return nullptr;
}

int32_t ParseSettingOption(const SettingRow& row, const std::string& text) {
  const std::string words = row.playerValue;
  const size_t bar = words.find('|');
  if (words == "0|1") {
    if (text == "1" || text == "true" || text == "yes") return 1;
    if (text == "0" || text == "false" || text == "no") return 0;
    throw OptionValueError(std::string(row.playerOption) + " wants 0 or 1, not '" + text + "'");
  }
  if (bar != std::string::npos) {
    if (text == words.substr(0, bar)) return 1;
    if (text == words.substr(bar + 1)) return 0;
    throw OptionValueError(std::string(row.playerOption) + " wants " + words.substr(0, bar) + " or " +
                           words.substr(bar + 1) + ", not '" + text + "'");
  }
  return static_cast<int32_t>(ParseWholeNumber(row.playerOption, text, row.playerLow, row.playerHigh));
}

std::string SettingOptionsHelp(const SaverSettings& defaults) {
  constexpr int kTextColumn = 25;
  std::string text;
  for (const SettingRow& row : SettingsTable()) {
    if (!row.playerOption) continue;
    const std::string words = row.playerValue;
    const size_t bar = words.find('|');
    const int32_t value = SettingValue(row, defaults);
    const std::string shown = words == "0|1" || bar == std::string::npos ? std::to_string(value)
                              : value != 0                               ? words.substr(0, bar)
                                                                         : words.substr(bar + 1);
    std::string help = row.playerHelp;
    for (size_t at = help.find('\n'); at != std::string::npos; at = help.find('\n', at + 1))
      help.insert(at + 1, kTextColumn, ' ');
    std::string head = std::string(row.playerOption) + " " + words;
    head.resize(std::max<size_t>(head.size(), kTextColumn - 3), ' ');
    text += "  " + head + " " + help + " (" + shown + ")\n";
  }
  return text;
}

}  // namespace kv
