#include "setup/SetupForm.h"

#include <commctrl.h>
#include <commdlg.h>
#include <shellapi.h>
#include <shlobj.h>
#include <shlwapi.h>

#include <algorithm>
#include <stdexcept>
#include <vector>

#include "common/MakerLinks.h"
#include "common/win32/Elevation.h"
#include "common/win32/ProgramFile.h"
#include "common/win32/RUrllabel.h"
#include "common/win32/WinText.h"
#include "saver/config/Settings.h"

namespace kv {

const wchar_t kSetupWindowClass[] = L"KestranoSetupForm";
const wchar_t kAllUsersPartSwitch[] = L"/all-users-part";

namespace {

// The firm's name and town: the same in both languages.
const wchar_t kFirmLine[] = L"Nordquell Modellbahn-Software, Lübeck";
const wchar_t kPublisher[] = L"Nordquell Modellbahn-Software";
const wchar_t kMailSubject[] = L"[KS].Feedback";

// The client area and the places of the controls, in pixels at 96 dpi. The
// product's address has a line of its own, and the two ways of installing
// sit between the group box and the buttons.
const int kClientWidth = 474;
const int kClientHeight = 344;
const int kGroupLeft = 8;
const int kGroupTop = 72;
const int kGroupHeight = 153;
const int kButtonsTop = 308;

// Buffers for the system and temporary directories: MAX_PATH + 1.
const int kPathBuffer = 261;

class RegistryWriteError : public std::runtime_error {
 public:
  RegistryWriteError(const std::string& what, LONG code) : std::runtime_error(what), code(code) {}
  LONG code;
};

std::wstring SystemMessage(LONG error) {
  wchar_t text[512] = {};
  FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, static_cast<DWORD>(error), 0,
                 text, static_cast<DWORD>(std::size(text)), nullptr);
  return text;
}

void WriteString(HKEY key, const std::wstring& keyPath, const wchar_t* name, const std::wstring& value) {
  LONG result = RegSetValueExW(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                               static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t)));
  if (result != ERROR_SUCCESS)
    throw RegistryWriteError(WideToUtf8(L"Failed to set data for '" + std::wstring(name) + L"' in " + keyPath + L". " +
                                  SystemMessage(result)), result);
}

void WriteDword(HKEY key, const std::wstring& keyPath, const wchar_t* name, DWORD value) {
  LONG result = RegSetValueExW(key, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof value);
  if (result != ERROR_SUCCESS)
    throw RegistryWriteError(WideToUtf8(L"Failed to set data for '" + std::wstring(name) + L"' in " + keyPath + L". " +
                                  SystemMessage(result)), result);
}

// "major.minor.release.build" of a file's version resource; empty when it
// has none.
std::wstring FileVersionOf(const std::wstring& path) {
  const VersionResource resource(path);
  const VS_FIXEDFILEINFO* info = resource.Fixed();
  if (!info) return {};
  wchar_t text[64];
  swprintf(text, std::size(text), L"%u.%u.%u.%u", HIWORD(info->dwFileVersionMS), LOWORD(info->dwFileVersionMS),
           HIWORD(info->dwFileVersionLS), LOWORD(info->dwFileVersionLS));
  return text;
}

std::wstring ReplacePlaceholder(std::wstring text, const std::wstring& value) {
  size_t at = text.find(L"%s");
  if (at != std::wstring::npos) text.replace(at, 2, value);
  return text;
}

std::wstring FolderOf(const std::wstring& path) {
  const size_t slash = path.find_last_of(L'\\');
  return slash == std::wstring::npos ? std::wstring() : path.substr(0, slash);
}

// The uninstall entry of the saver at `target` under `root` (HKLM for all
// users, HKCU for this user).
void WriteUninstallEntry(HKEY root, const std::wstring& product, const std::wstring& target) {
  const std::wstring keyPath = Utf8ToWide(kUninstallRootKey) + product;
  HKEY key = nullptr;
  LONG result = RegCreateKeyExW(root, keyPath.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_WRITE, nullptr, &key,
                                nullptr);
  if (result != ERROR_SUCCESS)
    throw RegistryWriteError(WideToUtf8(L"Failed to create key " + keyPath + L". " + SystemMessage(result)), result);
  try {
    WriteString(key, keyPath, L"DisplayName", product);
    WriteString(key, keyPath, L"UninstallString", L"\"" + target + L"\" /U");
    // What the list of installed programs shows besides the name.
    WriteString(key, keyPath, L"DisplayIcon", target);
    std::wstring version = FileVersionOf(target);
    if (!version.empty()) WriteString(key, keyPath, L"DisplayVersion", version);
    WriteString(key, keyPath, L"Publisher", kPublisher);
    WriteString(key, keyPath, L"InstallLocation", FolderOf(target));
    // Only removal is offered: there is nothing to change or repair.
    WriteDword(key, keyPath, L"NoModify", 1);
    WriteDword(key, keyPath, L"NoRepair", 1);
  } catch (...) {
    RegCloseKey(key);
    throw;
  }
  RegCloseKey(key);
}

