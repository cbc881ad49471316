// The saver's full-screen window: a borderless, topmost, black popup over
// the whole screen that runs the show (kv::ShowSequence), hides the cursor
// while it is up, and ends on a key, a click or a burst of mouse movement
// (after the Windows 9x password, where that is on).
//
// Everything happens on the window's thread. Its message loop
// (RunUntilClosed) waits for messages and for a frame timer; each frame runs
// every show step that is due by the clock (kv::StepPacer) into the show's
// picture and copies what changed to the window once. So the show keeps its
// pace whatever the system's timers do, and the screen changes once per
// display frame instead of once per step.
//
// On a palette screen (256 colours) the show draws straight onto the window
// with GDI instead, which selects each picture's palette as it draws; only
// the pacing is the same.
//
// In saver mode it is the program's main window (RunSaver); the
// configuration dialog's Test button shows it modally (ShowSaverModal).
#pragma once

#include <windows.h>

#include <cstdint>
#include <memory>

#include "saver/graphics/Bitmap.h"
#include "saver/run/StepPacer.h"

namespace kv {

class FrameTimer;
class GdiCanvas;
class TTrain;
class MemoryCanvas;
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
  // Runs the thread's messages and the show's frames until the window has
  // closed (true) or a WM_QUIT arrives (false, its exit code in quitCode).
  bool RunUntilClosed(int& quitCode);
  // True once the window has closed.
  bool Closed() const { return closed_; }
  // Stops the show, destroys the window (restoring the cursor and the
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
  // The frame's work when one is due: the due steps, one copy to the window,
  // and in the dark pause the next train made ahead.
  void RunFrameIfDue();
  void RunFrame(Micros now);
  int RunDueSteps(Micros now);
  void Present(const Rect& changed);
  void PrepareAhead();
  // When the loop should wake for the next frame; kNever when no show runs.
  Micros NextWake() const;
  void CaptureScreen();
  void EndShowFromFrame();
  void MouseActivity();
  void MouseTimerTick();
  void SetMouseTimer(bool enabled);
  void RequestExit();
  void StopShow();
  void Close();
  void ReportTrainEnd();

  static constexpr Micros kNever = INT64_MAX;

  HWND window_ = nullptr;
  bool mainWindow_ = false;
  bool closed_ = false;
  bool shown_ = false;           // between FormShow and FormHide
  bool saverStateSet_ = false;   // cursor hidden and screen-saver flag set by FormCreate
  bool passwordCheck_ = false;
  bool eraseBackground_ = false;
  bool stopping_ = true;         // no more frames: the show has ended or is not shown

  // The show draws into picture_ (through pictureCanvas_), or on a palette
  // screen straight onto the window (through gdiCanvas_).
  Bitmap picture_;
  std::unique_ptr<MemoryCanvas> pictureCanvas_;
  std::unique_ptr<GdiCanvas> gdiCanvas_;
  std::unique_ptr<ShowSequence> show_;
  StepPacer pacer_;
  std::unique_ptr<FrameTimer> frameTimer_;
  Micros framePeriod_ = 16667;
  Micros nextFrame_ = 0;
  bool prepareTried_ = false;    // in this dark pause
  std::unique_ptr<TSingleInstance> singleInstance_;

  // Soak log (only when KV_SAVER_LOG names a file): one line per train with
  // its memory and frame figures.
  int trainsFinished_ = 0;
  int lastMode_ = -1;
  uint32_t framesThisTrain_ = 0;
  Micros longestFrame_ = 0;      // of this train: steps and copy
  Micros runStartFrame_ = 0;     // the frame of the run's first step
  Micros prepareTime_ = 0;       // making the next train ahead, in the dark pause
};

// The Test button of the configuration dialog: shows the saver window owned
// by `owner` (disabled meanwhile) with the current kv::Settings(), runs it
// until it closes, then frees it.
void ShowSaverModal(HWND owner);

}  // namespace kv
