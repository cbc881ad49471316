#include "saver/config/InstallPlan.h"

namespace kv {

InstallPlan PlanInstall(InstallScope scope, const InstallMachine& machine, const InstallFolders& folders,
                        const std::string& fileName) {
  InstallPlan plan;
  if (scope == InstallScope::AllUsers) {
    // A 32-bit setup on 64-bit Windows would reach SysWOW64 and WOW6432Node.
    plan.offered = machine.setupIs64Bit || !machine.windowsIs64Bit;
    if (!plan.offered) plan.problem = PlanProblem::RedirectedSystemFolder;
    plan.targetPath = folders.systemDirectory + "\\" + fileName;
    plan.root = RegistryRoot::LocalMachine;
    plan.needsAdministrator = true;
    return plan;
  }
  plan.targetPath = folders.localAppData + "\\" + kUserProgramsFolder + "\\" + fileName;
  if (folders.localAppData.empty()) {
    plan.problem = PlanProblem::NoUserFolder;
  } else if (!folders.localAppDataReachable) {
    plan.problem = PlanProblem::UserFolderUnreachable;
  } else {
    switch (CheckBatchPath(plan.targetPath)) {
      case BatchPathProblem::TooLong: plan.problem = PlanProblem::TargetTooLong; break;
      case BatchPathProblem::Character:
      case BatchPathProblem::Empty: plan.problem = PlanProblem::TargetCharacter; break;
      case BatchPathProblem::None: break;
    }
  }
  plan.offered = plan.problem == PlanProblem::None;
  plan.root = RegistryRoot::CurrentUser;
  // Screen Saver Settings lists only the savers of the system directory.
  plan.startMenuEntry = true;
  return plan;
}

std::string StartMenuEntryName(UiLanguage language) {
  return language == UiLanguage::German ? "Kestrano Vexa neu 2001 als Bildschirmschoner w\xC3\xA4hlen.lnk"
                                        : "Choose Kestrano Vexa new 2001 as screen saver.lnk";
}

std::string QuoteArgument(const std::string& argument) {
  std::string out = "\"";
  size_t backslashes = 0;
  for (char c : argument) {
    if (c == '\\') {
      ++backslashes;
      continue;
    }
    // Backslashes before a quotation mark are doubled, the mark escaped.
    out.append(c == '"' ? backslashes * 2 + 1 : backslashes, '\\');
    backslashes = 0;
    out += c;
  }
  // Before the closing mark, too.
  out.append(backslashes * 2, '\\');
  out += '"';
  return out;
}

}  // namespace kv