// Whether this setup and Windows are 64-bit.
InstallMachine ThisMachine() {
  InstallMachine machine;
  machine.setupIs64Bit = sizeof(void*) == 8;
  machine.windowsIs64Bit = machine.setupIs64Bit;
  if (!machine.setupIs64Bit) {
    BOOL wow64 = FALSE;
    // Windows 10 1511 and later name the machine; IsWow64Process is enough here.
    if (IsWow64Process(GetCurrentProcess(), &wow64)) machine.windowsIs64Bit = wow64 != FALSE;
  }
  return machine;
}

std::wstring KnownFolder(REFKNOWNFOLDERID id, DWORD flags = KF_FLAG_CREATE) {
  wchar_t* path = nullptr;
  std::wstring result;
  if (SUCCEEDED(SHGetKnownFolderPath(id, flags, nullptr, &path))) result = path;
  CoTaskMemFree(path);
  return result;
}

// The root of a path: "Q:\" or "\\server\share\".
std::wstring RootOf(const std::wstring& path) {
  std::wstring root = path;
  root.resize(root.size() + 1);
  if (!PathStripToRootW(root.data())) return {};
  root.resize(wcslen(root.c_str()));
  if (!root.empty() && root.back() != L'\\') root += L'\\';
  return root;
}

// The folder is there, or the drive it would be made on.
bool FolderOrItsDriveThere(const std::wstring& folder) {
  const DWORD attributes = GetFileAttributesW(folder.c_str());
  if (attributes != INVALID_FILE_ATTRIBUTES) return (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
  const std::wstring root = RootOf(folder);
  return !root.empty() && GetFileAttributesW(root.c_str()) != INVALID_FILE_ATTRIBUTES;
}

// The saver embedded in `instance`, written to `target`: 0 or the export's code.
int32_t ExportSaver(TResourceExport& exporter, const std::wstring& target) {
  exporter.ExportFileName = target;
  try {
    return exporter.ExportResource();
  } catch (const std::exception&) {
    return 32;  // the file could not be created
  }
}

}  // namespace

TSetupForm::TSetupForm(HINSTANCE instance) : instance_(instance), ResourceExportProgram(instance),
                                             ResourceExportReadme(instance) {
  ResourceExportProgram.ResourceName = L"setup";
  ResourceExportProgram.ResourceCategory = L"SETUPDATA";
  ResourceExportProgram.Overwrite = true;
  ResourceExportReadme.ResourceName = L"readme";
  ResourceExportReadme.ResourceCategory = L"setupdata";
  ResourceExportReadme.ExportFileName = L"install.txt";
  ResourceExportReadme.Overwrite = true;
}

TSetupForm::~TSetupForm() {
  if (hwnd_) DestroyWindow(hwnd_);
  if (font_) DeleteObject(font_);
  if (titleFont_) DeleteObject(titleFont_);
  if (narrowFont_) DeleteObject(narrowFont_);
  if (titel_) DeleteObject(titel_);
}

std::wstring TSetupForm::Text(UINT id) const {
  const wchar_t* text = nullptr;
  int length = LoadStringW(instance_, id + LanguageOffset, reinterpret_cast<LPWSTR>(&text), 0);
  return length > 0 ? std::wstring(text, length) : std::wstring();
}

int TSetupForm::Scale(int pixels) const { return MulDiv(pixels, dpi_, 96); }

bool TSetupForm::Create(int showCommand) {
  INITCOMMONCONTROLSEX controls{sizeof controls, ICC_PROGRESS_CLASS | ICC_STANDARD_CLASSES};
  InitCommonControlsEx(&controls);

  WNDCLASSEXW wc{};
  wc.cbSize = sizeof wc;
  wc.lpfnWndProc = &TSetupForm::WindowProc;
  wc.hInstance = instance_;
  wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
  wc.lpszClassName = kSetupWindowClass;
  wc.hIcon = LoadIconW(instance_, L"MAINICON");
  if (!RegisterClassExW(&wc) && GetLastError() != ERROR_CLASS_ALREADY_EXISTS) return false;

  HDC screen = GetDC(nullptr);
  dpi_ = GetDeviceCaps(screen, LOGPIXELSY);
  ReleaseDC(nullptr, screen);
  if (dpi_ <= 0) dpi_ = 96;

  const DWORD style = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX;
  RECT frame{0, 0, Scale(kClientWidth), Scale(kClientHeight)};
  AdjustWindowRectEx(&frame, style, FALSE, 0);
  const int width = frame.right - frame.left;
  const int height = frame.bottom - frame.top;
  const int left = (GetSystemMetrics(SM_CXSCREEN) - width) / 2;
  const int top = (GetSystemMetrics(SM_CYSCREEN) - height) / 2;
  hwnd_ = CreateWindowExW(0, kSetupWindowClass, L"Setup", style, left, top, width, height, nullptr, nullptr,
                          instance_, this);
  if (!hwnd_) return false;
  ShowWindow(hwnd_, showCommand);
  UpdateWindow(hwnd_);
  return true;
}

