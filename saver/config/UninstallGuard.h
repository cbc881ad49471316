// When the elevated copy of the uninstall ("/u elevated PID LOCK") may act.
//
// That copy runs with administrator rights and deletes a program file
// without asking, so it acts only for what it is meant for: a running
// process PID that runs this very program file (its uninstall, which waits
// for the copy), and a lock file that this process holds open, named after
// it, in the temporary folder. Anything else deletes nothing and ends with
// an error code; the copy says why on its standard error.
//
// The lock lives in the temporary folder of the user who started the
// uninstall; the administrator who approves it may be another account, so
// the user's folder is found from that user's environment, by the rule
// GetTempPath follows (learn.microsoft.com: GetTempPathW, Remarks: TMP,
// then TEMP, then USERPROFILE, then the Windows folder).
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "saver/config/FileNaming.h"

namespace kv {

// The switch's arguments after "/u elevated"; nothing when they are not a
// process id (a decimal number above 0 that fits 32 bits) and a lock path.
struct MachinePartRequest {
  uint32_t parent = 0;
  std::string lock;
};
std::optional<MachinePartRequest> ParseMachinePartRequest(const std::vector<std::string>& afterSwitch);

// The lock's file name for the uninstall process `pid`.
std::string UninstallLockName(uint32_t pid);

// The temporary folder GetTempPath gives for an environment (a variable's
// value, or nothing when it is not set); the Windows folder last.
std::string TempFolderOf(const std::function<std::optional<std::string>(const char*)>& variable,
                         const std::string& windowsFolder);

// What the elevated copy asked Windows about the request.
struct MachinePartFacts {
  bool parentRunning = false;          // the process is there and has not ended
  bool parentRunsThisProgram = false;  // its program file is this program file
  bool lockHeld = false;               // the lock exists and another process holds it open without sharing
};

enum class MachinePartVerdict : uint8_t {
  Act,
  BadArguments,
  NoSuchParent,
  ParentIsAnotherProgram,
  LockNotNamedForParent,
  LockOutsideTempFolder,
  LockNotHeld,
};

// Act only when every fact holds, the lock is named for the parent and its
// folder is one of `tempFolders` (the user's and this account's).
MachinePartVerdict JudgeMachinePart(const std::optional<MachinePartRequest>& request, const MachinePartFacts& facts,
                                    const std::vector<std::string>& tempFolders, FileIdentities& files);

// A line for the standard error, in English.
std::string MachinePartRefusal(MachinePartVerdict verdict);

// The elevated copy's exit code when it refuses: no outcome of its steps
// (DecodeOutcome reads it as a copy that did not run), the verdict in the
// low bits.
uint32_t MachinePartRefusedCode(MachinePartVerdict verdict);

}  // namespace kv
