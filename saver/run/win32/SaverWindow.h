// The saver's full-screen window: a borderless, topmost, black popup over
// the whole virtual screen (every monitor) that runs the shows of the screen
// layout (kv::Stage: by default each monitor its own show), hides the cursor
// while it is up, and ends on a key, a click or a burst of mouse movement
// anywhere (after the Windows 9x password, where that is on).
//
// Everything happens on the window's thread. Its message loop
// (RunUntilClosed) waits for messages and for the time the frame driver
// asks for (by the wait's own timeout while the system clock ticks every
// millisecond, else by a frame timer); each wake-up lets the driver run every show
// step that is due by the clock into the shows' pictures and copy what
// changed to the window once, each show pixel enlarged to its pixel size.
// So the show keeps its pace whatever the system's timers do, and the
// screen changes once per display frame instead of once per step.
//
// On a palette screen (256 colours) the window realises a halftone palette
// as a background palette and GDI maps the pictures' colours into it; it
// never takes over the system palette.
//
// Like Windows' own default screen-saver procedure it also ends when it loses
// the activation (not to its own password dialog, nor to a second copy that
// is about to end itself). It lays its shows out afresh when the screen
// changes, draws nothing while the display is off, and counts a mouse move
// only when the mouse really moved.
//
// In saver mode it is the program's main window (RunSaver); the
// configuration dialog's Test button shows it modally (ShowSaverModal).
#pragma once

#include <windows.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "saver/base/Bitmap.h"
#include "saver/run/ShowSession.h"
#include "saver/run/StepPacer.h"

namespace kv {

class FrameTimer;
struct DisplayTiming;
class TTrain;
class TSingleInstance;

// How many mouse events in a burst are tolerated before the saver ends.
constexpr int32_t kMouseAllowance = 4;

// How many more mouse events are tolerated before the saver ends; refilled
// to kMouseAllowance when a second passes without one.
extern int32_t MouseGrace;

class TScreenSaveForm : private FrameObserver, private DesktopSource {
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
  // The frame driver's work when its wake-up time has come: the due steps,
  // one copy to the window, a train made ahead in the dark pause.
  void RunFrameIfDue();
  void PaintAll(HDC dc);
  void CopyShow(HDC dc, const Bitmap& picture, const Rect& part, const Rect& destination, int factor);
  // When the loop should wake for the next frame; kNever when no show runs.
  Micros NextWake() const;
  // The monitors and the display as they are now.
  ShowScreen ScreenNow(const DisplayTiming& timing) const;
  // The screen as it is before the window covers it.
  void ReadDesktop(const std::function<void(const DesktopPixels&)>& seed) override;
  // The soak log's figures: the time the trains made ahead took.
  void PreparationBegins(size_t show) override;
  void PreparationEnds(size_t show) override;
  void EndShowFromFrame();
  void MouseActivity();
  void MouseTimerTick();
  void SetMouseTimer(bool enabled);
  void RequestExit();
  // Lost the activation to `activated` (when known) of thread `thread`.
  void Deactivated(HWND activated, DWORD thread);
  // A WM_MOUSEMOVE to `point` (client coordinates): true when it counts.
  bool MouseMoved(POINT point);
  // The screen changed: the window covers it again with a new layout.
  void RebuildForScreen();
  void DisplayPowerChanged(bool on);
  void StopShow();
  void Close();
  void ReportTrainEnd();

  class WindowFrames;
  static constexpr Micros kNever = FrameDriver::kNever;

  HWND window_ = nullptr;
  bool mainWindow_ = false;
  bool closed_ = false;
  bool shown_ = false;           // between FormShow and FormHide
  bool saverStateSet_ = false;   // cursor hidden and screen-saver flag set by FormCreate
  bool passwordCheck_ = false;
  bool stopping_ = true;         // no more frames: the show has ended or is not shown

  std::unique_ptr<ShowSession> session_;
  Rect virtualScreen_;           // where the window's client area lies
  HPALETTE palette_ = nullptr;   // palette screens only
  std::vector<uint32_t> enlarged_;  // a changed part enlarged, for a pixel size above 1
  std::unique_ptr<FrameTimer> frameTimer_;
  std::vector<const TTrain*> trainsBefore_;
  std::unique_ptr<TSingleInstance> singleInstance_;
  bool passwordDialogUp_ = false;
  POINT mouseAnchor_ = {};        // where the last counted mouse move was
  HANDLE powerNotify_ = nullptr;  // display on/off notifications
  bool displayOff_ = false;

  // Soak log (only when KV_SAVER_LOG names a file): one line per train with
  // its memory and frame figures.
  int trainsFinished_ = 0;
  long stepsCounted_ = 0;        // the session's counts at the last frame
  long trainsCounted_ = 0;
  uint32_t framesThisTrain_ = 0;
  Micros longestFrame_ = 0;      // of this train: steps and copy
  uint64_t copiedPixels_ = 0;    // of this train: screen pixels copied to the window
  uint64_t largestCopy_ = 0;     // of this train: the most screen pixels one frame copied
  Micros runStartFrame_ = 0;     // the frame of the run's first step
  Micros prepareTime_ = 0;       // making the next train ahead, in the dark pause
  Micros prepareStart_ = 0;
};

// The Test button of the configuration dialog: shows the saver window owned
// by `owner` (disabled meanwhile) with the current kv::Settings(), runs it
// until it closes, then frees it.
void ShowSaverModal(HWND owner);

}  // namespace kv