HWND TSetupForm::AddControl(const wchar_t* windowClass, const wchar_t* text, DWORD style, int id, int left,
                            int top, int width, int height, HFONT font) {
  HWND control = CreateWindowExW(0, windowClass, text, WS_CHILD | WS_VISIBLE | style, Scale(left), Scale(top),
                                 Scale(width), Scale(height), hwnd_,
                                 reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), instance_, nullptr);
  if (control) SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
  return control;
}

void TSetupForm::FormCreate() {
  LanguageOffset = LanguageFromLangId(GetUserDefaultLangID()) == UiLanguage::German ? 0 : 10;

  font_ = CreateFontW(-MulDiv(8, dpi_, 72), 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET,
                      OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH | FF_SWISS,
                      L"MS Sans Serif");
  titleFont_ = CreateFontW(-MulDiv(18, dpi_, 72), 0, 0, 0, FW_BOLD, FALSE, FALSE, FALSE, DEFAULT_CHARSET,
                           OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH | FF_SWISS,
                           L"Arial");

  const int gx = kGroupLeft, gy = kGroupTop;
  // The title panel is drawn in WM_DRAWITEM: a raised inner and lowered
  // outer bevel around the centred title line.
  AddControl(L"STATIC", (Text(202) + L" " + Text(1)).c_str(), SS_OWNERDRAW, kIdTitel, 8, 8, 457, 57, titleFont_);
  AddControl(L"BUTTON", L"", BS_GROUPBOX, kIdGroupBox1, gx, gy, 457, kGroupHeight, font_);

  // The picture keeps its own size, like an auto-sized image.
  HWND image = AddControl(L"STATIC", L"", SS_BITMAP, kIdImage1, gx + 8, gy + 15, 0, 0, font_);
  titel_ = static_cast<HBITMAP>(LoadImageW(instance_, L"TITEL", IMAGE_BITMAP, 0, 0, 0));
  if (image && titel_) SendMessageW(image, STM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(titel_));

  HDC dc = GetDC(hwnd_);
  HGDIOBJ old = SelectObject(dc, font_);
  auto captionWidth = [&](const std::wstring& caption) {
    SIZE size{};
    GetTextExtentPoint32W(dc, caption.c_str(), static_cast<int>(caption.size()), &size);
    return MulDiv(size.cx, 96, dpi_) + 4;
  };
  // A centred line of fixed size that the font draws wider than its box would
  // wrap and lose its end. Such a line grows about its centre as far as the
  // room right of the picture allows, and if that is not enough it is set a
  // point smaller.
  auto lineWidth = [&](const std::wstring& text, HFONT font) {
    HGDIOBJ previous = SelectObject(dc, font);
    RECT line{0, 0, 0, 0};
    DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &line, DT_CALCRECT | DT_SINGLELINE | DT_NOPREFIX);
    SelectObject(dc, previous);
    return MulDiv(line.right, 96, dpi_) + 8;  // a little room for glyphs taken from another face
  };
  auto fitted = [&](const std::wstring& text, int left, int width, auto&& add) {
    HFONT font = font_;
    int needed = lineWidth(text, font);
    if (needed > width) {
      const int roomLeft = 8 + 153 + 4, roomRight = 457 - 6;
      if (needed > roomRight - roomLeft) {
        if (!narrowFont_)
          narrowFont_ = CreateFontW(-MulDiv(7, dpi_, 72), 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET,
                                    OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY,
                                    DEFAULT_PITCH | FF_SWISS, L"MS Sans Serif");
        font = narrowFont_;
        needed = lineWidth(text, font);
      }
      const int centre = left + width / 2;
      width = std::max(width, std::min(needed, roomRight - roomLeft));
      left = std::clamp(centre - width / 2, roomLeft, roomRight - width);
    }
    add(left, width, font);
  };
  const DWORD centred = SS_CENTER | SS_NOPREFIX;
  const std::wstring description = Text(205);
  fitted(description, 168, 282, [&](int left, int width, HFONT font) {
    AddControl(L"STATIC", description.c_str(), centred, kIdDescription, gx + left, gy + 16, width, 17, font);
  });
  AddControl(L"STATIC", kFirmLine, SS_LEFT | SS_NOPREFIX, kIdStaticText3, gx + 191, gy + 40, 240, 17, font_);
  const std::wstring writtenBy = Text(204) + L" " + Utf8ToWide(kAuthorName);
  fitted(writtenBy, 192, 234, [&](int left, int width, HFONT font) {
    AddControl(L"STATIC", writtenBy.c_str(), centred, kIdWrittenBy, gx + left, gy + 80, width, 17, font);
  });
  AddControl(L"STATIC", L"E-Mail:", SS_LEFT | SS_NOPREFIX, kIdStaticText7, gx + 194, gy + 96, 36, 17, font_);
  const std::wstring rights = Text(206);
  fitted(rights, 183, 252, [&](int left, int width, HFONT font) {
    AddControl(L"STATIC", rights.c_str(), centred, kIdRechte, gx + left, gy + 128, width, 17, font);
  });

  // Link labels take the width of their caption, as auto-sized labels do;
  // the product's address, shown as it reads, is centred on a line of its
  // own right of the picture (beside the mail address it would not fit).
  auto addLink = [&](int id, int left, int top, const std::wstring& caption, TUrlType type, const std::wstring& url) {
    RECT bounds{Scale(left), Scale(top), Scale(left + captionWidth(caption)), Scale(top + 13)};
    TRUrllabel* label = TRUrllabel::Create(hwnd_, id, caption, bounds);
    if (label) {
      label->SetUrlType(type);
      label->SetURL(url);
    }
    return label;
  };
  addLink(kIdUrl3, gx + 229, gy + 56, kFirmWebAddress, TUrlType::Http, kFirmWebAddress);
  TRUrllabel* mail = addLink(kIdUrl1, gx + 230, gy + 96, kAuthorMailAddress, TUrlType::Mail, kAuthorMailAddress);
  if (mail) mail->SetMailSubject(kMailSubject);
  const int roomLeft = 8 + 153 + 4, roomRight = 457 - 6;
  const int productLeft = std::max(roomLeft, (roomLeft + roomRight - captionWidth(kProductWebAddress)) / 2);
  addLink(kIdUrl2, gx + productLeft, gy + 112, kProductWebAddress, TUrlType::Http, kProductWebAddress);
  SelectObject(dc, old);
  ReleaseDC(hwnd_, dc);

  // The two ways of installing; all users unless this setup cannot offer it.
  machine_ = ThisMachine();
  wchar_t systemDir[kPathBuffer] = {};
  GetSystemDirectoryW(systemDir, kPathBuffer);
  folders_.systemDirectory = WideToUtf8(systemDir);
  // Where Windows says it is, whether or not it can be reached: a missing
  // drive is a reason to tell, not a silent gap.
  const std::wstring localAppData = KnownFolder(FOLDERID_LocalAppData, KF_FLAG_DONT_VERIFY);
  folders_.localAppData = WideToUtf8(localAppData);
  folders_.localAppDataReachable = !localAppData.empty() && FolderOrItsDriveThere(localAppData);
  const bool allUsersOffered = PlanInstall(InstallScope::AllUsers, machine_, folders_, WideToUtf8(Text(2))).offered;
  const bool thisUserOffered = PlanInstall(InstallScope::ThisUser, machine_, folders_, WideToUtf8(Text(2))).offered;
  const int scopeTop = kGroupTop + kGroupHeight + 7;
  HWND allUsers = AddControl(L"BUTTON", Text(301).c_str(), BS_AUTORADIOBUTTON | WS_GROUP | WS_TABSTOP,
                             kIdScopeAllUsers, 8, scopeTop, 457, 17, font_);
  HWND thisUser =
      AddControl(L"BUTTON", Text(302).c_str(), BS_AUTORADIOBUTTON, kIdScopeThisUser, 8, scopeTop + 19, 457, 17, font_);
  EnableWindow(allUsers, allUsersOffered);
  EnableWindow(thisUser, thisUserOffered);
  CheckDlgButton(hwnd_, allUsersOffered ? kIdScopeAllUsers : kIdScopeThisUser, BST_CHECKED);
  AddControl(L"STATIC", L"", SS_LEFT | SS_NOPREFIX, kIdScopeNote, 8, scopeTop + 40, 457, 30, font_);
  ShowScopeNote();

  AddControl(L"BUTTON", L"Info", BS_PUSHBUTTON | WS_TABSTOP | WS_GROUP, kIdInfo, 8, kButtonsTop, 75, 25, font_);
  HWND progress = AddControl(PROGRESS_CLASSW, L"", 0, kIdProgressBar, 116, kButtonsTop + 4, 165, 16, font_);
  SendMessageW(progress, PBM_SETRANGE32, 0, 100);
  HWND start = AddControl(L"BUTTON", L"Start", BS_DEFPUSHBUTTON | WS_TABSTOP, kIdStart, 304, kButtonsTop, 75, 25,
                          font_);
  EnableWindow(start, allUsersOffered || thisUserOffered);
  AddControl(L"BUTTON", Text(203).c_str(), BS_PUSHBUTTON | WS_TABSTOP, kIdEnd, 390, kButtonsTop, 75, 25, font_);
  SetFocus(start);

  TargetPath.clear();
}

