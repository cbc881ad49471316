#include "saver/run/win32/DisplayPowerNotice.h"

#include <cstddef>

#include "saver/run/DisplayPower.h"

namespace kv {
namespace {

GUID ToGuid(const PowerSettingId& id) {
  GUID guid;
  guid.Data1 = id.data1;
  guid.Data2 = id.data2;
  guid.Data3 = id.data3;
  for (size_t i = 0; i < sizeof guid.Data4; ++i) guid.Data4[i] = id.data4[i];
  return guid;
}

PowerSettingId FromGuid(const GUID& guid) {
  PowerSettingId id{guid.Data1, guid.Data2, guid.Data3, {}};
  for (size_t i = 0; i < sizeof id.data4; ++i) id.data4[i] = guid.Data4[i];
  return id;
}

template <typename Fn>
Fn UserEntry(const char* name) {
  HMODULE user = GetModuleHandleW(L"user32.dll");
  return user ? reinterpret_cast<Fn>(reinterpret_cast<void*>(GetProcAddress(user, name))) : nullptr;
}

}  // namespace

DisplayPowerNotice::DisplayPowerNotice(HWND window) {
  using RegisterFn = HANDLE(WINAPI*)(HANDLE, LPCGUID, DWORD);
  const GUID setting = ToGuid(ShowDisplaySetting());
  if (auto reg = UserEntry<RegisterFn>("RegisterPowerSettingNotification"))
    registration_ = reg(window, &setting, DEVICE_NOTIFY_WINDOW_HANDLE);
}

DisplayPowerNotice::~DisplayPowerNotice() {
  using UnregisterFn = BOOL(WINAPI*)(HANDLE);
  if (!registration_) return;
  if (auto unreg = UserEntry<UnregisterFn>("UnregisterPowerSettingNotification")) unreg(registration_);
}

std::optional<bool> DisplayPowerNotice::DisplayOn(WPARAM wParam, LPARAM lParam) {
  if (wParam != PBT_POWERSETTINGCHANGE || !lParam) return std::nullopt;
  const auto* setting = reinterpret_cast<const POWERBROADCAST_SETTING*>(lParam);
  return ShowDisplayOn(FromGuid(setting->PowerSetting), setting->Data, setting->DataLength);
}

}  // namespace kv
