// The settings in the current user's registry (HKEY_CURRENT_USER).
#pragma once

#include "saver/config/Settings.h"

namespace kv {

// SettingsRegistry over HKEY_CURRENT_USER with the wide API. Only a REG_DWORD
// reads as a number: a value of any other type counts as missing, so that
// field keeps its default and start-up goes on without a message.
class Win32SettingsRegistry : public SettingsRegistry {
 public:
  std::optional<uint32_t> ReadNumber(const std::string& key, const std::string& name) override;
  // Create the key when missing; RegistryError when the key cannot be
  // created or the value not written.
  void WriteNumber(const std::string& key, const std::string& name, uint32_t value) override;
  void WriteString(const std::string& key, const std::string& name, const std::string& utf8) override;
};

// Fills Settings() from the registry, the language from the user's default
// language identifier. Never fails.
void LoadSaverSettings();

// Writes `settings` and "SaverVersion" (e.g. "2.10.248", from the running
// program's version resource). Raises RegistryError at the first value
// that cannot be written; the values after it are not written.
void SaveSaverSettings(const SaverSettings& settings);

}  // namespace kv