void TSetupForm::SetProgress(int position) {
  SendDlgItemMessageW(hwnd_, kIdProgressBar, PBM_SETPOS, position, 0);
}

void TSetupForm::ShowError(const std::string& text) {
  MessageBoxW(hwnd_, Utf8ToWide(text).c_str(), L"Setup", MB_OK | MB_ICONERROR);
}

bool TSetupForm::AskForTarget() {
  // The preset is the bare file name; the dialog turns it into a full path.
  std::vector<wchar_t> file(32768, L'\0');
  std::wstring preset = Text(2);
  preset.copy(file.data(), std::min(preset.size(), file.size() - 1));
  static const wchar_t kFilter[] = L"Bilschirmschoner\0*.scr\0";
  OPENFILENAMEW ofn{};
  ofn.lStructSize = sizeof ofn;
  ofn.hwndOwner = hwnd_;
  ofn.lpstrFilter = kFilter;
  ofn.lpstrFile = file.data();
  ofn.nMaxFile = static_cast<DWORD>(file.size());
  ofn.lpstrDefExt = L"scr";
  // A file the user picks may be one of the user's own: the dialog asks
  // before it is replaced, as every save dialog does.
  ofn.Flags = OFN_EXPLORER | OFN_HIDEREADONLY | OFN_PATHMUSTEXIST | OFN_NOREADONLYRETURN | OFN_OVERWRITEPROMPT;
  if (!GetSaveFileNameW(&ofn)) return false;
  TargetPath = file.data();
  return true;
}

