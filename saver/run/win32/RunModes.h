// The run modes of the screen-saver program, one entry each. The main
// routine calls exactly one of them after start-up (command line parsed,
// random generator seeded, settings loaded).
#pragma once

#include <cstdint>

namespace kv {

// Configuration dialog; owner is the window that had the foreground (0: none).
void RunConfigDialog(uint64_t startForegroundWindow);
// The full-screen saver; returns when its window has closed.
void RunSaver(uint64_t startForegroundWindow);
// Draws into the Display control panel's preview window until it is hidden.
void RunPreview(uint32_t parentHandle);
// Hands the password change to the system (Windows 9x).
void RunChangePassword(uint32_t parentHandle);
// Removes settings, uninstall entry and the program file itself.
void RunUninstall();

}  // namespace kv
