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

TEST(InstallPlan, NoPerUserWayWithoutTheUsersFolder) {
  EXPECT_FALSE(PlanInstall(InstallScope::ThisUser, {true, true}, {"C:\\Windows\\system32", ""}, kFile).offered);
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
