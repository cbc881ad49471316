// A text label that behaves like a link: drawn blue and underlined with the
// hand cursor, ActiveColor (red) while the mouse is over it, and on a click
// the shell's "open" verb on its address (browser, mail program, FTP client).
// Used by the screen saver's information page and by the setup window.
//
// The label is an ordinary STATIC control that this class subclasses: either
// one it creates, or one that a dialog template already made (Attach). The
// object belongs to its control and is deleted when the control is
// destroyed, so callers keep the pointer only while the window lives.
#pragma once

#include <windows.h>

#include <functional>
#include <string>

#include "common/UrlAddress.h"

namespace kv {

class TRUrllabel {
 public:
  using NotifyEvent = std::function<void(TRUrllabel& sender)>;

  // A new label as a child of `parent`, placed in parent client pixels.
  static TRUrllabel* Create(HWND parent, int id, const std::wstring& caption, const RECT& bounds);
  // Takes over an existing STATIC control (for instance from a dialog
  // template). Returns the label already attached, if any.
  static TRUrllabel* Attach(HWND control);
  // The label attached to `control`, or nullptr.
  static TRUrllabel* FromWindow(HWND control);

  HWND Handle() const { return hwnd_; }

  NotifyEvent OnMouseEnter;
  NotifyEvent OnMouseLeave;
  bool DetectMouse = true;        // whether the colour follows the mouse
  COLORREF ActiveColor = RGB(255, 0, 0);

  TUrlType UrlType() const { return target_.UrlType; }
  void SetUrlType(TUrlType type) { target_.UrlType = type; }
  const std::wstring& URL() const { return target_.URL; }
  void SetURL(const std::wstring& url);
  const std::wstring& CustomUrlType() const { return target_.CustomUrlType; }
  void SetCustomUrlType(const std::wstring& prefix) { target_.CustomUrlType = prefix; }
  const std::wstring& MailSubject() const { return target_.MailSubject(); }
  // Accepted only for a mail label; otherwise the user is told "Must be only
  // on MAIL type" in a plain message box and the previous subject stays.
  void SetMailSubject(const std::wstring& subject);

  // The text colour now in use (blue, or ActiveColor while hovered).
  COLORREF FontColor() const { return fontColor_; }
  void SetFontColor(COLORREF color);

  // The address a click hands to the shell.
  std::wstring Address() const { return target_.Address(); }
  // What a click does: "open" on the address through the shell, owned by the
  // desktop window. The shell's answer is not examined.
  void Click();

 private:
  explicit TRUrllabel(HWND hwnd);
  ~TRUrllabel();
  static LRESULT CALLBACK WndProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp);
  LRESULT Handle(UINT msg, WPARAM wp, LPARAM lp);
  void Paint(HDC dc);
  void RebuildFont();
  void MouseEntered();
  void MouseLeft();

  HWND hwnd_;
  WNDPROC previousProc_ = nullptr;
  HFONT underlinedFont_ = nullptr;
  COLORREF fontColor_ = RGB(0, 0, 255);
  bool mouseInside_ = false;
  bool pressed_ = false;
  UrlTarget target_;
};

}  // namespace kv
