#include "common/win32/RUrllabel.h"

#include <shellapi.h>

namespace kv {
namespace {
const wchar_t kLabelProperty[] = L"KV.RUrllabel";
const COLORREF kLinkBlue = RGB(0, 0, 255);
}  // namespace

TRUrllabel::TRUrllabel(HWND hwnd) : hwnd_(hwnd) {
  SetPropW(hwnd_, kLabelProperty, this);
  previousProc_ = reinterpret_cast<WNDPROC>(
      SetWindowLongPtrW(hwnd_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&TRUrllabel::WndProc)));
  RebuildFont();
  InvalidateRect(hwnd_, nullptr, TRUE);
}

TRUrllabel::~TRUrllabel() {
  if (underlinedFont_) DeleteObject(underlinedFont_);
}

TRUrllabel* TRUrllabel::Create(HWND parent, int id, const std::wstring& caption, const RECT& bounds) {
  HWND hwnd = CreateWindowExW(0, L"STATIC", caption.c_str(), WS_CHILD | WS_VISIBLE | SS_LEFT | SS_NOTIFY,
                              bounds.left, bounds.top, bounds.right - bounds.left, bounds.bottom - bounds.top,
                              parent, reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)),
                              reinterpret_cast<HINSTANCE>(GetWindowLongPtrW(parent, GWLP_HINSTANCE)), nullptr);
  if (!hwnd) return nullptr;
  SendMessageW(hwnd, WM_SETFONT, SendMessageW(parent, WM_GETFONT, 0, 0), FALSE);
  return Attach(hwnd);
}

TRUrllabel* TRUrllabel::Attach(HWND control) {
  if (!control) return nullptr;
  if (TRUrllabel* existing = FromWindow(control)) return existing;
  return new TRUrllabel(control);
}

TRUrllabel* TRUrllabel::FromWindow(HWND control) {
  return control ? static_cast<TRUrllabel*>(GetPropW(control, kLabelProperty)) : nullptr;
}

void TRUrllabel::SetURL(const std::wstring& url) {
  if (url != target_.URL) target_.URL = url;
}

void TRUrllabel::SetMailSubject(const std::wstring& subject) {
  if (!target_.SetMailSubject(subject)) MessageBoxW(nullptr, kMailSubjectOnlyForMail, L"", MB_OK);
}

void TRUrllabel::SetFontColor(COLORREF color) {
  if (color == fontColor_) return;
  fontColor_ = color;
  InvalidateRect(hwnd_, nullptr, TRUE);
}

void TRUrllabel::Click() {
  std::wstring address = Address();
  ShellExecuteW(GetDesktopWindow(), L"open", address.c_str(), nullptr, nullptr, SW_SHOWNORMAL);
}

void TRUrllabel::RebuildFont() {
  if (underlinedFont_) DeleteObject(underlinedFont_);
  underlinedFont_ = nullptr;
  HFONT base = reinterpret_cast<HFONT>(CallWindowProcW(previousProc_, hwnd_, WM_GETFONT, 0, 0));
  if (!base) base = static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
  LOGFONTW lf{};
  if (GetObjectW(base, sizeof lf, &lf) == sizeof lf) {
    lf.lfUnderline = TRUE;
    underlinedFont_ = CreateFontIndirectW(&lf);
  }
}

void TRUrllabel::MouseEntered() {
  mouseInside_ = true;
  TRACKMOUSEEVENT tme{sizeof tme, TME_LEAVE, hwnd_, 0};
  TrackMouseEvent(&tme);
  if (DetectMouse) SetFontColor(ActiveColor);
  if (OnMouseEnter) OnMouseEnter(*this);
}

void TRUrllabel::MouseLeft() {
  mouseInside_ = false;
  // Blue after leaving, whatever colour the label had before.
  if (DetectMouse) SetFontColor(kLinkBlue);
  if (OnMouseLeave) OnMouseLeave(*this);
}

