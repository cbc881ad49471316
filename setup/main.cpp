// Entry of the setup program: one window, a message loop, no arguments.
#include <windows.h>

#include "setup/SetupForm.h"

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int showCommand) {
  kv::TSetupForm form(instance);
  if (!form.Create(showCommand)) return 1;
  MSG msg;
  while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
    // Tab, Enter and the arrow keys move between the controls as in a dialog.
    if (form.Handle() && IsDialogMessageW(form.Handle(), &msg)) continue;
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
  return static_cast<int>(msg.wParam);
}
