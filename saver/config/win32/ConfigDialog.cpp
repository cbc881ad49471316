// TConfigDlg: the screen saver's settings window. A dialog from the
// resources (saver/win32/dialog.rc) with a page control whose pages are
// child dialogs; the German captions come from the resources and the English
// run replaces them. The dialog runs modeless with its own message loop so
// that it can own, disable and later re-enable the window that had the
// foreground when the control panel started it.
#include <windows.h>
#include <commctrl.h>

#include <algorithm>
#include <exception>
#include <string>
#include <vector>

#include "saver/config/win32/ConfigDialog.h"

#include "common/MakerLinks.h"
#include "common/win32/Gdi.h"
#include "common/win32/RUrllabel.h"
#include "common/win32/WinText.h"
#include "saver/config/DialogIds.h"
#include "saver/config/Settings.h"
#include "saver/config/SettingsTable.h"
#include "saver/config/Version.h"
#include "saver/config/win32/ConfigDialogTexts.h"
#include "saver/config/win32/RegistrySettings.h"
#include "saver/config/win32/VersionInfo.h"

namespace kv {
namespace {

const wchar_t kProductNameGerman[] = L"Kestrano VEXA neu 2001";
// The design's font (MS Sans Serif 8 pt) is 13 pixels per line at 96 DPI;
// pixel sizes from the design scale by the real line height over this.
const int kDesignBaseUnitY = 13;
// Posted on a DPI change: the fonts set by hand are made again once the
// dialog manager has given the dialog its font for the new DPI.
const UINT kRemakeFonts = WM_APP + 1;

enum PageIndex { BahnenTab, AllgemeinTab, BildschirmeTab, InfoTab, LizenzTab, LicenseTab, BetaTab, PageCount };

struct PageInfo {
  int dialogId;
  const wchar_t* german;
  const wchar_t* english;
  bool shownGerman;
  bool shownEnglish;
};

const PageInfo kPages[PageCount] = {
    {IDD_PAGE_BAHNEN, L"Bahnen", L"Railways", false, false},
    {IDD_PAGE_ALLGEMEIN, L"Optionen", L"Options", true, true},
    {IDD_PAGE_BILDSCHIRME, L"Bildschirme", L"Monitors", true, true},
    {IDD_PAGE_INFO, L"Info", L"Info", true, true},
    {IDD_PAGE_LIZENZ, L"Lizenz", L"License", true, false},
    {IDD_PAGE_LICENSE, L"License", L"License", false, true},
    {IDD_PAGE_BETA, L"Beta", L"Beta", false, false},
};

// The note under the pixel sizes: what automatic means, and which sizes the
// main monitor shows as asked (a larger one is lowered until the show keeps
// 640 x 480 pixels).
std::wstring PixelSizeNote(bool english, const MainMonitorPixelSizes& m) {
  std::wstring note = english ? L"Automatic: at least 720 rows on every monitor"
                              : L"Automatisch: mindestens 720 Zeilen je Bildschirm";
  if (m.width <= 0 || m.height <= 0) return note;
  const std::wstring size = std::to_wstring(m.width) + L" × " + std::to_wstring(m.height);
  const std::wstring largest = std::to_wstring(m.largest) + L" ×";
  note += english ? L"\nMain monitor " + size + L": " : L"\nHauptbildschirm " + size + L": ";
  if (m.largest >= 4) return note + (english ? L"every size" : L"jede Größe");
  note += english ? (m.largest == 1 ? L"only " : L"up to ") : (m.largest == 1 ? L"nur " : L"bis ");
  return note + largest + (english ? L" (at least 640 × 480 show pixels)" : L" (mindestens 640 × 480 Bildpunkte)");
}

// The seven category boxes of the at-least-one rule.
const int kCategoryBoxes[] = {IDC_CB_RHBBB, IDC_CB_RHBCHA, IDC_CB_RHBSTN, IDC_CB_FO,
                              IDC_CB_DFB, IDC_CB_BVZ, IDC_CB_RHBBM};
// The boxes whose click runs the rule (the hidden ones are disabled, but
// would run it too).
const int kRuleClickBoxes[] = {IDC_CB_RHBSTN, IDC_CB_RHBBB, IDC_CB_RHBCHA, IDC_CB_BVZ, IDC_CB_RHBBM};

// String `id` of the program's string table; empty when it has none.
std::wstring ResourceString(int id) {
  const wchar_t* text = nullptr;
  const int length =
      LoadStringW(GetModuleHandleW(nullptr), static_cast<UINT>(id), reinterpret_cast<LPWSTR>(&text), 0);
  return length > 0 ? std::wstring(text, static_cast<size_t>(length)) : std::wstring();
}

BOOL CALLBACK SetEnglishCaption(HWND control, LPARAM) {
  const int id = GetDlgCtrlID(control);
  if (id <= 0 || id > 0xFFFE) return TRUE;
  const std::wstring text = ResourceString(id);
  if (!text.empty()) SetWindowTextW(control, text.c_str());
  return TRUE;
}

std::wstring ProgramTitle() {
  // The dialog runs in configuration mode, where the program has no title
  // of its own and goes by its file's name.
  return L"Kestrano Vexa";
}

// Group boxes paint themselves, the classic way: an etched frame and the
// caption on the face colour, in a gap as wide as the caption measures.
// Wine's own group box measures its caption otherwise than it draws
// it and cuts the end off the drawn text at 96 DPI ("Auswahl" lost its "l");
// turning the visual style off for the control does not change that.
const wchar_t kGroupBoxOldProc[] = L"KvGroupBoxProc";

void PaintGroupBox(HWND hwnd, HDC dc) {
  RECT client;
  GetClientRect(hwnd, &client);
  HGDIOBJ oldFont = SelectObject(dc, reinterpret_cast<HFONT>(SendMessageW(hwnd, WM_GETFONT, 0, 0)));
  TEXTMETRICW tm{};
  GetTextMetricsW(dc, &tm);
  RECT frame = client;
  frame.top += tm.tmHeight / 2 - 1;
  DrawEdge(dc, &frame, EDGE_ETCHED, BF_RECT);
  wchar_t text[256] = {};
  const int length = GetWindowTextW(hwnd, text, static_cast<int>(std::size(text)));
  if (length > 0) {
    RECT label{client.left + 7, client.top, client.right - 7, client.top + tm.tmHeight};
    DrawTextW(dc, text, length, &label, DT_CALCRECT | DT_SINGLELINE | DT_LEFT);
    // A pixel of gap either side of the caption.
    label.left -= 1;
    label.right = std::min<LONG>(label.right + 1, client.right - 2);
    auto face = reinterpret_cast<HBRUSH>(
        SendMessageW(GetParent(hwnd), WM_CTLCOLORSTATIC, reinterpret_cast<WPARAM>(dc), reinterpret_cast<LPARAM>(hwnd)));
    FillRect(dc, &label, face ? face : GetSysColorBrush(COLOR_BTNFACE));
    label.left += 1;
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, GetSysColor(IsWindowEnabled(hwnd) ? COLOR_BTNTEXT : COLOR_GRAYTEXT));
    DrawTextW(dc, text, length, &label, DT_SINGLELINE | DT_LEFT | DT_NOCLIP);
  }
  SelectObject(dc, oldFont);
}

LRESULT CALLBACK GroupBoxProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  auto old = reinterpret_cast<WNDPROC>(GetPropW(hwnd, kGroupBoxOldProc));
  if (msg == WM_NCDESTROY) {
    RemovePropW(hwnd, kGroupBoxOldProc);
    SetWindowLongPtrW(hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(old));
  } else if (msg == WM_PAINT) {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(hwnd, &ps);
    PaintGroupBox(hwnd, dc);
    EndPaint(hwnd, &ps);
    return 0;
  } else if (msg == WM_PRINTCLIENT) {
    PaintGroupBox(hwnd, reinterpret_cast<HDC>(wp));
    return 0;
  }
  const LRESULT result = CallWindowProcW(old, hwnd, msg, wp, lp);
  // The button paints itself at once on these, bypassing WM_PAINT.
  if (msg == WM_SETTEXT || msg == WM_SETFONT || msg == WM_ENABLE || msg == WM_UPDATEUISTATE)
    InvalidateRect(hwnd, nullptr, FALSE);
  return result;
}

