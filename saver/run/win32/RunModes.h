// The run modes of the screen-saver program that the show layer runs, one
// entry each (the configuration dialog's is in config/win32/ConfigDialog.h). The main
// routine calls exactly one of them after start-up (command line parsed,
// random generator seeded, settings loaded).
#pragma once

#include <cstdint>

#include "saver/config/Settings.h"

namespace kv {

// The full-screen saver with `settings`; returns when its window has closed.
void RunSaver(const SaverSettings& settings);
// Shows the preview in a child window covering the given window's client
// area until that child is closed or the window goes or is hidden.
void RunPreview(uint32_t parentHandle);
// Hands the password change to the system (Windows 9x).
void RunChangePassword(uint32_t parentHandle);
// Removes settings, uninstall entry and the program file itself.
void RunUninstall();

}  // namespace kv
