// Every setting in one row: where the registry keeps it (its default is the
// member's initialiser in SaverSettings), the range it is held to, the
// configuration dialog's controls that show it, the options of the player
// and the X11 program, and how XScreenSaver's settings program offers it.
// Loading, saving, both directions of the dialog, the options, the X11
// program's settings description and manual page all walk this one table.
// So a setting is its member with its default, its row here, its control in
// the dialog's resources (saver/win32/dialog.rc, the id in DialogIds.h) when
// the dialog shows it, and the code that uses it.
#pragma once

#include <cstdint>
#include <span>
#include <variant>

#include "saver/config/DialogIds.h"
#include "saver/config/Settings.h"

namespace kv {

// The member a row stands for.
using SettingMember = std::variant<bool SaverSettings::*, int32_t SaverSettings::*, uint8_t SaverSettings::*>;

// How the configuration dialog shows a setting, with the row's controls
// (their ids in DialogIds.h).
enum class DialogRole : uint8_t {
  None,         // not in the dialog
  CheckBox,     // `control` checked exactly when the setting is on
  Slider,       // `control`'s position is the number, both ways
  SliderShown,  // `control`'s position shows the number; never read back
  RadioPair,    // `control` checked when on, `otherControl` when off
  ZeroRadios,   // `control` checked when the number is 0, `otherControl`
                // otherwise; read back as 0 or 1
  RadioGroup,   // `radios[n]` checked for the number n, both ways
};

struct DialogSlider {
  int min, max;
  int lineSize;  // arrow keys
  int pageSize;  // page keys and clicks beside the thumb
};

// How XScreenSaver's settings program offers a setting; the X11 program's
// settings description is written from it.
enum class HackControl : uint8_t {
  None,      // not offered
  CheckBox,  // `label` says what "on" means
  Slider,    // from `low` to `high`, captioned `label`, ends `lowLabel` and `highLabel`
  Choice,    // one of `choices`
};

struct HackChoice {
  const char* label;
  int32_t value;
};

struct HackWidget {
  HackControl control;
  int column;  // the settings program shows three columns, 0 to 2
  const char* label;
  const char* lowLabel;
  const char* highLabel;
  int32_t low, high;
  std::span<const HackChoice> choices;
};

struct SettingRow {
  SettingMember member;
  // Registry value below kSettingsRootKey\<subkey>; nullptr: not stored.
  const char* subkey;
  const char* valueName;
  // A stored number above this is read as this.
  int32_t readCeiling;
  DialogRole dialog;
  int control;           // the check box, slider or first radio button
  int otherControl;      // the second radio button of a pair
  // A radio group's buttons, for the numbers 0, 1, 2, ...
  std::span<const int> radios;
  DialogSlider slider;
  // How a stored number shows in the dialog, when not as it is.
  int32_t (*shownAs)(int32_t stored);
  // The option of the player and the X11 program ("--pause-darkness";
  // nullptr: none), what it takes ("S", "0|1", or two words for on|off,
  // such as "lay|fade"), the range of numbers in which each value makes a
  // different show (a number outside is taken as the nearest end, with a
  // warning), and its help text (nullptr: accepted, but not offered).
  const char* playerOption;
  const char* playerValue;
  int32_t playerLow, playerHigh;
  // The numbers the help offers when they are fewer than the option takes
  // (both 0: all of them): the speeds also take numbers below 1, each
  // slower still, since settings kept from earlier versions may hold them,
  // but the slowest of those leave the screen black for minutes.
  int32_t offeredLow, offeredHigh;
  const char* playerHelp;
  HackWidget hack;
};

// In the order SaveSettings writes them.
std::span<const SettingRow> SettingsTable();

// The row's value as a whole number (a flag as 0 or 1) and back.
int32_t SettingValue(const SettingRow& row, const SaverSettings& s);
void SetSettingValue(const SettingRow& row, SaverSettings& s, int32_t value);

}  // namespace kv
