// The settings, one row each.
#include "saver/config/SettingsTable.h"

#include <limits>

// Rows name only the fields they need; the rest keep their defaults.
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

namespace kv {
namespace {

using S = SaverSettings;
constexpr int32_t kNoCeiling = std::numeric_limits<int32_t>::max();
constexpr DialogSlider kPrioritySlider = {1, 11, 1, 2};

// Where the show stops changing: a step waits from 1 ms to 65535 ms (the
// show's own limits), a pause is seconds x 1000 + 1 ms, a logo step
// 51 - 10 x speed ms, a track or train step 7 - speed ms.
constexpr int32_t kLongestPause = 65;
constexpr int32_t kFastestLogo = 5, kSlowestLogo = -6548;
constexpr int32_t kFastestMove = 6, kSlowestMove = -65528;
constexpr int32_t kEveryNumber = std::numeric_limits<int32_t>::max();

// The table is laid out by hand: a row's fields by what they are about.
// clang-format off

// The columns of XScreenSaver's settings program.
constexpr int kPaceColumn = 0, kLogoColumn = 1, kTrainsColumn = 2;
constexpr HackChoice kTrackChoices[] = {{"Lay the tracks", 1}, {"Fade the tracks in", 0}};
constexpr HackChoice kOrderChoices[] = {{"Trains in a fixed order", 3}, {"Trains in random order", 0}};
constexpr HackChoice kMonitorChoices[] = {
    {"Each monitor its own show", 0}, {"One show across the monitors", 1}, {"The show on the main monitor only", 2}};
// The dialog's radio groups, button n for the number n.
constexpr int kMonitorModeRadios[] = {IDC_RB_MON_EACH, IDC_RB_MON_SPAN, IDC_RB_MON_MAIN};
constexpr int kPixelSizeRadios[] = {IDC_RB_PIX_AUTO, IDC_RB_PIX_1, IDC_RB_PIX_2, IDC_RB_PIX_3, IDC_RB_PIX_4};
constexpr HackChoice kPixelChoices[] = {{"Pixel size: automatic", 0}, {"Pixel size: 1", 1}, {"Pixel size: 2", 2},
                                        {"Pixel size: 3", 3},         {"Pixel size: 4", 4}};

const SettingRow kSettings[] = {
    // Companies.
    {.member = &S::CompanyLinara, .subkey = "Companies", .valueName = "Linara", .readCeiling = kNoCeiling,
     .dialog = DialogRole::CheckBox, .control = IDC_CB_RHBBB,
     .playerOption = "--linara", .playerValue = "0|1", .playerLow = 0, .playerHigh = 1,
     .playerHelp = "Linara trains take part (modern railcars and\n"
                   "locomotives, white and teal)",
     .hack = {.control = HackControl::CheckBox, .column = kTrainsColumn,
              .label = "Linara trains (modern, white and teal)"}},
    {.member = &S::CompanyH0mD, .subkey = "Companies", .valueName = "H0m D", .readCeiling = kNoCeiling,
     .dialog = DialogRole::CheckBox, .control = IDC_CB_RHBCHA,
     .playerOption = "--h0m-d", .playerValue = "0|1", .playerLow = 0, .playerHigh = 1,
     .playerHelp = "H0m trains (Germany) take part",
     .hack = {.control = HackControl::CheckBox, .column = kTrainsColumn, .label = "H0m trains (Germany)"}},
    {.member = &S::CompanyH0mCH, .subkey = "Companies", .valueName = "H0m CH", .readCeiling = kNoCeiling,
     .dialog = DialogRole::CheckBox, .control = IDC_CB_RHBSTN,
     .playerOption = "--h0m-ch", .playerValue = "0|1", .playerLow = 0, .playerHigh = 1,
     .playerHelp = "H0m trains (Switzerland) take part",
     .hack = {.control = HackControl::CheckBox, .column = kTrainsColumn, .label = "H0m trains (Switzerland)"}},

    // View.
    {.member = &S::TrackMethod, .subkey = "View", .valueName = "Track Method", .readCeiling = kNoCeiling,
     .dialog = DialogRole::RadioPair, .control = IDC_RB_TRACKSLAY, .otherControl = IDC_RB_TRACKSFADE,
     .playerOption = "--track-method", .playerValue = "lay|fade", .playerHelp = "lay the tracks or fade them in",
     .hack = {.control = HackControl::Choice, .column = kPaceColumn, .choices = kTrackChoices}},
    {.member = &S::ClearScreen, .subkey = "View", .valueName = "Clear Screen", .readCeiling = kNoCeiling,
     .dialog = DialogRole::CheckBox, .control = IDC_CB_LOESCHEN,
     .playerOption = "--clear-screen", .playerValue = "0|1", .playerLow = 0, .playerHigh = 1,
     .playerHelp = "start on a black screen; 0 lets the trains drive over\n"
                   "what the screen showed",
     .hack = {.control = HackControl::CheckBox, .column = kLogoColumn, .label = "Start on a black screen"}},
    {.member = &S::ShowLogo, .subkey = "View", .valueName = "Show Logo", .readCeiling = kNoCeiling,
     .playerOption = "--show-logo", .playerValue = "0|1", .playerLow = 0, .playerHigh = 1,
     .playerHelp = "fade a logo in and out between trains",
     .hack = {.control = HackControl::CheckBox, .column = kLogoColumn, .label = "Fade a logo in and out between trains"}},
    // The stored name says the opposite of what it does: on hides the logo.
    {.member = &S::ShowCompany, .subkey = "View", .valueName = "Show Company", .readCeiling = kNoCeiling,
     .playerOption = "--show-company", .playerValue = "0|1", .playerLow = 0, .playerHigh = 1,
     .playerHelp = "1 hides the logo in the screen's corner (the name\n"
                   "is the stored setting's, which reads the other way)",
     .hack = {.control = HackControl::CheckBox, .column = kLogoColumn, .label = "Hide the corner logo"}},
    {.member = &S::ShowTrain, .subkey = "View", .valueName = "Show Train", .readCeiling = kNoCeiling,
     .dialog = DialogRole::CheckBox, .control = IDC_CB_SHOWTRAIN,
     .playerOption = "--show-train", .playerValue = "0|1", .playerLow = 0, .playerHigh = 1,
     .playerHelp = "description plate of the train",
     .hack = {.control = HackControl::CheckBox, .column = kLogoColumn, .label = "Show the description plate"}},
    // Stored, but nothing reads it: accepted for old command lines, not offered.
    {.member = &S::FadeIn, .subkey = "View", .valueName = "Fade In", .readCeiling = kNoCeiling,
     .playerOption = "--fade-in", .playerValue = "0|1", .playerLow = 0, .playerHigh = 1},
    {.member = &S::TrainType, .subkey = "View", .valueName = "Traintype", .readCeiling = kNoCeiling,
     .dialog = DialogRole::ZeroRadios, .control = IDC_RB_RANDOM, .otherControl = IDC_RB_ROUNDROBIN,
     .playerOption = "--train-type", .playerValue = "N", .playerLow = 0, .playerHigh = kEveryNumber,
     .playerHelp = "the order of the trains: 0 random, any other number\n"
                   "the fixed order of their numbers",
     .hack = {.control = HackControl::Choice, .column = kPaceColumn, .choices = kOrderChoices}},
    {.member = &S::Monitors, .subkey = "View", .valueName = "Monitors", .readCeiling = kNoCeiling,
     .dialog = DialogRole::RadioGroup, .radios = kMonitorModeRadios, .shownAs = SensibleMonitorMode,
     .playerOption = "--monitor-mode", .playerValue = "N", .playerLow = 0, .playerHigh = 2,
     .playerHelp = "0 each monitor its own show, 1 one show across\n"
                   "side-by-side monitors, 2 the main monitor only,\n"
                   "the others black",
     .hack = {.control = HackControl::Choice, .column = kTrainsColumn, .choices = kMonitorChoices}},
    {.member = &S::PixelSize, .subkey = "View", .valueName = "Pixel Size", .readCeiling = kNoCeiling,
     .dialog = DialogRole::RadioGroup, .radios = kPixelSizeRadios, .shownAs = SensiblePixelSize,
     .playerOption = "--pixel-size", .playerValue = "N", .playerLow = 0, .playerHigh = 4,
     .playerHelp = "0 automatic (at least 720 rows per monitor), 1 to 4\n"
                   "screen pixels per show pixel; lowered where the show\n"
                   "would keep fewer than 640 x 480 pixels",
     .hack = {.control = HackControl::Choice, .column = kTrainsColumn, .choices = kPixelChoices}},

    // Timing.
    {.member = &S::SpeedFadeLogo, .subkey = "Timing", .valueName = "Speed FadeLogo", .readCeiling = kNoCeiling,
     .playerOption = "--speed-fade-logo", .playerValue = "N", .playerLow = kSlowestLogo, .playerHigh = kFastestLogo,
     .offeredLow = 1, .offeredHigh = kFastestLogo,
     .playerHelp = "logo speed, 1 slow to 5 fast: a step every\n"
                   "51 - 10 x N ms",
     .hack = {.control = HackControl::Slider, .column = kLogoColumn, .label = "Logo speed", .lowLabel = "Slow",
              .highLabel = "Fast", .low = 1, .high = kFastestLogo}},
    {.member = &S::SpeedTrainMove, .subkey = "Timing", .valueName = "Speed TrainMove", .readCeiling = 6,
     .dialog = DialogRole::Slider, .control = IDC_SB_TRAINSPEED, .slider = {1, 6, 2, 1},
     .playerOption = "--speed-train-move", .playerValue = "N", .playerLow = kSlowestMove, .playerHigh = kFastestMove,
     .offeredLow = 1, .offeredHigh = kFastestMove,
     .playerHelp = "track and train speed, 1 slow to 6 fast: a step\n"
                   "every 7 - N ms",
     .hack = {.control = HackControl::Slider, .column = kPaceColumn, .label = "Track and train speed",
              .lowLabel = "Slow", .highLabel = "Fast", .low = 1, .high = 6}},
    {.member = &S::PauseShowLogo, .subkey = "Timing", .valueName = "Pause ShowLogo", .readCeiling = kNoCeiling,
     .playerOption = "--pause-show-logo", .playerValue = "S", .playerLow = 0, .playerHigh = kLongestPause,
     .playerHelp = "how long the logo stays, seconds",
     .hack = {.control = HackControl::Slider, .column = kLogoColumn, .label = "How long the logo stays",
              .lowLabel = "0 seconds", .highLabel = "10 seconds", .low = 0, .high = 10}},
    {.member = &S::PauseDarkness, .subkey = "Timing", .valueName = "Pause Darkness", .readCeiling = kNoCeiling,
     .dialog = DialogRole::Slider, .control = IDC_SB_DARKNESS, .slider = {0, 5, 1, 2},
     .playerOption = "--pause-darkness", .playerValue = "S", .playerLow = 0, .playerHigh = kLongestPause,
     .playerHelp = "dark pause between trains, seconds",
     .hack = {.control = HackControl::Slider, .column = kPaceColumn, .label = "Dark pause between trains",
              .lowLabel = "0 seconds", .highLabel = "5 seconds", .low = 0, .high = 5}},

    // In the dialog only: the further companies and every company's weight.
    {.member = &S::CompanyMisox, .dialog = DialogRole::CheckBox, .control = IDC_CB_RHBBM},
    {.member = &S::CompanyFO, .dialog = DialogRole::CheckBox, .control = IDC_CB_FO},
    {.member = &S::CompanyBVZ, .dialog = DialogRole::CheckBox, .control = IDC_CB_BVZ},
    {.member = &S::CompanyDFB, .dialog = DialogRole::CheckBox, .control = IDC_CB_DFB},
    {.member = &S::PriorityH0mCH, .dialog = DialogRole::SliderShown, .control = IDC_TB_RHBSTN, .slider = kPrioritySlider},
    {.member = &S::PriorityLinara, .dialog = DialogRole::SliderShown, .control = IDC_TB_RHBBB, .slider = kPrioritySlider},
    {.member = &S::PriorityMisox, .dialog = DialogRole::SliderShown, .control = IDC_TB_RHBBM, .slider = kPrioritySlider},
    {.member = &S::PriorityH0mD, .dialog = DialogRole::SliderShown, .control = IDC_TB_RHBCHA, .slider = kPrioritySlider},
    {.member = &S::PriorityFO, .dialog = DialogRole::SliderShown, .control = IDC_TB_FO, .slider = kPrioritySlider},
    {.member = &S::PriorityBVZ, .dialog = DialogRole::SliderShown, .control = IDC_TB_BVZ, .slider = kPrioritySlider},
    {.member = &S::PriorityDFB, .dialog = DialogRole::SliderShown, .control = IDC_TB_DFB, .slider = kPrioritySlider},
};
// clang-format on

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
