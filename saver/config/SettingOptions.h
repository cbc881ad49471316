// The settings as command-line options: every row of the settings table that
// names an option, with its value forms and range. The headless player and
// the X11 program both read them here, so the two take the same options and
// print the same help for them.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>

#include "saver/config/Settings.h"
#include "saver/config/SettingsTable.h"

namespace kv {

// A value an option cannot take; the text names the option and the value.
class OptionValueError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// A whole number from `low` to `high`, all of `text`; raises OptionValueError
// naming `option` otherwise.
long ParseWholeNumber(const std::string& option, const std::string& text, long low, long high);

// The row whose option is `option` ("--pause-darkness"); nullptr: none.
const SettingRow* SettingForOption(const std::string& option);

// A setting's value from its option's text: a flag as 0|1 (also true|false,
// yes|no), two words as the row's on and off word, a number within the row's
// range. Raises OptionValueError for anything else.
int32_t ParseSettingOption(const SettingRow& row, const std::string& text);

// One help line per option (more for a long text), indented by two, with
// the value in `defaults` in brackets.
std::string SettingOptionsHelp(const SaverSettings& defaults);

}  // namespace kv
