// Saver mode: the full-screen window is the main window; the program runs
// its message loop until the window has closed.
#include <windows.h>

#include "saver/run/win32/RunModes.h"
#include "saver/run/win32/SaverWindow.h"

namespace kv {

void RunSaver(uint64_t) {
  // Bringing back the window that had the foreground is the caller's part.
  TScreenSaveForm* form = new TScreenSaveForm(nullptr, true);
  form->Show();
  MSG msg;
  while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
  form->Free();
}

}  // namespace kv
