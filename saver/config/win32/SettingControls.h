// Which controls of the configuration dialog show each setting: the
// settings table gives only the role they play (SettingRow::dialog). Plain
// numbers only (DialogIds.h), so that the native tests check this table
// against the settings table too.
#pragma once

#include <span>
#include <stdexcept>

#include "saver/config/SettingsTable.h"
#include "saver/config/win32/DialogIds.h"

namespace kv {

struct SettingControls {
  SettingMember member;
  int control = 0;              // the check box, slider or first radio button
  int otherControl = 0;         // the second radio button of a pair
  std::span<const int> radios;  // a radio group's buttons, for 0, 1, 2, ...
};

inline constexpr int kMonitorModeRadios[] = {IDC_RB_MON_EACH, IDC_RB_MON_SPAN, IDC_RB_MON_MAIN};
inline constexpr int kPixelSizeRadios[] = {IDC_RB_PIX_AUTO, IDC_RB_PIX_1, IDC_RB_PIX_2, IDC_RB_PIX_3, IDC_RB_PIX_4};

inline std::span<const SettingControls> DialogSettingControls() {
  using S = SaverSettings;
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"  // rows name only the controls they have
  static const SettingControls controls[] = {
      {&S::CompanyLinara, IDC_CB_RHBBB},
      {&S::CompanyH0mD, IDC_CB_RHBCHA},
      {&S::CompanyH0mCH, IDC_CB_RHBSTN},
      {&S::TrackMethod, IDC_RB_TRACKSLAY, IDC_RB_TRACKSFADE},
      {&S::ClearScreen, IDC_CB_LOESCHEN},
      {&S::ShowTrain, IDC_CB_SHOWTRAIN},
      {&S::TrainType, IDC_RB_RANDOM, IDC_RB_ROUNDROBIN},
      {&S::Monitors, 0, 0, kMonitorModeRadios},
      {&S::PixelSize, 0, 0, kPixelSizeRadios},
      {&S::SpeedTrainMove, IDC_SB_TRAINSPEED},
      {&S::PauseDarkness, IDC_SB_DARKNESS},
      {&S::CompanyMisox, IDC_CB_RHBBM},
      {&S::CompanyFO, IDC_CB_FO},
      {&S::CompanyBVZ, IDC_CB_BVZ},
      {&S::CompanyDFB, IDC_CB_DFB},
      {&S::PriorityH0mCH, IDC_TB_RHBSTN},
      {&S::PriorityLinara, IDC_TB_RHBBB},
      {&S::PriorityMisox, IDC_TB_RHBBM},
      {&S::PriorityH0mD, IDC_TB_RHBCHA},
      {&S::PriorityFO, IDC_TB_FO},
      {&S::PriorityBVZ, IDC_TB_BVZ},
      {&S::PriorityDFB, IDC_TB_DFB},
  };
#pragma GCC diagnostic pop
  return controls;
}

// The controls of a row the dialog shows. A row with a role but no
// controls is a fault of the program, not of the settings.
inline const SettingControls& DialogControlsOf(const SettingRow& row) {
  for (const SettingControls& c : DialogSettingControls())
    if (c.member == row.member) return c;
  throw std::logic_error("a setting of the dialog has no controls");
}

}  // namespace kv
