// The configuration dialog (TConfigDlg): the settings window the control
// panel's Settings button and the /c command line open.
#pragma once

#include <windows.h>

#include <cstdint>

#include "saver/config/Settings.h"

namespace kv {

// Shows the running show for the Test button: the saver window owned by
// `owner` with the dialog's `settings`, saved or not, until it closes. It
// comes from the show above this layer, so the entry point hands it in.
using TestShow = void (*)(HWND owner, const SaverSettings& settings);

// The main monitor and the largest "Pixel Size" it shows as asked (the
// screen layout's rule lies above this layer, so the entry point works it
// out). A width of 0: unknown, and the dialog says nothing about it.
struct MainMonitorPixelSizes {
  int width = 0;
  int height = 0;
  int largest = 4;
};

// Runs the dialog until it closes. owner: the window that had the
// foreground (0: none), disabled while the dialog is up. settings: what the
// dialog shows first; OK saves what it shows then. testShow: what the Test
// button runs (nullptr: nothing). mainMonitor: shown on the Monitors page
// beside the pixel sizes.
void RunConfigDialog(uint64_t startForegroundWindow, const SaverSettings& settings, TestShow testShow,
                     const MainMonitorPixelSizes& mainMonitor);

}  // namespace kv
