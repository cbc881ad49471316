// The settings, one row each. Which dialog controls show a setting is the
// dialog's own business (saver/config/win32/ConfigDialog.cpp); a row gives
// only the role they play.
#include "saver/config/SettingsTable.h"

#include <limits>

// Rows name only the fields they need; the rest keep their defaults.
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

namespace kv {
namespace {

using S = SaverSettings;
constexpr int32_t kNoCeiling = std::numeric_limits<int32_t>::max();
constexpr int32_t kAnyTiming = 1000000;  // the player takes any sensible number
constexpr DialogSlider kPrioritySlider = {1, 11, 1, 2};

const SettingRow kSettings[] = {
    // Companies.
    {.member = &S::CompanyLinara, .subkey = "Companies", .valueName = "Linara", .readCeiling = kNoCeiling,
     .dialog = DialogRole::CheckBox,
     .playerOption = "--linara", .playerValue = "0|1", .playerHelp = "category 3 trains take part"},
    {.member = &S::CompanyH0mD, .subkey = "Companies", .valueName = "H0m D", .readCeiling = kNoCeiling,
     .dialog = DialogRole::CheckBox,
     .playerOption = "--h0m-d", .playerValue = "0|1", .playerHelp = "category 2 trains take part"},
    {.member = &S::CompanyH0mCH, .subkey = "Companies", .valueName = "H0m CH", .readCeiling = kNoCeiling,
     .dialog = DialogRole::CheckBox,
     .playerOption = "--h0m-ch", .playerValue = "0|1", .playerHelp = "category 1 trains take part"},

    // View.
    {.member = &S::TrackMethod, .subkey = "View", .valueName = "Track Method", .readCeiling = kNoCeiling,
     .dialog = DialogRole::RadioPair,
     .playerOption = "--track-method", .playerValue = "lay|fade", .playerHelp = "lay the tracks or fade them in"},
    {.member = &S::ClearScreen, .subkey = "View", .valueName = "Clear Screen", .readCeiling = kNoCeiling,
     .dialog = DialogRole::CheckBox,
     .playerOption = "--clear-screen", .playerValue = "0|1",
     .playerHelp = "erase the screen at start; without a desktop behind it\n"
                   "the player's screen starts black either way"},
    {.member = &S::ShowLogo, .subkey = "View", .valueName = "Show Logo", .readCeiling = kNoCeiling,
     .playerOption = "--show-logo", .playerValue = "0|1", .playerHelp = "fade a logo in and out between trains"},
    {.member = &S::ShowCompany, .subkey = "View", .valueName = "Show Company", .readCeiling = kNoCeiling,
     .playerOption = "--show-company", .playerValue = "0|1", .playerHelp = "keep the corner logo off"},
    {.member = &S::ShowTrain, .subkey = "View", .valueName = "Show Train", .readCeiling = kNoCeiling,
     .dialog = DialogRole::CheckBox,
     .playerOption = "--show-train", .playerValue = "0|1", .playerHelp = "description plate of the train"},
    {.member = &S::FadeIn, .subkey = "View", .valueName = "Fade In", .readCeiling = kNoCeiling,
     .playerOption = "--fade-in", .playerValue = "0|1", .playerHelp = "stored by the saver but read by nothing"},
    {.member = &S::TrainType, .subkey = "View", .valueName = "Traintype", .readCeiling = kNoCeiling,
     .dialog = DialogRole::ZeroRadios,
     .playerOption = "--train-type", .playerValue = "N",
     .playerLow = std::numeric_limits<int32_t>::min() + 1, .playerHigh = std::numeric_limits<int32_t>::max(),
     .playerHelp = "0 random order, anything else the fixed order"},
    {.member = &S::Monitors, .subkey = "View", .valueName = "Monitors", .readCeiling = kNoCeiling,
     .dialog = DialogRole::RadioGroup, .choices = 3, .shownAs = SensibleMonitorMode,
     .playerOption = "--monitor-mode", .playerValue = "N",
     .playerLow = std::numeric_limits<int32_t>::min() + 1, .playerHigh = std::numeric_limits<int32_t>::max(),
     .playerHelp = "\"Monitors\": 0 each monitor its own show, 1 one show\n"
                   "across side-by-side monitors, 2 the main monitor\n"
                   "only, the others black"},
    {.member = &S::PixelSize, .subkey = "View", .valueName = "Pixel Size", .readCeiling = kNoCeiling,
     .dialog = DialogRole::RadioGroup, .choices = 5, .shownAs = SensiblePixelSize,
     .playerOption = "--pixel-size", .playerValue = "N",
     .playerLow = std::numeric_limits<int32_t>::min() + 1, .playerHigh = std::numeric_limits<int32_t>::max(),
     .playerHelp = "\"Pixel Size\": 0 automatic (at least 720 rows per\n"
                   "monitor), 1 to 4 screen pixels per show pixel"},

    // Timing.
    {.member = &S::SpeedFadeLogo, .subkey = "Timing", .valueName = "Speed FadeLogo", .readCeiling = kNoCeiling,
     .playerOption = "--speed-fade-logo", .playerValue = "N", .playerLow = -kAnyTiming, .playerHigh = kAnyTiming,
     .playerHelp = "logo speed; a step every 51 - 10 x N ms"},
    {.member = &S::SpeedTrainMove, .subkey = "Timing", .valueName = "Speed TrainMove", .readCeiling = 6,
     .dialog = DialogRole::Slider, .slider = {1, 6, 2, 1},
     .playerOption = "--speed-train-move", .playerValue = "N", .playerLow = -kAnyTiming, .playerHigh = kAnyTiming,
     .playerHelp = "track and train speed; a step every 7 - N ms"},
    {.member = &S::PauseShowLogo, .subkey = "Timing", .valueName = "Pause ShowLogo", .readCeiling = kNoCeiling,
     .playerOption = "--pause-show-logo", .playerValue = "S", .playerLow = -kAnyTiming, .playerHigh = kAnyTiming,
     .playerHelp = "how long the logo stays, seconds"},
    {.member = &S::PauseDarkness, .subkey = "Timing", .valueName = "Pause Darkness", .readCeiling = kNoCeiling,
     .dialog = DialogRole::Slider, .slider = {0, 5, 1, 2},
     .playerOption = "--pause-darkness", .playerValue = "S", .playerLow = -kAnyTiming, .playerHigh = kAnyTiming,
     .playerHelp = "dark pause between trains, seconds"},

    // In the dialog only: the further companies and every company's weight.
    {.member = &S::CompanyMisox, .dialog = DialogRole::CheckBox},
    {.member = &S::CompanyFO, .dialog = DialogRole::CheckBox},
    {.member = &S::CompanyBVZ, .dialog = DialogRole::CheckBox},
    {.member = &S::CompanyDFB, .dialog = DialogRole::CheckBox},
    {.member = &S::PriorityH0mCH, .dialog = DialogRole::SliderShown, .slider = kPrioritySlider},
    {.member = &S::PriorityLinara, .dialog = DialogRole::SliderShown, .slider = kPrioritySlider},
    {.member = &S::PriorityMisox, .dialog = DialogRole::SliderShown, .slider = kPrioritySlider},
    {.member = &S::PriorityH0mD, .dialog = DialogRole::SliderShown, .slider = kPrioritySlider},
    {.member = &S::PriorityFO, .dialog = DialogRole::SliderShown, .slider = kPrioritySlider},
    {.member = &S::PriorityBVZ, .dialog = DialogRole::SliderShown, .slider = kPrioritySlider},
    {.member = &S::PriorityDFB, .dialog = DialogRole::SliderShown, .slider = kPrioritySlider},
};

}  // namespace

std::span<const SettingRow> SettingsTable() { return kSettings; }

int32_t SettingValue(const SettingRow& row, const SaverSettings& s) {
  return std::visit([&s](auto member) { return static_cast<int32_t>(s.*member); }, row.member);
}

void SetSettingValue(const SettingRow& row, SaverSettings& s, int32_t value) {
  std::visit(
      [&](auto member) {
        using Field = std::remove_reference_t<decltype(s.*member)>;
        if constexpr (std::is_same_v<Field, bool>)
          s.*member = value != 0;
        else
          s.*member = static_cast<Field>(value);
      },
      row.member);
}

}  // namespace kv
