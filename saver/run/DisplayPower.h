// Whether anyone can see the show: the window listens to one of Windows'
// power settings (RegisterPowerSettingNotification) and pauses the show
// while the display it stands for is off.
//
// Microsoft's "Power Setting GUIDs": GUID_CONSOLE_DISPLAY_STATE is the
// physical console's monitor; GUID_SESSION_DISPLAY_STATUS is the display
// of the session the program runs in. A Remote Desktop session has a
// display of its own while the remote machine's monitor may well be off, so
// the show follows the session's. Both send a DWORD: 0 off, 1 on, 2 dimmed.
//
// The platform registers and receives; the choice and the reading are here,
// so that they can be tried without Windows.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>

namespace kv {

// A GUID as Windows lays it out.
struct PowerSettingId {
  uint32_t data1;
  uint16_t data2;
  uint16_t data3;
  uint8_t data4[8];
};

bool operator==(const PowerSettingId& a, const PowerSettingId& b);

// {2B84C20E-AD23-4DDF-93DB-05FFBD7EFCA5}
inline constexpr PowerSettingId kSessionDisplayStatus = {
    0x2B84C20E, 0xAD23, 0x4DDF, {0x93, 0xDB, 0x05, 0xFF, 0xBD, 0x7E, 0xFC, 0xA5}};
// {6FE69556-704A-47A0-8F24-C28D936FDA47}
inline constexpr PowerSettingId kConsoleDisplayState = {
    0x6FE69556, 0x704A, 0x47A0, {0x8F, 0x24, 0xC2, 0x8D, 0x93, 0x6F, 0xDA, 0x47}};

// The setting the show follows.
const PowerSettingId& ShowDisplaySetting();

// What a notification of `setting` with `length` bytes of `data` says:
// true when the show's display is on (a dimmed one still shows it), false
// when it is off; nothing when the notification is about another setting,
// is too short, or holds a state Windows does not document.
std::optional<bool> ShowDisplayOn(const PowerSettingId& setting, const void* data, size_t length);

}  // namespace kv