bool TSetupForm::AskForReachableTarget() {
  while (AskForTarget()) {
    // Setup writes nothing its own uninstall could not delete again.
    if (CheckBatchPath(WideToUtf8(TargetPath)) == BatchPathProblem::None) return true;
    MessageBoxW(hwnd_, ReplacePlaceholder(Text(309), TargetPath).c_str(), LanguageOffset ? L"Warning" : L"Warnung",
                MB_OK | MB_ICONWARNING);
  }
  return false;
}

InstallScope TSetupForm::Scope() const {
  return IsDlgButtonChecked(hwnd_, kIdScopeThisUser) == BST_CHECKED ? InstallScope::ThisUser : InstallScope::AllUsers;
}

void TSetupForm::ShowScopeNote() {
  std::wstring note;
  if (!PlanInstall(InstallScope::AllUsers, machine_, folders_, WideToUtf8(Text(2))).offered) note = Text(304) + L" ";
  const InstallPlan thisUser = PlanInstall(InstallScope::ThisUser, machine_, folders_, WideToUtf8(Text(2)));
  switch (thisUser.problem) {
    case PlanProblem::NoUserFolder: note += Text(305); break;
    case PlanProblem::UserFolderUnreachable: {
      // "Q:" rather than "Q:\" in the sentence.
      std::wstring root = RootOf(Utf8ToWide(folders_.localAppData));
      if (root.size() == 3 && root[1] == L':') root.resize(2);
      note += ReplacePlaceholder(Text(306), root);
      break;
    }
    case PlanProblem::TargetTooLong:
      note += ReplacePlaceholder(Text(307), std::to_wstring(Utf8ToWide(thisUser.targetPath).size()));
      break;
    case PlanProblem::TargetCharacter: note += Text(308); break;
    default:
      if (Scope() == InstallScope::ThisUser) note += Text(303);
      break;
  }
  SetDlgItemTextW(hwnd_, kIdScopeNote, note.c_str());
}

bool TSetupForm::WriteHere(const InstallPlan& plan) {
  if (ExportSaver(ResourceExportProgram, TargetPath) != 0) return false;
  SetProgress(80);
  WriteUninstallEntry(plan.root == RegistryRoot::LocalMachine ? HKEY_LOCAL_MACHINE : HKEY_CURRENT_USER, Text(1),
                      TargetPath);
  return true;
}

