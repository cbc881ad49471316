// The version text of a program file, read the way the saver reads its own.
#include "saver/config/win32/VersionInfo.h"
#include "tests/wine/driver/Driver.h"

namespace kvdriver {
namespace {

int VersionTextCmd(const Args& args) {
  if (args.size() != 1) BadUsage(L"version-text FILE");
  PrintLine(kv::GetVersionTextOf(args[0], true) + L" " + kv::GetVersionTextOf(args[0], false));
  return 0;
}
KV_DRIVER_COMMAND(L"version-text", L"FILE: prints the main version and the build, e.g. '2.10 248' ('? ?' without "
                                   L"a version resource)",
                  VersionTextCmd);

}  // namespace
}  // namespace kvdriver
