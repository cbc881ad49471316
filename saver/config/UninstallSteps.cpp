#include "saver/config/UninstallSteps.h"

namespace kv {
namespace {

bool StopsEverything(FileHolder holder) {
  return holder == FileHolder::RunningCopy || holder == FileHolder::OpenElsewhere ||
         holder == FileHolder::AccessDenied;
}

bool Gone(StepResult step) { return step == StepResult::Done || step == StepResult::NothingThere; }

// The marker in the upper half of the exit code: any other code (a crash, a
// copy that ended early) is no outcome.
constexpr uint32_t kOutcomeMarker = 0x4B560000u;

struct Wording {
  const char* product;
  const char* refused;
  const char* notStarted;
  const char* runningCopy;
  const char* openElsewhere;
  const char* accessDenied;
  const char* removedHead;
  const char* entry;
  const char* startMenu;
  const char* screenSaver;
  const char* settings;
  const char* fileGoes;
  const char* fileAndFolderGo;
  const char* noScreenSaverNow;
  const char* entryStays;
  const char* fileStays;
  const char* fileStaysTooLong;
  const char* fileStaysCharacter;
  const char* startMenuStays;
  const char* startMenuStaysWithFile;
  const char* screenSaverStays;
  const char* settingsKept;
  const char* settingsKeptForOther;
  const char* settingsFailed;
};

const Wording kGerman = {
    "Kestrano VEXA neu 2001",
    "Kestrano VEXA neu 2001 ist f\xC3\xBCr alle Benutzer installiert; zum Entfernen sind Administratorrechte "
    "n\xC3\xB6tig, und sie wurden nicht erteilt. Es wurde nichts entfernt.",
    "Der Teil der Deinstallation, der Administratorrechte braucht, konnte nicht ausgef\xC3\xBChrt werden. Es "
    "wurde nichts entfernt.",
    "Es wurde nichts entfernt: Kestrano VEXA neu 2001 l\xC3\xA4uft gerade aus seiner Programmdatei (eine Vorf\xC3\xBChrung "
    "oder die Vorschau in den Bildschirmschonereinstellungen). Beenden Sie die Vorf\xC3\xBChrung, schlie\xC3\x9F"
    "en Sie die Bildschirmschonereinstellungen und deinstallieren Sie dann erneut.",
    "Es wurde nichts entfernt: Ein anderes Programm hat die Programmdatei ge\xC3\xB6" "ffnet. Schlie\xC3\x9F"
    "en Sie es und deinstallieren Sie dann erneut.",
    "Es wurde nichts entfernt: Windows erlaubt diesem Benutzer nicht, die Programmdatei zu l\xC3\xB6schen.",
    "Entfernt:",
    "der Eintrag in der Liste der installierten Programme",
    "der Eintrag im Startmen\xC3\xBC",
    "die Auswahl als Ihr Bildschirmschoner",
    "Ihre Einstellungen",
    "Die Programmdatei wird gel\xC3\xB6scht, sobald diese Meldung geschlossen ist.",
    "Die Programmdatei und danach ihr leerer Ordner werden gel\xC3\xB6scht, sobald diese Meldung geschlossen ist.",
    "Windows zeigt keinen Bildschirmschoner, bis Sie in den Bildschirmschonereinstellungen einen anderen w\xC3\xA4hlen.",
    "Der Eintrag in der Liste der installierten Programme lie\xC3\x9F sich nicht entfernen; die Programmdatei "
    "bleibt deshalb, damit Sie die Deinstallation wiederholen k\xC3\xB6nnen.",
    "Die Programmdatei kann nicht automatisch gel\xC3\xB6scht werden; bitte l\xC3\xB6schen Sie sie selbst.",
    "Die Programmdatei kann nicht automatisch gel\xC3\xB6scht werden: Ihr Pfad ist l\xC3\xA4nger als die 259 Zeichen, "
    "die der Befehlsinterpreter erreicht. Bitte l\xC3\xB6schen Sie sie selbst.",
    "Die Programmdatei kann nicht automatisch gel\xC3\xB6scht werden: Ihr Pfad enth\xC3\xA4lt ein Zeichen (! oder \") "
    "oder ein Steuerzeichen, das der Befehlsinterpreter nicht annimmt. Bitte l\xC3\xB6schen Sie sie selbst.",
    "Der Eintrag im Startmen\xC3\xBC lie\xC3\x9F sich nicht entfernen.",
    "Der Eintrag im Startmen\xC3\xBC bleibt, weil er die Programmdatei w\xC3\xA4hlt, die bleibt.",
    "Die Auswahl als Bildschirmschoner lie\xC3\x9F sich nicht entfernen.",
    "Ihre Einstellungen bleiben erhalten, weil das Programm noch da ist.",
    "Ihre Einstellungen bleiben f\xC3\xBCr die andere Installation erhalten:",
    "Ihre Einstellungen lie\xC3\x9F" "en sich nicht entfernen.",
};

const Wording kEnglish = {
    "Kestrano VEXA new 2001",
    "Kestrano VEXA new 2001 is installed for all users; removing it needs administrator rights, and they were "
    "not given. Nothing was removed.",
    "The part of the uninstall that needs administrator rights could not be run. Nothing was removed.",
    "Nothing was removed: Kestrano VEXA new 2001 is running from its program file (a show, or the preview in "
    "Screen Saver Settings). End the show and close Screen Saver Settings, then uninstall again.",
    "Nothing was removed: another program has the program file open. Close it, then uninstall again.",
    "Nothing was removed: Windows does not let this user delete the program file.",
    "Removed:",
    "the entry in the list of installed programs",
    "the Start-menu entry",
    "its choice as your screen saver",
    "your settings",
    "The program file is deleted as soon as this message is closed.",
    "The program file, and then its empty folder, are deleted as soon as this message is closed.",
    "Windows shows no screen saver until you choose another one in Screen Saver Settings.",
    "The entry in the list of installed programs could not be removed; the program file stays so that the "
    "uninstall can be run again.",
    "The program file cannot be deleted automatically; please delete it yourself.",
    "The program file cannot be deleted automatically: its path is longer than the 259 characters the command "
    "interpreter reaches. Please delete it yourself.",
    "The program file cannot be deleted automatically: its path holds a character (! or \") or a control "
    "character that the command interpreter does not take. Please delete it yourself.",
    "The Start-menu entry could not be removed.",
    "The Start-menu entry stays because it chooses the program file, which stays.",
    "Its choice as your screen saver could not be removed.",
    "Your settings were kept because the program is still there.",
    "Your settings were kept for the other installation:",
    "Your settings could not be removed.",
};

}  // namespace

void RunMachineSteps(UninstallActions& actions, UninstallOutcome& outcome) {
  outcome.holder = actions.CheckProgramFile();
  if (StopsEverything(outcome.holder)) return;
  outcome.entry = actions.RemoveEntry();
  // Without its entry the file could not be uninstalled again.
  if (!Gone(outcome.entry)) return;
  if (outcome.holder == FileHolder::Unreachable) {
    outcome.unreachable = actions.UnreachableBecause();
    outcome.file = StepResult::Failed;
    return;
  }
  outcome.file = actions.ScheduleFileDeletion();
  if (outcome.file == StepResult::Done) outcome.folderGoes = actions.FolderGoesWithFile();
}

bool SettingsMayGo(const UninstallOutcome& outcome) {
  return !outcome.elevationRefused && !outcome.elevationFailed && Gone(outcome.entry) && Gone(outcome.file);
}

void RunUserSteps(UninstallActions& actions, UninstallOutcome& outcome) {
  if (outcome.elevationRefused || outcome.elevationFailed || StopsEverything(outcome.holder)) return;
  // What chooses the file goes with it, and stays with it.
  if (outcome.file == StepResult::Done) {
    outcome.startMenu = actions.RemoveStartMenuEntry();
    outcome.screenSaver = actions.RemoveScreenSaverSetting();
  } else {
    outcome.startMenuStays = actions.StartMenuEntryNamesFile();
  }
  if (!SettingsMayGo(outcome)) return;
  outcome.otherInstall = actions.OtherInstall();
  if (outcome.otherInstall.empty()) outcome.settings = actions.RemoveSettings();
}

uint32_t EncodeOutcome(const UninstallOutcome& outcome) {
  return kOutcomeMarker | static_cast<uint32_t>(outcome.holder) | static_cast<uint32_t>(outcome.entry) << 4 |
         static_cast<uint32_t>(outcome.file) << 8 | static_cast<uint32_t>(outcome.unreachable) << 12;
}

UninstallOutcome DecodeOutcome(uint32_t code) {
  UninstallOutcome outcome;
  const uint32_t holder = code & 0xF, entry = code >> 4 & 0xF, file = code >> 8 & 0xF, why = code >> 12 & 0xF;
  if ((code & 0xFFFF0000u) != kOutcomeMarker || holder > 4 || entry > 3 || file > 3 || why > 3) {
    outcome.elevationFailed = true;
    return outcome;
  }
  outcome.holder = static_cast<FileHolder>(holder);
  outcome.entry = static_cast<StepResult>(entry);
  outcome.file = static_cast<StepResult>(file);
  outcome.unreachable = static_cast<BatchPathProblem>(why);
  return outcome;
}

MessageText UninstallReport(UiLanguage language, const UninstallOutcome& outcome,
                            const std::string& programPathUtf8) {
  const Wording& w = language == UiLanguage::German ? kGerman : kEnglish;
  const std::string file = "\n\n" + programPathUtf8;
  if (outcome.elevationRefused) return {w.refused, w.product};
  if (outcome.elevationFailed) return {w.notStarted, w.product};
  switch (outcome.holder) {
    case FileHolder::RunningCopy: return {w.runningCopy + file, w.product};
    case FileHolder::OpenElsewhere: return {w.openElsewhere + file, w.product};
    case FileHolder::AccessDenied: return {w.accessDenied + file, w.product};
    default: break;
  }
  std::string removed;
  auto add = [&](StepResult step, const char* what) {
    if (step == StepResult::Done) removed += std::string(removed.empty() ? " " : ", ") + what;
  };
  add(outcome.entry, w.entry);
  add(outcome.startMenu, w.startMenu);
  add(outcome.screenSaver, w.screenSaver);
  add(outcome.settings, w.settings);
  std::string text;
  auto line = [&](const std::string& sentence) { text += (text.empty() ? "" : "\n") + sentence; };
  if (!removed.empty()) line(w.removedHead + removed + ".");
  if (outcome.entry == StepResult::Failed) line(w.entryStays);
  if (outcome.file == StepResult::Done) line(outcome.folderGoes ? w.fileAndFolderGo : w.fileGoes);
  if (outcome.file == StepResult::Failed) {
    line(outcome.holder != FileHolder::Unreachable ? w.fileStays
         : outcome.unreachable == BatchPathProblem::TooLong   ? w.fileStaysTooLong
         : outcome.unreachable == BatchPathProblem::Character ? w.fileStaysCharacter
                                                              : w.fileStays);
  }
  if (outcome.startMenu == StepResult::Failed) line(w.startMenuStays);
  if (outcome.startMenuStays) line(w.startMenuStaysWithFile);
  if (outcome.screenSaver == StepResult::Done) line(w.noScreenSaverNow);
  if (outcome.screenSaver == StepResult::Failed) line(w.screenSaverStays);
  if (outcome.settings == StepResult::Failed) line(w.settingsFailed);
  if (outcome.settings == StepResult::NotTried) {
    line(outcome.otherInstall.empty() ? w.settingsKept : w.settingsKeptForOther + ("\n" + outcome.otherInstall));
  }
  return {text + file, w.product};
}

}  // namespace kv