std::optional<bool> TSetupForm::WriteElevated() {
  // The elevated copy may run as another account with another language:
  // the entry's name follows this user's.
  const std::wstring parameters = std::wstring(kAllUsersPartSwitch) + L" " +
                                  Utf8ToWide(QuoteArgument(WideToUtf8(TargetPath))) + L" " +
                                  std::to_wstring(LanguageOffset);
  const ElevatedRun run = RunElevatedAndWait(hwnd_, ProgramFilePath(), parameters);
  if (run.state == ElevatedRun::State::Refused) {
    MessageBoxW(hwnd_, Text(104).c_str(), L"Information", MB_OK | MB_ICONINFORMATION);
    return std::nullopt;
  }
  const DWORD kind = run.exitCode & 0xFFFFF000u;
  if (run.state == ElevatedRun::State::Ran && run.exitCode == kPartDone) {
    SetProgress(80);
    return true;
  }
  if (run.state == ElevatedRun::State::Ran && kind == kPartWriteFailed) return false;
  if (run.state == ElevatedRun::State::Ran && kind == kPartEntryFailed) {
    SetProgress(80);
    MessageBoxW(hwnd_, ReplacePlaceholder(Text(106), SystemMessage(static_cast<LONG>(run.exitCode & 0xFFF))).c_str(),
                LanguageOffset ? L"Error" : L"Fehler", MB_OK | MB_ICONERROR);
    return std::nullopt;
  }
  const std::wstring why = run.state == ElevatedRun::State::Ran
                               ? L"exit code " + std::to_wstring(run.exitCode)
                               : SystemMessage(static_cast<LONG>(run.error));
  MessageBoxW(hwnd_, ReplacePlaceholder(Text(105), why).c_str(), LanguageOffset ? L"Error" : L"Fehler",
              MB_OK | MB_ICONERROR);
  return std::nullopt;
}

// A shortcut that runs the "install" verb's command on the saver: the way
// back to it once another saver has been chosen.
void TSetupForm::CreateStartMenuEntry() {
  // The command the shell runs for the verb, e.g.
  // "C:\Windows\system32\rundll32.exe desk.cpl,InstallScreenSaver %l".
  std::wstring command(2048, L'\0');
  DWORD size = static_cast<DWORD>(command.size());
  if (FAILED(AssocQueryStringW(ASSOCF_NOTRUNCATE, ASSOCSTR_COMMAND, L".scr", L"install", command.data(), &size)))
    command = L"rundll32.exe desk.cpl,InstallScreenSaver %l";
  command.resize(wcslen(command.c_str()));
  std::wstring program, arguments;
  int argc = 0;
  LPWSTR* argv = CommandLineToArgvW(command.c_str(), &argc);
  if (argv && argc >= 1) {
    program = argv[0];
    const size_t at = command.find(program);
    size_t rest = at == std::wstring::npos ? std::wstring::npos : at + program.size();
    if (rest < command.size() && command[rest] == L'"') ++rest;
    arguments = rest < command.size() ? command.substr(rest) : L"";
    while (!arguments.empty() && arguments.front() == L' ') arguments.erase(0, 1);
  }
  if (argv) LocalFree(argv);
  // The file's place, as the shell puts it in for %1 or %l (a file path
  // holds no quotation mark, so it cannot end a quoted argument).
  for (const wchar_t* placeholder : {L"%1", L"%l", L"%L"}) {
    for (size_t at = arguments.find(placeholder); at != std::wstring::npos; at = arguments.find(placeholder, at))
      arguments.replace(at, 2, TargetPath), at += TargetPath.size();
  }
  if (program.find(L'\\') == std::wstring::npos) {
    wchar_t systemDir[kPathBuffer] = {};
    GetSystemDirectoryW(systemDir, kPathBuffer);
    program = std::wstring(systemDir) + L"\\" + program;
  }

  const std::wstring link = KnownFolder(FOLDERID_Programs) + L"\\" +
                            Utf8ToWide(StartMenuEntryName(LanguageOffset ? UiLanguage::English : UiLanguage::German));
  const HRESULT init = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
  HRESULT result = E_FAIL;
  IShellLinkW* shellLink = nullptr;
  if (SUCCEEDED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW,
                                 reinterpret_cast<void**>(&shellLink)))) {
    shellLink->SetPath(program.c_str());
    shellLink->SetArguments(arguments.c_str());
    shellLink->SetIconLocation(TargetPath.c_str(), 0);
    shellLink->SetDescription(Text(1).c_str());
    IPersistFile* file = nullptr;
    if (SUCCEEDED(shellLink->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&file)))) {
      result = file->Save(link.c_str(), TRUE);
      file->Release();
    }
    shellLink->Release();
  }
  if (SUCCEEDED(init)) CoUninitialize();
  if (FAILED(result))
    MessageBoxW(hwnd_, ReplacePlaceholder(Text(107), SystemMessage(result)).c_str(),
                LanguageOffset ? L"Warning" : L"Warnung", MB_OK | MB_ICONWARNING);
}