BOOL CALLBACK PaintGroupBoxOurselves(HWND child, LPARAM) {
  wchar_t cls[16] = {};
  GetClassNameW(child, cls, static_cast<int>(std::size(cls)));
  if (lstrcmpiW(cls, L"Button") != 0) return TRUE;
  if ((GetWindowLongW(child, GWL_STYLE) & BS_TYPEMASK) != BS_GROUPBOX) return TRUE;
  if (GetPropW(child, kGroupBoxOldProc)) return TRUE;
  auto old = reinterpret_cast<WNDPROC>(SetWindowLongPtrW(child, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&GroupBoxProc)));
  SetPropW(child, kGroupBoxOldProc, reinterpret_cast<HANDLE>(old));
  return TRUE;
}

// Every group box below `parent` paints itself (above).
void PaintGroupBoxesOurselves(HWND parent) { EnumChildWindows(parent, PaintGroupBoxOurselves, 0); }

class TConfigDlg {
 public:
  TConfigDlg(HWND startForegroundWindow, const SaverSettings& settings, TestShow testShow,
             const MainMonitorPixelSizes& mainMonitor)
      : owner_(startForegroundWindow), settings_(settings), testShow_(testShow), mainMonitor_(mainMonitor) {}
  ~TConfigDlg();
  void Run();

