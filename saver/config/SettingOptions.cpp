#include "saver/config/SettingOptions.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <limits>

namespace kv {

namespace {

template <typename Number>
std::string NumberText(Number n) {
  if constexpr (std::is_integral_v<Number>) {
    return std::to_string(n);
  } else {
    std::string text = std::to_string(n);
    text.erase(text.find_last_not_of('0') + 1);
    if (text.back() == '.') text.pop_back();
    return text;
  }
}

template <typename Number>
Number Nearest(const std::string& option, const std::string& text, Number value, Number low, Number high,
               std::vector<std::string>& warnings) {
  if (value >= low && value <= high) return value;
  const Number nearest = value < low ? low : high;
  warnings.push_back(option + " " + text + " is out of range (" + NumberText(low) + " to " + NumberText(high) +
                     "); using " + NumberText(nearest));
  return nearest;
}

}  // namespace

long long ParseWholeNumber(const std::string& option, const std::string& text, long long low, long long high,
                           std::vector<std::string>& warnings) {
  char* end = nullptr;
  const long long value = std::strtoll(text.c_str(), &end, 10);
  // Leading blanks are no part of a number on a command line.
  if (text.empty() || std::isspace(static_cast<unsigned char>(text[0])) || *end != '\0')
    throw OptionValueError(option + " wants a whole number, not '" + text + "'");
  // Beyond what a number can hold is beyond either end: strtoll gave the
  // extreme of its sign.
  return Nearest(option, text, value, low, high, warnings);
}

double ParseDecimalNumber(const std::string& option, const std::string& text, double low, double high,
                          std::vector<std::string>& warnings) {
  char* end = nullptr;
  const double value = std::strtod(text.c_str(), &end);
  if (text.empty() || std::isspace(static_cast<unsigned char>(text[0])) || *end != '\0' || std::isnan(value))
    throw OptionValueError(option + " wants a number, not '" + text + "'");
  return Nearest(option, text, value, low, high, warnings);
}

const SettingRow* SettingForOption(const std::string& option) {
  for (const SettingRow& row : SettingsTable())
    if (row.playerOption && option == row.playerOption) return &row;
  return nullptr;
}

int32_t ParseSettingOption(const SettingRow& row, const std::string& text, std::vector<std::string>& warnings) {
  const std::string words = row.playerValue;
  const size_t bar = words.find('|');
  if (words == "0|1") {
    if (text == "true" || text == "yes") return 1;
    if (text == "false" || text == "no") return 0;
    try {
      return static_cast<int32_t>(ParseWholeNumber(row.playerOption, text, 0, 1, warnings));
    } catch (const OptionValueError&) {
      throw OptionValueError(std::string(row.playerOption) + " wants 0 or 1, not '" + text + "'");
    }
  }
  if (bar != std::string::npos) {
    if (text == words.substr(0, bar)) return 1;
    if (text == words.substr(bar + 1)) return 0;
    throw OptionValueError(std::string(row.playerOption) + " wants " + words.substr(0, bar) + " or " +
                           words.substr(bar + 1) + ", not '" + text + "'");
  }
  return static_cast<int32_t>(ParseWholeNumber(row.playerOption, text, row.playerLow, row.playerHigh, warnings));
}

std::vector<OptionHelp> SettingOptionsHelp(const SaverSettings& defaults) {
  std::vector<OptionHelp> help;
  for (const SettingRow& row : SettingsTable()) {
    if (!row.playerOption || !row.playerHelp) continue;
    const std::string words = row.playerValue;
    const size_t bar = words.find('|');
    const int32_t value = SettingValue(row, defaults);
    std::string shown;
    if (words == "0|1") {
      shown = std::to_string(value);
    } else if (bar != std::string::npos) {
      shown = value != 0 ? words.substr(0, bar) : words.substr(bar + 1);
    } else if (row.playerHigh == std::numeric_limits<int32_t>::max()) {
      // Every number means something: the text says what.
      shown = std::to_string(value);
    } else {
      const bool narrower = row.offeredLow != 0 || row.offeredHigh != 0;
      shown = std::to_string(value) + "; " + std::to_string(narrower ? row.offeredLow : row.playerLow) + " to " +
              std::to_string(narrower ? row.offeredHigh : row.playerHigh);
    }
    help.push_back({std::string(row.playerOption) + " " + words, std::string(row.playerHelp) + " (" + shown + ")"});
  }
  return help;
}

std::string FormatOptionHelp(const std::vector<OptionHelp>& options) {
  constexpr size_t kTextColumn = 25;
  std::string out;
  for (const OptionHelp& o : options) {
    std::string text = o.text;
    for (size_t at = text.find('\n'); at != std::string::npos; at = text.find('\n', at + 1))
      text.insert(at + 1, kTextColumn, ' ');
    std::string line = "  " + o.head;
    // A long head gets its text on the next line.
    if (line.size() + 1 > kTextColumn)
      line += "\n" + std::string(kTextColumn, ' ');
    else
      line.resize(kTextColumn, ' ');
    out += line + text + "\n";
  }
  return out;
}

}  // namespace kv
