// The page's side of the settings table: a setting from the address taken
// or refused with a message in German or English, and the description of
// the settings the page offers, from which the script builds its settings
// panel. Nothing here knows the browser: the same rules hold wherever the
// page's module runs.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "saver/config/Settings.h"

namespace kv::page {

// What the address may hand over: longer names and values are refused
// before they reach the settings (the script checks the same first).
constexpr size_t kLongestName = 64;
constexpr size_t kLongestValue = 64;

// `text` as a message shows it: at most `limit` characters (code points of
// UTF-8, never a part of one), "..." where it was cut, a NUL as U+2400.
std::string Echo(std::string_view text, size_t limit = 40);

enum class SettingResult { Taken = 0, Unknown = 1, Refused = 2 };

// Applies ?name=value (`name` is the player's option without its dashes)
// to `settings`. A refused value leaves the setting at its default, where
// the programs would take the nearest value: on a page the address is
// typed by hand and a typo should be seen. `message` says why, in German
// or English, when the result is not Taken.
SettingResult ApplyAddressSetting(std::string_view name, std::string_view value, bool german,
                                  SaverSettings& settings, std::string& message);

// The settings the page offers, in table order, as JSON for the settings
// panel: [{"name", "kind": "check"|"range"|"choice", "label", "default",
// "value" (in `current`), and "low", "high", "lowLabel", "highLabel" for
// a range or "choices": [{"value", "label"}] for a choice}]. Values are the
// address's texts ("lay", "4"). Settings that mean nothing on a page (the
// monitors, the screen behind the show) are left out.
std::string SettingsDescription(const SaverSettings& current, bool german);

}  // namespace kv::page
