// settings_probe load      prints every field after LoadSaverSettings()
// settings_probe save      LoadSaverSettings(), then SaveSaverSettings() of them
// settings_probe set F=V.. LoadSaverSettings(), changes fields, saves
// Exit code 0 on success, 1 when the save raised RegistryError.
#include <windows.h>

#include <cstdio>
#include <string>

#include "saver/config/win32/RegistrySettings.h"

namespace {

void Line(const char* name, long long value) { std::printf("%s %lld\n", name, value); }

void PrintSettings() {
  const kv::SaverSettings& s = kv::Settings();
  std::printf("Language %s\n", s.Language == kv::UiLanguage::German ? "German" : "English");
  Line("PauseShowLogo", s.PauseShowLogo);
  Line("SpeedFadeLogo", s.SpeedFadeLogo);
  Line("PauseDarkness", s.PauseDarkness);
  Line("SpeedTrainMove", s.SpeedTrainMove);
  Line("TrainType", s.TrainType);
  Line("ClearScreen", s.ClearScreen);
  Line("TrackMethod", s.TrackMethod);
  Line("ShowLogo", s.ShowLogo);
  Line("FadeIn", s.FadeIn);
  Line("CompanyLinara", s.CompanyLinara);
  Line("CompanyH0mD", s.CompanyH0mD);
  Line("CompanyH0mCH", s.CompanyH0mCH);
  Line("ShowCompany", s.ShowCompany);
  Line("ShowTrain", s.ShowTrain);
}

bool SetField(const std::string& assignment) {
  size_t eq = assignment.find('=');
  if (eq == std::string::npos) return false;
  std::string name = assignment.substr(0, eq);
  int v = std::stoi(assignment.substr(eq + 1));
  kv::SaverSettings& s = kv::Settings();
  if (name == "SpeedTrainMove") s.SpeedTrainMove = v;
  else if (name == "PauseDarkness") s.PauseDarkness = v;
  else if (name == "TrainType") s.TrainType = v;
  else if (name == "TrackMethod") s.TrackMethod = v != 0;
  else if (name == "ShowTrain") s.ShowTrain = v != 0;
  else if (name == "CompanyLinara") s.CompanyLinara = v != 0;
  else if (name == "CompanyH0mD") s.CompanyH0mD = v != 0;
  else if (name == "CompanyH0mCH") s.CompanyH0mCH = v != 0;
  else return false;
  return true;
}

std::string Narrow(const wchar_t* text) {
  std::string out;
  for (; *text; ++text) out += static_cast<char>(*text);  // field names are ASCII
  return out;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  std::wstring command = argc > 1 ? argv[1] : L"";
  kv::LoadSaverSettings();
  try {
    if (command == L"load") {
      PrintSettings();
    } else if (command == L"save") {
      kv::SaveSaverSettings(kv::Settings());
    } else if (command == L"set") {
      for (int i = 2; i < argc; ++i) {
        if (!SetField(Narrow(argv[i]))) {
          std::fprintf(stderr, "unknown field: %s\n", Narrow(argv[i]).c_str());
          return 2;
        }
      }
      kv::SaveSaverSettings(kv::Settings());
    } else {
      std::fprintf(stderr, "usage: settings_probe load|save|set FIELD=VALUE...\n");
      return 2;
    }
  } catch (const kv::RegistryError& e) {
    std::fprintf(stderr, "%s\n", e.what());
    return 1;
  }
  return 0;
}