 private:
  static INT_PTR CALLBACK DialogProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp);
  static INT_PTR CALLBACK PageProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp);
  INT_PTR HandleMessage(UINT msg, WPARAM wp, LPARAM lp);

  bool English() const { return settings_.Language == UiLanguage::English; }
  HWND Item(int id) const;
  bool Checked(int id) const;
  void SetChecked(int id, bool checked);
  int Position(int id) const;
  void SetCaption(int id, const std::wstring& text);
  int ScaleDesignPixels(int pixels) const;

  void CreateParams();
  void CreatePages();
  void SetupSlider(int id, const DialogSlider& range, int position);
  // The product name's and the headings' fonts, for the dialog's font as it
  // is now.
  void SetupFonts();
  void SetupLinks();
  void ShowPage(int tabIndex);
  void DrawPicture(const DRAWITEMSTRUCT& item);

  void FormCreate();
  void SetEnglishCaptions();
  void FormClose();
  void SettingsToControls();
  void ControlsToSettings();
  void btnOKClick();
  void btnCancelClick();
  void btnTestClick();
  void sbDarknessChange();
  void cbGesellschaftClick(int clickedId);
  void Close();

  HWND owner_;
  // What the controls showed when last read (OK, Test), or the settings
  // handed in before that.
  SaverSettings settings_;
  TestShow testShow_;
  MainMonitorPixelSizes mainMonitor_;
  HWND hwnd_ = nullptr;
  HWND tab_ = nullptr;
  HWND pages_[PageCount] = {};
  std::vector<int> tabPages_;  // the page shown on each tab
  ScopedFont nameFont_;
  ScopedFont boldFont_;
  bool closed_ = false;
};

TConfigDlg::~TConfigDlg() {
  if (hwnd_) DestroyWindow(hwnd_);
}

HWND TConfigDlg::Item(int id) const {
  if (HWND h = GetDlgItem(hwnd_, id)) return h;
  for (HWND page : pages_) {
    if (!page) continue;
    if (HWND h = GetDlgItem(page, id)) return h;
  }
  return nullptr;
}

bool TConfigDlg::Checked(int id) const {
  return SendMessageW(Item(id), BM_GETCHECK, 0, 0) == BST_CHECKED;
}

void TConfigDlg::SetChecked(int id, bool checked) {
  SendMessageW(Item(id), BM_SETCHECK, checked ? BST_CHECKED : BST_UNCHECKED, 0);
}

int TConfigDlg::Position(int id) const {
  return static_cast<int>(SendMessageW(Item(id), TBM_GETPOS, 0, 0));
}

void TConfigDlg::SetCaption(int id, const std::wstring& text) {
  SetWindowTextW(Item(id), text.c_str());
}

int TConfigDlg::ScaleDesignPixels(int pixels) const {
  RECT units{0, 0, 4, 8};
  MapDialogRect(hwnd_, &units);
  return MulDiv(pixels, units.bottom, kDesignBaseUnitY);
}

// The window that had the foreground owns the dialog (given to
// CreateDialog) and is disabled while the dialog is open.
void TConfigDlg::CreateParams() {
  if (owner_ && IsWindow(owner_)) EnableWindow(owner_, FALSE);
}

