#include "saver/config/UninstallGuard.h"

namespace kv {
namespace {

std::optional<uint32_t> ProcessIdFromText(const std::string& text) {
  if (text.empty() || text.size() > 10) return std::nullopt;
  uint64_t value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + static_cast<uint64_t>(c - '0');
  }
  if (value == 0 || value > 0xFFFFFFFFull) return std::nullopt;
  return static_cast<uint32_t>(value);
}

std::string AsciiUpper(std::string text) {
  for (char& c : text) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return text;
}

}  // namespace

std::optional<MachinePartRequest> ParseMachinePartRequest(const std::vector<std::string>& afterSwitch) {
  if (afterSwitch.size() != 2 || afterSwitch[1].empty()) return std::nullopt;
  const std::optional<uint32_t> pid = ProcessIdFromText(afterSwitch[0]);
  if (!pid) return std::nullopt;
  return MachinePartRequest{*pid, afterSwitch[1]};
}

std::string UninstallLockName(uint32_t pid) { return "kvuninstall-" + std::to_string(pid) + ".lock"; }

std::string TempFolderOf(const std::function<std::optional<std::string>(const char*)>& variable,
                         const std::string& windowsFolder) {
  for (const char* name : {"TMP", "TEMP", "USERPROFILE"}) {
    const std::optional<std::string> value = variable(name);
    if (value && !value->empty()) return *value;
  }
  return windowsFolder;
}

MachinePartVerdict JudgeMachinePart(const std::optional<MachinePartRequest>& request, const MachinePartFacts& facts,
                                    const std::vector<std::string>& tempFolders, FileIdentities& files) {
  if (!request) return MachinePartVerdict::BadArguments;
  if (!facts.parentRunning) return MachinePartVerdict::NoSuchParent;
  if (!facts.parentRunsThisProgram) return MachinePartVerdict::ParentIsAnotherProgram;
  const std::string lock = CanonicalPathText(request->lock);
  const size_t slash = lock.find_last_of('\\');
  if (lock.empty() || slash == std::string::npos ||
      lock.substr(slash + 1) != AsciiUpper(UninstallLockName(request->parent)))
    return MachinePartVerdict::LockNotNamedForParent;
  const std::string folder = lock.substr(0, slash);
  bool inTemp = false;
  for (const std::string& temp : tempFolders) {
    if (!temp.empty() && NamesSameFile(folder, temp, files)) inTemp = true;
  }
  if (!inTemp) return MachinePartVerdict::LockOutsideTempFolder;
  if (!facts.lockHeld) return MachinePartVerdict::LockNotHeld;
  return MachinePartVerdict::Act;
}

std::string MachinePartRefusal(MachinePartVerdict verdict) {
  const char* why = "";
  switch (verdict) {
    case MachinePartVerdict::Act: return {};
    case MachinePartVerdict::BadArguments: why = "expected a process id and a lock file"; break;
    case MachinePartVerdict::NoSuchParent: why = "no such process is running"; break;
    case MachinePartVerdict::ParentIsAnotherProgram: why = "that process does not run this program file"; break;
    case MachinePartVerdict::LockNotNamedForParent: why = "the lock file is not named for that process"; break;
    case MachinePartVerdict::LockOutsideTempFolder: why = "the lock file is not in the temporary folder"; break;
    case MachinePartVerdict::LockNotHeld: why = "no uninstall holds that lock file"; break;
  }
  return std::string("uninstall refused, nothing deleted: ") + why;
}

uint32_t MachinePartRefusedCode(MachinePartVerdict verdict) {
  return 0x4B550000u | static_cast<uint32_t>(verdict);
}

}  // namespace kv
