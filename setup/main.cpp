// Entry of the setup program: one window and a message loop; or, started
// elevated by another setup with "/all-users-part TARGET OFFSET", only the
// step that needs administrator rights.
#include <windows.h>
#include <shellapi.h>

#include "setup/SetupForm.h"

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int showCommand) {
  int argc = 0;
  LPWSTR* argv = CommandLineToArgvW(GetCommandLineW(), &argc);
  if (argv && argc >= 2 && _wcsicmp(argv[1], kv::kAllUsersPartSwitch) == 0) {
    const DWORD result = argc == 4 ? kv::RunAllUsersPart(instance, argv[2], argv[3]) : kv::kPartBadCommand;
    LocalFree(argv);
    return static_cast<int>(result);
  }
  if (argv) LocalFree(argv);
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