void TConfigDlg::CreatePages() {
  HINSTANCE instance = GetModuleHandleW(nullptr);
  using EnableThemeDialogTextureFn = HRESULT(WINAPI*)(HWND, DWORD);
  EnableThemeDialogTextureFn enableThemeTexture = nullptr;
  if (HMODULE uxtheme = LoadLibraryW(L"uxtheme.dll"))
    enableThemeTexture = reinterpret_cast<EnableThemeDialogTextureFn>(
        reinterpret_cast<void*>(GetProcAddress(uxtheme, "EnableThemeDialogTexture")));

  bool english = English();
  for (int i = 0; i < PageCount; ++i) {
    pages_[i] = CreateDialogParamW(instance, MAKEINTRESOURCEW(kPages[i].dialogId), hwnd_, PageProc,
                                   reinterpret_cast<LPARAM>(this));
    if (enableThemeTexture && pages_[i]) enableThemeTexture(pages_[i], 6 /* ETDT_ENABLETAB */);
    if (english ? kPages[i].shownEnglish : kPages[i].shownGerman) {
      TCITEMW item{};
      item.mask = TCIF_TEXT;
      item.pszText = const_cast<wchar_t*>(english ? kPages[i].english : kPages[i].german);
      SendMessageW(tab_, TCM_INSERTITEMW, tabPages_.size(), reinterpret_cast<LPARAM>(&item));
      tabPages_.push_back(i);
    }
  }
  // Every page fills the page control's display area, above the page
  // control so that it is not painted over.
  RECT area;
  GetWindowRect(tab_, &area);
  MapWindowPoints(nullptr, hwnd_, reinterpret_cast<POINT*>(&area), 2);
  SendMessageW(tab_, TCM_ADJUSTRECT, FALSE, reinterpret_cast<LPARAM>(&area));
  for (HWND page : pages_) {
    if (!page) continue;
    SetWindowPos(page, HWND_TOP, area.left, area.top, area.right - area.left, area.bottom - area.top,
                 SWP_NOACTIVATE);
  }
}

void TConfigDlg::SetupSlider(int id, const DialogSlider& range, int position) {
  HWND slider = Item(id);
  SendMessageW(slider, TBM_SETRANGEMIN, FALSE, range.min);
  SendMessageW(slider, TBM_SETRANGEMAX, FALSE, range.max);
  SendMessageW(slider, TBM_SETTICFREQ, 1, 0);
  SendMessageW(slider, TBM_SETLINESIZE, 0, range.lineSize);
  SendMessageW(slider, TBM_SETPAGESIZE, 0, range.pageSize);
  SendMessageW(slider, TBM_SETTHUMBLENGTH, ScaleDesignPixels(15), 0);
  // The slider keeps a value outside its range at the nearest end.
  SendMessageW(slider, TBM_SETPOS, TRUE, position);
}

// Sized by the dialog's own font, so they follow it: on a DPI change the
// dialog manager gives the dialog and every control a font for the new DPI
// (Microsoft's DIALOG_DPI_CHANGE_BEHAVIORS and
// DIALOG_CONTROL_DPI_CHANGE_BEHAVIORS), which would leave these labels in
// the plain dialog font; they get theirs made again (kRemakeFonts).
void TConfigDlg::SetupFonts() {
  HFONT dialogFont = reinterpret_cast<HFONT>(SendMessageW(hwnd_, WM_GETFONT, 0, 0));
  LOGFONTW dialogLf{};
  if (!dialogFont || GetObjectW(dialogFont, sizeof dialogLf, &dialogLf) != sizeof dialogLf) return;
  int lineHeight = kDesignBaseUnitY;
  {
    const ScopedWindowDc screen(hwnd_);
    const SelectedObject selected(screen.get(), dialogFont);
    TEXTMETRICW tm{};
    if (GetTextMetricsW(screen.get(), &tm) && tm.tmHeight > 0) lineHeight = tm.tmHeight;
  }
  // The product name: Arial bold, 25 pixels at the design's size.
  LOGFONTW nameLf{};
  nameLf.lfHeight = -MulDiv(25, lineHeight, kDesignBaseUnitY);
  nameLf.lfWeight = FW_BOLD;
  nameLf.lfCharSet = DEFAULT_CHARSET;
  lstrcpyW(nameLf.lfFaceName, L"Arial");
  ScopedFont nameFont(CreateFontIndirectW(&nameLf));
  // Headings: the dialog's font in bold.
  dialogLf.lfWeight = FW_BOLD;
  ScopedFont boldFont(CreateFontIndirectW(&dialogLf));

  SendMessageW(Item(IDC_LB_PROGRAMMNAME), WM_SETFONT, reinterpret_cast<WPARAM>(nameFont.get()), TRUE);
  for (int id : {IDC_LB_TERMSHEAD, IDC_LB_DISCLAIMERHEAD, IDC_LB_FIRMNAME})
    SendMessageW(Item(id), WM_SETFONT, reinterpret_cast<WPARAM>(boldFont.get()), TRUE);
  // The fonts they replace go now that no control uses them.
  nameFont_ = std::move(nameFont);
  boldFont_ = std::move(boldFont);
}

