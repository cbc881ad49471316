#include "saver/config/UninstallScript.h"

#include <vector>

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
                                                const std::string& batchOem,
                                                const std::string& lockOem) {
  if (!IsQuotableInBatch(programOem) || !IsQuotableInBatch(batchOem)) return std::nullopt;
  if (!lockOem.empty() && !IsQuotableInBatch(lockOem)) return std::nullopt;
  const std::string program = Quoted(programOem);
  const std::string batch = Quoted(batchOem);
  // Delayed expansion is switched off explicitly: with it on (a registry
  // default can do that) a `!` in a path would expand as well. The pause
  // after a failed try is a ping to the local host, the one waiting command
  // every cmd.exe has.
  std::vector<std::string> lines = {
      "@echo off",
      "setlocal DisableDelayedExpansion",
      "set /a kvtries=0",
  };
  if (!lockOem.empty()) {
    // The lock is released by the kernel when the uninstall ends, even
    // when it is killed: this loop always ends.
    const std::string lock = Quoted(lockOem);
    lines.insert(lines.end(), {":0", "del " + lock + " 2>nul", "If not exist " + lock + " Goto 1",
                               "ping -n 2 127.0.0.1 >nul", "Goto 0"});
  }
  lines.insert(lines.end(), {
      ":1",
      "del " + program,
      "If not exist " + program + " Goto 2",
      "set /a kvtries=kvtries+1",
      "If %kvtries% GEQ " + std::to_string(kUninstallTries) + " Goto 2",
      "ping -n 2 127.0.0.1 >nul",
      "Goto 1",
      ":2",
      "del " + batch,
  });
  std::string script;
  for (const std::string& line : lines) script += line + "\r\n";
  return script;
}

}  // namespace kv
