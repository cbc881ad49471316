// The saver's settings: one process-wide record, filled at start-up from the
// current user's registry, written back only by the configuration dialog.
//
// The registry is reached through SettingsRegistry so that the same load and
// save code runs against the real Windows registry and, in native tests,
// against an in-memory one.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <variant>

namespace kv {

enum class UiLanguage { German, English };

struct SaverSettings {
  int32_t PauseShowLogo = 2;    // seconds
  int32_t SpeedFadeLogo = 4;
  int32_t PauseDarkness = 1;    // seconds
  int32_t SpeedTrainMove = 4;
  int32_t TrainType = 3;        // 0 random order, anything else fixed order
  bool ClearScreen = true;
  bool TrackMethod = true;      // true: lay the tracks, false: fade them in
  bool ShowLogo = false;
  bool FadeIn = false;
  UiLanguage Language = UiLanguage::German;  // "UiLanguage"; decided at load
  bool ShowCatenary = true;
  bool CompanyLinara = true;    // category 3
  bool CompanyH0mD = true;      // category 2
  bool CompanyH0mCH = true;     // category 1
  bool CompanyBVZ = false;      // category 4
  bool CompanyMisox = false;    // category 5
  bool CompanyFO = false;       // category 6
  bool CompanyDFB = false;      // category 7
  bool ShowCompany = false;
  bool ShowTrain = true;
  uint8_t PriorityH0mCH = 11;
  uint8_t PriorityH0mD = 2;
  uint8_t PriorityLinara = 6;
  uint8_t PriorityMisox = 2;
  uint8_t PriorityFO = 5;
  uint8_t PriorityBVZ = 2;
  uint8_t PriorityDFB = 2;
  int32_t Monitors = 0;         // 0 a show per monitor, 1 one show across them, 2 main monitor only
  int32_t PixelSize = 0;        // 0 automatic, 1..4 screen pixels per show pixel
};

// The shared instance that every part of the program reads.
SaverSettings& Settings();

// Raised when a value cannot be written; the save stops at that value.
class RegistryError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The few registry operations the settings need, on keys below
// HKEY_CURRENT_USER. Key paths use backslashes, as in the registry.
class SettingsRegistry {
 public:
  virtual ~SettingsRegistry() = default;
  // The value as a 32-bit number; nothing when the key or the value is
  // missing or when the value is not a REG_DWORD.
  virtual std::optional<uint32_t> ReadNumber(const std::string& key, const std::string& name) = 0;
  // Create the key when missing and write; raise RegistryError on failure.
  virtual void WriteNumber(const std::string& key, const std::string& name, uint32_t value) = 0;
  virtual void WriteString(const std::string& key, const std::string& name, const std::string& utf8) = 0;
};

// An in-memory registry for tests and tools.
class MemoryRegistry : public SettingsRegistry {
 public:
  using Value = std::variant<uint32_t, std::string>;
  std::optional<uint32_t> ReadNumber(const std::string& key, const std::string& name) override;
  void WriteNumber(const std::string& key, const std::string& name, uint32_t value) override;
  void WriteString(const std::string& key, const std::string& name, const std::string& utf8) override;

  // Direct access for tests: keys and value names as stored.
  std::map<std::string, std::map<std::string, Value>> keys;
  // When set, every write raises RegistryError (a refused write).
  bool refuseWrites = false;
  // When not empty, writing a value of this name raises RegistryError.
  std::string refuseValue;
};

extern const char kSettingsRootKey[];  // "Software\Nordquell\Kestrano\Vexa2001"
extern const char kAuthorName[];

// German exactly when the primary language (low ten bits) is German.
UiLanguage LanguageFromLangId(uint16_t langId);

// Defaults, then the language, then whatever the registry holds.
void LoadSettings(SaverSettings& settings, SettingsRegistry& registry, uint16_t userLangId);

// Writes every stored field and the root values "SaverVersion" and "Author".
void SaveSettings(const SaverSettings& settings, SettingsRegistry& registry,
                  const std::string& saverVersion);

}  // namespace kv