void TSetupForm::btStartClick() {
  const InstallScope scope = Scope();
  const InstallPlan plan = PlanInstall(scope, machine_, folders_, WideToUtf8(Text(2)));
  if (!plan.offered) return;  // its button is disabled
  TargetPath = Utf8ToWide(plan.targetPath);
  const bool elevatedStep = plan.needsAdministrator && !ProcessIsElevated();
  SetProgress(10);
  for (;;) {
    if (scope == InstallScope::ThisUser) SHCreateDirectoryExW(nullptr, FolderOf(TargetPath).c_str(), nullptr);
    bool written;
    if (elevatedStep) {
      std::optional<bool> result = WriteElevated();
      if (!result) return;  // the user has been told; Start can be pressed again
      written = *result;
    } else {
      written = WriteHere(plan);
    }
    if (!written) {
      const std::wstring question = scope == InstallScope::AllUsers
                                        ? Text(101)
                                        : ReplacePlaceholder(Text(108), FolderOf(TargetPath));
      if (MessageBoxW(hwnd_, question.c_str(), LanguageOffset ? L"Warning" : L"Warnung",
                      MB_YESNO | MB_ICONWARNING) == IDYES &&
          AskForReachableTarget())
        continue;
      // Declined, or no other target chosen: the attempt ends here and Start
      // can be pressed again.
      MessageBoxW(hwnd_, Text(102).c_str(), L"Information", MB_OK | MB_ICONINFORMATION);
      return;
    }
    SetProgress(90);
    if (plan.startMenuEntry) CreateStartMenuEntry();
    // This process, not an elevated copy, hands the saver over: the
    // screen-saver setting that changes is this user's.
    ShellExecuteW(hwnd_, L"install", TargetPath.c_str(), L"", L"", SW_SHOWNORMAL);
    HWND start = GetDlgItem(hwnd_, kIdStart);
    HWND end = GetDlgItem(hwnd_, kIdEnd);
    EnableWindow(start, FALSE);
    EnableWindow(GetDlgItem(hwnd_, kIdScopeAllUsers), FALSE);
    EnableWindow(GetDlgItem(hwnd_, kIdScopeThisUser), FALSE);
    SetWindowTextW(end, Text(201).c_str());
    // The end button is now the one Enter presses.
    SendMessageW(start, BM_SETSTYLE, BS_PUSHBUTTON, TRUE);
    SendMessageW(end, BM_SETSTYLE, BS_DEFPUSHBUTTON, TRUE);
    SetFocus(end);
    SetProgress(100);
    return;
  }
}

DWORD RunAllUsersPart(HINSTANCE instance, const std::wstring& target, const std::wstring& languageOffset) {
  if (target.empty() || target.find(L'\\') == std::wstring::npos || (languageOffset != L"0" && languageOffset != L"10"))
    return kPartBadCommand;
  TResourceExport exporter(instance);
  exporter.ResourceName = L"setup";
  exporter.ResourceCategory = L"SETUPDATA";
  exporter.Overwrite = true;
  if (ExportSaver(exporter, target) != 0) return kPartWriteFailed | (GetLastError() & 0xFFF);
  const UINT offset = languageOffset == L"0" ? 0 : 10;
  const wchar_t* text = nullptr;
  const int length = LoadStringW(instance, 1 + offset, reinterpret_cast<LPWSTR>(&text), 0);
  try {
    WriteUninstallEntry(HKEY_LOCAL_MACHINE, std::wstring(text, length > 0 ? length : 0), target);
  } catch (const RegistryWriteError& e) {
    return kPartEntryFailed | (static_cast<DWORD>(e.code) & 0xFFF);
  }
  return kPartDone;
}

std::wstring TSetupForm::ReadmeCopyPath() const {
  wchar_t tempDir[kPathBuffer] = {};
  GetTempPathW(kPathBuffer, tempDir);
  return std::wstring(tempDir) + Text(1) + L".txt";
}

