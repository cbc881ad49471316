// The X11 program's settings description for XScreenSaver and its manual
// page, both written from its own option table (linux/HackOptions.h and the
// settings table), so that neither can drift from what the program takes.
#pragma once

#include <string>

namespace kv {

// XScreenSaver's settings description (kestrano-vexa.xml): one control per
// setting the table offers, in three columns, and the frame-rate display.
// Raises std::logic_error when a row's control does not fit its setting.
std::string HackSettingsXml();

// The manual page, section 6, in man(7) markup.
std::string HackManPage(const std::string& version);

}  // namespace kv
