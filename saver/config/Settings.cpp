#include "saver/config/Settings.h"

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

void ReadBool(SettingsRegistry& r, const std::string& key, const char* name, bool& field) {
  if (auto v = r.ReadNumber(key, name)) field = *v != 0;
}

void ReadInt(SettingsRegistry& r, const std::string& key, const char* name, int32_t& field) {
  if (auto v = r.ReadNumber(key, name)) field = static_cast<int32_t>(*v);
}

}  // namespace

void LoadSettings(SaverSettings& s, SettingsRegistry& r, uint16_t userLangId) {
  s = SaverSettings{};
  s.Language = LanguageFromLangId(userLangId);

  const std::string companies = Sub("Companies");
  ReadBool(r, companies, "Linara", s.CompanyLinara);
  ReadBool(r, companies, "H0m D", s.CompanyH0mD);
  ReadBool(r, companies, "H0m CH", s.CompanyH0mCH);

  const std::string timing = Sub("Timing");
  ReadInt(r, timing, "Speed FadeLogo", s.SpeedFadeLogo);
  ReadInt(r, timing, "Speed TrainMove", s.SpeedTrainMove);
  if (s.SpeedTrainMove > 6) s.SpeedTrainMove = 6;
  ReadInt(r, timing, "Pause ShowLogo", s.PauseShowLogo);
  ReadInt(r, timing, "Pause Darkness", s.PauseDarkness);

  const std::string view = Sub("View");
  ReadBool(r, view, "Track Method", s.TrackMethod);
  ReadBool(r, view, "Clear Screen", s.ClearScreen);
  ReadBool(r, view, "Show Logo", s.ShowLogo);
  ReadBool(r, view, "Show Company", s.ShowCompany);
  ReadBool(r, view, "Show Train", s.ShowTrain);
  ReadBool(r, view, "Fade In", s.FadeIn);
  ReadInt(r, view, "Traintype", s.TrainType);
  ReadInt(r, view, "Monitors", s.Monitors);
  ReadInt(r, view, "Pixel Size", s.PixelSize);
}

void SaveSettings(const SaverSettings& s, SettingsRegistry& r, const std::string& saverVersion) {
  auto b = [](bool v) -> uint32_t { return v ? 1u : 0u; };
  auto n = [](int32_t v) { return static_cast<uint32_t>(v); };

  r.WriteString(kSettingsRootKey, "SaverVersion", saverVersion);
  r.WriteString(kSettingsRootKey, "Author", kAuthorName);

  const std::string companies = Sub("Companies");
  r.WriteNumber(companies, "Linara", b(s.CompanyLinara));
  r.WriteNumber(companies, "H0m D", b(s.CompanyH0mD));
  r.WriteNumber(companies, "H0m CH", b(s.CompanyH0mCH));

  const std::string view = Sub("View");
  r.WriteNumber(view, "Track Method", b(s.TrackMethod));
  r.WriteNumber(view, "Clear Screen", b(s.ClearScreen));
  r.WriteNumber(view, "Show Logo", b(s.ShowLogo));
  r.WriteNumber(view, "Show Company", b(s.ShowCompany));
  r.WriteNumber(view, "Show Train", b(s.ShowTrain));
  r.WriteNumber(view, "Fade In", b(s.FadeIn));
  r.WriteNumber(view, "Traintype", n(s.TrainType));
  r.WriteNumber(view, "Monitors", n(s.Monitors));
  r.WriteNumber(view, "Pixel Size", n(s.PixelSize));

  const std::string timing = Sub("Timing");
  r.WriteNumber(timing, "Speed FadeLogo", n(s.SpeedFadeLogo));
  r.WriteNumber(timing, "Speed TrainMove", n(s.SpeedTrainMove));
  r.WriteNumber(timing, "Pause ShowLogo", n(s.PauseShowLogo));
  r.WriteNumber(timing, "Pause Darkness", n(s.PauseDarkness));
}

}  // namespace kv