void TSetupForm::btInfoClick() {
  const std::wstring path = ReadmeCopyPath();
  ResourceExportReadme.ExportFileName = path;
  int32_t code;
  try {
    code = ResourceExportReadme.ExportResource();
  } catch (const std::exception&) {
    code = 32;  // the file could not be created
  }
  if (code != 0) {
    MessageBoxW(hwnd_, ReplacePlaceholder(Text(103), path).c_str(), LanguageOffset ? L"Error" : L"Fehler",
                MB_OK | MB_ICONERROR);
    return;
  }
  ShellExecuteW(hwnd_, L"open", path.c_str(), nullptr, L"", SW_SHOWNORMAL);
}

void TSetupForm::FormClose() { DeleteFileW(ReadmeCopyPath().c_str()); }

void TSetupForm::btEndClick() { SendMessageW(hwnd_, WM_CLOSE, 0, 0); }

LRESULT CALLBACK TSetupForm::WindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  TSetupForm* form = reinterpret_cast<TSetupForm*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
  if (message == WM_NCCREATE) {
    form = static_cast<TSetupForm*>(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams);
    form->hwnd_ = hwnd;
    SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(form));
  }
  if (!form) return DefWindowProcW(hwnd, message, wParam, lParam);
  if (message == WM_NCDESTROY) {
    SetWindowLongPtrW(hwnd, GWLP_USERDATA, 0);
    form->hwnd_ = nullptr;
    return DefWindowProcW(hwnd, message, wParam, lParam);
  }
  return form->HandleMessage(message, wParam, lParam);
}

LRESULT TSetupForm::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  // Whatever a handler raises and does not handle itself is shown to the
  // user; the handler ends there.
  try {
    switch (message) {
      case WM_CREATE:
        FormCreate();
        return 0;
      case WM_CTLCOLORSTATIC:
        // Texts sit on the window's face colour, inside the group box too.
        SetBkColor(reinterpret_cast<HDC>(wParam), GetSysColor(COLOR_BTNFACE));
        return reinterpret_cast<LRESULT>(GetSysColorBrush(COLOR_BTNFACE));
      case WM_ACTIVATE:
        // A plain window forgets which control had the focus when another
        // window (for example the one the shell opens on the new saver) takes
        // over; keep it, and give it back on return, as dialogs do.
        if (LOWORD(wParam) == WA_INACTIVE) {
          HWND focus = GetFocus();
          if (focus && IsChild(hwnd_, focus)) focusBeforeDeactivation_ = focus;
        } else if (focusBeforeDeactivation_ && IsWindow(focusBeforeDeactivation_)) {
          SetFocus(focusBeforeDeactivation_);
          return 0;
        }
        break;
      case WM_GETFONT:
        return reinterpret_cast<LRESULT>(font_);
      case DM_GETDEFID: {
        int id = IsWindowEnabled(GetDlgItem(hwnd_, kIdStart)) ? kIdStart : kIdEnd;
        return MAKELRESULT(id, DC_HASDEFID);
      }
      case WM_COMMAND:
        switch (LOWORD(wParam)) {
          case kIdStart:
            if (IsWindowEnabled(GetDlgItem(hwnd_, kIdStart))) btStartClick();
            return 0;
          case kIdInfo:
            btInfoClick();
            return 0;
          case kIdEnd:
            btEndClick();
            return 0;
          case kIdScopeAllUsers:
          case kIdScopeThisUser:
            ShowScopeNote();
            return 0;
        }
        break;
      case WM_DRAWITEM: {
        auto* item = reinterpret_cast<DRAWITEMSTRUCT*>(lParam);
        if (item->CtlID != kIdTitel) break;
        RECT r = item->rcItem;
        FillRect(item->hDC, &r, GetSysColorBrush(COLOR_BTNFACE));
        DrawEdge(item->hDC, &r, BDR_SUNKENOUTER | BDR_RAISEDINNER, BF_RECT);
        wchar_t text[256] = {};
        GetWindowTextW(item->hwndItem, text, static_cast<int>(std::size(text)));
        HGDIOBJ old = SelectObject(item->hDC, titleFont_);
        SetBkMode(item->hDC, TRANSPARENT);
        SetTextColor(item->hDC, GetSysColor(COLOR_BTNTEXT));
        DrawTextW(item->hDC, text, -1, &r, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
        SelectObject(item->hDC, old);
        return TRUE;
      }
      case WM_CLOSE:
        FormClose();
        DestroyWindow(hwnd_);
        return 0;
      case WM_DESTROY:
        PostQuitMessage(0);
        return 0;
    }
  } catch (const std::exception& e) {
    ShowError(e.what());
    return 0;
  }
  return DefWindowProcW(hwnd_, message, wParam, lParam);
}

}  // namespace kv
