// Display on and off notices for a window (kv::ShowDisplaySetting, Windows 8
// and later; looked up at run time): the window gets WM_POWERBROADCAST with
// PBT_POWERSETTINGCHANGE, at once with the current state and then on every
// change, for as long as the object lives.
#pragma once

#include <windows.h>

#include <optional>

namespace kv {

class DisplayPowerNotice {
 public:
  explicit DisplayPowerNotice(HWND window);
  ~DisplayPowerNotice();
  DisplayPowerNotice(const DisplayPowerNotice&) = delete;
  DisplayPowerNotice& operator=(const DisplayPowerNotice&) = delete;

  // What a WM_POWERBROADCAST says about the show's display: on (true), off
  // (false), or nothing about it.
  static std::optional<bool> DisplayOn(WPARAM wParam, LPARAM lParam);

 private:
  HANDLE registration_ = nullptr;
};

}  // namespace kv
