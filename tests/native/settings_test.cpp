#include <gtest/gtest.h>

#include "saver/config/Settings.h"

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
}

TEST(Settings, StoredValuesAndTheirEdgeCases) {
  MemoryRegistry reg;
  reg.keys[kRoot + "\\Timing"] = {{"Speed TrainMove", 9u}, {"Pause Darkness", 0u}, {"Speed FadeLogo", 0xFFFFFFFFu}};
  reg.keys[kRoot + "\\View"] = {{"Show Train", 5u}, {"Traintype", 2u}, {"Track Method", 0u},
                                {"Clear Screen", std::string("yes")}};  // wrong type: keeps the default
  SaverSettings s;
  LoadSettings(s, reg, 0x0409);
  EXPECT_EQ(s.SpeedTrainMove, 6);    // lowered to 6
  EXPECT_EQ(s.PauseDarkness, 0);
  EXPECT_EQ(s.SpeedFadeLogo, -1);    // out of range loads unchanged
  EXPECT_TRUE(s.ShowTrain);          // 5 reads as true
  EXPECT_EQ(s.TrainType, 2);
  EXPECT_FALSE(s.TrackMethod);
  EXPECT_TRUE(s.ClearScreen);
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
  EXPECT_EQ(view.size(), 7u);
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

TEST(Settings, LanguageFromPrimaryLanguage) {
  EXPECT_EQ(LanguageFromLangId(0x0407), UiLanguage::German);
  EXPECT_EQ(LanguageFromLangId(0x0807), UiLanguage::German);
  EXPECT_EQ(LanguageFromLangId(0x0C07), UiLanguage::German);
  EXPECT_EQ(LanguageFromLangId(0x1007), UiLanguage::German);
  EXPECT_EQ(LanguageFromLangId(0x0409), UiLanguage::English);
  EXPECT_EQ(LanguageFromLangId(0x040C), UiLanguage::English);
}

}  // namespace
}  // namespace kv