void TConfigDlg::SetupLinks() {
  struct Link {
    int id;
    TUrlType type;
    const wchar_t* url;
    const wchar_t* subject;
  } links[] = {
      {IDC_URL_FIRM, TUrlType::Http, kFirmWebAddress, nullptr},
      {IDC_URL_MAIL, TUrlType::Mail, kAuthorMailAddress, L"[KVn]"},
      {IDC_URL_AUTHORWEB, TUrlType::Http, kAuthorWebAddress, nullptr},
  };
  for (const Link& link : links) {
    TRUrllabel* label = TRUrllabel::Attach(Item(link.id));
    if (!label) continue;
    label->SetUrlType(link.type);
    label->SetURL(link.url);
    if (link.subject) label->SetMailSubject(link.subject);
    SetWindowTextW(label->Handle(), link.url);
  }
}

void TConfigDlg::ShowPage(int tabIndex) {
  if (tabIndex < 0 || tabIndex >= static_cast<int>(tabPages_.size())) return;
  int shown = tabPages_[tabIndex];
  for (int i = 0; i < PageCount; ++i) {
    if (pages_[i]) ShowWindow(pages_[i], i == shown ? SW_SHOW : SW_HIDE);
  }
}

// The two pictures of the information page, drawn in a few strokes: the
// firm's emblem (a track seen from above under its initials) and a small
// narrow-gauge locomotive beside the author credit.
void TConfigDlg::DrawPicture(const DRAWITEMSTRUCT& item) {
  HDC dc = item.hDC;
  RECT rc = item.rcItem;
  int w = rc.right - rc.left, h = rc.bottom - rc.top;
  auto px = [&](int x, int designW) { return rc.left + MulDiv(x, w, designW); };
  auto py = [&](int y, int designH) { return rc.top + MulDiv(y, h, designH); };
  auto fill = [&](int l, int t, int r, int b, COLORREF color) {
    HBRUSH brush = CreateSolidBrush(color);
    RECT part{l, t, r, b};
    FillRect(dc, &part, brush);
    DeleteObject(brush);
  };

  if (item.CtlID == IDC_IMG_FIRM) {
    const int D = 74;
    fill(rc.left, rc.top, rc.right, rc.bottom, RGB(0, 40, 104));
    // Sleepers and rails.
    for (int x = 6; x < 70; x += 9) fill(px(x, D), py(48, D), px(x + 5, D), py(66, D), RGB(150, 110, 60));
    fill(px(2, D), py(51, D), px(72, D), py(54, D), RGB(210, 210, 220));
    fill(px(2, D), py(60, D), px(72, D), py(63, D), RGB(210, 210, 220));
    // Initials.
    LOGFONTW lf{};
    lf.lfHeight = -MulDiv(30, h, D);
    lf.lfWeight = FW_BOLD;
    lf.lfCharSet = DEFAULT_CHARSET;
    lstrcpyW(lf.lfFaceName, L"Arial");
    HFONT font = CreateFontIndirectW(&lf);
    HGDIOBJ old = SelectObject(dc, font);
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, RGB(255, 255, 255));
    RECT textRect{rc.left, py(4, D), rc.right, py(44, D)};
    DrawTextW(dc, L"NQ", 2, &textRect, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
    SelectObject(dc, old);
    DeleteObject(font);
  } else if (item.CtlID == IDC_IMG_AUTHOR) {
    const int W = 78, H = 51;
    fill(rc.left, rc.top, rc.right, rc.bottom, RGB(0, 0, 0));
    fill(px(0, W), py(46, H), px(78, W), py(48, H), RGB(120, 120, 120));   // rail
    fill(px(10, W), py(18, H), px(50, W), py(36, H), RGB(20, 110, 40));    // boiler
    fill(px(14, W), py(8, H), px(20, W), py(18, H), RGB(60, 60, 60));      // chimney
    fill(px(48, W), py(8, H), px(68, W), py(36, H), RGB(20, 110, 40));     // cab
    fill(px(52, W), py(12, H), px(64, W), py(22, H), RGB(230, 200, 90));   // window
    fill(px(6, W), py(34, H), px(72, W), py(38, H), RGB(160, 30, 30));     // frame
    HBRUSH wheel = CreateSolidBrush(RGB(200, 200, 200));
    HGDIOBJ oldBrush = SelectObject(dc, wheel);
    HGDIOBJ oldPen = SelectObject(dc, GetStockObject(NULL_PEN));
    for (int x : {14, 30, 46}) Ellipse(dc, px(x, W), py(35, H), px(x + 11, W), py(46, H));
    SelectObject(dc, oldPen);
    SelectObject(dc, oldBrush);
    DeleteObject(wheel);
  }
}

