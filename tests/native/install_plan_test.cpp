#include <gtest/gtest.h>

#include "saver/config/InstallPlan.h"

namespace kv {
namespace {

const InstallFolders kFolders = {"C:\\Windows\\system32", "C:\\Users\\Ada\\AppData\\Local"};
const char kFile[] = "Kestrano Vexa new 2001.scr";

struct PlanCase {
  const char* machineName;
  InstallMachine machine;
  InstallScope scope;
  bool offered;
  const char* targetPath;
  RegistryRoot root;
  bool needsAdministrator;
  bool startMenuEntry;
};

// Every path registered is the one written: the 32-bit setup on 64-bit
// Windows would write through redirection, so it offers only the per-user way.
const PlanCase kCases[] = {
    {"64-bit setup", {true, true}, InstallScope::AllUsers, true,
     "C:\\Windows\\system32\\Kestrano Vexa new 2001.scr", RegistryRoot::LocalMachine, true, false},
    {"64-bit setup", {true, true}, InstallScope::ThisUser, true,
     "C:\\Users\\Ada\\AppData\\Local\\Programs\\Kestrano Vexa\\Kestrano Vexa new 2001.scr", RegistryRoot::CurrentUser,
     false, true},
    {"32-bit setup, 32-bit Windows", {false, false}, InstallScope::AllUsers, true,
     "C:\\Windows\\system32\\Kestrano Vexa new 2001.scr", RegistryRoot::LocalMachine, true, false},
    {"32-bit setup, 32-bit Windows", {false, false}, InstallScope::ThisUser, true,
     "C:\\Users\\Ada\\AppData\\Local\\Programs\\Kestrano Vexa\\Kestrano Vexa new 2001.scr", RegistryRoot::CurrentUser,
     false, true},
    {"32-bit setup, 64-bit Windows", {false, true}, InstallScope::AllUsers, false,
     "C:\\Windows\\system32\\Kestrano Vexa new 2001.scr", RegistryRoot::LocalMachine, true, false},
    {"32-bit setup, 64-bit Windows", {false, true}, InstallScope::ThisUser, true,
     "C:\\Users\\Ada\\AppData\\Local\\Programs\\Kestrano Vexa\\Kestrano Vexa new 2001.scr", RegistryRoot::CurrentUser,
     false, true},
};

TEST(InstallPlan, PathsRootsAndRightsForEachMachineAndWay) {
  for (const PlanCase& c : kCases) {
    SCOPED_TRACE(std::string(c.machineName) + (c.scope == InstallScope::AllUsers ? ", all users" : ", this user"));
    const InstallPlan plan = PlanInstall(c.scope, c.machine, kFolders, kFile);
    EXPECT_EQ(plan.offered, c.offered);
    if (!plan.offered) continue;
    EXPECT_EQ(plan.targetPath, c.targetPath);
    EXPECT_EQ(plan.root, c.root);
    EXPECT_EQ(plan.needsAdministrator, c.needsAdministrator);
    EXPECT_EQ(plan.startMenuEntry, c.startMenuEntry);
  }
}

TEST(InstallPlan, WhyAWayIsNotOffered) {
  // "C:\Users\<name>\AppData\Local" for a target of the given length.
  auto localAppDataOf = [](size_t target) {
    const std::string head = "C:\\Users\\", tail = "\\AppData\\Local";
    const size_t rest = std::string("\\Programs\\Kestrano Vexa\\").size() + std::string(kFile).size();
    return head + std::string(target - rest - head.size() - tail.size(), 'u') + tail;
  };
  struct Case {
    const char* name;
    InstallScope scope;
    InstallMachine machine;
    InstallFolders folders;
    PlanProblem problem;
  };
  const Case cases[] = {
      {"all users, 32-bit setup on 64-bit Windows", InstallScope::AllUsers, {false, true}, kFolders,
       PlanProblem::RedirectedSystemFolder},
      {"all users", InstallScope::AllUsers, {true, true}, kFolders, PlanProblem::None},
      {"no local application data", InstallScope::ThisUser, {true, true}, {"C:\\Windows\\system32", ""},
       PlanProblem::NoUserFolder},
      {"on a drive that is not there", InstallScope::ThisUser, {true, true},
       {"C:\\Windows\\system32", "Q:\\Users\\Ada\\AppData\\Local", false}, PlanProblem::UserFolderUnreachable},
      {"a target of 259 characters", InstallScope::ThisUser, {true, true},
       {"C:\\Windows\\system32", localAppDataOf(259)}, PlanProblem::None},
      {"a target of 260 characters", InstallScope::ThisUser, {true, true},
       {"C:\\Windows\\system32", localAppDataOf(260)}, PlanProblem::TargetTooLong},
      {"a profile with a character beyond the console's code page", InstallScope::ThisUser, {true, true},
       {"C:\\Windows\\system32", "C:\\Users\\J\xC3\xBCrgen \xC3\x86r\xC3\xB8\\AppData\\Local"}, PlanProblem::None},
      {"a profile with a character the uninstall cannot hand on", InstallScope::ThisUser, {true, true},
       {"C:\\Windows\\system32", "C:\\Users\\Hey!\\AppData\\Local"}, PlanProblem::TargetCharacter},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const InstallPlan plan = PlanInstall(c.scope, c.machine, c.folders, kFile);
    EXPECT_EQ(plan.problem, c.problem);
    EXPECT_EQ(plan.offered, c.problem == PlanProblem::None);
  }
}

TEST(InstallPlan, QuotedArgumentsReadBackAsOne) {
  // What CommandLineToArgvW gives back for each is the original text.
  const std::pair<const char*, const char*> cases[] = {
      {"C:\\Program Files\\a.scr", "\"C:\\Program Files\\a.scr\""},
      {"C:\\dir\\", "\"C:\\dir\\\\\""},                    // a trailing backslash would escape the closing mark
      {"a\\\"b", "\"a\\\\\\\"b\""},                         // backslash before a quotation mark
      {"x\" /evil", "\"x\\\" /evil\""},                     // a quotation mark cannot end the argument
      {"100% & more", "\"100% & more\""},
      {"", "\"\""},
  };
  for (const auto& [in, out] : cases) EXPECT_EQ(QuoteArgument(in), out) << in;
}

}  // namespace
}  // namespace kv
