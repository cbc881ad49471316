// The configuration dialog (TConfigDlg): the settings window the control
// panel's Settings button and the /c command line open.
#pragma once

#include <windows.h>

#include <cstdint>

namespace kv {

// Shows the running show for the Test button: the saver window owned by
// `owner` with the current kv::Settings(), until it closes. It comes from
// the show above this layer, so the entry point hands it in.
using TestShow = void (*)(HWND owner);

// The main monitor and the largest "Pixel Size" it shows as asked (the
// screen layout's rule lies above this layer, so the entry point works it
// out). A width of 0: unknown, and the dialog says nothing about it.
struct MainMonitorPixelSizes {
  int width = 0;
  int height = 0;
  int largest = 4;
};

// Runs the dialog until it closes. owner: the window that had the
// foreground (0: none), disabled while the dialog is up. testShow: what the
// Test button runs (nullptr: the button stores the settings shown and does
// nothing else). mainMonitor: shown on the Monitors page beside the pixel
// sizes.
void RunConfigDialog(uint64_t startForegroundWindow, TestShow testShow, const MainMonitorPixelSizes& mainMonitor);

}  // namespace kv
