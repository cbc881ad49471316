#include "saver/config/Settings.h"

#include <algorithm>

#include "saver/config/SettingsTable.h"

namespace kv {

const char kSettingsRootKey[] = "Software\\Nordquell\\Kestrano\\Vexa2001";
const char kAuthorName[] = "Arne Velsmann";

SaverSettings& Settings() {
  static SaverSettings settings;
  return settings;
}

std::optional<uint32_t> MemoryRegistry::ReadNumber(const std::string& key, const std::string& name) {
  auto k = keys.find(key);
  if (k == keys.end()) return std::nullopt;
  auto v = k->second.find(name);
  if (v == k->second.end()) return std::nullopt;
  if (const uint32_t* n = std::get_if<uint32_t>(&v->second)) return *n;
  return std::nullopt;
}

void MemoryRegistry::WriteNumber(const std::string& key, const std::string& name, uint32_t value) {
  if (refuseWrites || name == refuseValue) throw RegistryError("Failed to set data for '" + name + "'");
  keys[key][name] = value;
}

void MemoryRegistry::WriteString(const std::string& key, const std::string& name, const std::string& utf8) {
  if (refuseWrites || name == refuseValue) throw RegistryError("Failed to set data for '" + name + "'");
  keys[key][name] = utf8;
}

UiLanguage LanguageFromLangId(uint16_t langId) {
  return (langId & 0x3FF) == 0x07 ? UiLanguage::German : UiLanguage::English;
}

namespace {
std::string Sub(const char* name) { return std::string(kSettingsRootKey) + "\\" + name; }
}  // namespace

void LoadSettings(SaverSettings& s, SettingsRegistry& r, uint16_t userLangId) {
  s = SaverSettings{};
  s.Language = LanguageFromLangId(userLangId);
  for (const SettingRow& row : SettingsTable()) {
    if (!row.subkey) continue;
    auto v = r.ReadNumber(Sub(row.subkey), row.valueName);
    if (!v) continue;
    // Flags read any number but 0 as on; numbers are the DWORD's bits.
    const auto value = static_cast<int32_t>(*v);
    SetSettingValue(row, s, value > row.readCeiling ? row.readCeiling : value);
  }
}

void SaveSettings(const SaverSettings& s, SettingsRegistry& r, const std::string& saverVersion) {
  r.WriteString(kSettingsRootKey, "SaverVersion", saverVersion);
  r.WriteString(kSettingsRootKey, "Author", kAuthorName);
  for (const SettingRow& row : SettingsTable())
    if (row.subkey) r.WriteNumber(Sub(row.subkey), row.valueName, static_cast<uint32_t>(SettingValue(row, s)));
}

int32_t SensibleMonitorMode(int32_t stored) { return stored < 0 || stored > 2 ? 0 : stored; }

int32_t SensiblePixelSize(int32_t stored) { return std::clamp(stored, 0, 4); }

}  // namespace kv
