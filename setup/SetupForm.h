// TSetupForm: the setup program's only window. Start writes the embedded
// screen saver for all users (the system directory and HKLM, through an
// elevated copy of setup when this one has no administrator rights) or for
// this user only (the user's own programs folder, HKCU and a Start-menu
// entry), or, after a failure, where the user says; registers its uninstall
// entry and hands it to the shell's "install" verb; Info shows the read-me;
// closing removes the read-me copy.
//
// Every text comes from the string table: German at id n, English at
// id n + 10, chosen by the user's default language.
#pragma once

#include <windows.h>

#include <cstdint>
#include <optional>
#include <string>

#include "saver/config/InstallPlan.h"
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
  kIdScopeAllUsers,
  kIdScopeThisUser,
  kIdScopeNote,
};

// The command-line switch of the elevated copy: "/all-users-part TARGET
// OFFSET" writes the saver to TARGET and the uninstall entry under HKLM
// (named in the language of OFFSET, 0 or 10), shows nothing and ends with
// one of these codes.
extern const wchar_t kAllUsersPartSwitch[];
enum AllUsersPartResult : DWORD {
  kPartDone = 0x4B530000,
  kPartWriteFailed = 0x4B531000,  // | the error's low 12 bits
  kPartEntryFailed = 0x4B532000,  // | the error's low 12 bits
  kPartBadCommand = 0x4B533000,
};
DWORD RunAllUsersPart(HINSTANCE instance, const std::wstring& target, const std::wstring& languageOffset);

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
  bool AskForTarget();
  // Asks until the chosen target is one its uninstall can reach, or the
  // user cancels.
  bool AskForReachableTarget();
  InstallScope Scope() const;
  void ShowScopeNote();
  // Writes the saver and its entry in this process; false when the file
  // could not be written (the entry's failure is raised).
  bool WriteHere(const InstallPlan& plan);
  // The same through an elevated copy; false when the file could not be
  // written, and nothing at all (the user has been told) when the step did
  // not run or the entry failed.
  std::optional<bool> WriteElevated();
  void CreateStartMenuEntry();

  HINSTANCE instance_;
  HWND hwnd_ = nullptr;
  HWND focusBeforeDeactivation_ = nullptr;  // given back when the window is active again
  int dpi_ = 96;
  HFONT font_ = nullptr;
  HFONT titleFont_ = nullptr;
  HFONT narrowFont_ = nullptr;  // for a fixed line too long for its room
  HBITMAP titel_ = nullptr;

  uint8_t LanguageOffset = 0;
  InstallMachine machine_;
  InstallFolders folders_;
  std::wstring TargetPath;
  TResourceExport ResourceExportProgram;
  TResourceExport ResourceExportReadme;
};

}  // namespace kv
