// The saver's full-screen window: a borderless, topmost, black popup over
// the whole screen that runs the show (kv::ShowSequence) on a multimedia
// timer, hides the cursor while it is up, and ends on a key, a click or a
// burst of mouse movement (after the Windows 9x password, where that is on).
//
// In saver mode it is the program's main window (RunSaver); the
// configuration dialog's Test button shows it modally (ShowSaverModal).
#pragma once

#include <windows.h>

#include <cstdint>
#include <memory>
#include <mutex>

#include "saver/run/win32/MMTimer.h"

namespace kv {

class GdiCanvas;
class ShowSequence;
class TSingleInstance;

// How many more mouse events are tolerated before the saver ends; refilled
// to 4 when a second passes without one.
extern int32_t MouseGrace;

class TScreenSaveForm {
 public:
  // Creates the window (not yet shown) over the whole screen, owned by
  // `owner` (none in saver mode), with the current kv::Settings().
  // mainWindow: destroying it ends the thread's message loop.
  TScreenSaveForm(HWND owner, bool mainWindow);
  TScreenSaveForm(const TScreenSaveForm&) = delete;
  TScreenSaveForm& operator=(const TScreenSaveForm&) = delete;

  HWND Handle() const { return window_; }
  // Starts the show and brings the window up.
  void Show();
  // True once the window has closed.
  bool Closed() const { return closed_; }
  // Stops the timer, destroys the window (restoring the cursor and the
  // screen-saver flag if it is still up) and deletes the object.
  void Free();

 private:
  ~TScreenSaveForm();
  static LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam);

  void FormCreate();
  void FormShow();
  void FormPaint();
  void FormHide();
  void TimerTick(TMMTimer& sender);
  void MouseActivity();
  void MouseTimerTick();
  void SetMouseTimer(bool enabled);
  void RequestExit();
  void StopShow();
  void StopTicks();
  void Close();
  void ReportTrainEnd();

  HWND window_ = nullptr;
  bool mainWindow_ = false;
  bool closed_ = false;
  bool shown_ = false;           // between FormShow and FormHide
  bool saverStateSet_ = false;   // cursor hidden and screen-saver flag set by FormCreate
  bool passwordCheck_ = false;
  bool eraseBackground_ = false;

  // Threads: the show's ticks run on the multimedia timer's thread, every
  // other handler on the window's thread. showLock_ keeps them apart: a tick
  // holds it for the whole of its work (device context taken and released
  // inside), and each window-thread handler that touches the show, the
  // canvas or the window's pixels (paint, erase, show, hide, stop) holds it
  // too; it is recursive because BeginPaint sends WM_ERASEBKGND into a
  // handler that already holds it. Neither side ever waits for the other
  // while holding it: a tick never sends a message to the window (it posts
  // kShowEnded to close), and the window thread stops the timer and waits
  // for an in-flight tick only outside the lock (StopTicks), after setting
  // stopping_ under it, so a late tick returns at once.
  std::recursive_mutex showLock_;
  bool stopping_ = false;
  std::unique_ptr<GdiCanvas> canvas_;
  std::unique_ptr<ShowSequence> show_;
  TMMTimer timer_;
  std::unique_ptr<TSingleInstance> singleInstance_;

  // Soak log (only when KV_SAVER_LOG names a file): one line per train.
  int trainsFinished_ = 0;
  int lastMode_ = -1;
};

// The Test button of the configuration dialog: shows the saver window owned
// by `owner` (disabled meanwhile) with the current kv::Settings(), runs it
// until it closes, then frees it.
void ShowSaverModal(HWND owner);

}  // namespace kv
