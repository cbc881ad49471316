// Saver mode: the full-screen window is the main window; the program runs
// the window's message loop until the window has closed.
#include <windows.h>

#include "saver/run/win32/RunModes.h"
#include "saver/run/win32/SaverWindow.h"

namespace kv {

void RunSaver(const SaverSettings& settings) {
  // Bringing back the window that had the foreground is the caller's part.
  TScreenSaveForm form(settings, nullptr);
  form.Show();
  int quitCode = 0;
  form.RunUntilClosed(quitCode);
}

}  // namespace kv
