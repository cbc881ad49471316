// The settings as command-line options: every row of the settings table that
// names an option, with its value forms and range. The headless player and
// the X11 program both read them here, so the two take the same options and
// print the same help for them.
//
// One rule for numbers, in every option of both programs: a whole number
// outside the option's range is taken as the nearest end of the range, with
// a warning; anything that is no whole number is refused.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include "saver/config/OptionHelp.h"
#include "saver/config/Settings.h"
#include "saver/config/SettingsTable.h"

namespace kv {

// A value an option cannot take; the text names the option and the value.
class OptionValueError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// A whole number, all of `text`; one outside `low`..`high` comes back as the
// nearer end and a warning is added to `warnings`. Raises OptionValueError
// naming `option` for anything that is no whole number.
long long ParseWholeNumber(const std::string& option, const std::string& text, long long low, long long high,
                           std::vector<std::string>& warnings);

// The same for a number with a fraction (milliseconds, say).
double ParseDecimalNumber(const std::string& option, const std::string& text, double low, double high,
                          std::vector<std::string>& warnings);

// The row whose option is `option` ("--pause-darkness"); nullptr: none.
const SettingRow* SettingForOption(const std::string& option);

// A setting's value from its option's text: a flag as 0|1 (also true|false,
// yes|no), two words as the row's on and off word, a number by the rule
// above. Raises OptionValueError for anything else.
int32_t ParseSettingOption(const SettingRow& row, const std::string& text, std::vector<std::string>& warnings);

// The settings' options as the help lists them: name and value form, and
// the text with the default and the range at the end.
std::vector<OptionHelp> SettingOptionsHelp(const SaverSettings& defaults);

}  // namespace kv
