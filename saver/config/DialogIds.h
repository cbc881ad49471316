// Resource and control identifiers of the configuration dialog
// (saver/win32/dialog.rc). Control identifiers are unique across all pages,
// so a control can be found by its identifier anywhere in the dialog. Plain
// numbers: the resource script, the settings table (which names each
// setting's controls) and the Wine tests read them.
//
// In the English run a control whose identifier names a string of the
// resources' string table takes that string as its caption; the string
// IDD_CONFIG is the window's.
#pragma once

// The window and its pages, in the page control's order.
#define IDD_CONFIG 100
#define IDD_PAGE_BAHNEN 101
#define IDD_PAGE_ALLGEMEIN 102
#define IDD_PAGE_INFO 103
#define IDD_PAGE_LIZENZ 104
#define IDD_PAGE_LICENSE 105
#define IDD_PAGE_BETA 106
#define IDD_PAGE_BILDSCHIRME 107

// The window.
#define IDC_BTN_OK 1
#define IDC_BTN_CANCEL 2
#define IDC_BTN_TEST 1001
#define IDC_CONFIG_CONTROL 1002

// AllgemeinTab.
#define IDC_BOX_AUSWAHL 1100
#define IDC_CB_RHBSTN 1101
#define IDC_CB_RHBBB 1102
#define IDC_CB_RHBCHA 1103
#define IDC_CB_SHOWTRAIN 1104
#define IDC_BOX_SCHIENEN 1105
#define IDC_RB_TRACKSLAY 1106
#define IDC_RB_TRACKSFADE 1107
#define IDC_BOX_REIHENFOLGE 1108
#define IDC_RB_ROUNDROBIN 1109
#define IDC_RB_RANDOM 1110
#define IDC_BOX_SPEED 1111
#define IDC_LB_DARK 1112
#define IDC_LB_DARKNESS 1113
#define IDC_LB_SEC2 1114
#define IDC_SB_DARKNESS 1115
#define IDC_LABEL6 1116
#define IDC_LB_DARKMAX 1117
#define IDC_LB_MOVETRAINS 1118
#define IDC_SB_TRAINSPEED 1119
#define IDC_LABEL16 1120
#define IDC_LABEL27 1121

// InfoTab.
#define IDC_PANEL_TOP 1200
#define IDC_PANEL_MIDDLE 1201
#define IDC_PANEL_BOTTOM 1202
#define IDC_LB_PROGRAMMNAME 1203
#define IDC_LB_VERSIONINFO 1204
#define IDC_IMG_FIRM 1205
#define IDC_LB_FIRMNAME 1206
#define IDC_LB_FIRMPOSTBOX 1207
#define IDC_LB_FIRMTOWN 1208
#define IDC_URL_FIRM 1209
#define IDC_IMG_AUTHOR 1210
#define IDC_LB_WRITTEN 1211
#define IDC_LB_MAIL 1212
#define IDC_URL_MAIL 1213
#define IDC_URL_AUTHORWEB 1214
#define IDC_LB_RIGHTS 1215

// LizenzTab (German) and LicenseTab (English).
#define IDC_LB_TERMSHEAD 1300
#define IDC_ED_TERMS 1301
#define IDC_LB_DISCLAIMERHEAD 1302
#define IDC_ED_DISCLAIMER 1303
#define IDC_ED_LICENSE 1400

// BahnenTab (never shown).
#define IDC_BOX_GESELLSCHAFTEN 1500
#define IDC_CB_BVZ 1501
#define IDC_CB_DFB 1502
#define IDC_CB_FO 1503
#define IDC_CB_RHBBM 1504
#define IDC_BOX_PRIORITY 1505
#define IDC_TB_RHBSTN 1506
#define IDC_TB_RHBCHA 1507
#define IDC_TB_RHBBB 1508
#define IDC_TB_BVZ 1509
#define IDC_TB_RHBBM 1510
#define IDC_TB_FO 1511
#define IDC_TB_DFB 1512

// BetaTab (never shown).
#define IDC_BOX_BETA 1600
#define IDC_CB_LOESCHEN 1601

// BildschirmeTab: several monitors and the pixel size.
#define IDC_BOX_MONITORS 1700
#define IDC_RB_MON_EACH 1701
#define IDC_RB_MON_SPAN 1702
#define IDC_RB_MON_MAIN 1703
#define IDC_BOX_PIXELSIZE 1704
#define IDC_RB_PIX_AUTO 1705
#define IDC_RB_PIX_1 1706
#define IDC_RB_PIX_2 1707
#define IDC_RB_PIX_3 1708
#define IDC_RB_PIX_4 1709
#define IDC_LB_PIX_AUTO 1710
