#include "saver/config/UninstallScript.h"

namespace kv {

const char* UninstallEntryKey(UiLanguage language) {
  return language == UiLanguage::German
             ? "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Kestrano VEXA neu 2001"
             : "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Kestrano VEXA new 2001";
}

MessageText UninstallConfirmation(UiLanguage language) {
  if (language == UiLanguage::German) {
    return {"Wollen Sie den Kestrano VEXA neu 2001 wirklich von ihrem Rechner entfernen?",
            "L\xC3\xB6schen einer Datei best\xC3\xA4tigen"};
  }
  return {"Do you really want to remove Kestrano VEXA new 2001 from your computer?", "Confirmation"};
}

MessageText UninstallFileKept(UiLanguage language, const std::string& programPathUtf8) {
  if (language == UiLanguage::German) {
    return {"Die Einstellungen von Kestrano VEXA neu 2001 wurden entfernt. Die Programmdatei "
            "kann nicht automatisch gel\xC3\xB6scht werden; bitte l\xC3\xB6schen Sie sie selbst:\n\n" +
                programPathUtf8,
            "Kestrano VEXA neu 2001"};
  }
  return {"The settings of Kestrano VEXA new 2001 have been removed. The program file cannot be "
          "deleted automatically; please delete it yourself:\n\n" +
              programPathUtf8,
          "Kestrano VEXA new 2001"};
}

bool IsQuotableInBatch(const std::string& oem) {
  if (oem.empty()) return false;
  for (unsigned char c : oem) {
    if (c == '"' || c < 0x20 || c == 0x7F) return false;
  }
  return true;
}

std::string DoublePercent(const std::string& oem) {
  std::string out;
  out.reserve(oem.size() + 4);
  for (char c : oem) {
    out += c;
    if (c == '%') out += '%';
  }
  return out;
}

namespace {
std::string Quoted(const std::string& oem) {
  std::string out(1, '"');
  out += DoublePercent(oem);
  out += '"';
  return out;
}
}  // namespace

std::optional<std::string> BuildUninstallScript(const std::string& programOem,
                                                const std::string& batchOem) {
  if (!IsQuotableInBatch(programOem) || !IsQuotableInBatch(batchOem)) return std::nullopt;
  const std::string program = Quoted(programOem);
  const std::string batch = Quoted(batchOem);
  // Delayed expansion is switched off explicitly: with it on (a registry
  // default can do that) a `!` in a path would expand as well. The pause
  // after a failed try is a ping to the local host, the one waiting command
  // every cmd.exe has.
  const std::string lines[] = {
      "@echo off",
      "setlocal DisableDelayedExpansion",
      "set /a kvtries=0",
      ":1",
      "del " + program,
      "If not exist " + program + " Goto 2",
      "set /a kvtries=kvtries+1",
      "If %kvtries% GEQ " + std::to_string(kUninstallTries) + " Goto 2",
      "ping -n 2 127.0.0.1 >nul",
      "Goto 1",
      ":2",
      "del " + batch,
  };
  std::string script;
  for (const std::string& line : lines) script += line + "\r\n";
  return script;
}

}  // namespace kv
