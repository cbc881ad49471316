// Keeps two savers from running at once. Each copy registers the same
// window message (named after the application) and broadcasts it with its
// start stamp when it starts; a copy that is already running answers, and
// the newcomer ends itself. The message goes to top-level windows only, so
// the guard listens through a hidden top-level window of its own (a
// message-only window would never hear the broadcast).
#pragma once

#include <windows.h>

#include <optional>
#include <stdexcept>
#include <string>

namespace kv {

class EWrongOwner : public std::runtime_error {
 public:
  EWrongOwner() : std::runtime_error("Owner of TSingleInstance should be Application's main form") {}
};

class EAppNameNotSet : public std::runtime_error {
 public:
  EAppNameNotSet()
      : std::runtime_error(
            "Application must have a name. Set the application's name before the first form is created.") {}
};

class TSingleInstance {
 public:
  // owner: the main window, which must exist. Raises EWrongOwner for a
  // handle that names no window and EAppNameNotSet when the application has
  // no name yet. Announces this copy to every top-level window.
  explicit TSingleInstance(HWND owner);
  ~TSingleInstance();
  TSingleInstance(const TSingleInstance&) = delete;
  TSingleInstance& operator=(const TSingleInstance&) = delete;

  UINT Message() const { return message_; }
  DWORD StartStamp() const { return startStamp_; }
  HWND UtilityWindow() const { return window_; }
  // True once an older copy has answered and this one is ending.
  bool EndedByOtherCopy() const { return endedByOtherCopy_; }
  // How long ago the last newer copy announced itself (and was told to go),
  // in milliseconds; nothing when none did. Its window may take the
  // foreground for a moment before it ends.
  std::optional<DWORD> MsSinceNewcomer() const {
    if (!newcomerHeard_) return std::nullopt;
    return GetTickCount() - newcomerTick_;
  }

  // "<application name>-it_SingleInstMsg".
  static std::wstring MessageName(const std::wstring& applicationName);

 private:
  static LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam);

  HWND window_ = nullptr;
  UINT message_ = 0;
  DWORD startStamp_ = 0;
  bool endedByOtherCopy_ = false;
  bool newcomerHeard_ = false;
  DWORD newcomerTick_ = 0;
};

}  // namespace kv