void TRUrllabel::Paint(HDC dc) {
  RECT rc;
  GetClientRect(hwnd_, &rc);
  // The parent chooses the background, as for any static control.
  HWND parent = GetParent(hwnd_);
  HBRUSH background = reinterpret_cast<HBRUSH>(
      SendMessageW(parent, WM_CTLCOLORSTATIC, reinterpret_cast<WPARAM>(dc), reinterpret_cast<LPARAM>(hwnd_)));
  FillRect(dc, &rc, background ? background : GetSysColorBrush(COLOR_BTNFACE));

  int length = GetWindowTextLengthW(hwnd_);
  std::wstring text(length + 1, L'\0');
  GetWindowTextW(hwnd_, text.data(), length + 1);
  text.resize(length);

  LONG style = GetWindowLongW(hwnd_, GWL_STYLE);
  UINT format = 0;
  switch (style & SS_TYPEMASK) {
    case SS_CENTER: format = DT_CENTER | DT_WORDBREAK; break;
    case SS_RIGHT: format = DT_RIGHT | DT_WORDBREAK; break;
    case SS_LEFTNOWORDWRAP:
    case SS_SIMPLE: format = DT_LEFT | DT_SINGLELINE; break;
    default: format = DT_LEFT | DT_WORDBREAK; break;
  }
  if (style & SS_NOPREFIX) format |= DT_NOPREFIX;

  HGDIOBJ oldFont = SelectObject(dc, underlinedFont_ ? underlinedFont_ : GetStockObject(DEFAULT_GUI_FONT));
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, IsWindowEnabled(hwnd_) ? fontColor_ : GetSysColor(COLOR_GRAYTEXT));
  DrawTextW(dc, text.c_str(), length, &rc, format);
  SelectObject(dc, oldFont);
}

LRESULT CALLBACK TRUrllabel::WndProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  TRUrllabel* self = FromWindow(hwnd);
  if (!self) return DefWindowProcW(hwnd, msg, wp, lp);
  return self->Handle(msg, wp, lp);
}

LRESULT TRUrllabel::Handle(UINT msg, WPARAM wp, LPARAM lp) {
  switch (msg) {
    case WM_NCHITTEST:
      // A plain static is transparent to the mouse; a link must not be.
      return HTCLIENT;
    case WM_SETCURSOR:
      SetCursor(LoadCursorW(nullptr, IDC_HAND));
      return TRUE;
    case WM_MOUSEMOVE:
      if (!mouseInside_) MouseEntered();
      return 0;
    case WM_MOUSELEAVE:
      if (mouseInside_) MouseLeft();
      return 0;
    case WM_LBUTTONDOWN:
      pressed_ = true;
      SetCapture(hwnd_);
      return 0;
    case WM_LBUTTONUP: {
      bool wasPressed = pressed_;
      pressed_ = false;
      if (GetCapture() == hwnd_) ReleaseCapture();
      POINT pt{static_cast<short>(LOWORD(lp)), static_cast<short>(HIWORD(lp))};
      RECT rc;
      GetClientRect(hwnd_, &rc);
      if (wasPressed && PtInRect(&rc, pt)) Click();
      return 0;
    }
    case WM_CAPTURECHANGED:
      pressed_ = false;
      return 0;
    case WM_PAINT: {
      PAINTSTRUCT ps;
      HDC dc = BeginPaint(hwnd_, &ps);
      Paint(dc);
      EndPaint(hwnd_, &ps);
      return 0;
    }
    case WM_PRINTCLIENT:
      Paint(reinterpret_cast<HDC>(wp));
      return 0;
    case WM_ERASEBKGND:
      return 1;  // painted whole in WM_PAINT
    case WM_SETFONT: {
      LRESULT r = CallWindowProcW(previousProc_, hwnd_, WM_SETFONT, wp, lp);
      RebuildFont();
      InvalidateRect(hwnd_, nullptr, TRUE);
      return r;
    }
    case WM_SETTEXT: {
      LRESULT r = CallWindowProcW(previousProc_, hwnd_, msg, wp, lp);
      InvalidateRect(hwnd_, nullptr, TRUE);
      return r;
    }
    case WM_ENABLE:
      InvalidateRect(hwnd_, nullptr, TRUE);
      break;
    case WM_NCDESTROY: {
      WNDPROC previous = previousProc_;
      HWND hwnd = hwnd_;
      SetWindowLongPtrW(hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(previous));
      RemovePropW(hwnd, kLabelProperty);
      delete this;
      return CallWindowProcW(previous, hwnd, WM_NCDESTROY, wp, lp);
    }
    default:
      break;
  }
  return CallWindowProcW(previousProc_, hwnd_, msg, wp, lp);
}

}  // namespace kv