void TConfigDlg::FormCreate() {
  bool english = English();

  // 1. The options page is open first.
  SendMessageW(tab_, TCM_SETCURSEL, 0, 0);
  ShowPage(0);

  // 2. Settings to controls.
  SettingsToControls();

  // 3. and 4. Product name and version line.
  SetupFonts();
  SetCaption(IDC_LB_PROGRAMMNAME, kProductNameGerman);
  const MakerTexts& texts = english ? kEnglishMakerTexts : kGermanMakerTexts;
  std::wstring version = L"Version " + GetVersionText(true) + L"." + GetVersionText(false) + L" " +
                         Utf8ToWide(ReleaseMarker()) + texts.versionEnding;
  SetCaption(IDC_LB_VERSIONINFO, version);
  SetCaption(IDC_LB_WRITTEN, texts.written);
  SetCaption(IDC_LB_RIGHTS, texts.rights);
  SetupLinks();
  SetCaption(IDC_ED_TERMS, kGermanTermsOfUse);
  SetCaption(IDC_ED_DISCLAIMER, kGermanDisclaimer);
  SetCaption(IDC_ED_LICENSE, kEnglishLicense);

  // 5. BetaTab stays hidden: it never gets a tab (see kPages).

  // 6. The darkness label and the slider's maximum.
  sbDarknessChange();
  SetCaption(IDC_LB_DARKMAX, std::to_wstring(SendMessageW(Item(IDC_SB_DARKNESS), TBM_GETRANGEMAX, 0, 0)));
  SetCaption(IDC_LB_PIX_AUTO, PixelSizeNote(english, mainMonitor_));

  // 7. English captions; the pages' tab texts were chosen when they were
  // added.
  if (!english) return;
  SetEnglishCaptions();
}

// The resources' string table holds the English caption of each control
// under the control's id (DialogIds.h); the designed German one stays where
// it has none.
void TConfigDlg::SetEnglishCaptions() {
  SetWindowTextW(hwnd_, ResourceString(IDD_CONFIG).c_str());
  EnumChildWindows(hwnd_, &SetEnglishCaption, 0);
}

void TConfigDlg::FormClose() {
  if (owner_ && IsWindow(owner_)) {
    EnableWindow(owner_, TRUE);
    SetForegroundWindow(owner_);
  }
}

void TConfigDlg::SettingsToControls() {
  const SaverSettings& s = settings_;
  for (const SettingRow& row : SettingsTable()) {
    if (row.dialog == DialogRole::None) continue;
    const int32_t value = SettingValue(row, s);
    switch (row.dialog) {
      case DialogRole::None:
        break;
      case DialogRole::CheckBox:
        SetChecked(row.control, value != 0);
        break;
      case DialogRole::Slider:
      case DialogRole::SliderShown:
        SetupSlider(row.control, row.slider, value);
        break;
      case DialogRole::RadioPair:
        SetChecked(row.control, value != 0);
        SetChecked(row.otherControl, value == 0);
        break;
      case DialogRole::ZeroRadios:
        SetChecked(row.control, value == 0);
        SetChecked(row.otherControl, value != 0);
        break;
      case DialogRole::RadioGroup: {
        // A stored value out of range shows as the one the show uses instead.
        const int32_t shown = row.shownAs ? row.shownAs(value) : value;
        for (size_t i = 0; i < row.radios.size(); ++i) SetChecked(row.radios[i], static_cast<int32_t>(i) == shown);
        break;
      }
    }
  }
}

