#include "saver/config/win32/RegistrySettings.h"

#include <windows.h>

#include "common/win32/WinText.h"
#include "saver/config/win32/VersionInfo.h"

namespace kv {
namespace {

void WriteValue(const std::string& key, const std::string& name, DWORD type, const void* data, DWORD size) {
  HKEY handle = nullptr;
  LONG rc = RegCreateKeyExW(HKEY_CURRENT_USER, Utf8ToWide(key).c_str(), 0, nullptr, 0, KEY_SET_VALUE, nullptr, &handle,
                            nullptr);
  if (rc == ERROR_SUCCESS) {
    rc = RegSetValueExW(handle, Utf8ToWide(name).c_str(), 0, type, static_cast<const BYTE*>(data), size);
    RegCloseKey(handle);
  }
  if (rc != ERROR_SUCCESS) throw RegistryError("Failed to set data for '" + name + "'");
}

}  // namespace

std::optional<uint32_t> Win32SettingsRegistry::ReadNumber(const std::string& key, const std::string& name) {
  HKEY handle = nullptr;
  if (RegOpenKeyExW(HKEY_CURRENT_USER, Utf8ToWide(key).c_str(), 0, KEY_QUERY_VALUE, &handle) != ERROR_SUCCESS)
    return std::nullopt;
  DWORD type = 0, value = 0, size = sizeof value;
  LONG rc = RegQueryValueExW(handle, Utf8ToWide(name).c_str(), nullptr, &type, reinterpret_cast<BYTE*>(&value), &size);
  RegCloseKey(handle);
  if (rc != ERROR_SUCCESS || type != REG_DWORD || size != sizeof value) return std::nullopt;
  return value;
}

void Win32SettingsRegistry::WriteNumber(const std::string& key, const std::string& name, uint32_t value) {
  DWORD v = value;
  WriteValue(key, name, REG_DWORD, &v, sizeof v);
}

void Win32SettingsRegistry::WriteString(const std::string& key, const std::string& name, const std::string& utf8) {
  std::wstring text = Utf8ToWide(utf8);
  WriteValue(key, name, REG_SZ, text.c_str(), static_cast<DWORD>((text.size() + 1) * sizeof(wchar_t)));
}

void LoadSaverSettings() {
  Win32SettingsRegistry registry;
  LoadSettings(Settings(), registry, GetUserDefaultLangID());
}

void SaveSaverSettings(const SaverSettings& settings) {
  Win32SettingsRegistry registry;
  SaveSettings(settings, registry, WideToUtf8(GetVersionText(true) + L"." + GetVersionText(false)));
}

}  // namespace kv
