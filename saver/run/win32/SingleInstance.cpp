#include "saver/run/win32/SingleInstance.h"

#include <mmsystem.h>

#include "saver/run/win32/Application.h"

namespace kv {
namespace {

constexpr wchar_t kUtilityClass[] = L"KestranoSingleInstance";

// wParam of the broadcast.
constexpr WPARAM kCopyStarted = 0;
constexpr WPARAM kCopyRunning = 1;

void RegisterUtilityClass() {
  static bool registered = false;
  if (registered) return;
  WNDCLASSW wc = {};
  wc.lpfnWndProc = DefWindowProcW;  // replaced per window once it knows its guard
  wc.hInstance = GetModuleHandleW(nullptr);
  wc.lpszClassName = kUtilityClass;
  RegisterClassW(&wc);
  registered = true;
}

}  // namespace

std::wstring TSingleInstance::MessageName(const std::wstring& applicationName) {
  return applicationName + L"-it_SingleInstMsg";
}

TSingleInstance::TSingleInstance(HWND owner) {
  if (owner == nullptr || !IsWindow(owner)) throw EWrongOwner();
  if (ApplicationName().empty()) throw EAppNameNotSet();

  RegisterUtilityClass();
  // Top-level (no parent, not HWND_MESSAGE) and never shown: it must hear
  // broadcasts, which reach top-level windows only.
  window_ = CreateWindowExW(WS_EX_TOOLWINDOW, kUtilityClass, L"", WS_POPUP, 0, 0, 0, 0, nullptr, nullptr,
                            GetModuleHandleW(nullptr), nullptr);
  if (window_ == nullptr) throw std::runtime_error("cannot create the single-instance window");
  SetWindowLongPtrW(window_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
  SetWindowLongPtrW(window_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&TSingleInstance::WindowProc));

  message_ = RegisterWindowMessageW(MessageName(ApplicationName()).c_str());
  startStamp_ = timeGetTime();
  PostMessageW(HWND_BROADCAST, message_, kCopyStarted, static_cast<LPARAM>(startStamp_));
}

TSingleInstance::~TSingleInstance() {
  if (window_) {
    SetWindowLongPtrW(window_, GWLP_USERDATA, 0);
    DestroyWindow(window_);
  }
}

LRESULT CALLBACK TSingleInstance::WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  auto* self = reinterpret_cast<TSingleInstance*>(GetWindowLongPtrW(window, GWLP_USERDATA));
  if (self) return self->HandleMessage(message, wParam, lParam);
  return DefWindowProcW(window, message, wParam, lParam);
}

LRESULT TSingleInstance::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == message_ && message_ != 0) {
    // The stamp is a DWORD; compare it as one whatever width LPARAM has.
    if (static_cast<DWORD>(lParam) == startStamp_) return 0;  // our own broadcast
    if (wParam == kCopyRunning) {
      // Another copy was here first: this one goes.
      endedByOtherCopy_ = true;
      PostQuitMessage(0);
    } else {
      newcomerHeard_ = true;
      newcomerTick_ = GetTickCount();
      PostMessageW(HWND_BROADCAST, message_, kCopyRunning, static_cast<LPARAM>(startStamp_));
    }
    return 0;
  }
  return DefWindowProcW(window_, message, wParam, lParam);
}

}  // namespace kv