void TConfigDlg::ControlsToSettings() {
  SaverSettings& s = settings_;
  for (const SettingRow& row : SettingsTable()) {
    if (row.dialog == DialogRole::None) continue;
    switch (row.dialog) {
      case DialogRole::None:
      case DialogRole::SliderShown:
        break;
      case DialogRole::CheckBox:
      case DialogRole::RadioPair:
        SetSettingValue(row, s, Checked(row.control) ? 1 : 0);
        break;
      case DialogRole::Slider:
        SetSettingValue(row, s, Position(row.control));
        break;
      case DialogRole::ZeroRadios:
        SetSettingValue(row, s, Checked(row.control) ? 0 : 1);
        break;
      case DialogRole::RadioGroup:
        for (size_t i = 0; i < row.radios.size(); ++i)
          if (Checked(row.radios[i])) SetSettingValue(row, s, static_cast<int32_t>(i));
        break;
    }
  }
}

void TConfigDlg::Close() {
  if (closed_) return;
  FormClose();
  closed_ = true;
  DestroyWindow(hwnd_);
  hwnd_ = nullptr;
}

void TConfigDlg::btnOKClick() {
  ControlsToSettings();
  try {
    SaveSaverSettings(settings_);
  } catch (const std::exception& e) {
    // A refused write is reported; the dialog stays open for another try
    // or for Cancel.
    MessageBoxW(hwnd_, Utf8ToWide(e.what()).c_str(), ProgramTitle().c_str(), MB_OK | MB_ICONERROR);
    return;
  }
  Close();
}

void TConfigDlg::btnCancelClick() { Close(); }

void TConfigDlg::btnTestClick() {
  ControlsToSettings();
  if (!testShow_) return;
  try {
    testShow_(hwnd_, settings_);
  } catch (const std::exception& e) {
    MessageBoxW(hwnd_, Utf8ToWide(e.what()).c_str(), ProgramTitle().c_str(), MB_OK | MB_ICONERROR);
  }
  if (hwnd_) SetForegroundWindow(hwnd_);
}

void TConfigDlg::sbDarknessChange() {
  SetCaption(IDC_LB_DARKNESS, std::to_wstring(Position(IDC_SB_DARKNESS)));
}

// At least one category must stay on: clearing the last box checks it again
// and says why.
void TConfigDlg::cbGesellschaftClick(int clickedId) {
  for (int id : kCategoryBoxes) {
    if (Checked(id)) return;
  }
  SetChecked(clickedId, true);
  const wchar_t* text = English() ? L"You have to choose one company at least"
                                  : L"Es muß mindestens eine Bahngesellschaft ausgewählt sein";
  MessageBoxW(hwnd_, text, ProgramTitle().c_str(), MB_OK);
}

INT_PTR CALLBACK TConfigDlg::DialogProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == WM_INITDIALOG) {
    auto* self = reinterpret_cast<TConfigDlg*>(lp);
    SetWindowLongPtrW(hwnd, DWLP_USER, lp);
    self->hwnd_ = hwnd;
    self->tab_ = GetDlgItem(hwnd, IDC_CONFIG_CONTROL);
    self->CreatePages();
    PaintGroupBoxesOurselves(hwnd);
    self->FormCreate();
    SetFocus(self->tab_);
    return FALSE;  // focus set here
  }
  auto* self = reinterpret_cast<TConfigDlg*>(GetWindowLongPtrW(hwnd, DWLP_USER));
  return self ? self->HandleMessage(msg, wp, lp) : FALSE;
}

