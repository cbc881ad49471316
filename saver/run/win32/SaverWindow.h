// The saver's full-screen window: a borderless, topmost, black popup over
// the whole virtual screen (every monitor) that runs the shows of a
// kv::ShowSession (by default each monitor its own show), hides the cursor
// while it is up, and ends as kv::ExitRules decide: on a key, a click, a
// burst of mouse movement or the loss of the activation (after the Windows
// 9x password, where that is on).
//
// Everything happens on the window's thread. Its message loop
// (RunUntilClosed) waits for messages and for the time the session asks for
// (kv::FrameTimer); each wake-up lets the session run every show step that
// is due by the clock and copy what changed to the window once, each show
// pixel enlarged to its pixel size. So the show keeps its pace whatever the
// system's timers do, and the screen changes once per display frame instead
// of once per step.
//
// On a palette screen (256 colours) the window realises a halftone palette
// as a background palette and GDI maps the pictures' colours into it; it
// never takes over the system palette.
//
// It lays its shows out afresh when the screen changes, and draws nothing
// while the display is off.
//
// In saver mode it is the program's main window (RunSaver); the
// configuration dialog's Test button shows it modally (ShowSaverModal).
#pragma once

#include <windows.h>

#include <memory>

#include "common/win32/Gdi.h"
#include "saver/base/Bitmap.h"
#include "saver/config/Settings.h"
#include "saver/graphics/win32/EnlargedCopy.h"
#include "saver/run/ExitRules.h"
#include "saver/run/ShowSession.h"

namespace kv {

class DisplayPowerNotice;
class FrameTimer;
class SoakLog;
class TSingleInstance;
struct DisplayTiming;

class TScreenSaveForm {
 public:
  // Creates the window (not yet shown) over the whole screen for a show of
  // `settings`. Without a modal owner it is the program's main window
  // (destroying it ends the thread's message loop); with one it is owned by
  // it and keeps it disabled while it is up.
  TScreenSaveForm(const SaverSettings& settings, HWND modalOwner);
  // Stops the show, enables the modal owner again and destroys the window
  // (restoring the cursor and the screen-saver flag if it is still up).
  ~TScreenSaveForm();
  TScreenSaveForm(const TScreenSaveForm&) = delete;
  TScreenSaveForm& operator=(const TScreenSaveForm&) = delete;

  HWND Handle() const { return window_; }
  // Starts the show and brings the window up.
  void Show();
  // Runs the thread's messages and the show's frames until the window has
  // closed (true) or a WM_QUIT arrives (false, its exit code in quitCode).
  bool RunUntilClosed(int& quitCode);
  // True once the window has closed.
  bool Closed() const { return closed_; }

 private:
  class WindowFrames;

  static LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam);

  void FormCreate();
  void FormShow();
  void FormPaint();
  void FormHide();
  // The session's work when its wake-up time has come: the due steps, one
  // copy to the window, a train made ahead in the dark pause.
  void RunFrameIfDue();
  // When the loop should wake for the next frame; kNever when no show runs.
  Micros NextWake() const;
  // The monitors and the display as they are now.
  ShowScreen ScreenNow(const DisplayTiming& timing) const;
  void EndShowFromFrame();
  // Does what the exit rules decided.
  void Follow(ExitAction action);
  void AskPassword();
  // Lost the activation to `activated` (when known) of thread `thread`.
  void Deactivated(HWND activated, DWORD thread);
  // The exit rules measure mouse moves from where the mouse is now.
  void PlaceMouse();
  // Before the window goes: the activation then passes to the owner rather
  // than to some other program's window (Raymond Chen, "The correct order
  // for disabling and enabling windows").
  void EnableModalOwner();
  // The screen changed: the window covers it again, the shows go on or
  // start afresh as the session's rule says.
  void RebuildForScreen();
  void DisplayPowerChanged(bool on);
  void StopShow();
  void Close();

  static constexpr Micros kNever = FrameDriver::kNever;

  SaverSettings settings_;
  ExitRules exitRules_;
  HWND window_ = nullptr;
  HWND disabledOwner_ = nullptr;  // the modal owner while this window keeps it disabled
  bool mainWindow_ = false;
  bool closed_ = false;
  bool shown_ = false;          // between FormShow and FormHide
  bool saverStateSet_ = false;  // cursor hidden and screen-saver flag set by FormCreate
  bool stopping_ = true;        // no more frames: the show has ended or is not shown
  bool displayOff_ = false;

  std::unique_ptr<ShowSession> session_;
  Rect virtualScreen_;     // where the window's client area lies
  ScopedPalette palette_;  // palette screens only
  EnlargedCopy copy_;
  std::unique_ptr<FrameTimer> frameTimer_;
  std::unique_ptr<TSingleInstance> singleInstance_;
  std::unique_ptr<DisplayPowerNotice> powerNotice_;
  std::unique_ptr<SoakLog> soakLog_;  // only when KV_SAVER_LOG names a file
};

// The Test button of the configuration dialog: shows the saver window with
// the dialog's `settings` (saved or not), owned by `owner` (disabled
// meanwhile), until it closes.
void ShowSaverModal(HWND owner, const SaverSettings& settings);

}  // namespace kv
