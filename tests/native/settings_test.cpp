#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "saver/config/Settings.h"
#include "saver/config/SettingsTable.h"

namespace kv {
namespace {

const std::string kRoot = kSettingsRootKey;

TEST(Settings, DefaultsWithoutAnyKey) {
  MemoryRegistry reg;
  SaverSettings s;
  s.PauseDarkness = 99;  // the load starts from the defaults
  LoadSettings(s, reg, 0x0407);
  EXPECT_EQ(s.TrainType, 3);
  EXPECT_TRUE(s.TrackMethod);
  EXPECT_FALSE(s.ShowLogo);
  EXPECT_TRUE(s.ShowTrain);
  EXPECT_TRUE(s.CompanyH0mCH && s.CompanyH0mD && s.CompanyLinara);
  EXPECT_FALSE(s.CompanyBVZ || s.CompanyMisox || s.CompanyFO || s.CompanyDFB);
  EXPECT_EQ(s.SpeedTrainMove, 4);
  EXPECT_EQ(s.SpeedFadeLogo, 4);
  EXPECT_EQ(s.PauseShowLogo, 2);
  EXPECT_EQ(s.PauseDarkness, 1);
  EXPECT_TRUE(s.ClearScreen);
  EXPECT_TRUE(s.ShowCatenary);
  EXPECT_EQ(s.PriorityH0mCH, 11);
  EXPECT_EQ(s.PriorityLinara, 6);
  EXPECT_EQ(s.Monitors, 0);
  EXPECT_EQ(s.PixelSize, 0);
}

TEST(Settings, StoredValuesAndTheirEdgeCases) {
  MemoryRegistry reg;
  reg.keys[kRoot + "\\Timing"] = {{"Speed TrainMove", 9u}, {"Pause Darkness", 0u}, {"Speed FadeLogo", 0xFFFFFFFFu}};
  reg.keys[kRoot + "\\View"] = {{"Show Train", 5u}, {"Traintype", 2u}, {"Track Method", 0u},
                                {"Clear Screen", std::string("yes")},  // wrong type: keeps the default
                                {"Monitors", 1u}, {"Pixel Size", 9u}};
  SaverSettings s;
  LoadSettings(s, reg, 0x0409);
  EXPECT_EQ(s.SpeedTrainMove, 6);    // lowered to 6
  EXPECT_EQ(s.PauseDarkness, 0);
  EXPECT_EQ(s.SpeedFadeLogo, -1);    // out of range loads unchanged
  EXPECT_TRUE(s.ShowTrain);          // 5 reads as true
  EXPECT_EQ(s.TrainType, 2);
  EXPECT_FALSE(s.TrackMethod);
  EXPECT_TRUE(s.ClearScreen);
  EXPECT_EQ(s.Monitors, 1);
  EXPECT_EQ(s.PixelSize, 9);         // out of range loads unchanged; the screen layout decides
  EXPECT_TRUE(s.CompanyH0mCH && s.CompanyH0mD && s.CompanyLinara);  // no Companies key

  reg.keys[kRoot + "\\Timing"]["Speed TrainMove"] = static_cast<uint32_t>(-3);
  LoadSettings(s, reg, 0x0409);
  EXPECT_EQ(s.SpeedTrainMove, -3);   // no lower bound on load
}

TEST(Settings, SaveWritesEveryStoredValueWithItsType) {
  MemoryRegistry reg;
  reg.keys[kRoot + "\\View"] = {{"Show Train", 5u}};
  SaverSettings s;
  LoadSettings(s, reg, 0x0407);
  s.CompanyH0mD = false;
  SaveSettings(s, reg, "2.10.248");

  EXPECT_EQ(std::get<std::string>(reg.keys[kRoot]["SaverVersion"]), "2.10.248");
  EXPECT_EQ(std::get<std::string>(reg.keys[kRoot]["Author"]), "Arne Velsmann");
  auto& view = reg.keys[kRoot + "\\View"];
  EXPECT_EQ(std::get<uint32_t>(view["Show Train"]), 1u);  // written back as 1
  EXPECT_EQ(std::get<uint32_t>(view["Traintype"]), 3u);
  EXPECT_EQ(std::get<uint32_t>(view["Monitors"]), 0u);
  EXPECT_EQ(std::get<uint32_t>(view["Pixel Size"]), 0u);
  EXPECT_EQ(view.size(), 9u);
  auto& companies = reg.keys[kRoot + "\\Companies"];
  EXPECT_EQ(companies.size(), 3u);
  EXPECT_EQ(std::get<uint32_t>(companies["H0m D"]), 0u);
  EXPECT_EQ(reg.keys[kRoot + "\\Timing"].size(), 4u);
  EXPECT_EQ(reg.keys.size(), 4u);  // root and three subkeys, nothing else

  SaverSettings again;
  LoadSettings(again, reg, 0x0407);
  EXPECT_FALSE(again.CompanyH0mD);
  EXPECT_TRUE(again.ShowTrain);
}

TEST(Settings, RefusedWriteStopsTheSave) {
  MemoryRegistry reg;
  reg.refuseWrites = true;
  SaverSettings s;
  EXPECT_THROW(SaveSettings(s, reg, "2.10.248"), RegistryError);
  EXPECT_TRUE(reg.keys.empty());
}

TEST(Settings, EveryStoredFieldSurvivesSaveAndLoad) {
  // Non-default values everywhere, so that a value name that differs
  // between load and save shows up as a lost setting.
  SaverSettings s;
  s.PauseShowLogo = 7;
  s.SpeedFadeLogo = 1;
  s.PauseDarkness = 5;
  s.SpeedTrainMove = 0;  // below the slider's range: kept as stored
  s.TrainType = -1;
  s.ClearScreen = false;
  s.TrackMethod = false;
  s.ShowLogo = true;
  s.FadeIn = true;
  s.CompanyLinara = false;
  s.CompanyH0mD = false;
  s.CompanyH0mCH = false;
  s.ShowCompany = true;
  s.ShowTrain = false;
  s.Monitors = 2;
  s.PixelSize = 3;
  // Fields that are not stored come back with their defaults.
  s.ShowCatenary = false;
  s.CompanyBVZ = true;
  s.PriorityFO = 1;
  MemoryRegistry reg;
  SaveSettings(s, reg, "2.10.248");

  SaverSettings back;
  LoadSettings(back, reg, 0x0409);
  EXPECT_EQ(back.PauseShowLogo, 7);
  EXPECT_EQ(back.SpeedFadeLogo, 1);
  EXPECT_EQ(back.PauseDarkness, 5);
  EXPECT_EQ(back.SpeedTrainMove, 0);
  EXPECT_EQ(back.TrainType, -1);
  EXPECT_EQ(back.Monitors, 2);
  EXPECT_EQ(back.PixelSize, 3);
  EXPECT_FALSE(back.ClearScreen || back.TrackMethod || back.ShowTrain);
  EXPECT_TRUE(back.ShowLogo && back.FadeIn && back.ShowCompany);
  EXPECT_FALSE(back.CompanyLinara || back.CompanyH0mD || back.CompanyH0mCH);
  EXPECT_TRUE(back.ShowCatenary);
  EXPECT_FALSE(back.CompanyBVZ);
  EXPECT_EQ(back.PriorityFO, 5);
  EXPECT_EQ(back.Language, UiLanguage::English);
}

TEST(Settings, NumbersOfTheWrongTypeKeepTheirDefaults) {
  MemoryRegistry reg;
  reg.keys[kRoot + "\\Timing"] = {{"Speed TrainMove", std::string("9")}, {"Pause Darkness", std::string("3")},
                                   {"Pause ShowLogo", 4u}};
  reg.keys[kRoot + "\\View"] = {{"Traintype", std::string("0")}, {"Pixel Size", std::string("2")}};
  reg.keys[kRoot + "\\Companies"] = {{"H0m CH", std::string("0")}, {"Linara", 0u}};
  SaverSettings s;
  LoadSettings(s, reg, 0x0407);
  EXPECT_EQ(s.SpeedTrainMove, 4);
  EXPECT_EQ(s.PauseDarkness, 1);
  EXPECT_EQ(s.TrainType, 3);
  EXPECT_EQ(s.PixelSize, 0);
  EXPECT_TRUE(s.CompanyH0mCH);
  EXPECT_EQ(s.PauseShowLogo, 4);  // the neighbours still load
  EXPECT_FALSE(s.CompanyLinara);
}

TEST(Settings, StoredOrderAndSpeedCases) {
  struct Case {
    uint32_t traintype, speed;
    int32_t wantType, wantSpeed;
  };
  const Case cases[] = {
      {0, 1, 0, 1}, {1, 6, 1, 6}, {2, 7, 2, 6}, {3, 9, 3, 6}, {3, 0, 3, 0}, {1, 0xFFFFFFFBu, 1, -5},
  };
  for (const Case& c : cases) {
    MemoryRegistry reg;
    reg.keys[kRoot + "\\View"] = {{"Traintype", c.traintype}};
    reg.keys[kRoot + "\\Timing"] = {{"Speed TrainMove", c.speed}};
    SaverSettings s;
    LoadSettings(s, reg, 0x0407);
    EXPECT_EQ(s.TrainType, c.wantType) << c.traintype;
    EXPECT_EQ(s.SpeedTrainMove, c.wantSpeed) << c.speed;
  }
}

TEST(Settings, SaveStopsAtTheFirstRefusedValue) {
  MemoryRegistry reg;
  reg.refuseValue = "Show Logo";
  SaverSettings s;
  EXPECT_THROW(SaveSettings(s, reg, "2.10.248"), RegistryError);
  EXPECT_EQ(reg.keys[kRoot].size(), 2u);                  // root values first
  EXPECT_EQ(reg.keys[kRoot + "\\Companies"].size(), 3u);  // then the companies
  auto& view = reg.keys[kRoot + "\\View"];
  EXPECT_EQ(view.size(), 2u);  // "Track Method", "Clear Screen", then the refused one
  EXPECT_TRUE(view.count("Track Method") && view.count("Clear Screen"));
  EXPECT_EQ(reg.keys.count(kRoot + "\\Timing"), 0u);  // never reached
}

TEST(Settings, LanguageFromPrimaryLanguage) {
  EXPECT_EQ(LanguageFromLangId(0x0407), UiLanguage::German);
  EXPECT_EQ(LanguageFromLangId(0x0807), UiLanguage::German);
  EXPECT_EQ(LanguageFromLangId(0x0C07), UiLanguage::German);
  EXPECT_EQ(LanguageFromLangId(0x1007), UiLanguage::German);
  EXPECT_EQ(LanguageFromLangId(0x1407), UiLanguage::German);
  EXPECT_EQ(LanguageFromLangId(0x0007), UiLanguage::German);
  EXPECT_EQ(LanguageFromLangId(0x0000), UiLanguage::English);
  EXPECT_EQ(LanguageFromLangId(0x0409), UiLanguage::English);
  EXPECT_EQ(LanguageFromLangId(0x040C), UiLanguage::English);
}

// Every stored row comes back from the registry as it went in, with a value
// other than its default, and lands in its own member only.
TEST(SettingsTable, EveryStoredRowRoundTripsAlone) {
  for (const SettingRow& row : SettingsTable()) {
    if (!row.subkey) continue;
    SCOPED_TRACE(row.valueName);
    SaverSettings changed;
    const int32_t value = SettingValue(row, changed) == 0 ? 1 : 0;
    SetSettingValue(row, changed, value);
    MemoryRegistry reg;
    SaveSettings(changed, reg, "2.10.248");
    SaverSettings loaded;
    LoadSettings(loaded, reg, 0x0407);
    for (const SettingRow& other : SettingsTable())
      EXPECT_EQ(SettingValue(other, loaded), SettingValue(other, changed)) << other.valueName;
  }
}

// A second row for the same registry value, dialog control or player option
// would make load, the dialog or the player's options fight over it. Every
// row the dialog shows names the controls its role needs, and no others.
TEST(SettingsTable, NoTwoRowsShareAValueAControlOrAnOption) {
  std::set<std::string> values, options;
  std::set<int> controls;
  for (const SettingRow& row : SettingsTable()) {
    SCOPED_TRACE(row.valueName ? row.valueName : row.playerOption ? row.playerOption : "a dialog-only row");
    if (row.subkey) {
      EXPECT_TRUE(values.insert(std::string(row.subkey) + "\\" + row.valueName).second);
    }
    if (row.playerOption) {
      EXPECT_TRUE(options.insert(row.playerOption).second);
    }
    std::vector<int> rowControls{row.control, row.otherControl};
    rowControls.insert(rowControls.end(), row.radios.begin(), row.radios.end());
    for (int control : rowControls) {
      if (control) {
        EXPECT_TRUE(controls.insert(control).second) << control;
      }
    }
    const bool radioGroup = row.dialog == DialogRole::RadioGroup;
    const bool pair = row.dialog == DialogRole::RadioPair || row.dialog == DialogRole::ZeroRadios;
    EXPECT_EQ(row.control != 0, row.dialog != DialogRole::None && !radioGroup);
    EXPECT_EQ(row.otherControl != 0, pair);
    EXPECT_EQ(row.radios.size() >= 2, radioGroup);
    EXPECT_EQ(!row.radios.empty(), radioGroup);
  }
}

// The kind of control each id stands for in the dialog's resource script:
// "check", "radio", "slider" or something else.
std::map<int, std::string> DialogControlKinds() {
  std::map<std::string, int> ids;
  std::ifstream header(KV_DIALOG_IDS);
  const std::regex define(R"(^#define (ID[CD]_\w+) (\d+)$)");
  for (std::string line; std::getline(header, line);) {
    std::smatch m;
    if (std::regex_match(line, m, define)) ids[m[1]] = std::stoi(m[2]);
  }
  std::map<int, std::string> kinds;
  std::ifstream script(KV_DIALOG_RC);
  const std::regex control(R"(^\s*CONTROL "[^"]*", (ID\w+), ([^,]+), ([^,]+),)");
  const std::regex priority(R"(^\s*PRIORITY\((ID\w+),)");
  for (std::string line; std::getline(script, line);) {
    std::smatch m;
    if (std::regex_search(line, m, control) && ids.count(m[1])) {
      const std::string cls = m[2], style = m[3];
      kinds[ids[m[1]]] = cls == "TRACKBAR_CLASSW"                                           ? "slider"
                         : cls == "\"Button\"" && style.find("CHECK") != std::string::npos ? "check"
                         : cls == "\"Button\"" && style.find("RADIO") != std::string::npos ? "radio"
                                                                                            : cls;
    } else if (std::regex_search(line, m, priority) && ids.count(m[1])) {
      kinds[ids[m[1]]] = "slider";  // the macro that makes the weight sliders
    }
  }
  return kinds;
}

// A row's controls are in the dialog, each of the kind its role needs.
TEST(SettingsTable, EveryControlARowNamesIsInTheDialogOfItsKind) {
  const std::map<int, std::string> kinds = DialogControlKinds();
  ASSERT_GT(kinds.size(), 20u) << "the resource script was not read";
  auto kindOf = [&kinds](int id) { return kinds.count(id) ? kinds.at(id) : std::string("missing"); };
  for (const SettingRow& row : SettingsTable()) {
    SCOPED_TRACE(row.valueName ? row.valueName : row.playerOption ? row.playerOption : "a dialog-only row");
    switch (row.dialog) {
      case DialogRole::None:
        break;
      case DialogRole::CheckBox:
        EXPECT_EQ(kindOf(row.control), "check");
        break;
      case DialogRole::Slider:
      case DialogRole::SliderShown:
        EXPECT_EQ(kindOf(row.control), "slider");
        break;
      case DialogRole::RadioPair:
      case DialogRole::ZeroRadios:
        EXPECT_EQ(kindOf(row.control), "radio");
        EXPECT_EQ(kindOf(row.otherControl), "radio");
        break;
      case DialogRole::RadioGroup:
        for (int radio : row.radios) EXPECT_EQ(kindOf(radio), "radio") << radio;
        break;
    }
  }
}

}  // namespace
}  // namespace kv