// Pages pass what their controls report up to the dialog.
INT_PTR CALLBACK TConfigDlg::PageProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == WM_INITDIALOG) {
    SetWindowLongPtrW(hwnd, DWLP_USER, lp);
    return FALSE;
  }
  auto* self = reinterpret_cast<TConfigDlg*>(GetWindowLongPtrW(hwnd, DWLP_USER));
  if (!self) return FALSE;
  switch (msg) {
    case WM_COMMAND:
    case WM_HSCROLL:
    case WM_DRAWITEM:
      return self->HandleMessage(msg, wp, lp);
    default:
      return FALSE;
  }
}

INT_PTR TConfigDlg::HandleMessage(UINT msg, WPARAM wp, LPARAM lp) {
  switch (msg) {
    case WM_COMMAND: {
      int id = LOWORD(wp);
      int code = HIWORD(wp);
      if (code != BN_CLICKED) return FALSE;
      switch (id) {
        case IDC_BTN_OK: btnOKClick(); return TRUE;
        case IDC_BTN_CANCEL: btnCancelClick(); return TRUE;  // also Esc
        case IDC_BTN_TEST: btnTestClick(); return TRUE;
        default: break;
      }
      for (int box : kRuleClickBoxes) {
        if (id == box) {
          cbGesellschaftClick(id);
          return TRUE;
        }
      }
      return FALSE;
    }
    case WM_HSCROLL:
      if (reinterpret_cast<HWND>(lp) == Item(IDC_SB_DARKNESS)) sbDarknessChange();
      return TRUE;
    case WM_NOTIFY: {
      auto* header = reinterpret_cast<NMHDR*>(lp);
      if (header->hwndFrom == tab_ && header->code == TCN_SELCHANGE) {
        ShowPage(static_cast<int>(SendMessageW(tab_, TCM_GETCURSEL, 0, 0)));
        return TRUE;
      }
      return FALSE;
    }
    case WM_DRAWITEM:
      DrawPicture(*reinterpret_cast<DRAWITEMSTRUCT*>(lp));
      return TRUE;
    case WM_CLOSE:  // the close box
      btnCancelClick();
      return TRUE;
    case WM_DPICHANGED:
      // The dialog manager's own handling (resize, re-layout, new fonts)
      // goes on; the fonts set by hand come after it.
      PostMessageW(hwnd_, kRemakeFonts, 0, 0);
      return FALSE;
    case kRemakeFonts:
      SetupFonts();
      return TRUE;
    default:
      return FALSE;
  }
}

void TConfigDlg::Run() {
  INITCOMMONCONTROLSEX icc{sizeof icc, ICC_TAB_CLASSES | ICC_BAR_CLASSES | ICC_STANDARD_CLASSES};
  InitCommonControlsEx(&icc);
  HWND dialog = CreateDialogParamW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(IDD_CONFIG), owner_, DialogProc,
                                   reinterpret_cast<LPARAM>(this));
  if (!dialog) return;
  CreateParams();
  ShowWindow(dialog, SW_SHOW);
  SetForegroundWindow(dialog);

  MSG msg;
  while (!closed_) {
    BOOL got = GetMessageW(&msg, nullptr, 0, 0);
    if (got <= 0) break;
    // Ctrl+Tab and Ctrl+Shift+Tab turn the pages, as in any tabbed dialog.
    if (msg.message == WM_KEYDOWN && msg.wParam == VK_TAB && (GetKeyState(VK_CONTROL) & 0x8000) && hwnd_ &&
        (msg.hwnd == hwnd_ || IsChild(hwnd_, msg.hwnd))) {
      int count = static_cast<int>(tabPages_.size());
      int step = (GetKeyState(VK_SHIFT) & 0x8000) ? count - 1 : 1;
      int next = (static_cast<int>(SendMessageW(tab_, TCM_GETCURSEL, 0, 0)) + step) % count;
      SendMessageW(tab_, TCM_SETCURSEL, next, 0);
      ShowPage(next);
      continue;
    }
    if (hwnd_ && IsDialogMessageW(hwnd_, &msg)) continue;
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
  if (!closed_) Close();
}

}  // namespace

void RunConfigDialog(uint64_t startForegroundWindow, const SaverSettings& settings, TestShow testShow,
                     const MainMonitorPixelSizes& mainMonitor) {
  TConfigDlg dialog(reinterpret_cast<HWND>(static_cast<uintptr_t>(startForegroundWindow)), settings, testShow,
                    mainMonitor);
  dialog.Run();
}

}  // namespace kv
