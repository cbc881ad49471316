// TSetupForm: the setup program's only window. Start writes the embedded
// screen saver into the system directory (or, after a failure, where the
// user says), registers its uninstall entry and hands it to the shell's
// "install" verb; Info shows the read-me; closing removes the read-me copy.
//
// Every text comes from the string table: German at id n, English at
// id n + 10, chosen by the user's default language.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>

#include "setup/ResourceExport.h"

namespace kv {

// Control ids, also used by the tests to find the controls.
enum SetupControlId {
  kIdTitel = 100,
  kIdGroupBox1,
  kIdImage1,
  kIdDescription,
  kIdStaticText3,
  kIdUrl3,
  kIdWrittenBy,
  kIdStaticText7,
  kIdUrl1,
  kIdUrl2,
  kIdRechte,
  kIdInfo,
  kIdProgressBar,
  kIdStart,
  kIdEnd,
};

extern const wchar_t kSetupWindowClass[];

class TSetupForm {
 public:
  explicit TSetupForm(HINSTANCE instance);
  ~TSetupForm();

  // Creates and shows the window; false when it cannot be created.
  bool Create(int showCommand);
  HWND Handle() const { return hwnd_; }

 private:
  static LRESULT CALLBACK WindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
  LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam);

  void FormCreate();
  void FormClose();
  void btStartClick();
  void btInfoClick();
  void btEndClick();

  // The string of id + LanguageOffset.
  std::wstring Text(UINT id) const;
  int Scale(int pixels) const;
  HWND AddControl(const wchar_t* windowClass, const wchar_t* text, DWORD style, int id, int left, int top,
                  int width, int height, HFONT font);
  void SetProgress(int position);
  // Path of the temporary read-me copy.
  std::wstring ReadmeCopyPath() const;
  // Shows a failure that nothing else reports, the way an uncaught error is
  // shown to the user.
  void ShowError(const std::string& text);
  void WriteUninstallEntry();
  bool AskForTarget();

  HINSTANCE instance_;
  HWND hwnd_ = nullptr;
  HWND focusBeforeDeactivation_ = nullptr;  // given back when the window is active again
  int dpi_ = 96;
  HFONT font_ = nullptr;
  HFONT titleFont_ = nullptr;
  HFONT narrowFont_ = nullptr;  // for a fixed line too long for its room
  HBITMAP titel_ = nullptr;

  uint8_t LanguageOffset = 0;
  std::wstring TargetPath;
  TResourceExport ResourceExportProgram;
  TResourceExport ResourceExportReadme;
};

}  // namespace kv
