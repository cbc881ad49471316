// The X11 program's settings description for XScreenSaver, its manual page
// and its menu entry, written from its own option table (linux/HackOptions.h
// and the settings table), so that none can drift from what the program
// takes.
#pragma once

#include <string>

namespace kv {

// XScreenSaver's settings description (kestrano-vexa.xml): one control per
// setting the table offers, in three columns, and the frame-rate display.
// Raises std::logic_error when a row's control does not fit its setting.
std::string HackSettingsXml();

// The manual page, section 6, in man(7) markup.
std::string HackManPage(const std::string& version);

// The applications menu's entry (kestrano-vexa.desktop): the show full
// screen until a key, a click or a move of the mouse.
std::string HackDesktopEntry();

// The largest picture of a Windows icon file that is stored as PNG (the
// menu entry's icon comes from the saver's own icon). Raises
// std::runtime_error when the file holds none.
std::string PngOfIcon(const std::string& ico);

}  // namespace kv
